/*
 * Sorts free disk space into three states and remembers the drives that are short of room. Callers
 * get a state from the thresholds and hand it to the drive list with a path; the list turns the
 * path into a drive key, so documents on one drive share one state.
 */
#include "devices/diagnostics/drive_space.h"

#include "core/util/number_format.h"
#include "core/util/path_utils.h"
#include "core/util/system_utils.h"

int ClassifyDriveSpace(uint64_t freeBytes, uint64_t lowThreshold, uint64_t fullThreshold)
{
    // With low 100000 and full 500000, low becomes 500000: 400000 free bytes are FULL and LOW
    // cannot occur.
    if (lowThreshold < fullThreshold)
        lowThreshold = fullThreshold;
    // Both comparisons are strict, so free space equal to a threshold belongs to the roomier
    // state.
    if (freeBytes < fullThreshold)
        return kDriveFull;
    if (freeBytes < lowThreshold)
        return kDriveLow;
    return kDriveEnough;
}

int GetDriveSpaceState(const std::string& path, uint64_t lowThreshold, uint64_t fullThreshold,
                       const DiskSpaceQuery& query)
{
    return ClassifyDriveSpace(GetDiskFreeBytes(path, query), lowThreshold, fullThreshold);
}

std::string GetDriveKey(const std::string& path)
{
    std::string key = GetDriveDisplayName(path);
    return key.empty() ? path : key;
}

bool CDriveStates::SetDriveState(const std::string& path, int state)
{
    // Every saved frame reports its drive, nearly always with room: with no drive listed there
    // is nothing to remove, and the mount point (a walk of the path's folders) is not needed.
    if (state == kDriveEnough && m_states.empty())
        return false;
    const std::string key = GetDriveKey(path);
    if (state == kDriveLow || state == kDriveFull) {
        m_states[key] = state;
        return true;
    }
    if (state == kDriveEnough)
        return m_states.erase(key) != 0;
    return false;
}

int CDriveStates::GetState(const std::string& key) const
{
    auto found = m_states.find(key);
    // The 0 for an unlisted drive equals kDriveEnough, which is never stored.
    return found == m_states.end() ? 0 : found->second;
}

std::vector<std::string> CDriveStates::GetSortedKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, state] : m_states)
        keys.push_back(key);
    // The map's order is case-sensitive, so the keys need this second sort.
    SortStringArray(keys);
    return keys;
}

std::string CDriveStates::FormatLine(const std::string& key, int state, uint64_t freeBytes)
{
    const char* word = state == kDriveLow ? "LOW" : state == kDriveFull ? "FULL" : "Unexpected";
    return "Drive " + key + " is " + word + " (" + FormatWithThousandsSeparators(freeBytes) + " bytes free)";
}
