/*
 * Drives a positioner device through a fake server, a hand-advanced clock and a recording progress
 * bar, so waits of many seconds run without real time passing. A test sets the fake's angles and
 * flags, advances the clock and calls MoveToPositionStep again with the same target. That call
 * starts the move at first, and later polls it until it reports arrival, a timeout or a move that
 * did not start. The checks then compare the result with the calls the fake received, the journal
 * lines, the timer requests and the bar. Most tests begin with Server(), which attaches and
 * connects before the fake can be touched.
 */
#include "devices/site/positioner.h"

#include "core/util/progress_display.h"
#include "platform/settings_store.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps what the bar was told so that a test can check it afterwards. The recorded positions are
// not cleared by a new start, so they run on across moves, and a test that compares within one
// move has to take the size first.
class CRecordingProgressBar : public IProgressToolBar {
public:
    bool StartProgress(const std::string& text, unsigned max, ProgressColor, ProgressColor) override
    {
        // A second start without an end in between is refused and leaves the caption and maximum
        // of the first, so a move that forgot to close its bar would show up in the next one.
        if (active) return false;
        active = true;
        caption = text;
        maximum = max;
        return true;
    }
    bool SetProgress(float position) override
    {
        // The fraction is cut off, not rounded, so 25.9 is recorded as 25. The value is stored
        // even when the bar is not active; only the return value tells the two cases apart.
        positions.push_back(static_cast<int>(position));
        return active;
    }
    bool OffsetProgress(float) override { return active; }
    float GetProgress() const override { return positions.empty() ? 0.0f : static_cast<float>(positions.back()); }
    void EndProgress() override
    {
        active = false;
        // Counts each call, also one on a bar that is already closed. A check for exactly 1
        // therefore catches both a missing end and a doubled one.
        ++ended;
    }
    bool active = false;
    std::string caption;
    unsigned maximum = 0;
    std::vector<int> positions;
    int ended = 0;
};

class PositionerTest : public CDeviceTestBase, public testing::Test {
protected:
    // The body runs after the members below are built, so both the display and the bar exist when
    // they are joined here.
    PositionerTest() { display.ShowOn(&bar); }

    // Attaches and connects on first use and afterwards just returns the fake. If the positioner
    // has dropped its server, a call here attaches again, so tests of a lost server go through
    // factory.positioner instead.
    CFakePositionerDispatch& Server()
    {
        if (!positioner.IsAttached()) {
            EXPECT_TRUE(positioner.AttachServer());
            // Has to come after AttachServer, which gives the factory its fake, and before
            // Connect, which asks whether the port is initialized. With the flag set, Connect
            // skips InitializePositioner, and a later count of that call belongs to a new
            // connection.
            factory.positioner->initialized = true;
            EXPECT_TRUE(positioner.Connect());
        }
        return *factory.positioner;
    }
    // One step a second later; the fake positioner moves toward the target at speed degrees
    // a second and arrives when it gets there.
    int StepAfterOneSecond(float azimuth, float elevation, float speed)
    {
        clock.Advance(1000);
        CFakePositionerDispatch& s = Server();
        // Until a move command has reached the fake it stays where it is, as a real device would;
        // the step below is then the one that may send the first command.
        if (!s.moves.empty()) {
            auto toward = [speed](float& at, float target) {
                // Within one step of the target the angle is set to the target itself, so the
                // exact float comparison below can succeed. With speed 5 and target 30, azimuth
                // goes 10, 15, 20, 25, 30 and does not overshoot.
                at = std::fabs(target - at) <= speed ? target : at + (target > at ? speed : -speed);
            };
            toward(s.azimuth, azimuth);
            toward(s.elevation, elevation);
            s.atPosition = s.azimuth == azimuth && s.elevation == elevation;
            s.complete = s.atPosition;
        }
        return positioner.MoveToPositionStep(azimuth, elevation, false, timer);
    }

    // The order of these four members matters: each one uses those above it, and destruction runs
    // the other way, so the positioner goes first while its services, the display and the bar
    // still exist.
    CRecordingProgressBar bar;
    CProgressDisplay display;
    // The base's services, with the display the moves show their bar on.
    CDeviceServices shownServices{services.displays, services.listener, services.clock, &display};
    CPositioner positioner{&factory, shownServices};
};

// Each row sets a status and checks its text, its colour and whether the change is logged. Status
// 0 and 1 stay out of the log; the value 7 stands for any number without a text of its own.
TEST_F(PositionerTest, StatusTable)
{
    struct Case {
        int status;
        const char* text;
        QRgb color;
        bool logged;
    } const cases[] = {{0, "N/A", kDeviceLightGrey, false},
                       {1, "Normal", kDeviceDarkGreen, false},
                       {2, "Device error", kDeviceRed, true},
                       {3, "Timed out waiting to move", kDeviceYellow, true},
                       {7, "Unknown status", kDeviceYellow, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each row, so a line left by an earlier status cannot satisfy the check for
        // this one.
        journal.log.clear();
        positioner.SetStatus(c.status);
        EXPECT_EQ(positioner.GetStatusText(), c.text);
        EXPECT_EQ(positioner.GetIndicatorColor(), c.color);
        EXPECT_EQ(journal.Logged(std::string("Set positioner device status to ") + c.text), c.logged);
    }
    // The same status again (as each step of a wait sets it) is not logged again.
    journal.log.clear();
    positioner.SetStatus(7);
    EXPECT_TRUE(journal.log.empty());
    EXPECT_EQ(positioner.GetShortName(), "POS");
}

TEST_F(PositionerTest, AllowedMoveTimeGrowsWithTheLargerChange)
{
    struct Case {
        float azimuth, elevation;
        // The rows fit 39 seconds plus one for every 6 degrees of the larger change, with 40 as
        // the least: 180 gives 39 + 30 = 69, 12 gives 41, 360 gives 99, and 0 is lifted to 40. In
        // the last row the elevation is the larger change, so either axis can decide.
        int64_t seconds;
    } const cases[] = {{0, 0, 40}, {360, 0, 99}, {0, 360, 99}, {6, 0, 40}, {12, 3, 41}, {90, 180, 69}};
    for (const Case& c : cases)
        EXPECT_EQ(CPositioner::AllowedMoveSeconds(c.azimuth, c.elevation), c.seconds) << c.azimuth << " " << c.elevation;
}

// Follows one move from 10 azimuth, 2 elevation to its end. Azimuth changes by 20 degrees and
// elevation by 4, so the bar follows azimuth even though elevation is already there after the
// first second.
TEST_F(PositionerTest, AMoveReportsProgressOnTheLargerAxisAndArrives)
{
    Server();
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 6.0f, true, timer), CPositioner::kMoveInProgress);
    EXPECT_EQ(factory.positioner->moves, (std::vector<std::pair<float, float>>{{30.0f, 6.0f}}));
    EXPECT_TRUE(factory.positioner->moveFlag);
    EXPECT_EQ(timer.requests, std::vector<int>{1000});
    EXPECT_TRUE(Shown("Moving positioner to 30.000 az, 6.000 el"));
    EXPECT_TRUE(journal.Logged("Moving positioner to 30.000 az, 6.000 el"));
    EXPECT_EQ(bar.caption, "Positioning:");
    EXPECT_EQ(bar.maximum, 100u);
    // The clock counts milliseconds while the positioner keeps its times in whole seconds, hence
    // the division.
    EXPECT_EQ(positioner.GetMoveStartTime(), kStartMs / 1000);

    EXPECT_EQ(StepAfterOneSecond(30.0f, 6.0f, 5.0f), CPositioner::kMoveInProgress);
    EXPECT_TRUE(journal.Logged("Positioner is at 15.000 deg. azimuth, 6.000 deg. elevation"));
    EXPECT_EQ(bar.positions.back(), 25) << "azimuth: 5 of 20 degrees";
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusNormal) << "the position changed";
    EXPECT_EQ(StepAfterOneSecond(30.0f, 6.0f, 5.0f), CPositioner::kMoveInProgress);
    EXPECT_EQ(bar.positions.back(), 50);
    int result = CPositioner::kMoveInProgress;
    // Two more steps, to 25 and 30, cover what is left. The limit of 5 keeps a move that does not
    // arrive from looping forever and lets the check below fail instead.
    for (int i = 0; i < 5 && result == CPositioner::kMoveInProgress; ++i) result = StepAfterOneSecond(30.0f, 6.0f, 5.0f);
    EXPECT_EQ(result, CPositioner::kMoveArrived);
    EXPECT_FALSE(positioner.IsMoveInProgress());
    EXPECT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 30.0f);
    EXPECT_FLOAT_EQ(positioner.GetCurrentElevation(), 6.0f);
    EXPECT_EQ(bar.ended, 1);
}

TEST_F(PositionerTest, ElevationCarriesTheProgressUnlessAzimuthChangesStrictlyMore)
{
    Server();
    // From 10 and 2 to 20 and 12 both axes change by 10 degrees. The two are then given different
    // progress, 50 and 20 percent, so the value on the bar shows which axis was chosen.
    ASSERT_EQ(positioner.MoveToPositionStep(20.0f, 12.0f, false, timer), CPositioner::kMoveInProgress);
    factory.positioner->azimuth = 15.0f;  // 5 of 10
    factory.positioner->elevation = 4.0f; // 2 of 10
    clock.Advance(1000);
    ASSERT_EQ(positioner.MoveToPositionStep(20.0f, 12.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_EQ(bar.positions.back(), 20) << "equal changes: the elevation's";
}

// The target equals the start, so there is no change to divide by; the bar has to show 100
// instead. The fake does not report the position as reached, which leaves the timeout as the only
// way out.
TEST_F(PositionerTest, AMoveOfNothingShowsFullProgressAndTimesOutAfterFortySeconds)
{
    CFakePositionerDispatch& s = Server();
    ASSERT_EQ(positioner.MoveToPositionStep(10.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    s.complete = true; // the server says done but never at the position
    int second = 0, result = CPositioner::kMoveInProgress;
    // The limit of 200 seconds lies well above the allowed 40 and is there only to end the loop if
    // the timeout does not come.
    while (result == CPositioner::kMoveInProgress && second < 200) {
        clock.Advance(1000);
        ++second;
        result = positioner.MoveToPositionStep(10.0f, 2.0f, false, timer);
        EXPECT_EQ(bar.positions.back(), 100);
    }
    EXPECT_EQ(result, CPositioner::kMoveTimedOut);
    // The time must be exceeded, not just reached: at second 40 the move still runs, and second 41
    // is the first one past the limit.
    EXPECT_EQ(second, 41) << "40 seconds allowed";
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError) << "timed out with the command complete";
    EXPECT_EQ(bar.ended, 1);
}

TEST_F(PositionerTest, AFullTurnIsAllowedNinetyNineSeconds)
{
    CFakePositionerDispatch& s = Server();
    // From -180 to 180 is a change of 360 degrees, the largest in the table of allowed times. The
    // difference of the angles counts, although both name the same direction.
    s.azimuth = -180.0f;
    ASSERT_EQ(positioner.MoveToPositionStep(180.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    // This flag decides the status after a timeout: with the command still running it is
    // kStatusTimedOut, while a command that is complete without arrival gives kStatusDeviceError.
    s.complete = false;
    clock.Advance(99'000);
    EXPECT_EQ(positioner.MoveToPositionStep(180.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    clock.Advance(1'000);
    EXPECT_EQ(positioner.MoveToPositionStep(180.0f, 2.0f, false, timer), CPositioner::kMoveTimedOut);
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusTimedOut) << "the command still runs";
    EXPECT_EQ(positioner.GetStatusText(), "Timed out waiting to move");
}

// The server's two answers can disagree for a moment, so being at the position without completion
// is accepted only when it is seen twice. The first such step keeps waiting without a log line,
// the second logs it and ends the move as arrived with a normal status.
TEST_F(PositionerTest, AtThePositionWithoutCompletionEndsTheMoveAtTheSecondSuchAnswer)
{
    CFakePositionerDispatch& s = Server();
    ASSERT_EQ(positioner.MoveToPositionStep(12.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    s.azimuth = 12.0f;
    s.atPosition = true;
    s.complete = false;
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(12.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_FALSE(journal.Logged("Positioner at requested position but command not complete; continuing operation."));
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(12.0f, 2.0f, false, timer), CPositioner::kMoveArrived);
    EXPECT_TRUE(journal.Logged("Positioner at requested position but command not complete; continuing operation."));
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusNormal);

    // The count starts again with the next move.
    ASSERT_EQ(positioner.MoveToPositionStep(14.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    s.azimuth = 14.0f;
    clock.Advance(1000);
    // If the count were carried over from the move before, this first answer would already end the
    // move.
    EXPECT_EQ(positioner.MoveToPositionStep(14.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
}

// Counts the lines that begin with the given text; rfind with position 0 looks only at the start
// of a line. Unlike a check that a line exists, the count shows whether a message is repeated on
// every step.
int CountLogged(const CDeviceJournal& journal, const std::string& start)
{
    return static_cast<int>(std::count_if(journal.log.begin(), journal.log.end(),
                                          [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

// Angles outside -360 to 360 mean that no position is known. Without a start the change and the
// allowed time cannot be worked out, so the step keeps asking and sends no command. When the wait
// runs out the result is kMoveNotStarted, since nothing was sent, and not kMoveTimedOut.
TEST_F(PositionerTest, AnUnknownStartPositionIsNeverCommandedAndIsWaitedForAsLongAsAMoveOfNothing)
{
    CFakePositionerDispatch& s = Server();
    s.azimuth = 400.0f; // the server has read nothing yet (it just started)
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_TRUE(positioner.IsWaitingForPosition());
    EXPECT_FALSE(positioner.IsMoveInProgress());
    EXPECT_EQ(timer.requests, std::vector<int>{1000}) << "asked again a second later";
    EXPECT_TRUE(Shown("Waiting for the positioner's position"));
    // 40 s (the time a move of nothing may take) go by a second at a time: nothing is sent.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(1000);
        ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress) << i;
    }
    EXPECT_EQ(s.Count("MoveToPosition"), 0) << "checked before anything is sent";
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveNotStarted);
    EXPECT_EQ(s.Count("MoveToPosition"), 0);
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError);
    EXPECT_FALSE(positioner.IsWaitingForPosition());
    // One request from the first step and 40 from the loop. The step that gives up asks for no
    // further one.
    EXPECT_EQ(timer.requests.size(), 41u);
    // Said once, not once a step.
    EXPECT_EQ(CountLogged(journal, "Positioner reports no position"), 1);
    EXPECT_EQ(CountLogged(journal, "Set positioner device status to Device error"), 1);
    EXPECT_EQ(CountLogged(journal, "Positioner is at"), 0) << "no position is reported that was not read";

    // An elevation out of range is no position either; the edge 360 is one.
    s.azimuth = 10.0f;
    s.elevation = -360.5f;
    clock.Advance(60000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress)
        << "a later move waits afresh";
    EXPECT_EQ(s.Count("MoveToPosition"), 0);
    s.elevation = 360.0f;
    // With a valid position the command now goes out, and the fake refuses it. The count of 1
    // below separates this kMoveNotStarted from the earlier one, where nothing had been sent.
    s.moveAnswer = false;
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveNotStarted);
    EXPECT_EQ(s.Count("MoveToPosition"), 1) << "refused by the server";
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError);
}

// The step that first sees a valid position also sends the move, so no extra second is lost
// between the two. The single entry in the moves shows that the two waiting steps before it sent
// nothing.
TEST_F(PositionerTest, TheFirstPositionOfAServerThatJustStartedStartsTheMove)
{
    CFakePositionerDispatch& s = Server();
    s.azimuth = s.elevation = 400.0f;
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    s.azimuth = 10.0f;
    s.elevation = 2.0f;
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_TRUE(positioner.IsMoveInProgress());
    EXPECT_FALSE(positioner.IsWaitingForPosition());
    EXPECT_EQ(s.moves, (std::vector<std::pair<float, float>>{{30.0f, 5.0f}}));
    EXPECT_TRUE(journal.Logged("Positioner reports its position again: 10.000 deg. azimuth, 2.000 deg. elevation"));
    s.azimuth = 30.0f;
    s.elevation = 5.0f;
    s.atPosition = true;
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveArrived);
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusNormal);
}

// A move under way outlives a loss of position: the steps go on returning kMoveInProgress as long
// as the allowed time lasts. The 20 degree move has more than 40 seconds, and the loss here takes
// about ten of them.
TEST_F(PositionerTest, APositionLostDuringAMoveIsNeitherStoredNorLoggedAndTheMoveArrivesWhenItIsBack)
{
    CFakePositionerDispatch& s = Server();
    ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 2.0f, false, timer), CPositioner::kMoveInProgress);
    EXPECT_EQ(StepAfterOneSecond(30.0f, 2.0f, 5.0f), CPositioner::kMoveInProgress);
    ASSERT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 15.0f);
    // The server's line goes down: it answers 400.0 and no arrival.
    s.azimuth = s.elevation = 400.0f;
    s.atPosition = false;
    // Taken after the first real progress, so any value added while the angles read 400 changes
    // the size.
    const size_t progressBefore = bar.positions.size();
    for (int i = 0; i < 10; ++i) {
        clock.Advance(1000);
        ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 2.0f, false, timer), CPositioner::kMoveInProgress) << i;
    }
    EXPECT_FALSE(positioner.IsPositionKnown());
    EXPECT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 15.0f) << "the last position read stays, marked not known";
    EXPECT_EQ(bar.positions.size(), progressBefore) << "no progress measured against no position";
    EXPECT_EQ(CountLogged(journal, "Positioner is at 400"), 0);
    EXPECT_EQ(CountLogged(journal, "Positioner reports no position"), 1);
    EXPECT_EQ(CountLogged(journal, "Set positioner device status to Device error"), 1);
    // Back: the server sent the move again and the positioner got there.
    s.azimuth = 30.0f;
    s.elevation = 2.0f;
    // Both flags are needed for arrival on the first answer; with the position alone the step
    // would wait for a second one.
    s.atPosition = s.complete = true;
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 2.0f, false, timer), CPositioner::kMoveArrived);
    EXPECT_TRUE(positioner.IsPositionKnown());
    EXPECT_EQ(CountLogged(journal, "Positioner reports its position again"), 1);
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusNormal);
}

TEST_F(PositionerTest, AServerAwayForManyStepsIsLoggedOnceAndItsReturnOnce)
{
    Server();
    // The elevation is read at the start of a step, before a command is sent, so this failure
    // gives kMoveNotStarted. The steps that follow try to attach again by themselves, and each of
    // them fails while the factory has no server.
    factory.positioner->failOn = "GetCurrentElevation";
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveNotStarted);
    factory.available = false;
    for (int i = 0; i < 5; ++i) {
        clock.Advance(1000);
        EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveNotStarted);
    }
    EXPECT_EQ(CountLogged(journal, "Positioner server failed: "), 1);
    EXPECT_EQ(CountLogged(journal, "Attaching to the positioner server failed."), 1);
    factory.available = true;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1000);
        positioner.MoveToPositionStep(30.0f, 5.0f, false, timer);
    }
    EXPECT_EQ(CountLogged(journal, "Positioner server is back."), 1);
    EXPECT_TRUE(Boxes().empty());
}

// A failure after the command was sent gives kMoveTimedOut, unlike one before it. The step also
// has to clean up: it drops the server, ends the move and closes the bar, so that the next call
// starts from nothing.
TEST_F(PositionerTest, AServerThatFailsDuringAMoveEndsItAndTheNextMoveAttachesAgain)
{
    Server();
    ASSERT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    factory.positioner->failOn = "IsPositionerAtSpecifiedPosition";
    clock.Advance(1000);
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveTimedOut);
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError);
    EXPECT_FALSE(positioner.IsMoveInProgress());
    EXPECT_FALSE(positioner.IsAttached());
    EXPECT_EQ(bar.ended, 1);
    EXPECT_TRUE(journal.Logged(
        "Positioner server failed: org.freedesktop.DBus.Error.NoReply: IsPositionerAtSpecifiedPosition got no reply"));

    factory.available = false;
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveNotStarted);
    EXPECT_TRUE(Boxes().empty()) << "logged, not a box in the run";

    factory.available = true;
    EXPECT_EQ(positioner.MoveToPositionStep(30.0f, 5.0f, false, timer), CPositioner::kMoveInProgress);
    // Server() had marked the first fake as initialized, so this one call comes from the new
    // connection made by the step itself.
    EXPECT_EQ(factory.positioner->Count("InitializePositioner"), 1) << "connected again";
    EXPECT_EQ(factory.positioner->port, 1);
}

TEST_F(PositionerTest, WaitingForAReadAsksEveryFiftyMillisecondsWithinTwoSeconds)
{
    CFakePositionerDispatch& s = Server();
    s.complete = false;
    s.completeAfter = 10;
    EXPECT_TRUE(positioner.ReadPosition(true));
    // The tenth question is the first to be answered with yes, and the pauses lie between the
    // questions, so ten questions cost nine pauses.
    EXPECT_EQ(clock.PausedMs(), 9 * 50);

    s.calls.clear();
    s.complete = false;
    const int64_t before = clock.PausedMs();
    EXPECT_FALSE(positioner.ReadPosition(true));
    EXPECT_EQ(clock.PausedMs() - before, 2000);
    // 2000 ms hold 40 pauses of 50 ms, which makes 41 questions with the one before the first
    // pause. The result is then asked for once more, so a wait that ends well also shows one
    // question more than it needed.
    EXPECT_EQ(s.Count("IsPositionerCommandComplete"), 42) << "41 questions in the wait, one for the answer";
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError);

    s.calls.clear();
    // When the server refuses the read itself there is nothing to wait for, so no completion
    // question may follow.
    s.readAnswer = false;
    EXPECT_FALSE(positioner.ReadPosition(true));
    EXPECT_EQ(s.Count("IsPositionerCommandComplete"), 0);
}

TEST_F(PositionerTest, ConnectInitializesThePortAndReadsThePosition)
{
    ASSERT_TRUE(positioner.AttachServer());
    CFakePositionerDispatch& s = *factory.positioner;
    EXPECT_TRUE(positioner.Connect());
    // The order matters: the port is checked and set up before the read is asked for. The last two
    // calls are the question that ends the wait and the one for the answer. No angle is fetched
    // here, so connecting leaves the stored position as it was.
    EXPECT_EQ(s.calls, (std::vector<std::string>{"IsPositionerInitialized", "InitializePositioner", "ReadPosition",
                                                 "IsPositionerCommandComplete", "IsPositionerCommandComplete"}));
    EXPECT_EQ(s.port, 1) << "COM2 by default";
    s.calls.clear();
    EXPECT_TRUE(positioner.Connect());
    // A port that is already initialized is left alone, and no new read is started.
    EXPECT_EQ(s.calls, std::vector<std::string>{"IsPositionerInitialized"});
}

TEST_F(PositionerTest, AnOutOfRangeAngleIsADeviceErrorAndNoPosition)
{
    CFakePositionerDispatch& s = Server();
    s.azimuth = 400.0f;
    s.calls.clear();
    // Moves the clock away from the start, so that a time stored with the bad reading would differ
    // from the old one. The good reading further down does store it, as 5 seconds after the start.
    clock.Advance(5000);
    positioner.ReadCurrentPosition();
    EXPECT_EQ(s.calls, (std::vector<std::string>{"GetCurrentElevation", "GetCurrentAzimuth"}));
    EXPECT_EQ(positioner.GetStatus(), CPositioner::kStatusDeviceError);
    EXPECT_FALSE(positioner.IsPositionKnown());
    // Zero is the value from before any reading, because connecting does not fetch the angles.
    EXPECT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 0.0f) << "400 is never stored as an angle";
    EXPECT_EQ(positioner.GetCurrentPositionTime(), kStartMs / 1000);
    s.azimuth = 12.0f;
    positioner.ReadCurrentPosition();
    EXPECT_TRUE(positioner.IsPositionKnown());
    EXPECT_FLOAT_EQ(positioner.GetCurrentAzimuth(), 12.0f);
    EXPECT_EQ(positioner.GetCurrentPositionTime(), kStartMs / 1000 + 5);
}

TEST_F(PositionerTest, CommPortSetting)
{
    EXPECT_EQ(positioner.GetCommPort(), 1);
    WriteProfileInt("Positioner", "CommPort", 9);
    CPositioner migrated{&factory, shownServices};
    EXPECT_EQ(migrated.GetCommPort(), 9) << "kept; the page shows COM1 for it";
    migrated.SetCommPort(3);
    // The default of -1 is no value the test writes, so a setting that was not stored cannot pass
    // for the 3.
    EXPECT_EQ(GetMachineProfileInt("Positioner", "CommPort", -1), 3);
}

// An attach asked for directly leaves its failure to be fetched with Report and shown as a box. A
// move step without a server tries to attach too, but answers with kMoveNotStarted.
TEST_F(PositionerTest, AttachFailureIsReported)
{
    factory.available = false;
    EXPECT_FALSE(positioner.AttachServer());
    EXPECT_EQ(ReportedBoxes(positioner.Report()), std::vector<std::string>{"Attaching to the positioner server failed."});
    EXPECT_EQ(positioner.MoveToPositionStep(1.0f, 1.0f, false, timer), CPositioner::kMoveNotStarted);
}

} // namespace
