#include "platform/disk_sync_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
