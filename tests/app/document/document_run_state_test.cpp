// The moves of a document's run phase: each named move is made from the phases its row
// allows, with the flags it sets; one from another phase is refused, logged and changes
// nothing. The frame counter's and the step's moves likewise, by where the frame and the step
// stand.

#include "tests/app/document/document_test_support.h"

#include "app/document/document_run_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace document_run_state_test {

using P = EDocumentRunPhase;

using Move = std::function<bool(CDocumentRunState&)>;

// These wrappers give the moves one signature, so the tables below can hold them as data; each
// answers whether the move was made.
const Move kDoReset = [](CDocumentRunState& run) { return run.Reset(); };
const Move kDoStart = [](CDocumentRunState& run) { return run.Arm(true); };
// Arming without a continuing run leaves the phase stopped and marks the run as started, also when
// it was running before.
const Move kDoStep = [](CDocumentRunState& run) { return run.Arm(false); };
const Move kDoStop = [](CDocumentRunState& run) { return run.Stop(); };
// Ends in the stopped phase like Stop but leaves the continuing flag alone: from a running run
// Stop gives continuing false, this gives true.
const Move kDoStepDone = [](CDocumentRunState& run) { return run.StopAfterStep(); };
// Sets the started flag and keeps the continuing one, so a single frame from stopped ends with
// continuing false and one played during a rewind with true.
const Move kDoEndFrame = [](CDocumentRunState& run) { return run.EndSingleFrame(); };
const Move kDoFollow = [](CDocumentRunState& run) { return run.FollowRemote(); };
// The live phase is idle here and in the rewind, so a refusal in the tables can come only from the
// document's own phase.
const Move kDoForward = [](CDocumentRunState& run) { return run.FastForward(ELiveRunPhase::kIdle); };
const Move kDoRewind = [](CDocumentRunState& run) { return run.Rewind(ELiveRunPhase::kIdle); };

// Reaches the phase from a new state through the moves that lead there.
void Reach(CDocumentRunState& run, EDocumentRunPhase phase)
{
    // A new state is already stopped and needs no move. The flags differ by the way taken: arming
    // and fast forward mark the run as started, a rewind does not.
    switch (phase) {
    case P::kStopped: break;
    case P::kRunning: ASSERT_TRUE(run.Arm(true)); break;
    case P::kFastForward: ASSERT_TRUE(run.FastForward(ELiveRunPhase::kIdle)); break;
    case P::kRewind: ASSERT_TRUE(run.Rewind(ELiveRunPhase::kIdle)); break;
    }
}

int Refusals(const CStatusLines& log)
{
    int count = 0;
    // Adds 1 for a line that begins with the prefix of a refused move and 0 for any other line.
    for (const std::string& line : log.lines)
        count += line.rfind("Run of the document: ", 0) == 0;
    return count;
}

TEST(DocumentRunState, EachMoveIsMadeFromThePhasesItAllowsAndRefusedFromTheOthers)
{
    struct Case {
        const char* name;
        EDocumentRunPhase from;
        Move move;
        bool accepted;
        EDocumentRunPhase after;
        // Not the same as being in a moving phase: after "a step's end" the phase is stopped and
        // this is still true.
        bool continuing;
        // Once set, it stays through a stop. "stop a run" ends with true, "stop rewind" with
        // false, because the rewind that led there never set it.
        bool started;
    };
    // A refused row repeats its starting phase in the after column, and its flags are those that
    // Reach left behind.
    const Case cases[] = {
        // Start, Step and Stop from wherever the run stands.
        {"start", P::kStopped, kDoStart, true, P::kRunning, true, true},
        {"start again between steps", P::kRunning, kDoStart, true, P::kRunning, true, true},
        {"start during fast forward", P::kFastForward, kDoStart, true, P::kRunning, true, true},
        {"start during rewind", P::kRewind, kDoStart, true, P::kRunning, true, true},
        {"step", P::kStopped, kDoStep, true, P::kStopped, false, true},
        {"step of a running run", P::kRunning, kDoStep, true, P::kStopped, false, true},
        {"stop a run", P::kRunning, kDoStop, true, P::kStopped, false, true},
        {"stop fast forward", P::kFastForward, kDoStop, true, P::kStopped, false, true},
        {"stop rewind", P::kRewind, kDoStop, true, P::kStopped, false, false},
        {"stop when stopped", P::kStopped, kDoStop, true, P::kStopped, false, false},
        {"a step's end", P::kRunning, kDoStepDone, true, P::kStopped, true, true},
        {"reset of a document not yet run", P::kStopped, kDoReset, true, P::kStopped, false, false},
        // A single frame played (Backstep, a move to a frame) ends stopped and started.
        {"a single frame", P::kStopped, kDoEndFrame, true, P::kStopped, false, true},
        {"a single frame while running", P::kRunning, kDoEndFrame, true, P::kStopped, true, true},
        {"a single frame during rewind", P::kRewind, kDoEndFrame, true, P::kStopped, true, true},
        // A follower of another station refreshes on its timer, also after a Stop.
        {"follow", P::kStopped, kDoFollow, true, P::kRunning, true, true},
        {"follow again", P::kRunning, kDoFollow, true, P::kRunning, true, true},
        {"follow after a frame moved to in fast forward", P::kFastForward, kDoFollow, true, P::kRunning, true, true},
        // Fast Forward and Rewind come after a Stop (a follower is running again by then).
        {"fast forward", P::kStopped, kDoForward, true, P::kFastForward, true, true},
        {"fast forward of a follower", P::kRunning, kDoForward, true, P::kFastForward, true, true},
        {"rewind", P::kStopped, kDoRewind, true, P::kRewind, true, false},
        {"rewind of a follower", P::kRunning, kDoRewind, true, P::kRewind, true, true},
        // Moves that do not fit: refused, nothing changes.
        {"reset of a running document", P::kRunning, kDoReset, false, P::kRunning, true, true},
        {"reset during fast forward", P::kFastForward, kDoReset, false, P::kFastForward, true, true},
        {"fast forward over fast forward", P::kFastForward, kDoForward, false, P::kFastForward, true, true},
        {"fast forward during rewind", P::kRewind, kDoForward, false, P::kRewind, true, false},
        {"rewind over rewind", P::kRewind, kDoRewind, false, P::kRewind, true, false},
        {"rewind during fast forward", P::kFastForward, kDoRewind, false, P::kFastForward, true, true},
    };
    CStatusLines log;
    for (const Case& c : cases) {
        // A new state for each row, so that flags set by one move cannot make the next row pass.
        CDocumentRunState run;
        Reach(run, c.from);
        // A failed ASSERT inside Reach does not end this test, so the starting phase is checked
        // again before the move.
        ASSERT_EQ(run.Phase(), c.from) << c.name;
        // The log goes on through all the rows, so refusals are judged by the growth from this
        // count.
        const int refusals = Refusals(log);
        EXPECT_EQ(c.move(run), c.accepted) << c.name;
        EXPECT_EQ(run.Phase(), c.after) << c.name << ": " << DocumentRunPhaseName(run.Phase());
        // The views get the phase as a plain number, so the values of the phase enumeration must
        // stay equal to the run modes.
        EXPECT_EQ(run.RunMode(), static_cast<int>(c.after)) << c.name << ": the views' run mode";
        EXPECT_EQ(run.IsContinuing(), c.continuing) << c.name;
        EXPECT_EQ(run.IsRunStarted(), c.started) << c.name;
        // An accepted move must add no refusal line and a refused one exactly one.
        EXPECT_EQ(Refusals(log) - refusals, c.accepted ? 0 : 1) << c.name;
    }
}

TEST(DocumentRunState, TheTableAgreesWithTheMovesMade)
{
    // Every row of the table is made from each phase it allows and refused from the others.
    const std::vector<std::pair<EDocumentRunMove, Move>> moves = {
        {EDocumentRunMove::kReset, kDoReset},          {EDocumentRunMove::kStart, kDoStart},
        {EDocumentRunMove::kStop, kDoStop},            {EDocumentRunMove::kEndSingleFrame, kDoEndFrame},
        {EDocumentRunMove::kFollowRemote, kDoFollow},  {EDocumentRunMove::kFastForward, kDoForward},
        {EDocumentRunMove::kRewind, kDoRewind},
    };
    // Together with the lookup below this ties the two lists to each other: a rule added to the
    // table fails here until a move is listed for it. Start is represented by the continuing form,
    // because arming for one step ends in stopped and not in the phase the rule names.
    ASSERT_EQ(CDocumentRunState::MoveTable().size(), moves.size()) << "a move without a case here";
    CStatusLines log;
    for (const CDocumentRunMoveRule& rule : CDocumentRunState::MoveTable()) {
        const auto made = std::find_if(moves.begin(), moves.end(), [&](const auto& move) { return move.first == rule.move; });
        ASSERT_NE(made, moves.end()) << rule.name;
        for (EDocumentRunPhase from : {P::kStopped, P::kRunning, P::kFastForward, P::kRewind}) {
            CDocumentRunState run;
            Reach(run, from);
            const bool allowed = rule.Allows(from);
            // The row, the static query and the move itself must give the same answer for each
            // starting phase; a rule changed in one place alone shows up here.
            EXPECT_EQ(CDocumentRunState::IsAllowed(rule.move, from), allowed) << rule.name;
            EXPECT_EQ(made->second(run), allowed) << rule.name << " from " << DocumentRunPhaseName(from);
            // An allowed move ends in the phase its row names, a refused one stays where it began.
            EXPECT_EQ(run.Phase(), allowed ? rule.to : from) << rule.name << " from " << DocumentRunPhaseName(from);
        }
    }
}

TEST(DocumentRunState, ARefusedMoveLeavesThePlaybackAsItWas)
{
    CStatusLines log;
    CDocumentRunState run;
    // Puts the run at frame 4 of 5, a value that a new state does not have, so a refused move that
    // reset the frame would be noticed.
    ASSERT_TRUE(run.GoToFrame(4, 5));
    ASSERT_TRUE(run.Rewind(ELiveRunPhase::kIdle));
    ASSERT_EQ(run.PlaybackDirection(), 1);
    // The phase has to be checked before the direction is touched; otherwise the run would stay in
    // the rewind phase but play forwards.
    EXPECT_FALSE(run.FastForward(ELiveRunPhase::kIdle));
    EXPECT_EQ(run.PlaybackDirection(), 1) << "still in reverse";
    EXPECT_EQ(run.Phase(), P::kRewind);
    EXPECT_EQ(run.CurrentFrame(), 4);
    EXPECT_TRUE(log.Has("Run of the document: fast forward refused while rewind"));
}

TEST(DocumentRunState, EachFrameAndStepMoveIsMadeWhereItFitsAndRefusedElsewhere)
{
    // From a frame (in a file of count frames) with or without a step under way, one move: a
    // refused one changes neither the frame nor the step and logs one line.
    constexpr int kLast = std::numeric_limits<int>::max();
    const Move endStep = [](CDocumentRunState& run) { return run.EndStep(); };
    const Move beginStep = [](CDocumentRunState& run) { return run.BeginStep(); };
    // The argument allows the step to join one already under way, where the plain form is refused.
    const Move joinStep = [](CDocumentRunState& run) { return run.BeginStep(true); };
    const Move arm = [](CDocumentRunState& run) { return run.BeginArming(); };
    // Captures the count by value, since the returned move is called long after this helper has
    // ended.
    const auto advance = [](int count) { return Move([count](CDocumentRunState& run) { return run.AdvanceFrame(count); }); };
    // Takes no count, as a collection has no last frame to respect; the largest int is the one
    // limit the rows show.
    const Move collect = [](CDocumentRunState& run) { return run.AddCollectedFrame(); };
    const Move back = [](CDocumentRunState& run) { return run.StepBackFrame(); };
    const auto goTo = [](int frame, int count) {
        return Move([frame, count](CDocumentRunState& run) { return run.GoToFrame(frame, count); });
    };
    // Starting the counter again gives no answer and cannot be refused, so the lambda reports true
    // for the table.
    const Move restart = [](CDocumentRunState& run) { run.RestartFrames(); return true; };
    struct Case {
        const char* name;
        int frame;
        // Under way before the move: 0 nothing, 1 a step, 2 a run's arming.
        int busy;
        // The rows write false and true for the busy values 0 and 1, and the number 2 where a run
        // is being armed.
        Move move;
        bool accepted;
        int frameAfter;
        bool busyAfter;
    };
    // Frame 0 means that no frame is current, so it can be reached even in an empty file: going to
    // 0 of 0 is made, going to 1 of 0 is refused. Stepping back from 1 gives 0, and from 0 there
    // is nothing before. An arming gives way to its first step, while a step under way refuses
    // both a second step and an arming.
    const Case cases[] = {
        {"a step begins", 3, false, beginStep, true, 3, true},
        {"an armed run goes into its first step", 3, 2, beginStep, true, 3, true},
        {"a step begins while one is under way", 3, true, beginStep, false, 3, true},
        {"a step joins the one under way", 3, true, joinStep, true, 3, true},
        {"a step that may join begins alone", 3, false, joinStep, true, 3, true},
        {"a run is armed", 3, false, arm, true, 3, true},
        {"a run is armed while a step is under way", 3, true, arm, false, 3, true},
        {"a run is armed while another is", 3, 2, arm, false, 3, true},
        {"the step ends", 3, true, endStep, true, 3, false},
        {"the arming ends", 3, 2, endStep, true, 3, false},
        {"an end with no step under way", 3, false, endStep, false, 3, false},
        {"the next frame", 0, true, advance(5), true, 1, true},
        {"the next frame up to the last", 4, false, advance(5), true, 5, false},
        {"the next frame past the last", 5, true, advance(5), false, 5, true},
        {"the next frame of a file that holds fewer", 7, false, advance(5), false, 7, false},
        {"the next frame of an empty file", 0, false, advance(0), false, 0, false},
        {"a first frame collected", 0, true, collect, true, 1, true},
        {"a frame collected past any file's count", 40000, true, collect, true, 40001, true},
        {"a frame collected where the counter would overflow", kLast, true, collect, false, kLast, true},
        {"the frame before", 5, false, back, true, 4, false},
        {"the frame before the first", 1, true, back, true, 0, true},
        {"the frame before none", 0, true, back, false, 0, true},
        {"a move to a frame", 1, false, goTo(3, 5), true, 3, false},
        {"a move to the last", 1, false, goTo(5, 5), true, 5, false},
        {"a move to none", 4, false, goTo(0, 5), true, 0, false},
        {"a move to none of an empty file", 0, false, goTo(0, 0), true, 0, false},
        {"a move past the last", 2, false, goTo(6, 5), false, 2, false},
        {"a move to the first of an empty file", 0, false, goTo(1, 0), false, 0, false},
        {"a move below none", 2, true, goTo(-1, 5), false, 2, true},
        {"the counter starts again", 7, true, restart, true, 0, true},
    };
    CStatusLines log;
    for (const Case& c : cases) {
        CDocumentRunState run;
        // The frame is passed as its own count, so any starting point is accepted, even 7 in rows
        // whose move then works with a file of 5.
        ASSERT_TRUE(run.GoToFrame(c.frame, c.frame)) << c.name;
        if (c.busy == 1) {
            ASSERT_TRUE(run.BeginStep()) << c.name;
        } else if (c.busy == 2) {
            ASSERT_TRUE(run.BeginArming()) << c.name;
        }
        // Arming the run here gives a phase other than that of a new state, so the phase check
        // below would notice a frame or step move that resets it.
        ASSERT_TRUE(run.Arm(true)) << c.name;
        const int refusals = Refusals(log);
        EXPECT_EQ(c.move(run), c.accepted) << c.name;
        EXPECT_EQ(run.CurrentFrame(), c.frameAfter) << c.name;
        EXPECT_EQ(run.IsBusy(), c.busyAfter) << c.name;
        EXPECT_EQ(run.Phase(), P::kRunning) << c.name << ": the run's phase is not theirs";
        EXPECT_EQ(Refusals(log) - refusals, c.accepted ? 0 : 1) << c.name;
    }
    EXPECT_TRUE(log.Has("Run of the document: end the step refused while no step is under way"));
    EXPECT_TRUE(log.Has("Run of the document: begin a step refused while a step is under way"));
    EXPECT_TRUE(log.Has("Run of the document: arm a run refused while a step is under way"));
    // This line comes from the row "a move past the last" and names both the target and the count,
    // unlike the step moves, which name what is under way.
    EXPECT_TRUE(log.Has("Run of the document: a move to frame 6 refused in 5 frames"));
}

TEST(DocumentRunState, PlaybackFastOrInReverseWaitsUntilNoLiveStepIsUnderWay)
{
    using L = ELiveRunPhase;
    CStatusLines log;
    for (const L live : {L::kWaiting, L::kPositioning, L::kFilling, L::kCollecting, L::kProcessing, L::kStopping}) {
        CDocumentRunState run;
        // The state is new and so stopped, a phase from which both moves are otherwise made; the
        // live step is thus the one ground for refusal. One state serves both calls because the
        // first must change nothing.
        EXPECT_FALSE(run.FastForward(live)) << LiveRunPhaseName(live);
        EXPECT_FALSE(run.Rewind(live)) << LiveRunPhaseName(live);
        EXPECT_EQ(run.Phase(), P::kStopped) << LiveRunPhaseName(live);
        EXPECT_FALSE(run.IsContinuing()) << LiveRunPhaseName(live);
        // Stopped and running hold a live step.
        EXPECT_TRUE(LiveWithinDocument(live, P::kStopped));
        // A live step can be under way in these phases, so a Stop during a collection does not
        // contradict the state of the live run.
        EXPECT_TRUE(LiveWithinDocument(live, P::kRunning));
    }
    EXPECT_TRUE(log.Has("Run of the document: fast forward refused while its live step is collecting"));
    CDocumentRunState run;
    // The counterpart to the loop: the same move from the same phase is made once the live run is
    // idle.
    EXPECT_TRUE(run.Rewind(L::kIdle));
}

} // namespace document_run_state_test
