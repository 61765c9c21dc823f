#pragma once
// Work that only a person sees (a synchronous repaint, a pass of the event loop in the middle of
// a computation, a view told of one more raw scan) is worth doing once per frame of the screen
// and no more: the live loop at the soak's time scale asks for it every few milliseconds. A
// CScreenPace says whether such work is due: a screen frame has passed since it was last done.

#include <chrono>

class CScreenPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kScreenFrame{16};

    explicit CScreenPace(std::chrono::milliseconds interval = kScreenFrame) : m_interval(interval) {}

    // True before the first Done, and once the interval has passed since the last Done.
    bool IsDue(Clock::time_point now = Clock::now()) const { return !m_done || now - m_last >= m_interval; }
    // The work was done now (call it after the work, so the work's own time is not counted).
    void Done(Clock::time_point now = Clock::now())
    {
        m_last = now;
        m_done = true;
    }
    // True and Done when due.
    bool Take(Clock::time_point now = Clock::now())
    {
        if (!IsDue(now)) return false;
        Done(now);
        return true;
    }

private:
    std::chrono::milliseconds m_interval;
    Clock::time_point m_last{};
    bool m_done = false;
};
