/*
 * One mutex guards the waiting names and the busy and stopping flags, and one condition variable
 * announces their changes to the playing thread and to idle waiters.
 */
#include "setup/sound-configuration/alert_queue.h"

#include <utility>

CAlertQueue::CAlertQueue(Play play, Pause pause, int pauseMs)
    : m_play(std::move(play)), m_pause(std::move(pause)), m_pauseMs(pauseMs)
{
}

CAlertQueue::~CAlertQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    // Joined outside the lock, because Run needs the mutex to see m_stopping and return.
    if (m_thread.joinable()) m_thread.join();
}

void CAlertQueue::Post(const std::string& name)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        if (m_waiting.size() >= kMostWaiting) return;
        m_waiting.push_back(name);
        // The thread starts with the first alert: a station that never sounds has none.
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_changed.notify_all();
}

void CAlertQueue::WaitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopping || (m_waiting.empty() && !m_busy); });
}

void CAlertQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping) return;
        const std::string name = m_waiting.front();
        m_waiting.pop_front();
        m_busy = true;
        // Playing without the lock lets Post go on adding names; this name is already copied and
        // popped, so it no longer counts toward the four that may wait.
        lock.unlock();
        m_play(name);
        m_pause(m_pauseMs);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
