/*
 * Works out the host answers that need more than a field access: the view title, the drive state,
 * the sound lookup and the count of one posted command.
 */
#include "app/document/headless_host.h"

#include <algorithm>

std::string CHeadlessHost::FormatViewTitle(const std::string& fileName, const std::string& locationName) const
{
    return locationName.empty() ? fileName : fileName + " (" + locationName + ")";
}

int CHeadlessHost::SetDriveState(const std::string& /*path*/, uint64_t freeBytes, uint64_t lowThreshold,
                                 uint64_t fullThreshold)
{
    // Both limits are exclusive: with full at 10 and low at 100, 9 free is full, 10 is low, 100 is
    // enough.
    driveState = freeBytes < fullThreshold ? kDriveSpaceFull
                 : freeBytes < lowThreshold ? kDriveSpaceLow
                                            : kDriveSpaceEnough;
    driveStates.push_back(driveState);
    return driveState;
}

bool CHeadlessHost::IsSoundEnabled(const std::string& event) const
{
    return std::find(enabledSounds.begin(), enabledSounds.end(), event) != enabledSounds.end();
}

int CHeadlessHost::CountPosted(unsigned id) const
{
    return static_cast<int>(std::count(postedCommands.begin(), postedCommands.end(), id));
}
