// A file made whole: written under a temporary name beside its path and renamed into place,
// so that until then nothing (or the file it replaces) is at the path.

#include "core/util/file_creation.h"
#include "tests/platform/collecting_sink.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr unsigned kCreate = CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite;

} // namespace

TEST(FileCreation, TheFileAppearsOnlyWhenCommittedAndAnAbandonLeavesNothing)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    const std::string temporary = box.Path(".run.rlt.creating");
    EXPECT_EQ(CreationPathOf(path), temporary);
    EXPECT_EQ(CreationPathOf("run.rlt"), ".run.rlt.creating");
    {
        CKavFile file;
        ASSERT_TRUE(OpenForCreation(file, path, kCreate));
        EXPECT_TRUE(IsBeingCreated(file));
        EXPECT_EQ(FinalPathOf(file), path);
        file.Write("header", 6);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(std::filesystem::exists(temporary));
        AbandonCreation(file);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(temporary));

    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    file.Write("header", 6);
    ASSERT_TRUE(CommitCreation(file, kCreate));
    EXPECT_FALSE(IsBeingCreated(file));
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_FALSE(std::filesystem::exists(temporary));
    file.Write("+record", 7);  // goes on at its path, where it was
    file.Close();
    EXPECT_EQ(Content(path), "header+record");
    CKavFile plain;
    ASSERT_TRUE(plain.Open(path, CFile::modeRead));
    EXPECT_TRUE(CommitCreation(plain, CFile::modeRead)) << "nothing to commit";
    EXPECT_EQ(plain.GetFilePath(), path);
}

TEST(FileCreation, AReplacementKeepsTheOldFileUntilTheNewOneIsWhole)
{
    CTestSandbox box;
    const std::string path = box.Path("run.dat");
    std::ofstream(path) << "old";
    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    file.Write("new!", 4);
    EXPECT_EQ(Content(path), "old");
    ASSERT_TRUE(CommitCreation(file, kCreate));
    EXPECT_EQ(Content(path), "new!");
}

TEST(FileCreation, AFolderThatCannotTakeTheFileIsReportedForThePath)
{
    CTestSandbox box;
    const std::string path = box.Path("no-such-folder/run.rlt");
    CKavFile file;
    CFileException error;
    EXPECT_FALSE(OpenForCreation(file, path, kCreate, &error));
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_FALSE(IsBeingCreated(file));
}

TEST(FileCreation, OnlyAHiddenNameWithTheSuffixIsATemporaryFile)
{
    for (const auto& [path, is] : {std::pair<std::string, bool>{"/d/.a.rlt.creating", true},
                                   {".a.creating", true},
                                   {"/d/a.rlt.creating", false},
                                   {"/d/.creating", false},
                                   {"/d.x/a.rlt", false}})
        EXPECT_EQ(IsCreationPath(path), is) << path;
}

// --- temporary files left by a creation that did not end -----------------------------------------

namespace {

// Sets a file's last write seconds into the past.
void Age(const std::string& path, int seconds)
{
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds);
    std::filesystem::last_write_time(path, when);
}

struct LeftoverCase {
    const char* name;
    const char* file;  // in the folder
    enum Kind { Plain, Written, Fifo, Link } kind;
    int ageSeconds;
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverCreations : public ::testing::TestWithParam<LeftoverCase> {};

} // namespace

TEST_P(LeftoverCreations, OnlyOldTemporaryFilesThatNoWriterHoldsAreRemoved)
{
    const LeftoverCase& c = GetParam();
    CTestSandbox box;
    const std::string path = box.Path(c.file);
    CKavFile writer;
    switch (c.kind) {
    case LeftoverCase::Plain: ASSERT_TRUE(WriteTextFile(path, "half a header")); break;
    case LeftoverCase::Written:
        // A run making its file now, in this process or another: it holds the writer's lock.
        ASSERT_TRUE(writer.Open(path, kCreate));
        break;
    case LeftoverCase::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case LeftoverCase::Link:
        ASSERT_TRUE(WriteTextFile(box.Path("target"), "someone's file"));
        ASSERT_EQ(::symlink(box.Path("target").c_str(), path.c_str()), 0);
        break;
    }
    if (c.kind != LeftoverCase::Fifo && c.kind != LeftoverCase::Link && c.ageSeconds > 0) Age(path, c.ageSeconds);
    const std::vector<std::string> removed =
        RemoveLeftoverCreations(box.Dir(), std::time(nullptr) - kLeftoverCreationAgeSeconds);
    EXPECT_EQ(removed, c.removed ? std::vector<std::string>{path} : std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), !c.removed);
    if (c.kind == LeftoverCase::Link) EXPECT_TRUE(std::filesystem::exists(box.Path("target")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverCreations,
    ::testing::Values(LeftoverCase{"LeftByAKill", ".run.rlt.creating", LeftoverCase::Plain, 3600, true},
                      LeftoverCase{"ItsWriterAlive", ".run.rlt.creating", LeftoverCase::Written, 3600, false},
                      LeftoverCase{"JustCreated", ".run.rlt.creating", LeftoverCase::Plain, 0, false},
                      LeftoverCase{"NotATemporaryName", ".run.rlt", LeftoverCase::Plain, 3600, false},
                      LeftoverCase{"NoHiddenName", "run.rlt.creating", LeftoverCase::Plain, 3600, false},
                      LeftoverCase{"AFifo", ".pipe.creating", LeftoverCase::Fifo, 3600, false},
                      LeftoverCase{"ALink", ".link.creating", LeftoverCase::Link, 3600, false}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// The first creation in a folder clears what earlier runs left there, and logs each file.
TEST(FileCreation, TheFirstCreationInAFolderRemovesItsLeftoversAndLogsThem)
{
    CTestSandbox box;
    CCollectingSink sink;
    IStatusLogSink* previous = GetStatusLogSink();
    const bool logging = GetLogStatusMessages();
    SetStatusLogSink(&sink);
    SetLogStatusMessages(true);
    const std::string leftover = box.Path(".D0001.rlt.creating");
    ASSERT_TRUE(WriteTextFile(leftover, "cut short"));
    Age(leftover, 3600);

    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, box.Path("D0002.rlt"), kCreate));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(box.Path(".D0002.rlt.creating"))) << "its own temporary file stays";
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], "Removed " + leftover + ", a temporary file left by a file creation that did not end");
    AbandonCreation(file);
    SetStatusLogSink(previous);
    SetLogStatusMessages(logging);
}
