// The fill cycle run as a document runs it: one step, then the clock moves on by the delay the
// step asked for, until a step says the cycle is over.

#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"

#include "platform/settings_store.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

namespace {

using S = CLiquidNitrogenController;

// What one step left behind: its answer, the state the controller is in afterwards and the delay
// it wants.
struct SStep {
    int result;
    int state;
    int delay; // the step timer asked for, -1 when none
};

class FillCycleTest : public CLn2TestBase, public testing::Test {
protected:
    // Runs one step with the fixture's positioner, if there is one, and attaches the server first
    // if needed. A request is recognized by the timer's list having grown, so a delay left from an
    // earlier step is not taken for a new one.
    SStep Step(bool stop = false)
    {
        Server();
        const size_t before = timer.requests.size();
        const int result = ln2.DoFillCycleStep(positioner != nullptr, positioner, timer, stop);
        return {result, ln2.GetFillState(), timer.requests.size() > before ? timer.requests.back() : -1};
    }
    // Steps until the cycle is over; the clock moves on by each step's delay.
    std::vector<SStep> RunCycle(int limit = 5000)
    {
        std::vector<SStep> steps;
        // The limit keeps a cycle that does not end from hanging the test. The longest one here,
        // 45 pulses of 13 steps, takes 585.
        for (int i = 0; i < limit; ++i) {
            steps.push_back(Step());
            if (steps.back().result == S::kCycleOver) break;
            // Reached only when another step is wanted. Moving by exactly the delay asked for
            // makes the step count a measure of time.
            clock.Advance(steps.back().delay);
        }
        return steps;
    }
    // Counts whole matching texts, for tests where it matters how often a message came up.
    int ShownCount(const std::string& text) const
    {
        const auto texts = sandbox.recorder.StatusTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    std::vector<int> Delays(const std::vector<SStep>& steps) const
    {
        std::vector<int> out;
        for (const SStep& s : steps) out.push_back(s.delay);
        return out;
    }
    // Whole automatic fills that reach the stop level at once, started the given seconds after
    // the test's start.
    void QuickFillsAt(std::initializer_list<int64_t> seconds)
    {
        for (const int64_t second : seconds) {
            // Sets the time outright, whatever the previous fill left on the clock, so the fills
            // are spaced from the test's start: 2000 means 2000 s after kStartMs.
            clock.Set((kStartMs / 1000 + second) * 1000);
            // One level per step: 10 % starts the fill, 10 % again while it gets going, 95 % one
            // second later ends it, and 95 % at the check 25 s after that confirms it. Hence four
            // steps.
            Server().levels = {10.0f, 10.0f, 95.0f, 95.0f};
            const auto steps = RunCycle();
            // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
            ASSERT_EQ(steps.size(), 4u);
            ASSERT_TRUE(Shown("Detector dewar full at check after fill"));
        }
    }

    // Null means that the steps run without a positioner. A test that sets it points to a device
    // of its own, which must outlive the steps.
    CPositioner* positioner = nullptr;
};

TEST_F(FillCycleTest, ADewarAboveTheStartLevelIsLeftAlone)
{
    // Just above the default start level of 10 %; the next test shows that 10 % exactly does start
    // a fill.
    Server().levels = {10.01f};
    const SStep step = Step();
    EXPECT_EQ(step.result, S::kCycleOver);
    // Ending without a fill leaves the cycle at its decision, unlike a fill that ran or failed,
    // which ends in kIdle.
    EXPECT_EQ(step.state, S::kDecide);
    EXPECT_EQ(step.delay, -1);
    EXPECT_TRUE(Shown("Detector dewar is 10.01 percent full"));
    EXPECT_FALSE(journal.Logged("Detector dewar is 10.01 percent full")) << "shown, not logged";
    EXPECT_TRUE(journal.Logged("Detector dewar: 10.01 % full, losing 1.50 %/hour"));
    EXPECT_TRUE(journal.Logged("Supply dewar: 60.00 % full, losing 0.50 %/hour"));
    // The full list in order: Server() connects with the first two calls, the step requests a
    // reading, waits for it, checks that it is valid and then fetches the values. It proves as
    // well that no fill status was asked for or set.
    EXPECT_EQ(factory.ln2->calls,
              (std::vector<std::string>{"IsInitialized", "Initialize", "ReadStateValues", "IsCommandComplete",
                                        "AreStateValuesValid", "GetSupplyLossRate", "GetSupplyLevel",
                                        "GetDetectorLossRate", "GetDetectorLevel", "IsProbe2Valid"}));
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusNormal);
}

TEST_F(FillCycleTest, ExactlyTheStartLevelFillsUntilExactlyTheStopLevel)
{
    // Each step takes one level: the fifth finds 95 % and closes the valve, the sixth is the check
    // after the wait.
    Server().levels = {10.0f, 10.0f, 40.0f, 70.0f, 95.0f, 95.0f};
    const std::vector<SStep> steps = RunCycle();
    EXPECT_EQ(Delays(steps), (std::vector<int>{1000, 1000, 1000, 1000, 25000, -1}));
    const int expectedStates[] = {S::kWaitForStart, S::kFilling, S::kFilling, S::kFilling, S::kWaitForLevelCheck, S::kIdle};
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].state, expectedStates[i]) << "step " << i;
    for (const char* text : {"Starting automatic LN2 fill", "Commanded liquid nitrogen fill to start for cycle 1",
                             "Liquid nitrogen fill started", "Detector dewar is full", "Stopped liquid nitrogen fill",
                             "Detector dewar full at check after fill"})
        EXPECT_TRUE(Shown(text) && journal.Logged(text)) << text;
    // Four delays of 1 s lead to the fifth step, which announces the check 25 s later, so the time
    // shown is 29 s after the start.
    const int64_t levelCheck = kStartMs / 1000 + 4 + 25;
    EXPECT_TRUE(Shown("Waiting until " + FormatClockTime(levelCheck) + " for level check after LN2 fill cycle 1"));
    // One start and one stop; the check that finds the dewar full sends no further request.
    EXPECT_EQ(factory.ln2->requests, (std::vector<short>{1, 3}));
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusNormal);
}

TEST_F(FillCycleTest, WithTheDefaultsAFillIsTenSecondPulsesTwentyFiveSecondsApartAtMostFortyFive)
{
    // The level stays at 5 %, so neither the stop level nor any rise can end the fill early and
    // the pulse limits alone decide.
    Server().levels = {5.0f};
    const std::vector<SStep> steps = RunCycle();
    EXPECT_EQ(ShownCount("Starting automatic LN2 fill"), 1);
    EXPECT_EQ(ShownCount("Maximum LN2 fill time reached."), 45);
    // One less than the 45 pulses, as nothing is repeated after the last.
    EXPECT_EQ(ShownCount("Repeating LN2 fill cycle"), 44);
    EXPECT_TRUE(Shown("Commanded liquid nitrogen fill to start for cycle 45"));
    EXPECT_FALSE(Shown("Commanded liquid nitrogen fill to start for cycle 46"));
    EXPECT_TRUE(Shown("Maximum number of consecutive LN2 fill cycles completed"));
    // One pulse: commanded, ten checks while filling, the eleventh second ends it, a 25 s wait,
    // then 100 ms to the next pulse.
    const std::vector<int> pulse{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 25000, 100};
    const std::vector<int> delays = Delays(steps);
    // Guards the iterator range in the next line, which needs at least 13 elements.
    ASSERT_GE(delays.size(), pulse.size());
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.begin() + 13), pulse);
    EXPECT_EQ(steps.back().result, S::kCycleOver);
    EXPECT_EQ(steps.back().state, S::kIdle);
}

TEST_F(FillCycleTest, AFillThatStopsRisingForFiveMinutesTimesOut)
{
    // With the default of 10 s the pulse would end long before five minutes without a rise have
    // passed; 400 s lets the timeout come first.
    WriteMachineProfileInt("LiquidNitrogenController", "NumberOfSecondsToFill", 400);
    Server().levels = {5.0f, 5.0f, 6.0f};
    const std::vector<SStep> steps = RunCycle();
    EXPECT_TRUE(Shown("Timed out waiting for LN2 fill to complete"));
    EXPECT_TRUE(Shown("Stopped liquid nitrogen fill"));
    // The stop itself succeeded, but the status must keep the timeout so that the user sees why
    // the fill ended.
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusFillTimedOut);
    EXPECT_EQ(ln2.GetStatusText(), "Timed out waiting for fill");
    EXPECT_EQ(steps.back().state, S::kIdle);
    // Commanded at 5 %, started, risen to 6 % at the third step; the step 301 s after that one
    // ends it.
    EXPECT_EQ(steps.size(), 3u + 301u);
}

TEST_F(FillCycleTest, AFillThatDoesNotStartIsTriedThreeTimes)
{
    CFakeLn2Dispatch& s = Server();
    s.levels = {5.0f};
    // The server accepts the request while its status stays 0, so the failure shows only when the
    // step after the command looks at it.
    s.startsFilling = false;
    const std::vector<SStep> steps = RunCycle();
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_TRUE(Shown("Attempt " + std::to_string(attempt) + " to start liquid nitrogen fill failed"));
    EXPECT_EQ(ShownCount("Commanded liquid nitrogen fill to start for cycle 1"), 3);
    EXPECT_TRUE(Shown("Liquid nitrogen fill did not start"));
    EXPECT_TRUE(journal.Logged("Liquid nitrogen controller fill status = 0"));
    // Two steps for each of the three attempts, one second apart; the sixth ends the cycle without
    // asking for another.
    EXPECT_EQ(Delays(steps), (std::vector<int>{1000, 1000, 1000, 1000, 1000, -1}));
    // A stop follows the last attempt although the fill was not seen to start, in case the valve
    // did open.
    EXPECT_EQ(s.requests, (std::vector<short>{1, 1, 1, 3}));
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusDeviceError);
}

TEST_F(FillCycleTest, ARefusedStartEndsTheCycle)
{
    CFakeLn2Dispatch& s = Server();
    s.levels = {5.0f};
    s.acceptRequests = false;
    const std::vector<SStep> steps = RunCycle();
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_TRUE(Shown("Attempt to start liquid nitrogen fill failed"));
    // The refused start is not repeated, whereas the stop that follows is refused too and uses up
    // its three attempts.
    EXPECT_EQ(s.requests, (std::vector<short>{1, 3, 3, 3}));
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusDeviceError);
}

TEST_F(FillCycleTest, AControllerThatStopsTheFillGoesOnToTheLevelCheck)
{
    CFakeLn2Dispatch& s = Server();
    s.levels = {5.0f, 5.0f, 30.0f, 30.0f};
    EXPECT_EQ(Step().state, S::kWaitForStart);
    clock.Advance(1000);
    EXPECT_EQ(Step().state, S::kFilling);
    // The controller has closed the valve with no stop request from the cycle. That is no error:
    // the usual 25 s wait and level check follow.
    s.fillStatus = 0;
    clock.Advance(1000);
    const SStep stopped = Step();
    EXPECT_TRUE(Shown("LN2 fill stopped by controller"));
    EXPECT_EQ(stopped.state, S::kWaitForLevelCheck);
    EXPECT_EQ(stopped.delay, 25000);
    clock.Advance(25000);
    const SStep check = Step();
    EXPECT_TRUE(Shown("Repeating LN2 fill cycle"));
    // The check found 30 %, short of the 95 % stop level, so the next pulse is prepared after 100
    // ms.
    EXPECT_EQ(check.delay, 100);
    EXPECT_EQ(check.state, S::kPrepare);
}

TEST_F(FillCycleTest, ReadingFailuresEndTheCycle)
{
    struct Case {
        const char* name;
        bool read, complete, valid;
        const char* shown;
        int status;
        // Milliseconds the step spends waiting: the full 1.5 s only when the reading does not
        // complete, none when it is refused or completes with invalid values.
        int64_t paused;
    } const cases[] = {
        {"read refused", false, true, true, "Attempt to read Ln2 Controller state values failed", S::kStatusDeviceError, 0},
        {"never complete", true, false, true, "Ln2 Controller communication failure", S::kStatusCommunicationFailure, 1500},
        {"invalid values", true, true, false, "Ln2 Controller communication failure", S::kStatusCommunicationFailure, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLn2Dispatch& s = Server();
        // All three answers are set in each case, because the same server is used throughout and
        // would otherwise keep the previous case's failure.
        s.readAnswer = c.read;
        s.commandComplete = c.complete;
        s.valuesValid = c.valid;
        s.calls.clear();
        journal.log.clear();
        // The paused time adds up over the whole test, so only the difference belongs to this
        // step.
        const int64_t before = clock.PausedMs();
        const SStep step = Step();
        EXPECT_EQ(step.result, S::kCycleOver);
        EXPECT_EQ(step.state, S::kIdle);
        EXPECT_TRUE(Shown(c.shown));
        EXPECT_EQ(ln2.GetDeviceStatus(), c.status);
        EXPECT_EQ(clock.PausedMs() - before, c.paused);
        // A refused reading ends before any wait, so just the two communication failures log how
        // long they waited, which is 0 for the invalid values.
        if (std::string(c.shown) == "Ln2 Controller communication failure") {
            EXPECT_TRUE(journal.Logged("Waited " + std::to_string(c.paused) + " msec for command to complete"));
        }
        if (!c.complete) {
            EXPECT_EQ(s.Count("IsCommandComplete"), 36) << "quickly at first, then every 50 ms; never without pause";
        }
    }
}

TEST_F(FillCycleTest, AStopRequestAbortsAndTellsTheControllerToStop)
{
    CFakeLn2Dispatch& s = Server();
    s.levels = {5.0f};
    ASSERT_EQ(Step().state, S::kWaitForStart);
    clock.Advance(1000);
    // The stop acts in this very step, while the cycle is still waiting for the fill to start, and
    // the valve is told to close although it was not yet seen open.
    const SStep step = Step(true);
    EXPECT_EQ(step.result, S::kCycleOver);
    EXPECT_EQ(step.state, S::kIdle);
    EXPECT_TRUE(Shown("Liquid nitrogen fill aborted"));
    EXPECT_EQ(s.requests, (std::vector<short>{1, 3}));
}

TEST_F(FillCycleTest, ManualRequests)
{
    CFakeLn2Dispatch& s = Server();
    // Above the stop level of 95 %, where even a manual fill is turned down. The request is used
    // up all the same, so it cannot start a fill later.
    s.levels = {96.0f};
    ln2.RequestManualFill();
    SStep step = Step();
    EXPECT_EQ(step.result, S::kCycleOver);
    EXPECT_EQ(step.state, S::kDecide);
    EXPECT_TRUE(Shown("Manual fill cancelled, LN2 level too high"));
    EXPECT_FALSE(ln2.IsManualFillRequested());

    // Far above the automatic start level of 10 % but below the stop level: only the manual
    // request makes this fill start.
    s.levels = {60.0f};
    ln2.RequestManualFill();
    step = Step();
    EXPECT_TRUE(Shown("Starting manual LN2 fill"));
    EXPECT_EQ(step.state, S::kWaitForStart);
    EXPECT_FALSE(ln2.IsManualFillRequested());
}

TEST_F(FillCycleTest, CloseAutomaticFillsAreSuppressedButAManualOneIsHonoured)
{
    const int64_t start = kStartMs / 1000;
    // Three fills, as many as the default limit on close ones, with 4000 s between the first and
    // the last start.
    QuickFillsAt({0, 2000, 4000});
    ASSERT_EQ(ln2.GetFillHistory().size(), 3u);
    const int64_t lastRunning = ln2.GetLastRunningTime();
    EXPECT_EQ(lastRunning, start + 4000 + 2) << "last seen filling at the step that found it full";

    // The level calls for a fill, but 4000 s is less than the threshold of 12600 s, so the
    // automatic one is held back.
    clock.Set((start + 6000) * 1000);
    Server().levels = {10.0f};
    journal.log.clear();
    const SStep step = Step();
    EXPECT_EQ(step.result, S::kCycleOver);
    EXPECT_EQ(step.state, S::kDecide);
    EXPECT_TRUE(journal.Logged("Suppress LN2 fill?: " + FormatClockTime(start) + " - " + FormatClockTime(start + 4000) +
                               " = 4000, threshold = 12600"));
    EXPECT_TRUE(Shown("Automatic LN2 fill suppressed. LN2 fills suppressed until " +
                      FormatClockTime(lastRunning + 240 * 60)));
    // Counted from when the last fill was seen running, not from its start: start + 4002 s plus
    // 14400 s is start + 18402 s.
    EXPECT_EQ(ln2.GetSuppressionEnd(), lastRunning + 240 * 60);
    EXPECT_EQ(ln2.GetFillHistory().size(), 3u) << "nothing added";
    // The three earlier fills sent a start and a stop each.
    EXPECT_EQ(factory.ln2->requests.size(), 6u) << "no fill commanded";

    // The clock has not moved, so the suppression is still in force and the manual request passes
    // in spite of it.
    ln2.RequestManualFill();
    EXPECT_EQ(Step().state, S::kWaitForStart);
    EXPECT_TRUE(Shown("Starting manual LN2 fill"));
}

TEST_F(FillCycleTest, SuppressionEndsWithTheDurationOrWithFillsFarApart)
{
    // The same close fills as before, so only the time that has passed can make the difference.
    QuickFillsAt({0, 2000, 4000});
    // 240 minutes and one second after the last running fill.
    clock.Set((ln2.GetLastRunningTime() + 240 * 60 + 1) * 1000);
    Server().levels = {10.0f};
    journal.log.clear();
    EXPECT_EQ(Step().state, S::kWaitForStart);
    // Once the duration is over, the spacing of the fills is not looked at, and so its log line is
    // missing.
    EXPECT_FALSE(journal.LoggedStart("Suppress LN2 fill?")) << "not asked";
    EXPECT_TRUE(Shown("Starting automatic LN2 fill"));
}

TEST_F(FillCycleTest, FillsFurtherApartThanTheThresholdAreNotSuppressed)
{
    const int64_t start = kStartMs / 1000;
    // The last start is 12601 s after the first, one second over the threshold.
    QuickFillsAt({0, 7000, 12601});
    // Only about 400 s after the last fill, well inside the 240 minutes, so the question is asked
    // and the spacing decides it.
    clock.Set((start + 13000) * 1000);
    Server().levels = {10.0f};
    journal.log.clear();
    EXPECT_EQ(Step().state, S::kWaitForStart);
    EXPECT_TRUE(journal.Logged("Suppress LN2 fill?: " + FormatClockTime(start) + " - " + FormatClockTime(start + 12601) +
                               " = 12601, threshold = 12600"))
        << "asked, and answered no";
    EXPECT_EQ(ln2.GetFillHistory().size(), 4u) << "the new start is added";
}

TEST_F(FillCycleTest, WithAPositionerTheFillWaitsForTheMoveToTheFillPort)
{
    CPositioner device{&factory, services};
    positioner = &device;
    ASSERT_TRUE(device.AttachServer());
    CFakePositionerDispatch& pos = *factory.positioner;
    // Set after attaching and before connecting, so the positioner's server already answers that
    // it is initialized.
    pos.initialized = true;
    ASSERT_TRUE(device.Connect());
    Server().levels = {5.0f};

    SStep step = Step();
    EXPECT_TRUE(Shown("Moving positioner to LN2 fill port"));
    EXPECT_EQ(step.state, S::kMovingPositioner);
    EXPECT_EQ(step.delay, 1000);
    EXPECT_EQ(pos.moves, (std::vector<std::pair<float, float>>{{90.0f, 0.0f}}));
    EXPECT_FALSE(pos.moveFlag);

    // A stop asked for during the move acts when the move is over.
    clock.Advance(1000);
    // The move command counts as complete, but the position is not yet reached, so the cycle goes
    // on waiting and holds the stop back.
    step = Step(true);
    EXPECT_EQ(step.state, S::kMovingPositioner);
    EXPECT_EQ(step.result, S::kStepAgain);
    // The fake does not follow the move command; the test puts it at the fill port.
    pos.azimuth = 90.0f;
    pos.elevation = 0.0f;
    pos.atPosition = true;
    clock.Advance(1000);
    step = Step(true);
    EXPECT_EQ(step.result, S::kCycleOver);
    EXPECT_TRUE(Shown("Liquid nitrogen fill aborted"));
    // The abort sends a stop even though no start was commanded.
    EXPECT_EQ(factory.ln2->requests, std::vector<short>{3}) << "stopped, never started";

    // Arriving without a stop commands the fill.
    pos.azimuth = 10.0f;
    pos.atPosition = false;
    // The aborted cycle is over, so this step begins a new one and orders the move again.
    step = Step();
    ASSERT_EQ(step.state, S::kMovingPositioner);
    pos.azimuth = 90.0f;
    pos.atPosition = true;
    clock.Advance(1000);
    step = Step();
    EXPECT_EQ(step.state, S::kWaitForStart);
    EXPECT_TRUE(Shown("Commanded liquid nitrogen fill to start for cycle 1"));
}

TEST_F(FillCycleTest, APositionerThatCannotMoveSkipsTheFill)
{
    CPositioner device{&factory, services};
    positioner = &device;
    ASSERT_TRUE(device.AttachServer());
    factory.positioner->initialized = true;
    ASSERT_TRUE(device.Connect());
    Server().levels = {5.0f};

    // The move is refused, so the cycle ends in the step that asked for it, with no time spent
    // waiting.
    factory.positioner->moveAnswer = false;
    EXPECT_EQ(Step().result, S::kCycleOver);
    EXPECT_TRUE(Shown("Skipping LN2 fill. Positioner did not start to move"));

    factory.positioner->moveAnswer = true;
    // Now the move is accepted but its command does not complete; at 60 s after it the cycle gives
    // up.
    factory.positioner->complete = false;
    ASSERT_EQ(Step().state, S::kMovingPositioner);
    clock.Advance(60'000);
    EXPECT_EQ(Step().result, S::kCycleOver);
    EXPECT_TRUE(Shown("Skipping LN2 fill. Positioner timed out"));
    // Neither way of skipping touches the valve, unlike an abort, which sends a stop.
    EXPECT_TRUE(factory.ln2->requests.empty());
}

TEST_F(FillCycleTest, AServerFailureWhileFillingStopsTheValveAndTheNextStepAttachesAgain)
{
    // Kept outside the fake because the failure makes the controller drop its server, and the
    // fake's own list goes with it.
    std::vector<short> requests;
    factory.makeLn2 = [&] {
        auto fake = std::make_unique<CFakeLn2Dispatch>();
        fake->requestsOut = &requests;
        return fake;
    };
    CFakeLn2Dispatch& s = Server();
    s.levels = {5.0f};
    ASSERT_EQ(Step().state, S::kWaitForStart);
    clock.Advance(1000);
    ASSERT_EQ(Step().state, S::kFilling);
    // Only this question fails. The request to stop still gets through, which lets the test see
    // the valve being closed after the failure.
    s.failOn = "GetFillStatus";
    clock.Advance(1000);
    const SStep failed = Step();
    EXPECT_EQ(failed.result, S::kCycleOver);
    EXPECT_EQ(failed.state, S::kIdle);
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusCommunicationFailure);
    EXPECT_EQ(ln2.GetIndicatorColor(), kDeviceRed);
    EXPECT_EQ(requests, (std::vector<short>{1, 3})) << "the valve told to close";
    EXPECT_TRUE(journal.Logged(
        "Liquid nitrogen controller server failed: org.freedesktop.DBus.Error.NoReply: GetFillStatus got no reply"));
    EXPECT_FALSE(ln2.IsAttached());
    EXPECT_TRUE(Boxes().empty());

    factory.available = false;
    // Called directly and not through Step, whose Server() would attach by itself and report the
    // failure. The cycle must end here without a server to talk to.
    EXPECT_EQ(ln2.DoFillCycleStep(false, nullptr, timer, false), S::kCycleOver);
    factory.available = true;
    // The new fake has the default level of 50 %, so this step attaches, connects, reads and finds
    // nothing to do.
    EXPECT_EQ(ln2.DoFillCycleStep(false, nullptr, timer, false), S::kCycleOver) << "50 %: no fill needed";
    // The first server and its replacement; the attempt while unavailable produced none.
    EXPECT_EQ(factory.creations, 2);
    EXPECT_EQ(factory.ln2->Count("Initialize"), 1) << "connected again";
    EXPECT_EQ(ln2.GetFillState(), S::kDecide);
    EXPECT_EQ(ln2.GetDeviceStatus(), S::kStatusNormal);
}

TEST_F(FillCycleTest, ClosingWhileAFillRunsClosesTheValve)
{
    std::vector<short> requests;
    {
        // A controller of its own, not the fixture's, so that the closing brace destroys it before
        // the requests are checked.
        CLiquidNitrogenController closing{&factory, services};
        factory.makeLn2 = [&] {
            auto fake = std::make_unique<CFakeLn2Dispatch>();
            fake->requestsOut = &requests;
            fake->levels = {5.0f};
            return fake;
        };
        ASSERT_TRUE(closing.AttachServer());
        ASSERT_TRUE(closing.Connect());
        ASSERT_EQ(closing.DoFillCycleStep(false, nullptr, timer, false), S::kStepAgain);
        clock.Advance(1000);
        ASSERT_EQ(closing.DoFillCycleStep(false, nullptr, timer, false), S::kStepAgain);
        // Makes sure the fill is really under way; otherwise the stop expected below would prove
        // nothing.
        ASSERT_EQ(closing.GetFillState(), S::kFilling);
    }
    // The 3 comes from destroying the controller, as no step asked for a stop.
    EXPECT_EQ(requests, (std::vector<short>{1, 3}));

    requests.clear();
    {
        // The maker set above is still in place and writes to the same list, so a stop sent while
        // closing would show up. This controller is connected but has taken no step.
        CLiquidNitrogenController idle{&factory, services};
        ASSERT_TRUE(idle.AttachServer());
        ASSERT_TRUE(idle.Connect());
    }
    EXPECT_TRUE(requests.empty()) << "nothing to stop";
}

} // namespace
