/*
 * A hand-driven clock and a fake tool bar let the callbacks and their progress display be checked
 * without a window or real waiting. The tool bar callback hands Progress to a controller, which
 * scales it into the current range and moves the bar through the shared CProgressDisplay; the same
 * call pumps that display unless pumping is off, and returns false after Cancel. BeginProgress
 * comes first, and each BeginPhase is matched by an EndPhase before EndProgress. The bar serves
 * one controller at a time, so a second Start is refused.
 */
#include "core/util/callback.h"
#include "core/util/progress_meter_controller.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
// Records what the controller does to the display.
struct FakeToolBar : IProgressToolBar {
    bool active = false;
    float position = 0.0f;
    unsigned maximum = 0;
    int starts = 0, ends = 0;
    std::vector<float> positions;

    // The test with two controllers relies on this refusal; a second start that got through would
    // put position back to 0 and be counted in starts.
    bool StartProgress(const std::string&, unsigned max, ProgressColor, ProgressColor) override
    {
        if (active) return false;
        active = true;
        maximum = max;
        position = 0.0f;
        ++starts;
        return true;
    }
    bool SetProgress(float p) override
    {
        if (!active) return false;
        position = p;
        positions.push_back(p);
        return true;
    }
    bool OffsetProgress(float d) override { return active && SetProgress(position + d); }
    float GetProgress() const override { return active ? position : 0.0f; }
    void EndProgress() override
    {
        active = false;
        ++ends;
    }
};

// A display over the fake tool bar that counts its pumps.
struct CountingDisplay : CProgressDisplay {
    // The lambda only stores this, since the base is built before pumps gets its 0; a pump during
    // base construction would touch a member not yet initialized. ShowOn waits for the body, when
    // both are ready.
    explicit CountingDisplay(IProgressToolBar* bar = nullptr) : CProgressDisplay([this] { ++pumps; }) { ShowOn(bar); }
    int pumps = 0;
};
} // namespace

TEST(Callback, IntervalUsesWrappingTicks)
{
    // 256 ticks before the wrap. The first step lands on 243, below the start, yet the unsigned
    // difference is still 499; one more makes 500 and elapses. The third step shows that asking
    // does not restart the interval.
    uint32_t tick = 0xFFFFFF00u;
    CCallback cb([&] { return tick; });
    EXPECT_EQ(cb.GetInterval(), 500u);
    struct Step { uint32_t advance; bool elapsed; };
    const Step steps[] = {{499, false}, {1, true}, {100000, true}};
    for (const auto& s : steps) {
        tick += s.advance;  // wraps past zero on the way
        EXPECT_EQ(cb.IsIntervalElapsed(), s.elapsed) << tick;
    }
    cb.RestartInterval();
    EXPECT_FALSE(cb.IsIntervalElapsed());
    cb.SetInterval(0);
    EXPECT_TRUE(cb.IsIntervalElapsed());
}

TEST(Callback, ProgressPumpsRestartsAndReportsCancel)
{
    CTestSandbox box;
    CountingDisplay display;
    uint32_t tick = 1000;
    CCallback cb(&display, [&] { return tick; });
    tick += 600;
    EXPECT_TRUE(cb.Progress(0, 0));
    EXPECT_EQ(display.pumps, 1);
    EXPECT_FALSE(cb.IsIntervalElapsed()) << "Progress restarts the interval";

    cb.SetPumpMessages(false);
    tick += 600;
    EXPECT_TRUE(cb.Progress(1, 2));
    EXPECT_EQ(display.pumps, 1);
    EXPECT_FALSE(cb.IsIntervalElapsed());

    cb.SetPumpMessages(true);
    cb.Cancel();
    EXPECT_FALSE(cb.Progress(1, 2));
    EXPECT_FALSE(cb.Progress(2, 2));
    EXPECT_EQ(display.pumps, 3) << "a cancelled callback still pumps";
    cb.ClearCancel();
    EXPECT_TRUE(cb.Progress(2, 2));
    cb.PumpEvents();
    EXPECT_EQ(display.pumps, 5);
    EXPECT_EQ(box.recorder.pumps, 0) << "only the display's pump is asked, never the interaction in place";
}

TEST(ToolBarProgressMeterCallback, NestedPhasesAreSharesOfTheWhole)
{
    FakeToolBar bar;
    CountingDisplay display(&bar);
    CToolBarProgressMeterCallback cb(&display);
    ASSERT_TRUE(cb.BeginProgress("Validating SLS:", 0x0000FF));
    EXPECT_EQ(bar.maximum, 100u);

    cb.Progress(1, 10);  // 10 % of the whole
    EXPECT_FLOAT_EQ(bar.position, 10.0f);
    cb.BeginPhase(50);   // 10 .. 60
    cb.Progress(1, 2);
    EXPECT_FLOAT_EQ(bar.position, 35.0f);
    cb.BeginPhase(20);   // 35 .. 40
    // 20 % of the enclosing 50 is 10 units, so half of this phase adds 5 to the 35 it began at.
    cb.Progress(1, 2);
    EXPECT_FLOAT_EQ(bar.position, 35.0f + 5.0f);
    cb.Progress(5, 0);   // a total of 0 leaves the bar where it is, but still pumps
    EXPECT_FLOAT_EQ(bar.position, 40.0f);
    EXPECT_EQ(display.pumps, 4);
    cb.EndPhase();
    cb.Progress(2, 2);   // end of the 50 % phase
    EXPECT_FLOAT_EQ(bar.position, 60.0f);
    cb.EndPhase();
    cb.Progress(3, 4);
    EXPECT_FLOAT_EQ(bar.position, 75.0f);

    cb.EndProgress();
    EXPECT_FLOAT_EQ(bar.positions.back(), 100.0f);
    EXPECT_FALSE(bar.active);
    EXPECT_EQ(bar.ends, 1);
    EXPECT_EQ(cb.GetController(), nullptr);
}

TEST(ToolBarProgressMeterCallback, BeginProgressClearsCancelAndReplacesTheDisplay)
{
    FakeToolBar bar;
    CountingDisplay display(&bar);
    CToolBarProgressMeterCallback cb(&display);
    cb.SetPumpMessages(false);
    cb.BeginProgress("First:", 0);
    cb.Cancel();
    EXPECT_FALSE(cb.Progress(1, 2));
    // The fake refuses another start while active, so the flag is cleared by hand for starts to
    // reach 2.
    bar.active = false;  // the first display was taken down
    cb.BeginProgress("Second:", 0);
    EXPECT_EQ(cb.GetCaption(), "Second:");
    EXPECT_TRUE(cb.Progress(1, 2));
    EXPECT_EQ(bar.starts, 2);
}

TEST(ProgressMeterController, WithoutToolBarNothingHappens)
{
    CountingDisplay noBar;
    for (const CProgressDisplay* display : {static_cast<const CProgressDisplay*>(nullptr), static_cast<const CProgressDisplay*>(&noBar)}) {
        CProgressMeterController c(display, "Caption:", 100, 0);
        c.Start();
        EXPECT_EQ(c.PushRange(50), 0);
        c.SetProgress(50);
        c.Complete();

        CToolBarProgressMeterCallback cb(display);
        EXPECT_TRUE(cb.BeginProgress("Caption:", 0)) << "the controller exists even without a display";
        cb.BeginPhase(50);
        EXPECT_TRUE(cb.Progress(1, 2));
        cb.EndPhase();
        cb.EndProgress();
    }
    // The one Progress call in the second round makes this count: the null display has nothing to
    // pump, and the controller used directly pumps nothing.
    EXPECT_EQ(noBar.pumps, 1) << "a display without a tool bar still pumps";
}

TEST(ProgressMeterController, LeavesAnotherOperationsDisplayAlone)
{
    FakeToolBar bar;
    CountingDisplay display(&bar);
    CProgressMeterController outer(&display, "Outer:", 100, 0), inner(&display, "Inner:", 100, 0);
    outer.Start();
    outer.SetProgress(30);
    inner.Start();  // refused: the outer display is showing
    inner.SetProgress(90);
    EXPECT_EQ(inner.PushRange(10), 0);
    inner.Complete();
    EXPECT_TRUE(bar.active);
    EXPECT_FLOAT_EQ(bar.position, 30.0f);
    // The range begins at the bar's present 30 and spans 50, so 100 within it lands on 80. The
    // refused inner controller got 0 here instead of 1.
    EXPECT_EQ(outer.PushRange(50), 1);
    outer.SetProgress(100);
    EXPECT_FLOAT_EQ(bar.position, 80.0f);
    outer.PopRange();
    outer.PopRange();  // one pop too many changes nothing
    outer.SetProgress(10);
    EXPECT_FLOAT_EQ(bar.position, 10.0f);

    display.ShowOn(nullptr);  // the main frame's tool bar has gone
    // ends stays 0 because the bar is looked up through the display at this point; a pointer kept
    // since Start would still reach the old one.
    outer.Complete();
    EXPECT_EQ(bar.ends, 0);
}
