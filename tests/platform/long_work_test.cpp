// Long work shows a cancellable box once it is long (or one log line without a box) and ends
// between steps on the box's Cancel, the program's stop request or a cancel of long work.

#include "platform/long_work.h"

#include "platform/status_reporting.h"
#include "platform/stop_request.h"
#include "tests/platform/collecting_sink.h"

#include <gtest/gtest.h>

#include <functional>

namespace {


// A box whose Cancel the test presses.
struct FakeBox : ILongWorkBox {
    bool cancelled = false;
    // Counts rather than flags, so that a box opened or closed twice shows up.
    int opens = 0, closes = 0, lastShown = -1;
    std::string caption;
    int total = 0;
    ELongWorkBox kind = ELongWorkBox::Modeless;
    void Open(const std::string& c, int t, ELongWorkBox k) override
    {
        ++opens;
        caption = c;
        total = t;
        kind = k;
    }
    void Show(int done) override { lastShown = done; }
    bool WasCancelled() const override { return cancelled; }
    void Close() override { ++closes; }
};

class LongWork : public ::testing::Test {
protected:
    LongWork()
    {
        SetStatusLogSink(&sink);
        SetLogStatusMessages(true);
    }
    ~LongWork() override
    {
        // The sink is a member of this fixture, so it is detached before it is destroyed; a stop
        // request or cancel left set would reach the tests that follow.
        SetStatusLogSink(nullptr);
        ClearProgramStopRequest();
        ClearLongWorkCancel();
    }
    // Runs a loop of steps as a load does; the steps done when it ended.
    static int Run(CLongWork& work, int steps, const std::function<void(int)>& atStep = {})
    {
        // Continue is asked before each step with the count already done, and atStep runs before
        // that count goes up. A cancel made in step 29 therefore still counts that step: done
        // becomes 30, the next Continue refuses, and 30 is returned.
        int done = 0;
        for (; done < steps && work.Continue(done); ++done)
            if (atStep) atStep(done);
        return done;
    }
    CCollectingSink sink;
    FakeBox box;
};

} // namespace

TEST_F(LongWork, ShortWorkShowsNothingAndLongWorkShowsTheBoxOrOneLogLine)
{
    struct SCase {
        const char* name;
        SLongWorkThresholds thresholds;
        bool withBox;
        // Whether 100 steps should count as long: they pass a limit of 50 at once though the delay
        // is an hour, while against 1000 only the elapsed time can decide.
        bool long_;
    } cases[] = {
        {"short: neither slow nor many steps", {std::chrono::hours(1), 1000}, true, false},
        {"many steps: long from the start", {std::chrono::hours(1), 50}, true, true},
        {"running past the delay", {std::chrono::milliseconds(0), 1000}, true, true},
        {"headless and long", {std::chrono::milliseconds(0), 1000}, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        sink.lines.clear();
        box = FakeBox{};
        const SLongWorkDisplay display{c.withBox ? &box : nullptr, c.thresholds};
        {
            // The inner scope ends the work before the checks below, since its destructor is what
            // closes the box.
            CLongWork work(display, "Loading the history of /d/run.rlt", 100, "records", ELongWorkBox::Modal);
            EXPECT_EQ(Run(work, 100), 100);
            EXPECT_FALSE(work.WasCancelled());
        }
        EXPECT_EQ(box.opens, c.withBox && c.long_ ? 1 : 0);
        EXPECT_EQ(box.closes, box.opens);
        if (box.opens) {
            EXPECT_EQ(box.caption, "Loading the history of /d/run.rlt");
            EXPECT_EQ(box.total, 100);
            EXPECT_EQ(box.kind, ELongWorkBox::Modal);
        }
        // Long work without a box logs one line made of caption, total and unit; the other cases
        // must log nothing, even when the box was shown.
        const std::vector<std::string> logged =
            !c.withBox && c.long_ ? std::vector<std::string>{"Loading the history of /d/run.rlt: 100 records"}
                                  : std::vector<std::string>{};
        EXPECT_EQ(sink.lines, logged);
    }
}

TEST_F(LongWork, EndsBetweenStepsOnCancelStopRequestOrCancelOfLongWork)
{
    // With no delay every case is long, so the box opens even when the work ends after 5 steps.
    const SLongWorkDisplay display{&box, {std::chrono::milliseconds(0), 1000}};
    struct SCase {
        const char* name;
        std::function<void(FakeBox&, int)> atStep;  // what happens while it runs
        int done;
        // True only for the box's own Cancel: a stop request or a cancel of long work ends the
        // loop too, but WasCancelled stays false.
        bool cancelledByUser;
    } cases[] = {
        {"nothing", {}, 100, false},
        {"Cancel in the box", [](FakeBox& b, int step) { if (step == 29) b.cancelled = true; }, 30, true},
        {"termination signal", [](FakeBox&, int step) { if (step == 9) RequestProgramStop(); }, 10, false},
        {"main window closing", [](FakeBox&, int step) { if (step == 4) CancelLongWork(); }, 5, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        box = FakeBox{};
        {
            CLongWork work(display, "Opening /d/active.rad", 100, "records");
            EXPECT_EQ(Run(work, 100, [&](int step) { if (c.atStep) c.atStep(box, step); }), c.done);
            EXPECT_EQ(work.WasCancelled(), c.cancelledByUser);
        }
        EXPECT_EQ(box.closes, 1);
        // Both requests are held outside the work object, so left set they would end the next case
        // before its first step.
        ClearProgramStopRequest();
        ClearLongWorkCancel();
    }
}
