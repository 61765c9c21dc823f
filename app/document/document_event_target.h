#pragma once
// The document's event target: the hidden "Timer" view of a data document. It carries the
// document's periodic tick timer (id 1), the completion delay (30, the wait for weather data),
// the step delay (31, positioner and liquid-nitrogen waits), the menu wait (32) and the "run
// now" call the main frame makes when the FTIR becomes free, and turns each into a call of the
// document. CDocumentEventTarget holds the rules (tick counting, the menu wait); the program
// runs them on Qt timers (CTimerView), tests on a manual clock (CManualEventTarget), so a
// whole run takes no real time.

#include "app/document/document_host.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>


// What the event target calls on its document.
class IDocumentEventSink {
public:
    virtual ~IDocumentEventSink() = default;
    // The document step: every ticks-per-step-th tick, the step delay, the menu wait, run now.
    virtual void OnDocumentTimer() = 0;
    // The end of a collection and the completion delay.
    virtual void OnCollectionComplete() = 0;
    // Stops the tick timer (the menu wait stops it before the step).
    virtual bool StopDocumentTimer() = 0;
    // The step of the menu wait is run only for a document that is not busy and whose run
    // goes on: a document still inside its step, or one stopped meanwhile, gets no extra step.
    virtual bool IsBusy() const = 0;
    virtual bool IsContinuingRun() const = 0;
};

class IDocumentEventTarget {
public:
    enum TimerId : unsigned {
        kTickTimer = 1,
        kCompletionDelayTimer = 30,
        kStepDelayTimer = 31,
        kMenuWaitTimer = 32,
    };
    static constexpr int kMenuWaitInterval = 250;

    virtual ~IDocumentEventTarget() = default;

    virtual void SetSink(IDocumentEventSink* sink) = 0;
    // Stores the ticks per step, zeroes the tick count and sets the timer; the result is the
    // timer's handle, 0 on failure.
    virtual unsigned StartTickTimer(unsigned id, int periodMs, int ticksPerStep) = 0;
    // Kills the tick timer of that handle; false when it was not set.
    virtual bool KillTickTimer(unsigned handle) = 0;
    // One-shot timers 30 and 31; true when set.
    virtual bool StartCompletionDelayTimer(int delayMs) = 0;
    virtual bool StartStepDelayTimer(int delayMs) = 0;
    // Kills the step delay before it expires; false when it was not set.
    virtual bool KillStepDelayTimer() = 0;
    // The FTIR became free and this document is next: its step runs at once (queued behind
    // the call that asked for it).
    virtual void RunNow() = 0;
    virtual bool IsTimerSet(unsigned id) const = 0;
    // The number a frame count that starts from 0 (a run's, new files') gives its first frame.
    virtual int FirstFrameNumber() const { return 1; }
};

// The rules of the event target over a few platform primitives.
class CDocumentEventTarget : public IDocumentEventTarget {
public:
    // The window host answers "a menu is open" and the station host "some document collects
    // from the FTIR"; without them neither is ever true.
    explicit CDocumentEventTarget(CDocumentHosts hosts = {});
    ~CDocumentEventTarget() override = default;

    void SetHosts(CDocumentHosts hosts) { m_hosts = hosts; }
    void SetSink(IDocumentEventSink* sink) override { m_sink = sink; }
    IDocumentEventSink* GetSink() const { return m_sink; }

    unsigned StartTickTimer(unsigned id, int periodMs, int ticksPerStep) override;
    bool KillTickTimer(unsigned handle) override;
    bool StartCompletionDelayTimer(int delayMs) override;
    bool StartStepDelayTimer(int delayMs) override;
    bool KillStepDelayTimer() override;
    void RunNow() override;
    bool IsTimerSet(unsigned id) const override;

    // A timer has expired (the platform calls this).
    void OnTimer(unsigned id);
    int GetTicksPerStep() const { return m_ticksPerStep; }
    int GetTickCount() const { return m_tickCount; }

protected:
    // Platform primitives: a repeating timer of the id, a one-shot call, killing a timer.
    virtual bool SetPlatformTimer(unsigned id, int periodMs) = 0;
    virtual bool KillPlatformTimer(unsigned id) = 0;
    virtual void PostCall(std::function<void()> call) = 0;
    // Kills every timer (for destructors of the platform classes).
    void KillAllTimers();

private:
    bool IsMenuWaitDue() const;

    CDocumentHosts m_hosts;
    IDocumentEventSink* m_sink = nullptr;
    int m_ticksPerStep = 1;
    int m_tickCount = 0;
    unsigned m_tickTimer = 0;
    unsigned m_completionDelayTimer = 0;
    unsigned m_stepDelayTimer = 0;
    unsigned m_menuWaitTimer = 0;
};

// A clock that moves only when told: timers and queued calls of a test run in order, in no
// real time.
class CManualClock {
public:
    using Call = std::function<void()>;

    // Milliseconds since the clock's start (0 unless set).
    int64_t NowMs() const { return m_now; }
    void SetNowMs(int64_t now) { m_now = now; }

    // A call at now + delay (not earlier than now); the id cancels it.
    uint64_t Schedule(int64_t delayMs, Call call);
    bool Cancel(uint64_t id);
    bool IsScheduled(uint64_t id) const;
    // A call queued at the current time, after those already queued.
    void Post(Call call);

    // Runs what is due in order of due time, then of scheduling, moving the clock to each due
    // time; calls that become due within the span run too. The clock ends at now + ms.
    void Advance(int64_t ms);
    // Runs the queued calls and what falls due until nothing is left; false when maxMs of
    // clock time passed first (a timer that keeps re-arming itself).
    bool RunUntilIdle(int64_t maxMs = int64_t(400) * 24 * 3600 * 1000);
    bool IsIdle() const { return m_calls.empty(); }
    size_t GetPendingCount() const { return m_calls.size(); }

private:
    bool RunNextDue(int64_t until);

    struct Entry {
        int64_t due;
        uint64_t order;
    };
    struct EntryLess {
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        }
    };
    int64_t m_now = 0;
    uint64_t m_nextOrder = 1;
    std::map<Entry, std::pair<uint64_t, Call>, EntryLess> m_calls;
    std::map<uint64_t, Entry> m_byId;
};

// The event target on a manual clock.
class CManualEventTarget : public CDocumentEventTarget {
public:
    explicit CManualEventTarget(CManualClock& clock, CDocumentHosts hosts = {});
    ~CManualEventTarget() override;

    CManualClock& GetClock() { return m_clock; }
    // Period of a set timer (0 when not set).
    int GetTimerPeriod(unsigned id) const;

protected:
    bool SetPlatformTimer(unsigned id, int periodMs) override;
    bool KillPlatformTimer(unsigned id) override;
    void PostCall(std::function<void()> call) override;

private:
    void Arm(unsigned id);

    CManualClock& m_clock;
    struct Timer {
        int period = 0;
        uint64_t scheduled = 0;
    };
    std::map<unsigned, Timer> m_timers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
