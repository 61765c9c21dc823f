/*
 * Checks how mountinfo text is parsed and how paths are then resolved against the resulting
 * mounts. The tests build their table text with Line, and those that need a CMountTable pass that
 * text through FakeMountTable, so the expected results do not depend on how the test machine is
 * mounted. Only the path mapping test touches the disk, because mapping onto a CIFS share depends
 * on which folders exist there.
 */
#include "app/remote/mount_table.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A mountinfo line: id, parent, device, root, mount point, options, separator, type, source.
std::string Line(const std::string& mountPoint, const std::string& type, const std::string& source)
{
    // The mount point goes in unescaped, so a caller must write a space as \040 or it would split
    // the field.
    return "36 25 0:42 / " + mountPoint + " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

CMountTable FakeMountTable(std::string table)
{
    // The lambda holds its own copy of the text, so the table stays usable after this function
    // returns.
    return CMountTable([table] { return table; });
}

} // namespace

TEST(MountTable, ParsesMountInfoWithEscapes)
{
    // Two of the four lines must be skipped: the garbage one, and the last one, which ends after
    // the type and has no source. The cifs mount therefore lands at index 1.
    const auto mounts = ParseMountInfo(Line("/", "ext4", "/dev/sda1") + "garbage line\n" +
                                       Line("/mnt/north\\040station", "cifs", "//north/data") +
                                       "36 25 0:42 / /srv rw - nfs4\n");
    // ASSERT ends the test on a wrong count, before mounts[1] could be read out of range.
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].mountPoint, "/mnt/north station");
    EXPECT_EQ(mounts[1].fileSystemType, "cifs");
    EXPECT_EQ(mounts[1].source, "//north/data");
}

TEST(MountTable, MapsStationPathsOntoTheDefinitionFilesRoot)
{
    CTestSandbox box;
    // A CIFS share of the station at the sandbox, which holds the folders runs/2026.
    std::filesystem::create_directories(box.Path("share/runs/2026"));
    const std::string share = box.Path("share");
    const CMountTable mounts = FakeMountTable(Line("/", "ext4", "/dev/sda1") + Line("/mnt/south", "nfs4", "south:/export/data") +
                      Line(share, "cifs", "//north/data") + Line("/data", "ext4", "/dev/sdb1"));
    struct Case {
        const char* name;
        std::string path, reference, expected;
    };
    // For NFS the source names the exported folder: /export/data/runs/a.rlt loses /export/data and
    // the rest goes below /mnt/south. A CIFS source gives no such folder, so leading folders are
    // dropped until the remaining one exists on the share: /srv/station/runs/2026/a.rlt keeps
    // runs/2026/a.rlt. If none exists, just the file name is kept. The result starts at the mount
    // point, not at the reference's own folder, as the /sub row shows.
    const Case cases[] = {
        {"one machine: as written", "/data/runs/a.rlt", "/home/st/active.rad", "/data/runs/a.rlt"},
        {"empty path", "", "/mnt/south/active.rad", ""},
        {"no reference", "/x/a.rlt", "", "/x/a.rlt"},
        {"network path stays", "//server/share/a.rlt", "/mnt/south/active.rad", "//server/share/a.rlt"},
        {"NFS: below the export", "/export/data/runs/a.rlt", "/mnt/south/active.rad", "/mnt/south/runs/a.rlt"},
        {"NFS: backslashes of a stored path", "\\export\\data\\a.rlt", "/mnt/south/active.rad", "/mnt/south/a.rlt"},
        {"CIFS: longest tail whose folder exists", "/srv/station/runs/2026/a.rlt", share + "/active.rad",
         share + "/runs/2026/a.rlt"},
        {"CIFS: another drive's folders", "/d2/runs/a.rlt", share + "/sub/active.rad", share + "/runs/a.rlt"},
        {"CIFS: no folder matches", "/q/w/e.rlt", share + "/active.rad", share + "/e.rlt"},
        {"network reference", "/data/runs/a.rlt", "//north/data/active.rad", "//north/data/runs/a.rlt"},
    };
    for (const Case& c : cases) EXPECT_EQ(mounts.MapPathToRoot(c.path, c.reference), c.expected) << c.name;
}

TEST(MountTable, StationComputerNameIsTheMountsSource)
{
    // The ext4 mount lies inside the CIFS one, so a path below /mnt/north/local must take the
    // deeper mount and yield Unknown, not //north/data.
    const CMountTable mounts = FakeMountTable(Line("/", "ext4", "/dev/sda1") + Line("/mnt/south", "nfs", "south:/export/data") +
                      Line("/mnt/north", "cifs", "//north/data") + Line("/mnt/north/local", "ext4", "/dev/sdc1"));
    struct Case {
        std::string path, name;
    };
    const Case cases[] = {
        {"/mnt/south/active.rad", "south:/export/data"},
        {"/mnt/north/x/active.rad", "//north/data"},
        {"/mnt/north/local/active.rad", "Unknown"},
        {"/home/active.rad", "Unknown"},
        {"//server/share/dir/active.rad", "//server/share"},
        {"relative.rad", "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(mounts.GetStationComputerName(c.path), c.name) << c.path;
}

TEST(MountTable, RootOfAPathIsItsMountPoint)
{
    const CMountTable mounts = FakeMountTable(Line("/", "ext4", "/dev/sda1") + Line("/mnt/south", "nfs", "south:/export"));
    EXPECT_EQ(mounts.GetMountRoot("/mnt/south/a/b.rlt"), "/mnt/south/");
    // Sharing the leading characters of /mnt/south is not enough: the match must end at a folder
    // boundary, so this path falls back to the root mount.
    EXPECT_EQ(mounts.GetMountRoot("/mnt/southern/b.rlt"), "/");
    EXPECT_EQ(mounts.GetMountRoot("//server/share/b.rlt"), "//server/share/");
}
