#include "platform/disk_sync_thread.h"

#include <gtest/gtest.h>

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
