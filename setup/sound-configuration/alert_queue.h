#pragma once
// The alerts of the station played one after another on a thread of their own: the frame that
// asks for one goes on at once, while the alerts keep their order and a pause after each so
// that alerts in a row stay distinct. At most kMostWaiting alerts wait: more, asked for faster
// than they can play, are dropped rather than piling up behind the station.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CAlertQueue {
public:
    using Play = std::function<void(const std::string& name)>;
    using Pause = std::function<void(int milliseconds)>;

    // play sounds an alert (on the queue's thread); pause waits after it.
    CAlertQueue(Play play, Pause pause, int pauseMs);
    // Alerts still waiting are dropped; the one playing ends first.
    ~CAlertQueue();
    CAlertQueue(const CAlertQueue&) = delete;
    CAlertQueue& operator=(const CAlertQueue&) = delete;

    static constexpr size_t kMostWaiting = 4;

    void Post(const std::string& name);
    // Returns once every alert posted so far has played and paused (tests, closing).
    void WaitUntilIdle();

private:
    void Run();

    Play m_play;
    Pause m_pause;
    int m_pauseMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
