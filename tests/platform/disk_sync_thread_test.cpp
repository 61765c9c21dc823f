#include "platform/disk_sync_thread.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Each file asked for is synced, once for the requests that came while the thread was busy, and
// every one of them before the thread ends; the latest failure is given once.
TEST(DiskSyncThread, EveryFileAskedForIsSyncedBeforeTheThreadEnds)
{
    std::mutex mutex;
    std::vector<std::string> synced;
    std::atomic<bool> slow{true};
    {
        CDiskSyncThread thread([&](const std::string& path) {
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard lock(mutex);
            synced.push_back(path);
            return path == "/b" ? EIO : 0;
        });
        thread.Request("/a");
        // Asked while /a is synced (or waits): one more sync each, however often asked.
        for (int i = 0; i < 5; ++i) {
            thread.Request("/a");
            thread.Request("/b");
        }
        thread.WaitUntilSynced();
        EXPECT_EQ(thread.TakeFailure(), EIO);
        EXPECT_EQ(thread.TakeFailure(), 0);
        slow = false;
        thread.Request("/c");  // left to the end of the thread
    }
    std::vector<std::string> expected{"/a", "/a", "/b", "/c"};
    // /a may have been taken with /b's round when the thread had not started its first sync yet.
    if (synced.size() == 3u) expected = {"/a", "/b", "/c"};
    EXPECT_EQ(synced, expected);
}

// A file rewritten every few milliseconds (a frame's header at the fastest collection) is synced
// once an interval, not once a request, and its last request is still synced without anyone
// waiting for it; a caller that waits is not kept for the interval.
TEST(DiskSyncThread, FrequentRequestsAreSyncedOnceAnIntervalAndTheLastOneStillInTime)
{
    std::mutex mutex;
    std::vector<std::string> synced;
    CDiskSyncThread thread([&](const std::string& path) {
        std::lock_guard lock(mutex);
        synced.push_back(path);
        return 0;
    });
    auto count = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        return std::count(synced.begin(), synced.end(), path);
    };
    const auto start = std::chrono::steady_clock::now();
    int requests = 0;
    while (std::chrono::steady_clock::now() - start < 6 * CDiskSyncThread::kSyncInterval) {
        thread.Request("/header");
        ++requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last one, after the others: synced by the thread alone.
    thread.Request("/last");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count("/last") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(count("/last"), 1) << "the last request was not synced";
    // Six intervals of requests: one sync each, one for the first request, one spare.
    const auto headers = count("/header");
    EXPECT_LE(headers, 8) << requests << " requests";
    EXPECT_GE(headers, 2);

    thread.Request("/header");
    thread.WaitUntilSynced();
    EXPECT_EQ(count("/header"), headers + 1);
}

// The thread's own sync opens the file by its name, so what stands at the name when it runs is
// looked at first: only the regular file of the identity asked for is synced. A link or another
// file put at the name is refused, and a FIFO neither holds the thread (a FIFO with no writer
// would block a plain open until the process ends) nor passes for the file.
TEST(DiskSyncThread, TheDefaultSyncTakesOnlyTheFileItWasAskedFor)
{
    CTestSandbox box;
    const std::string path = box.Path("active.rad");
    const std::string other = box.Path("other.rad");
    int fifoEnds = -1;
    struct Case {
        const char* name;
        std::function<void()> replace;
        int failure;
    };
    const Case cases[] = {
        {"the file itself", [] {}, 0},
        {"a link to it", [&] { ASSERT_EQ(::rename(path.c_str(), other.c_str()), 0); ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0); },
         ESTALE},
        {"another file renamed over it", [&] { ASSERT_TRUE(WriteTextFile(other, "x")); ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0); },
         ESTALE},
        {"a FIFO", [&] {
             ASSERT_EQ(::unlink(path.c_str()), 0);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
             // Both ends held here, so that a sync that opened it would not hang this test.
             fifoEnds = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
             ASSERT_GE(fifoEnds, 0);
         },
         ESTALE},
        {"gone", [&] { ASSERT_EQ(::unlink(path.c_str()), 0); }, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        std::remove(other.c_str());
        ASSERT_TRUE(WriteTextFile(path, "the station's"));
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const SFileIdentity identity = GetFileIdentity(fd);
        c.replace();
        CDiskSyncThread thread;
        thread.Request(path, identity);
        thread.WaitUntilSynced();
        EXPECT_EQ(thread.TakeFailure(), c.failure);
        ::close(fd);
        if (fifoEnds >= 0) ::close(fifoEnds);
        fifoEnds = -1;
    }
}
