// The one check of an output against the files of its run: every spelling of one file is the
// same file, different files are not, a special file is never an output, and a refusal is one
// message naming both paths.

#include "core/util/output_path_check.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(OutputPathCheck, EverySpellingOfOneFileIsTheSameFileAndOnlyThat)
{
    CTestSandbox box;
    fs::create_directories(box.Path("sub"));
    std::ofstream(box.Path("run.dat")) << "frames";
    std::ofstream(box.Path("other.dat")) << "frames";
    fs::create_hard_link(box.Path("run.dat"), box.Path("hard.rlt"));
    fs::create_symlink(box.Path("run.dat"), box.Path("soft.rlt"));
    fs::create_symlink(box.Path("sub"), box.Path("sublink"));
    struct SCase {
        const char* name;
        std::string a, b, folder;
        bool same;
    };
    const SCase cases[] = {
        {"one path", box.Path("run.dat"), box.Path("run.dat"), "", true},
        {"through ..", box.Path("sub/../run.dat"), box.Path("run.dat"), "", true},
        {"a hard link", box.Path("hard.rlt"), box.Path("run.dat"), "", true},
        {"a symbolic link", box.Path("soft.rlt"), box.Path("run.dat"), "", true},
        {"relative to the run's folder", "run.dat", box.Path("run.dat"), box.Dir(), true},
        {"relative through a linked folder", "sublink/../run.dat", box.Path("run.dat"), box.Dir(), true},
        {"two missing spellings of one path", box.Path("sub/../new.rlt"), box.Path("new.rlt"), "", true},
        {"a missing file under a linked folder", box.Path("sublink/new.rlt"), box.Path("sub/new.rlt"), "", true},
        {"two files of one content", box.Path("other.dat"), box.Path("run.dat"), "", false},
        {"a missing file and an existing one", box.Path("new.dat"), box.Path("run.dat"), "", false},
        {"an empty path", "", box.Path("run.dat"), "", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameSameFile(c.a, c.b, c.folder), c.same);
        EXPECT_EQ(NameSameFile(c.b, c.a, c.folder), c.same);
    }
}

TEST(OutputPathCheck, ARefusalIsOneMessageNamingBothPathsAndAPassSaysNothing)
{
    CTestSandbox box;
    std::ofstream(box.Path("run.dat")) << "frames";
    const std::vector<SNamedFile> inputs = {{"background file", box.Path("bg.bgd")}, {"source file", box.Path("run.dat")}};

    CUserReport report;
    EXPECT_FALSE(CheckOutputPath({"Results data file", box.Path("./run.dat")}, inputs, {}, "A run", report));
    ASSERT_EQ(report.Messages().size(), 1u);
    EXPECT_EQ(report.Messages()[0].text, "The Results data file " + box.Path("./run.dat") +
                                             " is the same file as the source file " + box.Path("run.dat") +
                                             ". A run does not write over it: choose another path.");

    CUserReport passed;
    EXPECT_TRUE(CheckOutputPath({"Results data file", box.Path("run.rlt")}, inputs, {}, "A run", passed));
    EXPECT_TRUE(CheckOutputPath({"Results data file", ""}, inputs, {}, "A run", passed)) << "nothing to write";
    EXPECT_TRUE(passed.IsEmpty());
}

TEST(OutputPathCheck, ASpecialFileIsNeverAnOutput)
{
    CTestSandbox box;
    ASSERT_EQ(::mkfifo(box.Path("pipe.txt").c_str(), 0600), 0);
    fs::create_directories(box.Path("folder.txt"));
    fs::create_symlink("/dev/null", box.Path("null.txt"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = box.Path("socket.txt");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct SCase {
        std::string path;
        std::string kind;
    };
    const SCase cases[] = {
        {box.Path("pipe.txt"), "a FIFO"},
        {box.Path("folder.txt"), "a directory"},
        {"/dev/full", "a device"},
        {box.Path("null.txt"), "a device"},
        {socketPath, "a socket"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SpecialFileKind(c.path), c.kind);
        CUserReport report;
        EXPECT_FALSE(CheckOutputPath({"text file", c.path}, {}, {}, "The conversion", report));
        ASSERT_EQ(report.Messages().size(), 1u);
        EXPECT_EQ(report.Messages()[0].text, "The text file " + c.path + " is " + c.kind +
                                                 ", not a file. The conversion does not write over it: choose "
                                                 "another path.");
    }
    ::close(listener);
    EXPECT_EQ(SpecialFileKind(box.Path("missing.txt")), "");
}
