/*
 * Moves the wait for the disk to one background thread, fed by a list of pending paths. Request
 * adds to the list, Loop takes the whole list at once and syncs it without the lock, and
 * WaitUntilSynced sleeps until the list is empty and no sync runs. The mutex guards all the shared
 * state.
 */
#include "platform/disk_sync_thread.h"

#include <algorithm>

CDiskSyncThread::CDiskSyncThread(DiskSync sync) : m_sync(std::move(sync)) {}

CDiskSyncThread::~CDiskSyncThread()
{
    {
        // Set under the mutex, so that Loop cannot check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CDiskSyncThread::Request(const std::string& path, const SFileIdentity& identity)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        const auto same = [&](const SPending& pending) { return pending.path == path; };
        if (const auto found = std::find_if(m_pending.begin(), m_pending.end(), same); found != m_pending.end())
            found->identity = identity;  // the file now written at that name
        else
            m_pending.push_back({path, identity});
        // The new thread blocks on the mutex until this scope ends and then finds the request in
        // the list, so it needs no wake.
        if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
        // Within the interval the thread wakes by itself at its end.
        wake = m_idle;
    }
    if (wake) m_wake.notify_all();
}

void CDiskSyncThread::WaitUntilSynced()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_wake.notify_all();
    // An empty list is not enough: Loop empties it before the syncing starts. Requests other
    // threads add meanwhile prolong the wait.
    m_done.wait(lock, [this] { return m_pending.empty() && !m_syncing; });
    --m_waiting;
}

int CDiskSyncThread::TakeFailure()
{
    std::lock_guard lock(m_mutex);
    const int failure = m_failure;
    m_failure = 0;
    return failure;
}

void CDiskSyncThread::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto due = m_lastSync + kSyncInterval;
        const bool early = std::chrono::steady_clock::now() < due;
        if (m_pending.empty()) {
            if (m_stopping) return;
            if (early) {
                m_wake.wait_until(lock, due);
            } else {
                m_idle = true;
                m_wake.wait(lock);
                m_idle = false;
            }
            // Every wake, a spurious one too, goes back to check the state afresh.
            continue;
        }
        // What was asked for is synced before the thread ends, and for a caller that waits.
        if (early && !m_stopping && m_waiting == 0) {
            m_wake.wait_until(lock, due);
            continue;
        }
        // The interval counts from the start of a sync: one begun at 0 ms that takes 30 ms lets
        // the next begin at 100 ms.
        m_lastSync = std::chrono::steady_clock::now();
        std::vector<SPending> paths;
        paths.swap(m_pending);
        m_syncing = true;
        // Callers of Request must not be held up by the disk; what they add now goes into the
        // emptied list for the next round.
        lock.unlock();
        int failure = 0;
        for (const SPending& pending : paths)
            if (const int f = m_sync ? m_sync(pending.path) : SyncNamedFile(pending.path, pending.identity)) failure = f;
        lock.lock();
        m_syncing = false;
        // A later success does not clear an earlier failure; only TakeFailure does.
        if (failure) m_failure = failure;
        m_done.notify_all();
    }
}
