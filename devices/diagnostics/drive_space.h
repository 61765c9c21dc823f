#pragma once
// The disk space states of the drives the documents write to: a disk is FULL below the full
// threshold and LOW below the low one (raised to the full threshold when smaller). The
// disk-full window keeps one state per drive, keyed by the mount point of the path's file
// system (Linux names are case-sensitive, so keys compare exactly).

#include "core/util/system_utils.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum EDriveSpace : int { kDriveEnough = 0, kDriveLow = 1, kDriveFull = 2 };

// The document's full threshold in bytes.
constexpr uint64_t kDriveFullThresholdBytes = 500000;

int ClassifyDriveSpace(uint64_t freeBytes, uint64_t lowThreshold, uint64_t fullThreshold);
// The state of the path's disk now (the query's free bytes; no query: the file system's).
int GetDriveSpaceState(const std::string& path, uint64_t lowThreshold, uint64_t fullThreshold,
                       const DiskSpaceQuery& query = {});
// The drive key of a path: its mount point; the path itself when it has none.
std::string GetDriveKey(const std::string& path);

class CDriveStates {
public:
    // States 1 and 2 are stored under the path's key (true); state 0 removes its entry (true
    // when there was one); any other state changes nothing (false).
    bool SetDriveState(const std::string& path, int state);
    void RemoveAll() { m_states.clear(); }
    bool IsEmpty() const { return m_states.empty(); }
    int GetCount() const { return static_cast<int>(m_states.size()); }
    // The state of a key; 0 when it has none.
    int GetState(const std::string& key) const;
    // The keys sorted without regard to case.
    std::vector<std::string> GetSortedKeys() const;

    // "Drive <key> is LOW (1,234,567 bytes free)": LOW for 1, FULL for 2, Unexpected otherwise.
    static std::string FormatLine(const std::string& key, int state, uint64_t freeBytes);

private:
    std::map<std::string, int> m_states;
};
