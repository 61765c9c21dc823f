#pragma once
// A thread that syncs a file to the disk for a thread that must not wait for it (the window's).
// The caller writes its bytes itself, so they are in the file (and seen by readers, and kept by
// a kill of the program) before it goes on; only the wait for the disk moves here. A file is
// synced at most once per sync interval (100 ms, a frame of the fastest collection): requests
// that come while a sync runs or within the interval after it make one more sync at the
// interval's end, not one each, and the thread wakes for them only then. A request after a
// quieter time is synced at once. A failed sync is kept until the owner asks for it, so that
// the next write can report it.

#include "platform/file_writer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDiskSyncThread {
public:
    // Syncs the file at the path; 0 or the errno of the failure. Default: SyncNamedFile, through
    // a descriptor of its own, on the regular file of the identity given with the request only
    // (a link, a FIFO or another file put at the name is neither followed nor waited for).
    using DiskSync = std::function<int(const std::string& path)>;

    static constexpr std::chrono::milliseconds kSyncInterval{100};

    explicit CDiskSyncThread(DiskSync sync = {});
    // Syncs what was asked for and not yet synced, then ends the thread.
    ~CDiskSyncThread();
    CDiskSyncThread(const CDiskSyncThread&) = delete;
    CDiskSyncThread& operator=(const CDiskSyncThread&) = delete;

    // Asks for the file to be synced; returns at once. identity: the file the caller writes (its
    // descriptor's), the only one the default sync opens at the path.
    void Request(const std::string& path, const SFileIdentity& identity = {});
    // Waits until every request made so far is synced (without waiting for the interval).
    void WaitUntilSynced();
    // The errno of a sync that failed since the last call (the latest), or 0.
    int TakeFailure();

private:
    void Loop();

    DiskSync m_sync;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    struct SPending {
        std::string path;
        SFileIdentity identity;
    };
    std::vector<SPending> m_pending;  // the files to sync next, each once
    bool m_syncing = false;
    bool m_stopping = false;
    // The thread sleeps without a time (nothing asked for since an interval): a request wakes it.
    bool m_idle = false;
    int m_waiting = 0;  // callers of WaitUntilSynced: what is pending is synced at once
    std::chrono::steady_clock::time_point m_lastSync{};
    int m_failure = 0;
    std::thread m_thread;    // started with the first request
};
