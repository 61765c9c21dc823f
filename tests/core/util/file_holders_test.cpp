// An open refused because another process holds the file says so in this system's words and
// names that process; a holder this user cannot see is not guessed at.

#include "core/util/file.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "platform/file_holders.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Another process that holds the file open with flags until it is destroyed: a station's
// writer, or a reader. It is named "other-station" as the system shows it.
class CHoldingProcess {
public:
    CHoldingProcess(const std::string& path, unsigned flags)
    {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            ::prctl(PR_SET_NAME, "other-station");
            CFile file;
            const char said = file.Open(path, flags) ? 'y' : 'n';
            (void)!::write(ready[1], &said, 1);
            char end;
            (void)!::read(done[0], &end, 1);  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_done = done[1];
        char said = 'n';
        m_holds = m_pid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
        ::close(ready[0]);
    }
    ~CHoldingProcess()
    {
        if (m_done >= 0) ::close(m_done);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    bool Holds() const { return m_holds; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_done = -1;
    bool m_holds = false;
};

} // namespace

TEST(FileHolders, ARefusedOpenNamesTheProcessThatHoldsTheFile)
{
    struct Case {
        const char* name;
        unsigned held;   // how the other process has the file
        unsigned asked;  // how this one asks for it
    };
    const Case cases[] = {
        {"a second writer", CFile::modeReadWrite | CFile::shareDenyWrite, CFile::modeReadWrite | CFile::shareDenyWrite},
        {"an exclusive open beside a reader", CFile::modeRead | CFile::shareDenyNone,
         CFile::modeReadWrite | CFile::shareExclusive},
        {"a reader beside an exclusive holder", CFile::modeReadWrite | CFile::shareExclusive,
         CFile::modeRead | CFile::shareDenyNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = box.Path("results.rlt");
        ASSERT_TRUE(WriteTextFile(path, "data"));
        CHoldingProcess other(path, c.held);
        ASSERT_TRUE(other.Holds());
        CFile file;
        CFileException error;
        ASSERT_FALSE(file.Open(path, c.asked, &error));
        ASSERT_EQ(error.m_cause, static_cast<unsigned>(kFileSharingViolation));
        const std::string text = GetFileExceptionText(error.m_cause, path);
        EXPECT_EQ(text.find("SHARE.EXE"), std::string::npos) << text;
        EXPECT_NE(text.find("in use"), std::string::npos) << text;
        EXPECT_NE(text.find("It is held by other-station (process " + std::to_string(other.Pid()) + ")."), std::string::npos)
            << text;
        // The box the station shows for it says the same.
        EXPECT_NE(FormatFileIoError("Error creating file", path, error.m_cause).find("other-station"), std::string::npos);
    }
}

// Two stations making the same results file: the second is refused while the first one writes
// it (its new file is never renamed over the one being written), and says who holds it.
TEST(FileHolders, ACreationRefusedBesideAnotherNamesItsMaker)
{
    CTestSandbox box;
    const std::string path = box.Path("D0001.rlt");
    const unsigned flags = CFile::modeReadWrite | CFile::shareDenyWrite;
    CHoldingProcess other(path, flags | CFile::modeCreate);
    ASSERT_TRUE(other.Holds());
    CKavFile file;
    CFileException error;
    ASSERT_FALSE(OpenForCreation(file, path, flags, &error));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileSharingViolation));
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_EQ(error.m_heldBy, "other-station (process " + std::to_string(other.Pid()) + ")");
    const std::string shown = FormatFileIoError("Error occurred opening file ", path, error.m_cause, error.m_heldBy);
    EXPECT_NE(shown.find("It is held by other-station"), std::string::npos) << shown;
}

// Two stations that chose the same new name at once: the one that commits second finds the
// other writing the file and gives way, rather than renaming its file over the one being written.
TEST(FileHolders, ACreationCommittedWhileAnotherWritesTheFileGivesWay)
{
    CTestSandbox box;
    const std::string path = box.Path("D0002.rlt");
    const unsigned flags = CFile::modeReadWrite | CFile::shareDenyWrite;
    CKavFile file;
    ASSERT_TRUE(OpenForCreation(file, path, flags));
    const std::string mine = "this station's header";
    file.Write(mine.data(), static_cast<unsigned>(mine.size()));
    const std::string temporary = file.GetFilePath();
    CHoldingProcess other(path, flags | CFile::modeCreate);
    ASSERT_TRUE(other.Holds());
    CFileException error;
    EXPECT_FALSE(CommitCreation(file, flags, &error));
    EXPECT_EQ(error.m_cause, static_cast<unsigned>(kFileSharingViolation));
    EXPECT_EQ(error.m_fileName, path);
    EXPECT_EQ(error.m_heldBy, "other-station (process " + std::to_string(other.Pid()) + ")");
    // The other's file stays where it is, and this one's temporary file is gone.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(FileHolders, AHolderThatCannotBeSeenIsNotNamed)
{
    CTestSandbox box;
    const std::string path = box.Path("results.rlt");
    ASSERT_TRUE(WriteTextFile(path, "data"));
    CHoldingProcess other(path, CFile::modeReadWrite | CFile::shareDenyWrite);
    ASSERT_TRUE(other.Holds());
    // A proc tree without the other process (another user's, another namespace's).
    std::filesystem::create_directories(box.Path("proc/1/fdinfo"));
    ASSERT_TRUE(WriteTextFile(box.Path("proc/1/comm"), "init\n"));
    EXPECT_TRUE(FindFileHolders(path, box.Path("proc")).empty());
    EXPECT_EQ(FindFileHolders(path).size(), 1u);
    // The file alone, held by nobody: no one is named.
    EXPECT_EQ(GetFileExceptionText(kFileSharingViolation, box.Path("free.dat")),
              GetFileExceptionText(kFileSharingViolation));
}
