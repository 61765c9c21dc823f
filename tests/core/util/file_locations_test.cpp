/*
 * Checks how the station settles its working folders: the program folder and start directory, the
 * three stored locations that default from them, and the path helpers underneath. The
 * FileLocations tests set up a CTestSandbox, then an AppFolders, then a CFileLocations, in that
 * order, because the defaults are worked out from the two folders already in place. Values are
 * planted in the per-user and machine-wide stores and read back from there, so a test sees both
 * the path that was resolved and what was saved. The program folder and start directory outlive a
 * single test, so AppFolders puts them back when its scope ends.
 */
#include "core/util/app_paths.h"
#include "core/util/file_locations.h"
#include "core/util/program_path.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Points the program folder and start directory at known folders for one test.
struct AppFolders {
    AppFolders(const std::string& program, const std::string& start)
    {
        SetProgramFolder(program);
        SetStartDirectory(start);
    }
    // Runs even when a failed ASSERT leaves the test early, so known folders do not leak into the
    // next test. The last check of DefaultsEndInSlashAndSettersAddIt depends on this reset.
    ~AppFolders()
    {
        SetProgramFolder("");
        SetStartDirectory("");
    }
};
} // namespace

TEST(AppPaths, DefaultsEndInSlashAndSettersAddIt)
{
    EXPECT_EQ(GetProgramFolder(), GetDirectoryPart(GetProgramFilePath()));
    EXPECT_EQ(GetProgramFolder().back(), '/');
    EXPECT_EQ(GetStartDirectory().back(), '/');
    {
        // One folder is given without a closing slash and one with it; both must come back with
        // exactly one, so code can append a file name directly.
        AppFolders folders("/opt/sorvane", "/srv/station/");
        EXPECT_EQ(GetProgramFolder(), "/opt/sorvane/");
        EXPECT_EQ(GetStartDirectory(), "/srv/station/");
    }
    EXPECT_EQ(GetProgramFolder(), GetDirectoryPart(GetProgramFilePath()));
}

TEST(FileLocations, DefaultsWhenTheStoreHasNothing)
{
    CTestSandbox box;
    const std::string program = box.Dir() + "/program/"; // the user's own tree
    // The folder has to exist: a program folder that is not there falls back to the data folder,
    // as the "/nonexistent/bin/" case in the next test shows.
    std::filesystem::create_directories(program);
    AppFolders folders(program, "/srv/station/");
    CFileLocations locations;
    EXPECT_EQ(locations.GetPath(0), program);
    EXPECT_EQ(locations.GetPath(1), program);
    EXPECT_EQ(locations.GetPath(2), "/srv/station/");
    // There are three entries, 0 to 2, so 3 and -1 are the nearest indexes outside them; both give
    // an empty path instead of a read out of range.
    EXPECT_EQ(locations.GetPath(3), "");
    EXPECT_EQ(locations.GetPath(-1), "");
    for (const auto& e : locations.GetEntries()) EXPECT_TRUE(e.usesDefault) << e.label;
    // Looking up a default must leave the store alone. Once stored it would count as a chosen
    // folder and no longer follow the program folder.
    EXPECT_FALSE(MachineValueExists("FileLocations", "SessionLogAndDiscardFiles"));
}

// An installed station never writes beside its program: the definition file and the library
// default to the data folder unless the program folder is the user's own tree.
TEST(FileLocations, InstalledOrUnwritableProgramFolderDefaultsToTheDataFolder)
{
    CTestSandbox box;
    namespace fs = std::filesystem;
    const std::string data = box.Dir() + "/data/Halvern/Sorvane/";
    const std::string own = box.Dir() + "/build/app/main/";
    const std::string installed = box.Dir() + "/usr/bin/";
    const std::string locked = box.Dir() + "/locked/bin/";
    // The fourth folder marks an installation: for the program folder usr/bin/ the prefix is usr,
    // and usr/share/sorvane/ turns the answer to the data folder although usr/bin/ itself can be
    // written. The build folder has no such neighbour and is kept.
    for (const auto& folder : {own, installed, locked, box.Dir() + "/usr/share/sorvane/"}) fs::create_directories(folder);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool lockHolds = ::access(locked.c_str(), W_OK) != 0; // root writes anyway

    struct Case { std::string program; std::string expected; };
    const Case cases[] = {
        {own, own},
        {installed, data},            // <prefix>/share/sorvane beside it: installed, even for root
        {"/nonexistent/bin/", data},
        {"", data},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultStationFolder(c.program, data), c.expected) << c.program;
    // Kept out of the table because the permission bits do not stop root: there the folder still
    // counts as writable and the expected answer would differ.
    if (lockHolds) {
        EXPECT_EQ(DefaultStationFolder(locked, data), data);
    }
    EXPECT_EQ(StationDataFolder(), data);

    {
        AppFolders folders(installed, "/srv/station/");
        CFileLocations locations;
        EXPECT_EQ(locations.GetPath(CFileLocations::kReferenceLibraryRoot), data);
        EXPECT_EQ(locations.GetPath(CFileLocations::kRemoteAccessDefinitionFiles), data);
        EXPECT_EQ(locations.GetPath(CFileLocations::kSessionLogAndDiscardFiles), "/srv/station/");
        EXPECT_EQ(locations.GetEntries()[0].placeholder, "<data folder>");
        EXPECT_TRUE(fs::is_directory(data)) << "the definition file is created there at start-up";
        EXPECT_FALSE(MachineValueExists("FileLocations", "RemoteAccessDefinitionFile")) << "a default is not stored";
    }
    // A folder the user chose is kept, installed or not.
    ASSERT_TRUE(WriteMachineProfileString("FileLocations", "RemoteAccessDefinitionFile", "/srv/rad/"));
    // This choice goes to the per-user store without a slash, the one before it to the machine
    // store with one. Both must win over the installed default.
    ASSERT_TRUE(WriteProfileString("FileLocations", "ReferenceLibraryRootPath", "/home/op/library"));
    AppFolders folders(installed, "/srv/station/");
    CFileLocations locations;
    EXPECT_EQ(locations.GetPath(CFileLocations::kRemoteAccessDefinitionFiles), "/srv/rad/");
    EXPECT_EQ(locations.GetPath(CFileLocations::kReferenceLibraryRoot), "/home/op/library/");
    fs::permissions(locked, fs::perms::owner_all);
}

// Each folder starts from a different mix of stores: the log folder is in the per-user store
// alone, the library in both, the definition folder in the machine store alone.
TEST(FileLocations, PerUserValueIsUsedAndCopiedToTheMachineStore)
{
    CTestSandbox box;
    AppFolders folders("/opt/sorvane/", "/srv/station/");
    ASSERT_TRUE(WriteProfileString("FileLocations", "SessionLogAndDiscardFiles", "/var/log/station/"));
    ASSERT_TRUE(WriteMachineProfileString("FileLocations", "ReferenceLibraryRootPath", "/data/refs/"));
    ASSERT_TRUE(WriteProfileString("FileLocations", "ReferenceLibraryRootPath", "/home/old/refs/"));
    ASSERT_TRUE(WriteMachineProfileString("FileLocations", "RemoteAccessDefinitionFile", "/srv/rad"));
    CFileLocations locations;
    EXPECT_EQ(locations.GetPath(2), "/var/log/station/");
    // Loading is enough to carry the value over, with no Edit call. From then on the machine-wide
    // copy is the one that wins.
    EXPECT_EQ(GetMachineProfileString("FileLocations", "SessionLogAndDiscardFiles"), "/var/log/station/");
    EXPECT_EQ(locations.GetPath(0), "/data/refs/") << "the machine-wide value wins";
    EXPECT_FALSE(locations.GetEntries()[2].usesDefault);
    EXPECT_EQ(locations.GetPath(1), "/srv/rad/") << "a stored folder always ends in '/'";
}

TEST(FileLocations, EditStoresFoldersWithSlashAndEmptyForDefaults)
{
    CTestSandbox box;
    const std::string program = box.Dir() + "/opt/sorvane/";
    std::filesystem::create_directories(program);
    AppFolders folders(program, "/srv/station/");
    ASSERT_TRUE(WriteMachineProfileString("FileLocations", "RemoteAccessDefinitionFile", "/srv/rad/"));
    CFileLocations locations;

    std::vector<CFileLocationEntry> seen;
    // The callback works on a copy of the entries and its result decides what happens to it: false
    // drops the copy, so "/changed" does not reach GetPath(0), and true saves it.
    EXPECT_FALSE(locations.Edit([&](std::vector<CFileLocationEntry>& copy) {
        seen = copy;
        copy[0].currentFolder = "/changed";
        return false;  // Cancel
    }, CShownReport()));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].defaultFolder, box.Dir() + "/opt/sorvane") << "the working copy loses one trailing slash";
    EXPECT_EQ(seen[1].currentFolder, "/srv/rad");
    EXPECT_EQ(locations.GetPath(0), program);

    EXPECT_TRUE(locations.Edit([](std::vector<CFileLocationEntry>& copy) {
        copy[0].currentFolder = "/data/library";  // chosen in the folder browser
        copy[0].usesDefault = false;
        copy[1].usesDefault = true;  // "Use Default"
        copy[1].currentFolder = copy[1].defaultFolder;
        return true;
    }, CShownReport()));
    // The slash missing from the working copy is put back on saving: "/data/library" is stored as
    // "/data/library/".
    EXPECT_EQ(GetMachineProfileString("FileLocations", "ReferenceLibraryRootPath"), "/data/library/");
    EXPECT_TRUE(MachineValueExists("FileLocations", "RemoteAccessDefinitionFile"));
    // Choosing the default stores an empty value and does not remove the key. The fallback "x"
    // tells the two apart, since it would come back if the key were gone.
    EXPECT_EQ(GetMachineProfileString("FileLocations", "RemoteAccessDefinitionFile", "x"), "");
    EXPECT_EQ(locations.GetPath(0), "/data/library/");
    EXPECT_EQ(locations.GetPath(1), program);
    EXPECT_TRUE(locations.GetEntries()[1].usesDefault);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(FileLocations, StoreThatCannotBeWrittenIsReported)
{
    CTestSandbox box;
    AppFolders folders("/opt/sorvane/", "/srv/station/");
    // The store's path is taken by a folder, so it can be neither read nor replaced.
    ASSERT_EQ(::mkdir(box.Path("machine/Sorvane.ini").c_str(), 0755), 0);
    CFileLocations locations;
    EXPECT_TRUE(locations.Edit([](std::vector<CFileLocationEntry>& copy) {
        copy[2].currentFolder = "/elsewhere";
        copy[2].usesDefault = false;
        return true;
    }, CShownReport()));
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_NE(box.recorder.BoxTexts()[0].find("The file locations could not be saved"), std::string::npos);
    // Edit still answers true because the callback accepted; the failed save shows in the message
    // box alone. The unsaved "/elsewhere" is not kept in memory either, so the path stays what it
    // was.
    EXPECT_EQ(locations.GetPath(2), "/srv/station/");
}

// The file name is cut first, then a last folder called Release in either spelling:
// "/opt/sorvane/Release/sorvane" becomes "/opt/sorvane/Release/", then "/opt/sorvane/". A slash
// must stand before the folder name, which is why "PreRelease/" and a bare "Release/" stay.
TEST(ProgramPath, ReleaseBuildFolderIsDropped)
{
    struct Case { const char* program; const char* directory; };
    const Case cases[] = {
        {"/opt/sorvane/Release/sorvane", "/opt/sorvane/"},
        {"/opt/sorvane/release/sorvane", "/opt/sorvane/"},
        {"Release/sorvane", "Release/"},  // exactly "Release/": nothing is removed
        {"/opt/PreRelease/sorvane", "/opt/PreRelease/"},  // not a folder named Release
        {"/opt/sorvane/bin/sorvane", "/opt/sorvane/bin/"},
        {"sorvane", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetExecutableDirectory(c.program), c.directory) << c.program;
}

TEST(ProgramPath, PathPartsAndExistence)
{
    CTestSandbox box;
    EXPECT_EQ(GetDirectoryPart("/a/b.c/d.dat"), "/a/b.c/");
    EXPECT_EQ(GetDirectoryPart("d.dat"), "");
    EXPECT_EQ(GetFileExtension("/a/b.c/d.dat"), "dat");
    EXPECT_EQ(GetFileExtension("/a/b"), "");
    // Despite its name the function takes off a forward slash, and leaves a path without one
    // unchanged.
    EXPECT_EQ(StripTrailingBackslash("/a/b/"), "/a/b");
    EXPECT_EQ(StripTrailingBackslash("/a/b"), "/a/b");
    EXPECT_TRUE(DirectoryExists(box.Dir() + "/"));
    EXPECT_TRUE(DirectoryExists(box.Dir()));
    EXPECT_TRUE(DirectoryExists("/"));
    // An empty path counts as an existing folder, so a caller that needs a real one must test for
    // empty itself.
    EXPECT_TRUE(DirectoryExists(""));
    EXPECT_FALSE(DirectoryExists(box.Path("missing/")));
    std::string resolved;
    EXPECT_TRUE(GetShellPath(box.Dir() + "/config/../machine", resolved));
    // Compares just the last 8 characters, the length of "/machine", so the check does not depend
    // on how the sandbox's own path resolves.
    EXPECT_EQ(resolved.substr(resolved.size() - 8), "/machine");
    EXPECT_FALSE(GetShellPath(box.Path("missing"), resolved));
}
