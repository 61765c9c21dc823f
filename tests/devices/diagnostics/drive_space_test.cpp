// The disk space states: classification against the document's thresholds through the disk
// query, one entry per drive, and the line each drive gets.

#include "devices/diagnostics/drive_space.h"

#include "core/util/path_utils.h"
#include "core/util/system_utils.h"

#include <gtest/gtest.h>

namespace {

struct CFakeDisk {
    DiskSpaceQuery Query() const
    {
        return [this](const std::string&, uint64_t& f, uint64_t& t) {
            f = freeBytes;
            t = totalBytes;
            return true;
        };
    }
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// What the document computes: 5 % of the disk as the low threshold.
int DocumentState(const std::string& path, const DiskSpaceQuery& disk)
{
    const auto low = static_cast<uint64_t>(static_cast<double>(GetDiskTotalSpace(path, disk)) * 0.05);
    return GetDriveSpaceState(path, low, kDriveFullThresholdBytes, disk);
}

TEST(DriveSpaceState, DocumentThresholdsThroughTheDiskQuery)
{
    constexpr uint64_t GB = 1000000000ull;
    const struct {
        uint64_t freeBytes, totalBytes;
        int state;
    } cases[] = {
        {40 * GB, 1000 * GB, kDriveLow},    // below 5 % of 1 TB
        {60 * GB, 1000 * GB, kDriveEnough},
        {300000, 4000000, kDriveFull},      // below 500000
        {600000, 4000000, kDriveEnough},    // 5 % of 4 MB is below 500000: the full threshold rules
        {499999, 4000000, kDriveFull},
        {500000, 4000000, kDriveEnough},
        {49 * GB, 1000 * GB, kDriveLow},
        {50 * GB, 1000 * GB, kDriveEnough},
    };
    for (const auto& c : cases) {
        const CFakeDisk disk{c.freeBytes, c.totalBytes};
        EXPECT_EQ(DocumentState("/tmp", disk.Query()), c.state) << c.freeBytes << " of " << c.totalBytes;
    }
    // The low threshold never falls below the full one.
    EXPECT_EQ(ClassifyDriveSpace(400000, 100, 500000), kDriveFull);
    EXPECT_EQ(ClassifyDriveSpace(600000, 100, 500000), kDriveEnough);
}

TEST(DriveStates, OneEntryPerDriveUntilItHasSpaceAgain)
{
    CDriveStates states;
    const std::string key = GetDriveKey("/tmp/results/run.rlt");
    ASSERT_FALSE(key.empty());
    EXPECT_TRUE(states.SetDriveState("/tmp/results/run.rlt", kDriveLow));
    EXPECT_TRUE(states.SetDriveState("/tmp/other.dat", kDriveFull)); // the same file system
    EXPECT_EQ(states.GetCount(), 1);
    EXPECT_EQ(states.GetState(key), kDriveFull);
    EXPECT_FALSE(states.SetDriveState("/tmp/x", 7)); // an unknown state changes nothing
    EXPECT_EQ(states.GetState(key), kDriveFull);
    EXPECT_TRUE(states.SetDriveState("/tmp/x", kDriveEnough));
    EXPECT_TRUE(states.IsEmpty());
    EXPECT_FALSE(states.SetDriveState("/tmp/x", kDriveEnough));
}

TEST(DriveStates, EachMountPointHasAnEntryOfItsOwn)
{
    CDriveStates states;
    states.SetDriveState("/proc/self/status", kDriveLow);
    states.SetDriveState("/dev/null", kDriveFull);
    states.SetDriveState("/tmp/x", kDriveLow);
    const std::vector<std::string> keys = states.GetSortedKeys();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], "/");
    EXPECT_EQ(keys[1], "/dev");
    EXPECT_EQ(keys[2], "/proc");
    EXPECT_EQ(states.GetState("/dev"), kDriveFull);
}

TEST(DriveStates, LineNamesTheDriveTheStateAndTheFreeBytes)
{
    const struct {
        int state;
        uint64_t freeBytes;
        const char* line;
    } cases[] = {
        {kDriveLow, 1234567, "Drive /data is LOW (1,234,567 bytes free)"},
        {kDriveFull, 300000, "Drive /data is FULL (300,000 bytes free)"},
        {5, 0, "Drive /data is Unexpected (0 bytes free)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDriveStates::FormatLine("/data", c.state, c.freeBytes), c.line);
}

} // namespace
