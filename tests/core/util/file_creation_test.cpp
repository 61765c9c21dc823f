// A file made whole: written under a temporary name beside its path and renamed into place,
// so that until then nothing (or the file it replaces) is at the path.

#include "core/util/file_creation.h"
#include "platform/file_writer.h"
#include "platform/status_reporting.h"
#include "tests/platform/collecting_sink.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr unsigned kCreate = CFile::modeReadWrite | CFile::shareDenyWrite;

// The temporary files of creations in the folder.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (IsCreationPath(entry.path().string())) found.push_back(entry.path().string());
    return found;
}

} // namespace

TEST(FileCreation, TheFileAppearsOnlyWhenCommittedAndAnAbandonLeavesNothing)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(OpenForCreation(file, path, kCreate));
        EXPECT_TRUE(IsBeingCreated(file));
        EXPECT_EQ(FinalPathOf(file), path);
        EXPECT_EQ(Temporaries(box.Dir()), std::vector<std::string>{file.GetFilePath()});
        EXPECT_EQ(file.GetFileName(), file.GetFilePath());
        file.Write("header", 6);
        EXPECT_FALSE(std::filesystem::exists(path));
        AbandonCreation(file);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(Temporaries(box.Dir()).empty());

    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    file.Write("header", 6);
    ASSERT_TRUE(CommitCreation(file, kCreate));
    EXPECT_FALSE(IsBeingCreated(file));
    EXPECT_EQ(file.GetFilePath(), path);
    EXPECT_EQ(file.GetFileName(), path);
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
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

TEST(FileCreation, OnlyAHiddenNameWithTheWritersMarkAndTheSuffixIsATemporaryFile)
{
    for (const auto& [path, is] : {std::pair<std::string, bool>{"/d/.sv~a1b2.creating", true},
                                   {".sv~a.creating", true},
                                   {"/d/.a.rlt.creating", false},
                                   {"/d/.notes.creating", false},
                                   {"/d/sv~a.creating", false},
                                   {"/d/.sv~.creating", false},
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
    // Made: by the writer, then left (its process killed); Copied: a copy of such a file, its
    // extended attributes too; Plain: someone's file given the name.
    enum Kind { Made, Copied, Plain, Empty, Written, Fifo, Link, HardLink } kind;
    int ageSeconds;
    bool removed;
    bool keptForWantOfRecord = false;  // named and aged as a leftover, but not the writer's
};

// A temporary file of the writer's, left as a kill leaves it; its path.
std::string LeaveTemporaryFor(const std::string& target, const std::string& content)
{
    std::string temporary;
    const int fd = CreateTemporaryFor(target, false, 0600, temporary);
    if (fd < 0) return {};
    const bool written = WriteAll(fd, content.data(), content.size());
    ::close(fd);
    return written ? temporary : std::string();
}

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
    case LeftoverCase::Made: {
        const std::string made = LeaveTemporaryFor(box.Path("run.rlt"), "half a header");
        ASSERT_FALSE(made.empty());
        ASSERT_EQ(::rename(made.c_str(), path.c_str()), 0);
        break;
    }
    case LeftoverCase::Copied: {
        const std::string made = LeaveTemporaryFor(box.Path("run.rlt"), "half a header");
        ASSERT_FALSE(made.empty());
        std::filesystem::copy_file(made, path);
        char record[64] = {};
        const ssize_t size = ::getxattr(made.c_str(), kCreationRecordAttribute, record, sizeof record);
        ASSERT_GT(size, 0) << "the writer's file carries its record";
        ASSERT_EQ(::setxattr(path.c_str(), kCreationRecordAttribute, record, static_cast<size_t>(size), 0), 0);
        ASSERT_EQ(::unlink(made.c_str()), 0);
        break;
    }
    case LeftoverCase::Plain: ASSERT_TRUE(WriteTextFile(path, "half a header")); break;
    case LeftoverCase::Empty: ASSERT_TRUE(WriteTextFile(path, "")); break;
    case LeftoverCase::Written:
        // A run making its file now, in this process or another: it holds the writer's lock.
        ASSERT_TRUE(writer.Open(path, kCreate | CFile::modeCreate));
        break;
    case LeftoverCase::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case LeftoverCase::Link:
        ASSERT_TRUE(WriteTextFile(box.Path("target"), "someone's file"));
        ASSERT_EQ(::symlink(box.Path("target").c_str(), path.c_str()), 0);
        break;
    case LeftoverCase::HardLink:
        ASSERT_TRUE(WriteTextFile(box.Path("target"), "someone's file"));
        ASSERT_EQ(::link(box.Path("target").c_str(), path.c_str()), 0);
        break;
    }
    if (c.kind != LeftoverCase::Fifo && c.kind != LeftoverCase::Link && c.ageSeconds > 0) Age(path, c.ageSeconds);
    std::vector<std::string> kept;
    const std::vector<std::string> removed =
        RemoveLeftoverCreations(box.Dir(), std::time(nullptr) - kLeftoverCreationAgeSeconds, &kept);
    EXPECT_EQ(removed, c.removed ? std::vector<std::string>{path} : std::vector<std::string>{});
    EXPECT_EQ(kept, c.keptForWantOfRecord ? std::vector<std::string>{path} : std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), !c.removed);
    if (c.kind == LeftoverCase::Link || c.kind == LeftoverCase::HardLink) {
        EXPECT_EQ(Content(box.Path("target")), "someone's file");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverCreations,
    ::testing::Values(LeftoverCase{"LeftByAKill", ".sv~Xy12ab.creating", LeftoverCase::Made, 3600, true},
                      LeftoverCase{"ItsWriterAlive", ".sv~Xy12ab.creating", LeftoverCase::Written, 3600, false},
                      LeftoverCase{"JustCreated", ".sv~Xy12ab.creating", LeftoverCase::Made, 0, false},
                      // An operator's file given the writer's form of name, and a copy of a
                      // leftover: the name, even the record copied with it, is not the writer's.
                      LeftoverCase{"AForgedName", ".sv~notes.creating", LeftoverCase::Plain, 3600, false, true},
                      LeftoverCase{"ACopyOfALeftover", ".sv~copy.creating", LeftoverCase::Copied, 3600, false, true},
                      // Killed between its creation and its record: nothing in it, nothing lost.
                      LeftoverCase{"EmptyBeforeItsRecord", ".sv~Xy12ab.creating", LeftoverCase::Empty, 3600, true},
                      LeftoverCase{"NotATemporaryName", ".run.rlt", LeftoverCase::Plain, 3600, false},
                      LeftoverCase{"NoHiddenName", "sv~run.rlt.creating", LeftoverCase::Plain, 3600, false},
                      LeftoverCase{"AnotherProgramsFile", ".notes.creating", LeftoverCase::Plain, 3600, false},
                      LeftoverCase{"AFifo", ".sv~pipe.creating", LeftoverCase::Fifo, 3600, false},
                      LeftoverCase{"ALink", ".sv~link.creating", LeftoverCase::Link, 3600, false},
                      LeftoverCase{"AHardLinkToAnotherFile", ".sv~hard.creating", LeftoverCase::HardLink, 3600, false}),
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
    const std::string leftover = LeaveTemporaryFor(box.Path("D0001.rlt"), "cut short");
    ASSERT_FALSE(leftover.empty());
    Age(leftover, 3600);
    // Another program's file of the same shape but without the writer's mark stays.
    const std::string foreign = box.Path(".notes.creating");
    ASSERT_TRUE(WriteTextFile(foreign, "someone's notes"));
    Age(foreign, 3600);
    // So does an operator's file named as the writer names its own: said once, with the reason.
    const std::string forged = box.Path(".sv~notes.creating");
    ASSERT_TRUE(WriteTextFile(forged, "the operator's notes"));
    Age(forged, 3600);

    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, box.Path("D0002.rlt"), kCreate));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(Content(foreign), "someone's notes");
    EXPECT_EQ(Content(forged), "the operator's notes");
    std::vector<std::string> temporaries{file.GetFilePath(), forged};
    std::sort(temporaries.begin(), temporaries.end());
    std::vector<std::string> found = Temporaries(box.Dir());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, temporaries) << "its own temporary file stays";
    EXPECT_EQ(sink.lines, (std::vector<std::string>{
                              "Removed " + leftover + ", a temporary file left by a file creation that did not end",
                              "Kept " + forged + ": it is named like a temporary file of a file creation, but no file "
                              "creation of this station made it"}));
    CKavFile second;
    ASSERT_TRUE(OpenForCreation(second, box.Path("D0003.rlt"), kCreate));
    EXPECT_EQ(sink.lines.size(), 2u) << "a folder is looked at once";
    AbandonCreation(second);
    AbandonCreation(file);
    SetStatusLogSink(previous);
    SetLogStatusMessages(logging);
}

// --- a planted link and a long name ----------------------------------------------------------------

// Someone who can write the results folder plants a link where a temporary name could be; the
// creation neither follows it nor empties what it points to, and a 255-byte name is made.
TEST(FileCreation, NoLinkInTheFolderIsFollowedAndTheLongestNameIsMade)
{
    CTestSandbox box;
    const std::string source = box.Path("source.dat");
    ASSERT_TRUE(WriteTextFile(source, "the run's own source"));
    const std::string name = std::string(251, 'n') + ".rlt";
    // The temporary name of old, ".<name>.creating", planted where it fits the file system.
    ASSERT_EQ(::symlink(source.c_str(), box.Path(".run.rlt.creating").c_str()), 0);
    for (const std::string& path : {box.Path(name), box.Path("run.rlt")}) {
        CKavFile file;
        CFileException error;
        ASSERT_TRUE(OpenForCreation(file, path, kCreate, &error)) << path << ": " << error.what();
        file.Write("header", 6);
        ASSERT_TRUE(CommitCreation(file, kCreate, &error)) << error.what();
        // After the rename a link put at the name is not where the records go: the file stays open.
        std::filesystem::rename(path, box.Path("moved"));
        ASSERT_EQ(::symlink(source.c_str(), path.c_str()), 0);
        file.Write("+record", 7);
        file.Close();
        EXPECT_EQ(Content(box.Path("moved")), "header+record");
    }
    EXPECT_EQ(Content(source), "the run's own source");
}

// A write that fails half way through a creation (the file size limit stands in for a full
// disk): the earlier file stays whole and the temporary file goes.
TEST(FileCreation, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary)
{
    CTestSandbox box;
    const std::string path = box.Path("run.dat");
    ASSERT_TRUE(WriteTextFile(path, "an earlier run"));
    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, kCreate));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        const std::string block(10000, 'x');
        file.Write(block.data(), static_cast<unsigned>(block.size()));
    } catch (const CFileException&) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(failed);
    AbandonCreation(file);
    EXPECT_EQ(Content(path), "an earlier run");
    EXPECT_TRUE(Temporaries(box.Dir()).empty());
}

// --- the crash campaign's kills ------------------------------------------------------------------

namespace {

// A creation of two writes: open, write, write, fsync, rename; the shim kills at step N.
void CreateWithTwoWrites(const std::string& folder)
{
    CKavFile file;
    if (!OpenForCreation(file, folder + "/made.rlt", kCreate)) std::_Exit(2);
    file.Write("head", 4);
    file.Write("er", 2);
    if (!CommitCreation(file, kCreate)) std::_Exit(3);
    file.Close();
    std::_Exit(0);
}

struct SKillStep {
    int step;
    const char* killedAt;
    bool killed;
    // What is on the disk after the kill: the temporary file's bytes (none: no temporary), the
    // target's (none: no target).
    const char* temporary;
    const char* target;
};

void PrintTo(const SKillStep& c, std::ostream* os) { *os << c.killedAt; }

class CreationSteps : public ::testing::TestWithParam<SKillStep> {};

} // namespace

// Each open of a temporary file, each write to it, its fsync and its rename into place is a
// step; killed at any of them (by the crash campaign's shim, preloaded into the death test's
// process), the disk holds no part of the file at its path, and the next start's sweep leaves
// no temporary file.
TEST_P(CreationSteps, AKillAtEachStepLeavesTheFileWholeOrAbsent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SKillStep& c = GetParam();
    CTestSandbox box;
    // The death test runs this test again in a new process (the shim is loaded there alone):
    // the folder is the first run's.
    ::setenv("SORVANE_TEST_CREATION_FOLDER", box.Dir().c_str(), 0);
    const std::string folder = std::getenv("SORVANE_TEST_CREATION_FOLDER");
    ::setenv("SORVANE_KILL_AT_CREATION_STEP", std::to_string(c.step).c_str(), 1);
    ::setenv("LD_PRELOAD", SORVANE_CREATION_KILL_SHIM, 1);
    if (c.killed)
        EXPECT_EXIT(CreateWithTwoWrites(folder), ::testing::KilledBySignal(SIGKILL), "");
    else
        EXPECT_EXIT(CreateWithTwoWrites(folder), ::testing::ExitedWithCode(0), "");
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("SORVANE_KILL_AT_CREATION_STEP");
    ::unsetenv("SORVANE_TEST_CREATION_FOLDER");

    const std::vector<std::string> temporaries = Temporaries(folder);
    if (c.temporary) {
        ASSERT_EQ(temporaries.size(), 1u);
        EXPECT_EQ(Content(temporaries[0]), c.temporary);
    } else {
        EXPECT_TRUE(temporaries.empty());
    }
    EXPECT_EQ(std::filesystem::exists(folder + "/made.rlt"), c.target != nullptr);
    if (c.target) { EXPECT_EQ(Content(folder + "/made.rlt"), c.target); }
    for (const std::string& temporary : temporaries) Age(temporary, 3600);
    RemoveLeftoverCreations(folder, std::time(nullptr) - kLeftoverCreationAgeSeconds);
    EXPECT_TRUE(Temporaries(folder).empty()) << "the next start's sweep";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CreationSteps,
    ::testing::Values(SKillStep{1, "AfterTheOpen", true, "", nullptr}, SKillStep{2, "AtTheFirstWrite", true, "", nullptr},
                      SKillStep{3, "AtTheSecondWrite", true, "head", nullptr},
                      SKillStep{4, "AtTheFlush", true, "header", nullptr},
                      SKillStep{5, "AfterTheRename", true, nullptr, "header"},
                      SKillStep{6, "NotAtAll", false, nullptr, "header"}),
    [](const ::testing::TestParamInfo<SKillStep>& info) { return std::string(info.param.killedAt); });

// A made file opened again through its identity: the file itself is opened at its name; a link
// or a hard link to an outside file put at the name is refused with the cause that says so,
// and nothing is written into the outside file nor emptied.
TEST(FileCreation, AMadeFileIsOpenedAgainOnlyAsItself)
{
    for (const bool replaced : {false, true}) {
        CTestSandbox box;
        const std::string path = box.Path("averages.txt");
        const std::string outside = box.Path("outside.txt");
        {
            std::ofstream(outside, std::ios::binary) << "somebody else's";
        }
        SFileIdentity identity;
        {
            CKavFile file;
            ASSERT_TRUE(OpenForCreation(file, path, kCreate));
            ASSERT_TRUE(CommitCreation(file, kCreate));
            identity = file.GetIdentity();
            file.Write("line 1\n", 7);
            file.Close();
        }
        EXPECT_FALSE(CFile().GetIdentity().IsKnown());
        if (replaced) {
            ASSERT_EQ(::link(outside.c_str(), box.Path("planted").c_str()), 0);
            ASSERT_EQ(::rename(box.Path("planted").c_str(), path.c_str()), 0);
        }
        CFile again;
        CFileException error;
        const unsigned flags = CFile::modeWrite | CFile::modeCreate | CFile::shareDenyWrite;
        if (!replaced) {
            ASSERT_TRUE(again.OpenIdentified(path, flags | CFile::modeNoTruncate, identity, &error)) << error.what();
            again.SeekToEnd();
            again.Write("line 2\n", 7);
            again.Close();
            EXPECT_EQ(Content(path), "line 1\nline 2\n");
        } else {
            EXPECT_FALSE(again.OpenIdentified(path, flags, identity, &error));
            EXPECT_EQ(error.m_cause, kFileReplaced);
            EXPECT_EQ(error.m_fileName, path);
            EXPECT_NE(std::string(error.what()).find("no longer the one this station made"), std::string::npos);
            EXPECT_FALSE(again.IsOpen());
            EXPECT_EQ(Content(outside), "somebody else's");
        }
    }
}
