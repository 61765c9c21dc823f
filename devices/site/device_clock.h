#pragma once
// Time as the devices see it, and the one-shot timer that carries a device's steps.
//
// The clock gives the wall time and the pause a device takes between two questions to its
// server; the devices are handed theirs when they are made (CDeviceServices), a test a manual
// clock, so that waits of seconds to hours take no time. The
// step timer is the one-shot timer of the document that runs the step (its timer 31): a step
// that is not finished starts it and returns, and the document runs the step again when it
// fires. A document's event target provides both.

#include <cstdint>
#include <functional>
#include <string>

class IDeviceClock {
public:
    virtual ~IDeviceClock() = default;
    // Milliseconds since 1970 (UTC).
    virtual int64_t NowMs() = 0;
    // Blocks the caller for that long (no events are handled meanwhile).
    virtual void Pause(int milliseconds) = 0;
    // The pause without blocking: done runs once it is over (here at once, after Pause).
    virtual void PauseLater(int milliseconds, std::function<void()> done)
    {
        Pause(milliseconds);
        done();
    }
    // Seconds since 1970.
    int64_t Now() { return NowMs() / 1000; }
};

class CSystemDeviceClock : public IDeviceClock {
public:
    int64_t NowMs() override;
    void Pause(int milliseconds) override;
    // On a timer of the calling thread's event loop.
    void PauseLater(int milliseconds, std::function<void()> done) override;
};

// A clock that stands still until told: a pause moves it on by the pause.
class CManualDeviceClock : public IDeviceClock {
public:
    explicit CManualDeviceClock(int64_t startMs = 0) : m_nowMs(startMs) {}
    int64_t NowMs() override { return m_nowMs; }
    void Pause(int milliseconds) override
    {
        m_nowMs += milliseconds;
        m_pausedMs += milliseconds;
    }
    void Advance(int64_t milliseconds) { m_nowMs += milliseconds; }
    void Set(int64_t nowMs) { m_nowMs = nowMs; }
    // All pauses taken so far.
    int64_t PausedMs() const { return m_pausedMs; }

private:
    int64_t m_nowMs;
    int64_t m_pausedMs = 0;
};

// The system clock, for devices handed none.
IDeviceClock& SystemDeviceClock();

// The document's one-shot step timer.
class IDeviceStepTimer {
public:
    virtual ~IDeviceStepTimer() = default;
    virtual void StartStepTimer(int milliseconds) = 0;
};

// A time of day of seconds since 1970 in the computer's zone, "%H:%M:%S".
std::string FormatClockTime(int64_t seconds);
