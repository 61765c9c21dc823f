// A file the writer made is known by its device and inode, not by its name: reopening it and
// renaming it into place each check that the name still names that file, so a link or another
// file put at the name meanwhile is never written into nor renamed into place.

#include "platform/file_writer.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What stands at the made file's name when it is opened again.
enum class EAtTheName { TheFileItself, ALinkToAnOutsideFile, AHardLinkRenamedOver, AFifo, Nothing };

struct SReopenCase {
    const char* name;
    EAtTheName at;
    int error;  // 0: reopened
};

void PrintTo(const SReopenCase& c, std::ostream* os) { *os << c.name; }

class ReopenIdentified : public testing::TestWithParam<SReopenCase> {};

} // namespace

TEST_P(ReopenIdentified, OpensOnlyTheFileThatWasMade)
{
    const SReopenCase& c = GetParam();
    CTestSandbox box;
    const std::string path = box.Path("demo.spi");
    const std::string outside = box.Path("outside.txt");
    PutText(outside, "forty bytes of somebody else's own text.");
    std::string temporary;
    const int made = CreateTemporaryFor(path, false, 0644, temporary);
    ASSERT_GE(made, 0) << std::strerror(errno);
    ASSERT_TRUE(WriteAll(made, "[head]\n", 7));
    ASSERT_TRUE(CommitTemporary(made, temporary, path, false));
    const SFileIdentity identity = GetFileIdentity(made);
    ASSERT_TRUE(identity.IsKnown());
    ::close(made);

    switch (c.at) {
    case EAtTheName::TheFileItself: break;
    case EAtTheName::ALinkToAnOutsideFile:
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
        break;
    case EAtTheName::AHardLinkRenamedOver:
        ASSERT_EQ(::link(outside.c_str(), box.Path("planted").c_str()), 0);
        ASSERT_EQ(::rename(box.Path("planted").c_str(), path.c_str()), 0);
        break;
    case EAtTheName::AFifo:
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case EAtTheName::Nothing: ASSERT_EQ(::unlink(path.c_str()), 0); break;
    }

    errno = 0;
    const int fd = ReopenIdentifiedFile(path, O_WRONLY | O_APPEND | O_TRUNC, identity);
    if (c.error == 0) {
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(GetFileIdentity(fd), identity);
        ASSERT_TRUE(WriteAll(fd, "[section]\n", 10));
        ::close(fd);
        EXPECT_EQ(TextOf(path), "[section]\n");
    } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_FALSE(NamesFile(path, identity));
    }
    EXPECT_EQ(TextOf(outside), "forty bytes of somebody else's own text.");
}

INSTANTIATE_TEST_SUITE_P(AtTheName, ReopenIdentified,
                         testing::Values(SReopenCase{"TheFileItself", EAtTheName::TheFileItself, 0},
                                         SReopenCase{"ALinkToAnOutsideFile", EAtTheName::ALinkToAnOutsideFile, kReplacedFileErrno},
                                         SReopenCase{"AHardLinkRenamedOver", EAtTheName::AHardLinkRenamedOver, kReplacedFileErrno},
                                         SReopenCase{"AFifo", EAtTheName::AFifo, kReplacedFileErrno},
                                         SReopenCase{"Nothing", EAtTheName::Nothing, ENOENT}),
                         [](const testing::TestParamInfo<SReopenCase>& info) { return std::string(info.param.name); });

// A link or another file put at the temporary name before the commit: nothing is renamed into
// place (the target keeps what it had), what stands at the temporary name is left as it is,
// and the outside file is not written.
TEST(FileIdentity, TheCommitRenamesOnlyTheWritersOwnFile)
{
    for (const bool hardLink : {false, true}) {
        CTestSandbox box;
        const std::string path = box.Path("demo.spi");
        const std::string outside = box.Path("outside.txt");
        PutText(path, "the earlier setup");
        PutText(outside, "forty bytes of somebody else's own text.");
        std::string temporary;
        const int fd = CreateTemporaryFor(path, false, 0644, temporary);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, "the new setup", 13));
        if (hardLink) {
            ASSERT_EQ(::link(outside.c_str(), box.Path("planted").c_str()), 0);
            ASSERT_EQ(::rename(box.Path("planted").c_str(), temporary.c_str()), 0);
        } else {
            ASSERT_EQ(::unlink(temporary.c_str()), 0);
            ASSERT_EQ(::symlink(outside.c_str(), temporary.c_str()), 0);
        }
        errno = 0;
        EXPECT_FALSE(CommitTemporary(fd, temporary, path, false)) << hardLink;
        EXPECT_EQ(errno, kReplacedFileErrno) << hardLink;
        ::close(fd);
        EXPECT_EQ(TextOf(path), "the earlier setup") << hardLink;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path))) << hardLink;
        EXPECT_EQ(TextOf(outside), "forty bytes of somebody else's own text.") << hardLink;
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(temporary)), !hardLink) << "left as it was";
    }
}

// The temporary name, or its folder with it, removed before the commit: nothing is renamed, and
// the failure says the file was removed (and which folder is gone), not that another file took
// its name.
TEST(FileIdentity, ACommitWhoseTemporaryWasRemovedSaysSo)
{
    for (const bool folderToo : {false, true}) {
        SCOPED_TRACE(folderToo ? "its folder removed" : "its name removed");
        CTestSandbox box;
        const std::string folder = box.Path("setups");
        ASSERT_TRUE(fs::create_directory(folder));
        const std::string path = folder + "/demo.spi";
        PutText(path, "the earlier setup");
        std::string temporary;
        const int fd = CreateTemporaryFor(path, false, 0644, temporary);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, "the new setup", 13));
        if (folderToo) {
            ASSERT_GT(fs::remove_all(folder), 0u);
        } else {
            ASSERT_EQ(::unlink(temporary.c_str()), 0);
        }
        errno = 0;
        EXPECT_FALSE(CommitTemporary(fd, temporary, path, false));
        const int error = errno;
        ::close(fd);
        EXPECT_EQ(error, kRemovedFileErrno);
        const unsigned cause = FileExceptionCauseFromErrno(error);
        EXPECT_EQ(cause, static_cast<unsigned>(kFileRemoved));
        const std::string said = GetFileExceptionText(cause, path);
        EXPECT_EQ(said.rfind("The file was removed while this station was making it", 0), 0u) << said;
        EXPECT_EQ(said.find("The folder " + folder + " does not exist.") != std::string::npos, folderToo) << said;
        if (!folderToo) {
            EXPECT_EQ(TextOf(path), "the earlier setup");
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        }
    }
}

// Another program removes the file made and writes one of its own under the name: ext4 gives the
// new file the inode just freed. Neither a look at the name, nor a reopen, nor a sync takes it for
// the file made, and nothing is written into it.
TEST(FileIdentity, AFileMadeAtTheInodeOfARemovedOneIsNotTheFileMade)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    std::string temporary;
    const int fd = CreateTemporaryFor(path, false, 0644, temporary);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteAll(fd, "the station's records", 21));
    ASSERT_TRUE(CommitTemporary(fd, temporary, path, false));
    const SFileIdentity made = GetFileIdentity(fd);
    ::close(fd);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    PutText(path, "another program's own text");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const bool reused = st.st_dev == made.device && st.st_ino == made.inode;
    if (reused && (made.birth == 0 || FileBirth(path, false) == 0))
        GTEST_SKIP() << "this file system gave the new file the removed one's inode and keeps no births";
    SCOPED_TRACE(reused ? "the new file has the removed one's inode" : "the new file has an inode of its own");
    errno = 0;
    EXPECT_FALSE(NamesFile(path, made));
    EXPECT_EQ(errno, kReplacedFileErrno);
    errno = 0;
    EXPECT_EQ(ReopenIdentifiedFile(path, O_WRONLY | O_APPEND, made), -1);
    EXPECT_EQ(errno, kReplacedFileErrno);
    EXPECT_EQ(SyncNamedFile(path, made), kReplacedFileErrno);
    EXPECT_EQ(TextOf(path), "another program's own text");
}

TEST(FileIdentity, AFailedCreationRemovesOnlyItsOwnName)
{
    CTestSandbox box;
    std::string temporary;
    const int fd = CreateTemporaryFor(box.Path("a.txt"), false, 0644, temporary);
    ASSERT_GE(fd, 0);
    const SFileIdentity identity = GetFileIdentity(fd);
    ::close(fd);
    ASSERT_EQ(::unlink(temporary.c_str()), 0);
    ASSERT_EQ(::symlink(box.Path("elsewhere").c_str(), temporary.c_str()), 0);
    RemoveOwnTemporary(temporary, identity);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temporary)));

    const int own = CreateTemporaryFor(box.Path("b.txt"), false, 0644, temporary);
    ASSERT_GE(own, 0);
    RemoveOwnTemporary(temporary, GetFileIdentity(own));
    ::close(own);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}

namespace {

// What stands at the name of a file a run goes on writing, kept from before.
enum class EKept { AFileOfItsOwn, ALinkToAnOutsideFile, AHardLinkOfAnOutsideFile, AFifo, AFolder, Nothing };

struct SExistingCase {
    const char* name;
    EKept at;
    EAppendRefusal refusal;
    int error;  // 0: opened
};

void PrintTo(const SExistingCase& c, std::ostream* os) { *os << c.name; }

class OpenExisting : public testing::TestWithParam<SExistingCase> {};

} // namespace

// Only a regular file with no other name is gone on with, as it is (nothing emptied, nothing
// made); a link is not followed and what it names is left as it was.
TEST_P(OpenExisting, TakesOnlyAPlainFileOfItsOwn)
{
    const SExistingCase& c = GetParam();
    CTestSandbox box;
    const std::string path = box.Path("i.dat");
    const std::string outside = box.Path("outside.txt");
    PutText(outside, "forty bytes of somebody else's own text.");
    switch (c.at) {
    case EKept::AFileOfItsOwn: PutText(path, "earlier frames"); break;
    case EKept::ALinkToAnOutsideFile: ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); break;
    case EKept::AHardLinkOfAnOutsideFile: ASSERT_EQ(::link(outside.c_str(), path.c_str()), 0); break;
    case EKept::AFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case EKept::AFolder: ASSERT_TRUE(fs::create_directory(path)); break;
    case EKept::Nothing: break;
    }

    EAppendRefusal refusal = EAppendRefusal::Link;
    errno = 0;
    const int fd = OpenExistingFile(path, O_RDWR | O_CREAT | O_TRUNC, refusal);
    EXPECT_EQ(refusal, c.refusal);
    if (c.error == 0) {
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_EQ(::lseek(fd, 0, SEEK_END), 14);
        ASSERT_TRUE(WriteAll(fd, ", one more", 10));
        ::close(fd);
        EXPECT_EQ(TextOf(path), "earlier frames, one more");
    } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
    }
    EXPECT_EQ(c.at == EKept::Nothing, !fs::exists(fs::symlink_status(path))) << "nothing is made";
    EXPECT_EQ(TextOf(outside), "forty bytes of somebody else's own text.");
}

INSTANTIATE_TEST_SUITE_P(
    AtTheName, OpenExisting,
    testing::Values(SExistingCase{"AFileOfItsOwn", EKept::AFileOfItsOwn, EAppendRefusal::None, 0},
                    SExistingCase{"ALinkToAnOutsideFile", EKept::ALinkToAnOutsideFile, EAppendRefusal::Link, EACCES},
                    SExistingCase{"AHardLinkOfAnOutsideFile", EKept::AHardLinkOfAnOutsideFile, EAppendRefusal::OtherLinks, EACCES},
                    SExistingCase{"AFifo", EKept::AFifo, EAppendRefusal::NotARegularFile, EACCES},
                    SExistingCase{"AFolder", EKept::AFolder, EAppendRefusal::None, EISDIR},
                    SExistingCase{"Nothing", EKept::Nothing, EAppendRefusal::None, ENOENT}),
    [](const testing::TestParamInfo<SExistingCase>& info) { return std::string(info.param.name); });

// A library that opens the temporary file by its name: what it wrote counts only when it went
// into the writer's own file, the one the kept descriptor is open on.
TEST(FileIdentity, ALibrarysWriteByNameCountsOnlyInTheWritersOwnFile)
{
    enum class EPlanted { Nothing, ALinkBeforeTheWrite, AHardLinkSwappedInAndBack, NothingWritten, RemovedAfterTheWrite };
    for (const EPlanted planted : {EPlanted::Nothing, EPlanted::ALinkBeforeTheWrite, EPlanted::AHardLinkSwappedInAndBack,
                                   EPlanted::NothingWritten, EPlanted::RemovedAfterTheWrite}) {
        SCOPED_TRACE(static_cast<int>(planted));
        CTestSandbox box;
        const std::string outside = box.Path("outside.txt");
        PutText(outside, "forty bytes of somebody else's own text.");
        std::string temporary;
        const int fd = CreateTemporaryFor(box.Path("demo.sqlite"), true, 0644, temporary);
        ASSERT_GE(fd, 0);
        const std::string aside = box.Path("aside");
        if (planted == EPlanted::ALinkBeforeTheWrite) {
            ASSERT_EQ(::unlink(temporary.c_str()), 0);
            ASSERT_EQ(::symlink(outside.c_str(), temporary.c_str()), 0);
        } else if (planted == EPlanted::AHardLinkSwappedInAndBack) {
            ASSERT_EQ(::rename(temporary.c_str(), aside.c_str()), 0);
            ASSERT_EQ(::link(outside.c_str(), temporary.c_str()), 0);
        }
        // The library's own open, by the name.
        if (planted != EPlanted::NothingWritten) std::ofstream(temporary, std::ios::binary | std::ios::app) << "library";
        if (planted == EPlanted::AHardLinkSwappedInAndBack) {
            ASSERT_EQ(::rename(aside.c_str(), temporary.c_str()), 0);
        } else if (planted == EPlanted::RemovedAfterTheWrite) {
            ASSERT_EQ(::unlink(temporary.c_str()), 0);
        }

        errno = 0;
        const bool own = WroteIntoOwnTemporary(fd, temporary);
        EXPECT_EQ(own, planted == EPlanted::Nothing);
        if (!own) {
            EXPECT_EQ(errno, planted == EPlanted::RemovedAfterTheWrite ? kRemovedFileErrno : kReplacedFileErrno);
        }
        ::close(fd);
    }
}
