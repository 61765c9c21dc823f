// The one writer: a temporary file of its own beside the target (O_CREAT|O_EXCL|O_NOFOLLOW
// under a short random name), written through and renamed over the target. Each case puts in
// its way what a careless or hostile user could, and checks that nothing is followed, emptied
// or left behind.

#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsTemporaryFilePath(entry.path().string())) found.push_back(entry.path().filename().string());
    return found;
}

// Names "first", then "second", ...: the first candidate is where a case plants something.
TemporaryNameSource Names()
{
    auto n = std::make_shared<int>(0);
    return [n] {
        static const char* const names[] = {"first", "second", "third"};
        return std::string(names[std::min((*n)++, 2)]);
    };
}

// What is planted at the first candidate name.
struct SPlanted {
    const char* name;
    enum Kind { OtherWritersFile, LinkToAFile, DanglingLink, Fifo, Folder } kind;
};

void PrintTo(const SPlanted& c, std::ostream* os) { *os << c.name; }

class TemporaryName : public testing::TestWithParam<SPlanted> {};

} // namespace

// O_EXCL: nothing already at a candidate name is opened, and the next name is tried; O_NOFOLLOW
// with it: a link there (to a file, or to nowhere) is neither followed nor made to create its
// target.
TEST_P(TemporaryName, WhatIsAtACandidateNameIsLeftAsItIsAndAnotherNameIsTaken)
{
    const SPlanted& c = GetParam();
    CTestSandbox box;
    const std::string planted = box.Path(".sv~first.creating");
    const std::string victim = box.Path("victim.dat");
    Put(victim, "the run's own source");
    switch (c.kind) {
    case SPlanted::OtherWritersFile: Put(planted, "another writer's half"); break;
    case SPlanted::LinkToAFile: ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0); break;
    case SPlanted::DanglingLink: ASSERT_EQ(::symlink(box.Path("made-through-the-link").c_str(), planted.c_str()), 0); break;
    case SPlanted::Fifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); break;
    case SPlanted::Folder: ASSERT_TRUE(fs::create_directory(planted)); break;
    }

    std::string temporary;
    const int fd = CreateTemporaryFor(box.Path("out.rlt"), true, 0644, temporary, Names());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(temporary, box.Path(".sv~second.creating"));
    ASSERT_TRUE(WriteAll(fd, "new results", 11));
    ASSERT_TRUE(CommitTemporary(fd, temporary, box.Path("out.rlt"), true));
    ::close(fd);

    EXPECT_EQ(Content(box.Path("out.rlt")), "new results");
    EXPECT_EQ(Content(victim), "the run's own source");
    EXPECT_FALSE(fs::exists(box.Path("made-through-the-link")));
    const fs::file_status still = fs::symlink_status(planted);
    switch (c.kind) {
    case SPlanted::OtherWritersFile: EXPECT_EQ(Content(planted), "another writer's half"); break;
    case SPlanted::LinkToAFile:
    case SPlanted::DanglingLink: EXPECT_TRUE(fs::is_symlink(still)); break;
    case SPlanted::Fifo: EXPECT_TRUE(fs::is_fifo(still)); break;
    case SPlanted::Folder: EXPECT_TRUE(fs::is_directory(still)); break;
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, TemporaryName,
                         testing::Values(SPlanted{"AnotherWritersFile", SPlanted::OtherWritersFile},
                                         SPlanted{"ALinkToAFile", SPlanted::LinkToAFile},
                                         SPlanted{"ALinkToNowhere", SPlanted::DanglingLink},
                                         SPlanted{"AFifo", SPlanted::Fifo},
                                         SPlanted{"AFolder", SPlanted::Folder}),
                         [](const testing::TestParamInfo<SPlanted>& info) { return std::string(info.param.name); });

TEST(FileWriter, EveryCandidateNameTakenFailsWithoutOpeningAny)
{
    CTestSandbox box;
    Put(box.Path(".sv~taken.creating"), "someone's");
    std::string temporary;
    errno = 0;
    EXPECT_EQ(CreateTemporaryFor(box.Path("out.txt"), false, 0644, temporary, [] { return std::string("taken"); }), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Content(box.Path(".sv~taken.creating")), "someone's");
    EXPECT_FALSE(fs::exists(box.Path("out.txt")));
}

// A link put at the target's name after the temporary file was made: the rename replaces the
// link itself; the file it pointed to is not written.
TEST(FileWriter, ALinkPlantedAtTheTargetMeanwhileIsReplacedNotFollowed)
{
    CTestSandbox box;
    const std::string victim = box.Path("source.dat");
    Put(victim, "2.7 MB of interferograms");
    std::string temporary;
    const int fd = CreateTemporaryFor(box.Path("out.rlt"), true, 0644, temporary);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::symlink(victim.c_str(), box.Path("out.rlt").c_str()), 0);
    ASSERT_TRUE(WriteAll(fd, "header", 6));
    ASSERT_TRUE(CommitTemporary(fd, temporary, box.Path("out.rlt"), false));
    ASSERT_TRUE(WriteAll(fd, "+record", 7)) << "the descriptor goes on at the target";
    ::close(fd);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(box.Path("out.rlt"))));
    EXPECT_EQ(Content(box.Path("out.rlt")), "header+record");
    EXPECT_EQ(Content(victim), "2.7 MB of interferograms");
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
}

// The temporary name is short whatever the target's: a 255-byte name (the file system's limit)
// is made, where ".<name>.creating" would pass the limit.
TEST(FileWriter, ATargetNameOfTheFileSystemsLongestIsMade)
{
    CTestSandbox box;
    for (size_t length : {246u, 250u, 255u}) {
        const std::string path = box.Path(std::string(length - 4, 'r') + ".rlt");
        EXPECT_TRUE(WriteFileAtomically(path, "whole")) << length << ": " << std::strerror(errno);
        EXPECT_EQ(Content(path), "whole") << length;
    }
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
}

// A folder or special file at the target is refused before anything is made: a FIFO would be
// replaced by a file where a reader waits for a stream, a device never is a file.
TEST(FileWriter, AFolderOrSpecialFileAtTheTargetIsRefused)
{
    CTestSandbox box;
    ASSERT_EQ(::mkfifo(box.Path("pipe.txt").c_str(), 0600), 0);
    fs::create_directory(box.Path("dir.txt"));
    for (const auto& [path, error] : {std::pair<std::string, int>{box.Path("pipe.txt"), ENODEV},
                                      {"/dev/null", ENODEV},
                                      {box.Path("dir.txt"), EISDIR}}) {
        std::string temporary;
        errno = 0;
        EXPECT_EQ(CreateTemporaryFor(path, false, 0644, temporary), -1) << path;
        EXPECT_EQ(errno, error) << path;
        EXPECT_FALSE(WriteFileAtomically(path, "text")) << path;
    }
    EXPECT_TRUE(fs::is_fifo(box.Path("pipe.txt")));
    EXPECT_TRUE(fs::is_directory(box.Path("dir.txt")));
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
}

// A write that fails half way (the file size limit stands in for a full disk): the old file
// stays whole and no temporary file is left.
TEST(FileWriter, AWriteThatFailsHalfWayKeepsTheOldFileAndLeavesNoTemporary)
{
    CTestSandbox box;
    const std::string path = box.Path("setup.spi");
    Put(path, "the old setup");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    const bool written = WriteFileAtomically(path, std::string(10000, 'x'));
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Content(path), "the old setup");
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
}

TEST(FileWriter, TheTemporaryNameIsHiddenShortAndRandom)
{
    CTestSandbox box;
    std::string first, second;
    const int a = CreateTemporaryFor(box.Path("x.txt"), false, 0644, first);
    const int b = CreateTemporaryFor(box.Path("x.txt"), false, 0644, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ::close(a);
    ::close(b);
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_TRUE(IsTemporaryFilePath(name)) << name;
        EXPECT_EQ(fs::path(name).parent_path(), fs::path(box.Dir()));
        EXPECT_LE(fs::path(name).filename().string().size(), 24u) << name;
    }
}
