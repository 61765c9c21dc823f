#include "core/util/status_message_log.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "tests/support/calendar_seconds.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct StatusMessageLog : ::testing::Test {
    CTestSandbox box;
    std::string folder = box.Path("logs/");
    std::time_t now = LocalSeconds(2026, 3, 7, 9, 5, 3);
    // What the log says of itself on standard error.
    std::vector<std::string> outside;
    // What it puts on the status bar.
    std::vector<std::string> statusBar;
    CStatusMessageLog log{[this] { return folder; }, [this] { return now; },
                          [this](const std::string& text) { outside.push_back(text); }, {},
                          [this](const std::string& text) { statusBar.push_back(text); }};
    std::string LastStatus() const { return statusBar.empty() ? std::string() : statusBar.back(); }

    void SetUp() override { ::mkdir(folder.c_str(), 0755); }
    int Counter() { return GetMachineProfileInt("LogFile", "LogFileNumber", -12345); }
};
} // namespace

TEST(StatusMessageLogName, CounterWrapsModuloTenThousand)
{
    struct Case { const char* what; bool stored; int machineValue; bool inProfile; int profileValue; const char* name; int after; };
    const Case cases[] = {
        {"fresh installation", false, 0, false, 0, "kav0001.log", 1},
        {"ordinary", true, 41, false, 0, "kav0042.log", 42},
        {"9998", true, 9998, false, 0, "kav9999.log", 9999},
        {"9999 wraps", true, 9999, false, 0, "kav0000.log", 0},
        {"largest unsigned wraps", true, -1, false, 0, "kav0000.log", 0},  // stored 4294967295
        {"profile only: migrated", false, 0, true, 77, "kav0078.log", 78},
        {"machine value wins over profile", true, 5, true, 77, "kav0006.log", 6},
    };
    for (const auto& c : cases) {
        CTestSandbox box;
        if (c.stored) {
            ASSERT_TRUE(WriteMachineProfileInt("LogFile", "LogFileNumber", c.machineValue));
        }
        if (c.inProfile) {
            ASSERT_TRUE(WriteProfileInt("LogFile", "LogFileNumber", c.profileValue));
        }
        CStatusMessageLog log([&] { return box.Dir() + "/"; });
        ASSERT_TRUE(log.Open(0)) << c.what;
        EXPECT_EQ(log.GetFileName(), box.Dir() + "/" + c.name) << c.what;
        EXPECT_EQ(GetMachineProfileInt("LogFile", "LogFileNumber", -12345), c.after) << c.what;
        struct stat st {};
        EXPECT_EQ(::stat(log.GetFileName().c_str(), &st), 0) << c.what;
    }
    EXPECT_EQ(CStatusMessageLog::MakeFileName(4294967295u % 10000u), "kav7295.log");
}

TEST(StatusMessageLogName, StoredLargestValueReadsAsUnsigned)
{
    // Written by hand as the unsigned text, as another tool might store it.
    CTestSandbox box;
    ASSERT_TRUE(WriteTextFile(box.Path("machine/Sorvane.ini"), "[LogFile]\nLogFileNumber=4294967295\n"));
    CStatusMessageLog log([&] { return box.Dir() + "/"; });
    ASSERT_TRUE(log.Open(0));
    EXPECT_EQ(log.GetFileName(), box.Dir() + "/kav0000.log");
}

TEST_F(StatusMessageLog, LinesCarryTheLocalStampAndEndInCrLf)
{
    ASSERT_TRUE(log.Open(17));
    EXPECT_EQ(log.GetOpeningScanNumber(), 17);
    EXPECT_EQ(log.GetOpeningTime(), static_cast<int64_t>(now));
    log.Write("Collecting frame 3");
    log.Write("");
    now = LocalSeconds(2027, 12, 31, 23, 59, 59);
    SetStatusLogSink(&log);
    WriteStatusLog("through the status functions");
    SetStatusLogSink(nullptr);
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"),
              "03/07/26 09:05:03, Collecting frame 3\r\n"
              "03/07/26 09:05:03, \r\n"
              "12/31/27 23:59:59, through the status functions\r\n");
    EXPECT_TRUE(statusBar.empty());
}

TEST_F(StatusMessageLog, EveryOpenTakesTheNextNumberAndStartsAnEmptyFile)
{
    ASSERT_TRUE(WriteTextFile(folder + "kav0002.log", "left from an earlier round\r\n"));
    ASSERT_TRUE(log.Open(0));
    log.Write("first");
    ASSERT_TRUE(log.Open(0));
    EXPECT_EQ(log.GetFileName(), folder + "kav0002.log");
    EXPECT_EQ(ReadTextFile(folder + "kav0002.log"), "");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"), "03/07/26 09:05:03, first\r\n");
    EXPECT_EQ(Counter(), 2);
}

TEST_F(StatusMessageLog, AMissingFolderIsMade)
{
    folder = box.Path("not-yet/logs/");
    ASSERT_TRUE(log.Open(0));
    log.Write("kept");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"), "03/07/26 09:05:03, kept\r\n");
    EXPECT_EQ(Counter(), 1);
    EXPECT_TRUE(statusBar.empty());
    EXPECT_TRUE(outside.empty());
}

// A log that cannot be written is said at once, on the status bar and outside the log, once for
// the whole outage; when it can be written again it says so once more, with the lines lost, and
// the log itself counts them.
struct UnwritableLogCase {
    const char* name;
    // Makes the log unwritable in the fixture's folder, and mends it.
    std::function<void(const std::string& folder)> spoil, mend;
    bool opens;              // the file is made before it fails
    const char* failure;     // what is said, after the file's path
};

void PrintTo(const UnwritableLogCase& c, std::ostream* os) { *os << c.name; }

class UnwritableStatusLog : public StatusMessageLog, public ::testing::WithParamInterface<UnwritableLogCase> {
protected:
    void SetUp() override {}
};

void LimitFileSize(rlim_t size)
{
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = size;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

TEST_P(UnwritableStatusLog, IsSaidAtOnceAndAgainWhenItResumes)
{
    const UnwritableLogCase& c = GetParam();
    ::mkdir(box.Path("station").c_str(), 0755);
    folder = box.Path("station/logs/");
    if (c.opens) {
        ASSERT_TRUE(log.Open(0));
    }
    c.spoil(folder);
    if (!c.opens) {
        EXPECT_FALSE(log.Open(0));
    }
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(log.Write("lost " + std::to_string(i)));
    c.mend(folder);
    const std::string file = folder + "kav0001.log";
    const std::string failure = file + ". " + c.failure;
    ASSERT_EQ(outside.size(), 1u) << "said at once, and once";
    EXPECT_NE(outside[0].find(failure), std::string::npos) << outside[0];
    ASSERT_FALSE(statusBar.empty());
    EXPECT_NE(statusBar[0].find(failure), std::string::npos) << statusBar[0];
    EXPECT_EQ(log.GetFileName(), file);

    log.Write("room again");
    log.Write("and on");
    const std::string resumed = "The status log " + file + " is written again; 3 lines could not be written.";
    EXPECT_EQ(outside, (std::vector<std::string>{outside[0], resumed}));
    EXPECT_EQ(LastStatus(), resumed);
    EXPECT_EQ(ReadTextFile(file), "03/07/26 09:05:03, 3 lines could not be written to the status log.\r\n"
                                  "03/07/26 09:05:03, room again\r\n03/07/26 09:05:03, and on\r\n");
    EXPECT_EQ(Counter(), 1) << "the lost lines took no new numbers";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableStatusLog,
    ::testing::Values(
        UnwritableLogCase{"FolderIsAFifo",
                          [](const std::string& f) { ASSERT_EQ(::mkfifo(f.substr(0, f.size() - 1).c_str(), 0600), 0); },
                          [](const std::string& f) { ASSERT_EQ(::unlink(f.substr(0, f.size() - 1).c_str()), 0); },
                          false, "All or part of the path is invalid."},
        UnwritableLogCase{"FileIsAFifo",
                          [](const std::string& f) {
                              ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
                              ASSERT_EQ(::mkfifo((f + "kav0001.log").c_str(), 0600), 0);
                          },
                          [](const std::string& f) { ASSERT_EQ(::unlink((f + "kav0001.log").c_str()), 0); },
                          false, "Access to the file was denied."},
        UnwritableLogCase{"DiskFull", [](const std::string&) { LimitFileSize(0); },
                          [](const std::string&) { LimitFileSize(RLIM_INFINITY); }, true, "The disk is full."}),
    [](const ::testing::TestParamInfo<UnwritableLogCase>& info) { return std::string(info.param.name); });

TEST_F(StatusMessageLog, WriteErrorIsShownNotThrownAndTheFileIsReopened)
{
    ASSERT_TRUE(log.Open(0));
    log.Write("before");
    const std::string before = ReadTextFile(folder + "kav0001.log");

    // Limit the size of files this process may write, as a full disk would.
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = before.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_NO_THROW(log.Write("a line too long for the space that is left"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(LastStatus(), "Error writing log file " + folder + "kav0001.log. The disk is full.");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"), before) << "no partial line is left";

    log.Write("after");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"),
              before + "03/07/26 09:05:03, 1 line could not be written to the status log.\r\n"
                       "03/07/26 09:05:03, after\r\n");
    EXPECT_EQ(Counter(), 1);
}

TEST_F(StatusMessageLog, FileGoneAfterAFailureTakesOneNewNumber)
{
    ASSERT_TRUE(log.Open(5));
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    log.Write("fails");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_EQ(::unlink((folder + "kav0001.log").c_str()), 0);

    log.Write("goes to the next file");
    log.Write("and stays there");
    EXPECT_EQ(log.GetFileName(), folder + "kav0002.log");
    EXPECT_EQ(log.GetOpeningScanNumber(), 5);
    EXPECT_EQ(ReadTextFile(folder + "kav0002.log"),
              "03/07/26 09:05:03, 1 line could not be written to the status log.\r\n"
              "03/07/26 09:05:03, goes to the next file\r\n03/07/26 09:05:03, and stays there\r\n");
    EXPECT_EQ(Counter(), 2);
}

// The log is opened again after a failure only as the file it made: a hard link to an outside
// file renamed over its name receives nothing, the station says why, and the log goes on in the
// next file.
TEST_F(StatusMessageLog, AFileRenamedOverTheLogAfterAFailureIsNotWrittenInto)
{
    ASSERT_TRUE(log.Open(5));
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    log.Write("fails");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    const std::string outside = folder + "outside.txt";
    const std::string forty = "forty bytes of somebody else's own text.";
    ASSERT_TRUE(WriteTextFile(outside, forty));
    ASSERT_EQ(::link(outside.c_str(), (folder + "planted").c_str()), 0);
    ASSERT_EQ(::rename((folder + "planted").c_str(), (folder + "kav0001.log").c_str()), 0);

    log.Write("goes to the next file");
    EXPECT_EQ(ReadTextFile(outside), forty);
    EXPECT_EQ(log.GetFileName(), folder + "kav0002.log");
    EXPECT_NE(ReadTextFile(folder + "kav0002.log").find("goes to the next file"), std::string::npos);
    EXPECT_NE(std::find(statusBar.begin(), statusBar.end(),
                        "Error opening log file " + folder + "kav0001.log. " + GetFileExceptionText(kFileReplaced)),
              statusBar.end());
}

// A full disk: the first line that fails says so on the status bar, the lines after it fail
// without a word each, and when there is room again the log goes on with a line counting them.
TEST_F(StatusMessageLog, AFullDiskIsSaidOnceAndTheLogResumesCountingTheLostLines)
{
    ASSERT_TRUE(log.Open(0));
    log.Write("before");
    const std::string before = ReadTextFile(folder + "kav0001.log");
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit full = saved;
    full.rlim_cur = before.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(log.Write("lost " + std::to_string(i)));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(statusBar,
              std::vector<std::string>{"Error writing log file " + folder + "kav0001.log. The disk is full."});

    log.Write("room again");
    log.Write("and on");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"),
              before + "03/07/26 09:05:03, 5 lines could not be written to the status log.\r\n"
                       "03/07/26 09:05:03, room again\r\n03/07/26 09:05:03, and on\r\n");
    EXPECT_EQ(statusBar.size(), 2u) << "the failure, then once that the log resumed";

    // A second outage is said again.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    log.Write("lost again");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(statusBar.size(), 3u);
}

TEST(StatusMessageLogLines, ErrorsAndFailuresAreSyncedAtOnce)
{
    struct Case {
        const char* text;
        bool error;
    } const cases[] = {
        {"Error reading results, the disk is full.", true},
        {"SetFillStatus to 3 failed after 3 attempts; Fill status = 1", true},
        {"Message box answered Ok without waiting: Exception: bad_alloc", true},
        {"Starting data collection for frame 12", false},
        {"Detector dewar: 50.00 % full, losing 1.50 %/hour", false},
        {"No errors detected in concentration determination algorithms", false},
        {"No errors detected in results processing algorithms", false},
        {"Errors detected in concentration determination algorithms", true},
        {"Frame 12: no errors before the failure of the FTIR", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CStatusMessageLog::IsErrorLine(c.text), c.error) << c.text;
}

// A line of an error goes to the disk through the log's own thread: the thread that wrote it
// (the GUI's, a frame's) goes on while the disk is slow, and the sync comes without the line
// waiting for a later one. The log's close still waits for everything.
TEST(StatusMessageLogSync, ErrorLineIsSyncedByTheLogsThreadNotTheWriter)
{
    CTestSandbox box;
    std::mutex mutex;
    std::condition_variable changed;
    bool diskFree = false;
    std::vector<std::thread::id> syncThreads;
    std::vector<std::string> contentsAtSync;
    const auto diskSync = [&](const std::string& path) {
        std::unique_lock lock(mutex);
        syncThreads.push_back(std::this_thread::get_id());
        contentsAtSync.push_back(ReadTextFile(path));
        changed.notify_all();
        // A disk that takes its time: the writer must not be the one waiting here.
        changed.wait(lock, [&] { return diskFree; });
        return 0;
    };
    {
        CStatusMessageLog log([&] { return box.Dir() + "/"; }, [] { return LocalSeconds(2026, 3, 7, 9, 5, 3); }, {},
                              diskSync);
        ASSERT_TRUE(log.Open(0));
        log.Write("Error writing NEA noise results record.");  // returns while the disk is held
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !syncThreads.empty(); }))
            << "the error line was not handed to the log's thread";
        EXPECT_NE(syncThreads.front(), std::this_thread::get_id());
        EXPECT_EQ(contentsAtSync.front(), "03/07/26 09:05:03, Error writing NEA noise results record.\r\n");
        diskFree = true;
        changed.notify_all();
    }
    EXPECT_EQ(ReadTextFile(box.Dir() + "/kav0001.log"), "03/07/26 09:05:03, Error writing NEA noise results record.\r\n");
}

// Lines are in the file as soon as Write returns (a crash of the program loses none), many lines
// from several threads come whole, and the log closes with everything on disk.
TEST_F(StatusMessageLog, LinesAreWrittenThroughAtOnceFromAnyThread)
{
    ASSERT_TRUE(log.Open(0));
    log.Write("first");
    EXPECT_EQ(ReadTextFile(folder + "kav0001.log"), "03/07/26 09:05:03, first\r\n");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) log.Write("thread " + std::to_string(t));
        });
    for (auto& w : writers) w.join();
    log.Sync();
    const std::string text = ReadTextFile(folder + "kav0001.log");
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 201u);
    EXPECT_EQ(text.find("thread 0thread"), std::string::npos);
}

// The log's thread sleeps through the interval while plain lines wait for their sync, but an
// error line that follows them wakes it: it is on the disk without waiting for the interval.
// Plain lines written in the interval are synced together at its end.
TEST(StatusMessageLogSync, AnErrorLineAfterPlainOnesWakesTheLogsThread)
{
    CTestSandbox box;
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<Clock::time_point, std::string>> syncs;
    const auto diskSync = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        syncs.emplace_back(Clock::now(), ReadTextFile(path));
        changed.notify_all();
        return 0;
    };
    auto syncedWith = [&](const std::string& text) {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return !syncs.empty() && syncs.back().second.find(text) != std::string::npos;
        })) << text;
        return syncs.back().first;
    };
    CStatusMessageLog log([&] { return box.Dir() + "/"; }, [] { return LocalSeconds(2026, 3, 7, 9, 5, 3); }, {},
                          diskSync);
    ASSERT_TRUE(log.Open(0));
    log.Write("Starting data collection for frame 1 ...");  // the first line is synced at once
    const Clock::time_point first = syncedWith("frame 1 ...");
    log.Write("Data collection started");
    log.Write("Data collection complete");
    // The thread, back from the first sync, sleeps towards the interval's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Clock::time_point written = Clock::now();
    log.Write("Error writing the frame file.");
    const Clock::time_point error = syncedWith("Error writing the frame file.");
    // The interval would end at least three quarters of it after the error line; a machine busy
    // elsewhere may stop this thread before it writes the line.
    if (written - first < CStatusMessageLog::kSyncInterval / 4) {
        EXPECT_LT(error - written, CStatusMessageLog::kSyncInterval / 2) << "the error line waited for the interval";
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(syncs.size(), 2u) << "the plain lines went to the disk with the error line";
}

// A station logs several lines a frame, frame after frame: the log's thread syncs them once an
// interval, woken by its own timer only, not once more by the first line after each sync; the
// last line still reaches the disk, and an interval with nothing to sync lets the thread sleep
// until the next line.
TEST(StatusMessageLogSync, SteadyLinesWakeTheLogsThreadOnlyAtEachIntervalsEnd)
{
    CTestSandbox box;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> syncs;
    const auto diskSync = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        syncs.push_back(ReadTextFile(path));
        changed.notify_all();
        return 0;
    };
    CStatusMessageLog log([&] { return box.Dir() + "/"; }, [] { return LocalSeconds(2026, 3, 7, 9, 5, 3); }, {},
                          diskSync);
    ASSERT_TRUE(log.Open(0));
    const auto start = std::chrono::steady_clock::now();
    int frame = 0;
    while (std::chrono::steady_clock::now() - start < 8 * CStatusMessageLog::kSyncInterval) {
        ++frame;
        log.Write("Starting data collection for frame " + std::to_string(frame));
        log.Write("Data collection complete");
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const std::string last = "Starting data collection for frame " + std::to_string(frame) + "\r\n";
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
            return !syncs.empty() && syncs.back().find(last) != std::string::npos;
        })) << "the last line was not synced";
    }
    // The interval after the last sync passes with nothing to do; then the thread sleeps.
    std::this_thread::sleep_for(3 * CStatusMessageLog::kSyncInterval);
    size_t synced = 0;
    {
        std::lock_guard lock(mutex);
        synced = syncs.size();
    }
    const unsigned wakes = log.SyncThreadWakes();
    EXPECT_GE(synced, 4u);
    // One wake a sync, and one for the quiet interval at the end (and one spare for the system).
    EXPECT_LE(wakes, synced + 2) << synced << " syncs";
    log.Write("after a pause");
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return syncs.back().find("after a pause") != std::string::npos;
    })) << "a line after the thread fell asleep was not synced";
}
