#pragma once
// A scripted environment for the interferogram tests, handed to the scans a test adds: records
// beam-block reports and sounds, switches the saving of discarded scans, gives a folder and a
// clock.

#include "core/interferogram/interferogram_environment.h"

#include <string>
#include <vector>

class CTestInterferogramEnvironment : public IInterferogramEnvironment {
public:
    explicit CTestInterferogramEnvironment(std::string folder) : folder(std::move(folder)) {}

    void ReportBeamBlock(const std::string& path, float amplitude, float threshold) override
    {
        blocks.push_back({path, amplitude, threshold});
    }
    void ClearBeamBlock(const std::string& path) override { clears.push_back(path); }
    void PlayBeamBlockSound() override { ++sounds; }
    bool SaveDiscardedScans() override { return saveDiscarded; }
    std::string GetDiscardFolder() override { return folder; }
    int64_t Now() override { return now; }
    DiskSpaceQuery DiskSpace() override { return diskSpace; }

    struct Block {
        std::string path;
        float amplitude, threshold;
    };
    std::vector<Block> blocks;
    std::vector<std::string> clears;
    int sounds = 0;
    bool saveDiscarded = false;
    std::string folder;
    int64_t now = 1800000000;
    DiskSpaceQuery diskSpace;
};
