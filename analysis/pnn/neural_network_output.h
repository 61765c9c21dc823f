#pragma once
// What the neural network leaves of one frame: per chemical of the setup, the probability of
// each of its weight files and their combination.

#include <string>
#include <vector>

class CMemoryPool;
class CUserReport;
class CNeuralNetworkInfo;

class CNeuralNetworkProbabilityInfo {
public:
    float probability = 0.0f;  // percent; -1 when the weight file could not be used
    std::string weightFile;
};

class CNeuralNetworkMolResults {
public:
    CNeuralNetworkMolResults() = default;
    explicit CNeuralNetworkMolResults(std::string name) : name(std::move(name)) {}

    bool AddProbability(float probability, const std::string& weightFile, CUserReport& report);
    // (sum of the entries above 0) / number of entries; unchanged (0) without entries.
    void ComputeProbability();

    std::string name;
    float probability = 0.0f;
    std::vector<CNeuralNetworkProbabilityInfo> entries;
};

class CNeuralNetworkOutput {
public:
    // Runs every weight file of every chemical on the interferogram (count samples, of which
    // pointCount are the frame's points). Afterwards the results are exactly the setup's
    // chemicals in setup order. 0, or 2 after a message when the engine failed. The engines'
    // transforms draw from pool (none: each from one of its own).
    int Run(const CNeuralNetworkInfo* setup, int pointCount, const float* samples, int count, CUserReport& report,
            CMemoryPool* pool = nullptr);

    std::vector<CNeuralNetworkMolResults> results;
};
