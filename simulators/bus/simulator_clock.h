#pragma once
// A simulator's own clock: it starts at the computer's time and runs timeScale times as fast,
// so that a fill of minutes or a weather collection of two minutes takes seconds in a trial.
// Models read time through ISimulatorClock, so their tests step it by hand.

#include <chrono>
#include <cstdint>

class ISimulatorClock {
public:
    virtual ~ISimulatorClock() = default;
    // Simulated milliseconds since 1970.
    virtual int64_t NowMs() const = 0;
};

class CSimulatorClock : public ISimulatorClock {
public:
    explicit CSimulatorClock(double timeScale = 1.0);
    int64_t NowMs() const override;
    // Changes the rate from now on; the simulated time runs on from where it is.
    void SetTimeScale(double timeScale);
    double GetTimeScale() const { return m_timeScale; }

private:
    double m_timeScale;
    int64_t m_baseSimulatedMs;
    std::chrono::steady_clock::time_point m_baseReal;
};

class CManualSimulatorClock : public ISimulatorClock {
public:
    explicit CManualSimulatorClock(int64_t nowMs = 0) : m_nowMs(nowMs) {}
    int64_t NowMs() const override { return m_nowMs; }
    void Advance(int64_t milliseconds) { m_nowMs += milliseconds; }

private:
    int64_t m_nowMs;
};
