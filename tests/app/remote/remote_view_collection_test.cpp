/*
 * Checks that stations are found by the path of their active.rad whatever its case, and that the
 * mount table turns such a path into a computer name.
 */
#include "app/remote/remote_view_collection.h"

#include "app/remote/mount_table.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
// The text has the layout of Linux's mountinfo: a local root and a cifs share at /mnt/north. Paths
// below that folder get the share's name, others "Unknown".
CMountTable FakeMounts()
{
    return CMountTable([] {
        return std::string("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                           "2 1 0:40 / /mnt/north rw - cifs //north/data rw\n");
    });
}
} // namespace

TEST(RemoteViewCollection, KeysIgnoreCaseAndAddReplacesWithAnUnattachedEntry)
{
    CTestSandbox box;
    CRemoteViewCollection stations(FakeMounts());
    CRemoteViewInformation& first = stations.Add("/mnt/north/Active.rad");
    EXPECT_EQ(first.key, "/MNT/NORTH/ACTIVE.RAD");
    EXPECT_EQ(first.path, "/mnt/north/Active.rad");
    EXPECT_EQ(first.GetComputerName(), "//north/data");
    EXPECT_FALSE(first.attached);
    first.attached = true;
    EXPECT_EQ(stations.Lookup("/MNT/north/active.RAD"), &first);
    EXPECT_EQ(stations.GetAttachedCount(), 1);

    // The same key once case is ignored, so the entry is replaced: the size stays 1 and the
    // attached mark is lost. The earlier reference is not used after this.
    CRemoteViewInformation& again = stations.Add("/mnt/NORTH/active.rad");
    EXPECT_EQ(stations.Entries().size(), 1u);
    EXPECT_FALSE(again.attached);
    EXPECT_EQ(stations.GetAttachedCount(), 0);

    CRemoteViewInformation& local = stations.Add("/home/st/active.rad");
    EXPECT_EQ(local.GetComputerName(), "Unknown");
    EXPECT_EQ(stations.Entries().size(), 2u);
    stations.Remove("/HOME/st/active.rad");
    EXPECT_EQ(stations.Lookup("/home/st/active.rad"), nullptr);
    EXPECT_EQ(stations.Entries().size(), 1u);
}
