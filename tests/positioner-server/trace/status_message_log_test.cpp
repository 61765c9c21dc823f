/*
 * Checks the day's status log on real files in a sandbox: its name, its line format, sharing,
 * reopening and what happens when the file cannot be used. The fixture supplies the clock, which
 * each log reads through a lambda, so changing now moves the time of the next line. Messages meant
 * for the user land in the sandbox's recorder, where the tests count and compare them.
 */
#include "positioner-server/trace/status_message_log.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using tovadrex::CStatusMessageLog;

// Local time is UTC here, so that file names and stamps are fixed.
class StatusMessageLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied, because the setenv call below may invalidate the pointer. An empty
        // m_oldTz later stands for no TZ at all.
        if (const char* tz = std::getenv("TZ")) m_oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // The time zone belongs to the whole process, so without this later tests would run in UTC
        // too.
        if (m_oldTz.empty()) ::unsetenv("TZ");
        else ::setenv("TZ", m_oldTz.c_str(), 1);
        ::tzset();
    }
    // The folder a log uses when it is given an empty one.
    std::string Folder() const { return sandbox.Path("state/tovadrex"); }

    CTestSandbox sandbox;
    std::time_t now = 1781220645; // 2026-06-11 23:30:45 UTC

private:
    std::string m_oldTz;
};

TEST_F(StatusMessageLogTest, LinesAreStampedAndEndWithCrLf)
{
    CStatusMessageLog log({}, [this] { return now; });
    ASSERT_TRUE(log.Open());
    EXPECT_EQ(log.GetPath(), Folder() + "/p061126.log");
    log.Write("Connecting via COM2");
    now += 5;
    log.Write("second");
    EXPECT_EQ(ReadTextFile(log.GetPath()),
              "06/11/26 23:30:45, Connecting via COM2\r\n06/11/26 23:30:50, second\r\n");
}

TEST_F(StatusMessageLogTest, FileIsNamedForTheDayOfOpening)
{
    CStatusMessageLog log({}, [this] { return now; });
    ASSERT_TRUE(log.Open());
    // 23:30:45 plus an hour is 00:30:45 on the 12th. The stamp follows the clock, but the name was
    // fixed by Open, so no second file appears.
    now += 3600; // past midnight
    log.Write("after midnight");
    EXPECT_EQ(ReadTextFile(Folder() + "/p061126.log"), "06/12/26 00:30:45, after midnight\r\n");
    EXPECT_FALSE(fs::exists(Folder() + "/p061226.log"));
}

TEST_F(StatusMessageLogTest, TwoDocumentsShareTheDaysLog)
{
    CStatusMessageLog first({}, [this] { return now; });
    CStatusMessageLog second({}, [this] { return now; });
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open()) << "a second document is not locked out";
    for (int i = 0; i < 50; ++i) {
        first.Write("first " + std::to_string(i));
        second.Write("second " + std::to_string(i));
    }
    const std::string text = ReadTextFile(first.GetPath());
    // Both logs are open at once, and their lines must lie in the order of the calls. This fails
    // if one log holds its lines back or writes over the other's; the count of 100 shows that none
    // is lost.
    EXPECT_NE(text.find("06/11/26 23:30:45, first 0\r\n06/11/26 23:30:45, second 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("second 49\r\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(StatusMessageLogTest, ReopensWhenClosedAndReportsWhenItCannot)
{
    {
        CStatusMessageLog log({}, [this] { return now; });
        ASSERT_TRUE(log.Open());
        log.Close();
        log.Write("written after a close");
        EXPECT_TRUE(log.IsOpen());
        EXPECT_NE(ReadTextFile(log.GetPath()).find("written after a close"), std::string::npos);
    }
    // A regular file where a parent folder is needed makes the open fail whatever the user's
    // permissions are.
    ASSERT_TRUE(WriteTextFile(sandbox.Path("blocked"), "a file in place of the folder"));
    CStatusMessageLog blocked(sandbox.Path("blocked/tovadrex"), [this] { return now; });
    EXPECT_FALSE(blocked.Open());
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0].rfind("Error opening log file " + sandbox.Path("blocked/tovadrex") +
                                                       "/p061126.log. ", 0),
              0u)
        << sandbox.recorder.BoxTexts()[0];
    blocked.Write("lost"); // tries again and says so again
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 2u);

    // A hidden program started by the bus shows nothing.
    CStatusMessageLog hidden(sandbox.Path("blocked/tovadrex"), [this] { return now; }, [] { return false; });
    // The third argument answers whether messages may be shown. With false the open still fails,
    // but the count stays at 2.
    EXPECT_FALSE(hidden.Open());
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 2u);
}

} // namespace

// The day's log kept from an earlier start is gone on with only as a regular file with no other
// name: a link at its name is left as it is (the file it names is not written), and the log goes
// to the next name.
TEST_F(StatusMessageLogTest, ALinkAtTheDaysLogIsNotFollowedAndTheNextNameIsTaken)
{
    for (const bool hardLink : {false, true}) {
        // Clears the previous pass, so that the -2 name is free again. Removing the folder removes
        // the link in it, not the file outside.
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        const std::string outside = sandbox.Path(hardLink ? "outside-hard.txt" : "outside-soft.txt");
        const std::string forty = "forty bytes of somebody else's own text.";
        ASSERT_TRUE(WriteTextFile(outside, forty));
        const std::string day = Folder() + "/p061126.log";
        if (hardLink) ASSERT_EQ(::link(outside.c_str(), day.c_str()), 0);
        else ASSERT_EQ(::symlink(outside.c_str(), day.c_str()), 0);
        CStatusMessageLog log({}, [this] { return now; });
        ASSERT_TRUE(log.Open()) << hardLink;
        EXPECT_EQ(log.GetPath(), Folder() + "/p061126-2.log");
        ASSERT_FALSE(sandbox.recorder.BoxTexts().empty());
        // The recorder keeps the messages of both passes, so the newest one is compared.
        EXPECT_EQ(sandbox.recorder.BoxTexts().back(),
                  "The log file " + day + " is not the server's (" +
                      (hardLink ? "it has other names (hard links)" : "it is a symbolic link") +
                      "): the log goes to " + Folder() + "/p061126-2.log.");
        log.Write("Connecting via COM2");
        EXPECT_EQ(ReadTextFile(outside), forty) << hardLink;
        EXPECT_EQ(ReadTextFile(Folder() + "/p061126-2.log"), "06/11/26 23:30:45, Connecting via COM2\r\n");
    }
}
