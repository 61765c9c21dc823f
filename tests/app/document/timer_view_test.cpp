// The document's event target on Qt timers: the tick runs the step every n-th tick, a delay
// fires once, and run now waits for the event loop.

#include "app/document/ui/timer_view.h"
#include "tests/support/test_station.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct CCountingSink : IDocumentEventSink {
    int steps = 0;
    int completions = 0;
    void OnDocumentTimer() override { ++steps; }
    void OnCollectionComplete() override { ++completions; }
    bool StopDocumentTimer() override { return true; }
    bool IsBusy() const override { return false; }
    bool IsContinuingRun() const override { return true; }
};

TEST(TimerView, QtTimersDriveTheDocumentStep)
{
    CTestStation station;
    CTimerView view(station.Hosts());
    CCountingSink sink;
    view.SetSink(&sink);
    EXPECT_EQ(view.objectName(), "Timer");

    view.RunNow();
    EXPECT_EQ(sink.steps, 0) << "run now waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.steps, 1);

    ASSERT_EQ(view.StartTickTimer(IDocumentEventTarget::kTickTimer, 5, 2), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sink.steps >= 3; }, 5000));
    EXPECT_TRUE(view.KillTickTimer(IDocumentEventTarget::kTickTimer));
    const int steps = sink.steps;
    QTest::qWait(30);
    EXPECT_EQ(sink.steps, steps) << "no step after the kill";

    ASSERT_TRUE(view.StartCompletionDelayTimer(5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sink.completions == 1; }, 5000));
    QTest::qWait(30);
    EXPECT_EQ(sink.completions, 1) << "the delay fires once";
    EXPECT_FALSE(view.IsTimerSet(IDocumentEventTarget::kCompletionDelayTimer));
}

} // namespace
