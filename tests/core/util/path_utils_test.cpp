/*
 * Tables of paths and expected answers are run through the path helpers, one loop per table. Some
 * checks treat a path as plain text; those on full paths, existence and local roots also ask the
 * running system, so a sandbox folder and the working directory supply the names that differ
 * between machines. Looped checks print their path on failure, since the loop alone would not tell
 * which row failed.
 */
#include "core/util/path_utils.h"
#include "core/util/program_path.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(PathUtils, Parts)
{
    struct Case { const char* path; const char* directory; const char* name; const char* base; const char* extension; };
    // Only a dot in the last part counts, and the last one splits it: a.b.dat gives a.b and dat,
    // while the dot in v1.2 leaves readme without an extension. A file directly under / has an
    // empty directory, not /.
    const Case cases[] = {
        {"/data/site/a.b.dat", "/data/site", "a.b.dat", "a.b", "dat"},
        {"/a.dat", "", "a.dat", "a", "dat"},
        {"file", "", "file", "file", ""},
        {"/data/v1.2/readme", "/data/v1.2", "readme", "readme", ""},
        {"dir/", "dir", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(GetPathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(GetPathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    }
}

TEST(PathUtils, QuotesFullPathsAndExistence)
{
    CTestSandbox box;
    EXPECT_EQ(StripQuotes("  \"/data/my file.dat\"  "), "/data/my file.dat");
    EXPECT_EQ(StripQuotes("\t "), "");
    EXPECT_EQ(StripQuotes(""), "");
    EXPECT_EQ(StripQuotes("\"half"), "half");

    EXPECT_EQ(GetFullPath("/a/./b/../c.dat"), "/a/c.dat");
    EXPECT_EQ(GetFullPath(""), "");
    char cwd[4096];
    // An assertion, because cwd holds no string to compare with once getcwd has failed.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(GetFullPath("x/y.dat"), std::string(cwd) + "/x/y.dat");

    EXPECT_TRUE(PathExists(box.Dir()));
    EXPECT_TRUE(PathExists(box.Dir() + "/"));
    EXPECT_TRUE(PathExists("/"));
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(PathExists(box.Path("none")));

    EXPECT_TRUE(IsUncPath("//srv/share/dir/x.dat"));
    EXPECT_FALSE(IsUncPath("/srv/share"));
    EXPECT_FALSE(IsUncPath("relative/path"));
}

TEST(PathUtils, RootsAndDriveNames)
{
    CTestSandbox box;
    struct Case { std::string path, root, name; };
    // A root ends in a slash and its display name drops it; //srv names no share, so both are
    // empty.
    const Case cases[] = {
        {"//srv/share/dir/x.dat", "//srv/share/", "//srv/share"},
        {"//srv", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathRoot(c.path), c.root) << c.path;
        EXPECT_EQ(GetDriveDisplayName(c.path), c.name) << c.path;
    }
    // A local path's root is the mount point that holds it; a file not yet written has the
    // root of its folder.
    const std::string root = GetPathRoot(box.Dir());
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    EXPECT_EQ(GetPathRoot(box.Path("not/yet/written.dat")), root);
    EXPECT_EQ(GetPathRoot("/"), "/");
    EXPECT_EQ(GetDriveDisplayName("/"), "/");
}

TEST(PathUtils, CompactPath)
{
    // One unit per character.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    struct Case { const char* path; int width; const char* compacted; };
    // Folders go from the left until the rest fits. For /a/b/c/file.dat in 14, /.../b/c/file.dat
    // is 17 and /.../c/file.dat 15, so the last folder goes too and 13 remain.
    const Case cases[] = {
        {"/a/b/c/file.dat", 15, "/a/b/c/file.dat"},  // fits
        {"/aaaa/b/c/file.dat", 17, "/.../b/c/file.dat"},  // dropping one folder is enough
        {"/a/b/c/file.dat", 14, "/.../file.dat"},
        {"//server/share/dir/file.dat", 26, "//server/.../dir/file.dat"},
        {"/verylongfolder/averylongfilename.dat", 12, "/.../aver..."},  // even the name is cut
        {"/averylongfilename.dat", 10, "/.../av..."},
        {"aaaa/bbbb/file.dat", 10, "file.dat"},  // a relative path has no root to keep
    };
    for (const auto& c : cases) {
        std::string out = CompactPath(c.path, c.width, width);
        EXPECT_EQ(out, c.compacted) << c.path << " in " << c.width;
        EXPECT_LE(width(out), c.width) << c.path << " in " << c.width;
    }
}
