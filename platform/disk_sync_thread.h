#pragma once
// A thread that syncs a file to the disk for a thread that must not wait for it (the window's).
// The caller writes its bytes itself, so they are in the file (and seen by readers, and kept by
// a kill of the program) before it goes on; only the wait for the disk moves here. Requests that
// come while a sync runs make one more sync, not one each. A failed sync is kept until the owner
// asks for it, so that the next write can report it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDiskSyncThread {
public:
    // Syncs the file at the path; 0 or the errno of the failure. Default: fsync through a
    // descriptor of its own (a descriptor of the caller's could be closed and reused meanwhile).
    using DiskSync = std::function<int(const std::string& path)>;

    explicit CDiskSyncThread(DiskSync sync = {});
    // Syncs what was asked for and not yet synced, then ends the thread.
    ~CDiskSyncThread();
    CDiskSyncThread(const CDiskSyncThread&) = delete;
    CDiskSyncThread& operator=(const CDiskSyncThread&) = delete;

    // Asks for the file to be synced; returns at once.
    void Request(const std::string& path);
    // Waits until every request made so far is synced.
    void WaitUntilSynced();
    // The errno of a sync that failed since the last call (the latest), or 0.
    int TakeFailure();

    static int SyncPath(const std::string& path);

private:
    void Loop();

    DiskSync m_sync;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::string> m_pending;  // the files to sync next, each once
    bool m_syncing = false;
    bool m_stopping = false;
    int m_failure = 0;
    std::thread m_thread;    // started with the first request
};
