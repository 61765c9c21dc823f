#pragma once
// The callback that long computations call now and then: each call lets the user interface
// handle what is waiting (through the progress display it was made with, if any) and tells the
// computation whether to go on. The computation itself never pumps.

#include <cstdint>
#include <functional>

class CProgressDisplay;

class CCallback {
public:
    // Milliseconds of a 32-bit tick counter that wraps.
    using TickSource = std::function<uint32_t()>;

    // ticks: the tick counter (default: a monotonic clock). Made without a display, the
    // callback pumps nothing.
    explicit CCallback(TickSource ticks = {});
    // display: whose pump the calls go through (null: none); kept, not owned.
    explicit CCallback(const CProgressDisplay* display, TickSource ticks = {});
    virtual ~CCallback() = default;

    virtual bool IsCancelled() const { return m_cancelled; }
    virtual void Cancel() { m_cancelled = true; }
    virtual void ClearCancel() { m_cancelled = false; }
    virtual uint32_t GetInterval() const { return m_interval; }
    virtual void SetInterval(uint32_t milliseconds) { m_interval = milliseconds; }
    virtual bool GetPumpMessages() const { return m_pumpMessages; }
    virtual void SetPumpMessages(bool pump) { m_pumpMessages = pump; }
    // The display the callback was made with, or null.
    const CProgressDisplay* Display() const { return m_display; }
    virtual void RestartInterval();
    // True when at least the interval has passed since the last Progress or RestartInterval
    // (unsigned tick arithmetic, so the counter's wrap does not matter).
    virtual bool IsIntervalElapsed() const;
    // A phase worth percent of the current range; nothing here.
    virtual void BeginPhase(float percent) {}
    virtual void EndPhase() {}
    // Pumps the display's events (when pumping is on) on every call, restarts the
    // interval and returns false once cancelled. done and total are not used here.
    virtual bool Progress(uint32_t done, uint32_t total);
    // Pumps the display's events (when pumping is on) and nothing else: for work between two steps that
    // keeps the user interface alive without moving the progress or the interval.
    virtual void PumpEvents();

protected:
    uint32_t Now() const { return m_ticks(); }

private:
    const CProgressDisplay* m_display = nullptr;
    TickSource m_ticks;
    bool m_cancelled = false;
    uint32_t m_interval = 500;
    uint32_t m_lastTick = 0;
    bool m_pumpMessages = true;
};
