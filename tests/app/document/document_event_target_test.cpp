// The event target's rules on the manual clock: tick counting, one-shot delays, run now, and
// the menu wait.

#include "app/document/document_event_target.h"
#include "tests/support/test_station.h"
#include "view-document/data_view_document.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the document event target on a clock that moves only when a test advances it, so every
// expected time is an exact number of milliseconds. The sink writes down the clock's time at each
// step and completion, and its busy and continuing flags decide whether a step may follow a menu
// wait. Target and sink call each other: the target reports to the sink, and the sink stops the
// target's tick timer when asked. The clock's own ordering and time limit are tested first, since
// the other tests rest on them.
class CSink : public IDocumentEventSink {
public:
    explicit CSink(CManualClock& clock) : clock(clock) {}
    void OnDocumentTimer() override
    {
        steps.push_back(clock.NowMs());
        // Calling an empty std::function throws, so the hook runs only when a test has set one.
        if (onStep)
            onStep();
    }
    void OnCollectionComplete() override { completions.push_back(clock.NowMs()); }
    bool StopDocumentTimer() override
    {
        // Counted before the kill, so a request shows up even if no timer was running; the return
        // value tells whether one was.
        ++timerStops;
        return target && target->KillTickTimer(IDocumentEventTarget::kTickTimer);
    }
    bool IsBusy() const override { return busy; }
    bool IsContinuingRun() const override { return continuing; }

    // Held by reference: the clock must outlive the sink.
    CManualClock& clock;
    // Not owned, and null until the fixture links the two.
    IDocumentEventTarget* target = nullptr;
    std::vector<int64_t> steps;
    std::vector<int64_t> completions;
    std::function<void()> onStep;
    int timerStops = 0;
    bool busy = false;
    bool continuing = true;
};

struct Fixture {
    Fixture() : target(clock, station.Hosts()), sink(clock)
    {
        // Linked in the body because each side needs the other to exist already.
        target.SetSink(&sink);
        sink.target = &target;
    }
    // Members are built in this order whatever the initializer list says: clock and station must
    // stay above the target and sink that are constructed from them.
    CTestSandbox sandbox;
    CManualClock clock;
    CTestStation station;
    CManualEventTarget target;
    CSink sink;
};

// Advancing to 19 runs the posted call at 0, the call it schedules at 5 and a10 at 10. Both calls
// due at 20 stay pending and the one due at 15 was cancelled. Running until idle then moves the
// clock to 20, where b20 goes before c20 because it was scheduled first.
TEST(ManualClock, RunsCallsInOrderOfDueTimeThenOfScheduling)
{
    CManualClock clock;
    std::vector<std::string> order;
    clock.Schedule(20, [&] { order.push_back("b20"); });
    clock.Schedule(10, [&] { order.push_back("a10"); });
    clock.Schedule(20, [&] { order.push_back("c20"); });
    const uint64_t cancelled = clock.Schedule(15, [&] { order.push_back("cancelled"); });
    clock.Post([&] {
        order.push_back("posted");
        // Falls due inside the span being advanced.
        clock.Schedule(5, [&] { order.push_back("nested5"); });
    });
    EXPECT_TRUE(clock.Cancel(cancelled));
    EXPECT_FALSE(clock.Cancel(cancelled));
    clock.Advance(19);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "nested5", "a10"}));
    EXPECT_EQ(clock.NowMs(), 19);
    EXPECT_TRUE(clock.RunUntilIdle());
    EXPECT_EQ(order.back(), "c20");
    EXPECT_EQ(clock.NowMs(), 20);
}

TEST(ManualClock, RunUntilIdleGivesUpOnATimerThatNeverEnds)
{
    CManualClock clock;
    // The function captures itself by reference, so each run schedules the next and the clock
    // never becomes idle.
    std::function<void()> again = [&] { clock.Schedule(1000, again); };
    clock.Schedule(1000, again);
    EXPECT_FALSE(clock.RunUntilIdle(10'000));
    EXPECT_LE(clock.NowMs(), 10'000);
}

// With a tick every 100 ms and a step on every third tick, 1000 ms hold ten ticks and steps at
// 300, 600 and 900. After the kill a further 1000 ms add none, and a second kill reports that
// there was nothing to stop.
TEST(DocumentEventTarget, TicksRunTheStepEveryNthTick)
{
    Fixture f;
    ASSERT_EQ(f.target.StartTickTimer(IDocumentEventTarget::kTickTimer, 100, 3), 1u);
    EXPECT_TRUE(f.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
    f.clock.Advance(1000);
    EXPECT_EQ(f.sink.steps, (std::vector<int64_t>{300, 600, 900}));
    EXPECT_TRUE(f.target.KillTickTimer(IDocumentEventTarget::kTickTimer));
    EXPECT_FALSE(f.target.KillTickTimer(IDocumentEventTarget::kTickTimer));
    f.clock.Advance(1000);
    EXPECT_EQ(f.sink.steps.size(), 3u);
}

TEST(DocumentEventTarget, DelaysFireOnceAndRunNowIsQueued)
{
    Fixture f;
    ASSERT_TRUE(f.target.StartCompletionDelayTimer(1000));
    ASSERT_TRUE(f.target.StartStepDelayTimer(1500));
    f.target.RunNow();
    EXPECT_TRUE(f.sink.steps.empty()) << "run now waits for the event loop";
    EXPECT_TRUE(f.clock.RunUntilIdle());
    EXPECT_EQ(f.sink.completions, (std::vector<int64_t>{1000}));
    // Run now was asked for at time 0 and runs there once the loop turns; the step delay adds the
    // second step at 1500. Neither delay repeats, so both timers are unset afterwards.
    EXPECT_EQ(f.sink.steps, (std::vector<int64_t>{0, 1500}));
    EXPECT_FALSE(f.target.IsTimerSet(IDocumentEventTarget::kCompletionDelayTimer));
    EXPECT_FALSE(f.target.IsTimerSet(IDocumentEventTarget::kStepDelayTimer));
}

TEST(DocumentEventTarget, MenuWaitStepsOnceTheMenuCloses)
{
    Fixture f;
    f.station.windows.menuOpen = true;
    f.target.StartTickTimer(IDocumentEventTarget::kTickTimer, 1000, 1);
    f.clock.Advance(1000);
    // The step runs at its tick anyway; the tick timer is stopped and the menu wait armed.
    EXPECT_EQ(f.sink.steps, (std::vector<int64_t>{1000}));
    EXPECT_EQ(f.sink.timerStops, 1);
    EXPECT_TRUE(f.target.IsTimerSet(IDocumentEventTarget::kMenuWaitTimer));
    EXPECT_EQ(f.sandbox.recorder.StatusTexts().back(), "Waiting for menu operation to complete");
    f.clock.Advance(1000);
    EXPECT_EQ(f.sink.steps.size(), 1u) << "no step while the menu stays open";
    f.station.windows.menuOpen = false;
    // The menu was still open at 2000. A further 250 ms is enough for the wait to notice that it
    // has closed, so the held-back step lands at 2250.
    f.clock.Advance(250);
    EXPECT_EQ(f.sink.steps, (std::vector<int64_t>{1000, 2250}));
    EXPECT_FALSE(f.target.IsTimerSet(IDocumentEventTarget::kMenuWaitTimer));
}

// Every case takes its first step at 1000, with the menu open. When the menu closes, a second step
// follows only if the document is not busy and its run continues, but the wait timer is disarmed
// in all three cases.
TEST(DocumentEventTarget, MenuWaitAddsNoStepToABusyOrStoppedDocument)
{
    struct Case {
        const char* name;
        bool busy;
        bool continuing;
        size_t steps;
    };
    for (const Case& c : {Case{"busy in its step", true, true, 1}, Case{"stopped meanwhile", false, false, 1},
                          Case{"running, idle", false, true, 2}}) {
        Fixture f;
        f.station.windows.menuOpen = true;
        f.target.StartTickTimer(IDocumentEventTarget::kTickTimer, 1000, 1);
        f.clock.Advance(1000);
        f.sink.busy = c.busy;
        f.sink.continuing = c.continuing;
        f.station.windows.menuOpen = false;
        f.clock.Advance(250);
        EXPECT_EQ(f.sink.steps.size(), c.steps) << c.name;
        EXPECT_FALSE(f.target.IsTimerSet(IDocumentEventTarget::kMenuWaitTimer)) << c.name;
    }
}

// While a document collects, an open menu must not hold up the ticks: steps run at 1000 and 2000,
// and the tick timer is not stopped.
TEST(DocumentEventTarget, NoMenuWaitWhileADocumentCollects)
{
    Fixture f;
    f.station.windows.menuOpen = true;
    f.station.documents.anyCollecting = [] { return true; };
    f.target.StartTickTimer(IDocumentEventTarget::kTickTimer, 1000, 1);
    f.clock.Advance(2000);
    EXPECT_EQ(f.sink.steps.size(), 2u);
    EXPECT_EQ(f.sink.timerStops, 0);
    EXPECT_FALSE(f.target.IsTimerSet(IDocumentEventTarget::kMenuWaitTimer));
}

} // namespace
