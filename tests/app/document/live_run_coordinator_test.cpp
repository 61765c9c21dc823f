// The run coordinator's phases of a live document: which move each phase allows, what a Stop
// does to a step under way, that a move from a phase that does not fit (or one that would leave
// the live phase outside the document's run phase) is refused, logged and changes nothing; and
// which live collection it hands a document's step, Stop and close to.

#include "app/document/live_run_coordinator.h"
#include "app/document/document_seams.h"
#include "app/document/kav_doc.h"
#include "tests/app/document/document_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using enum ELiveRunPhase;
// A transition; false when it was refused.
using Transition = std::function<bool(CLiveRunCoordinator&, CKavDoc&)>;

// Each of these wraps one coordinator call, so that the tables below can hold a road to a phase as
// plain data. The answer handed back is the coordinator's own: false when it refused the move.
const Transition kWait = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.WaitForFtir(doc); };
const Transition kFill = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.BeginFilling(doc); };
const Transition kPosition = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.BeginPositioning(doc); };
const Transition kCollect = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.BeginCollecting(doc); };
const Transition kEndCollection = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.EndCollecting(doc); };
// EndStep gives no answer, so this reports true whatever happened; a refusal would show only as a
// line in the log.
const Transition kEndStep = [](CLiveRunCoordinator& runs, CKavDoc& doc) {
    runs.EndStep(doc);
    return true;
};
// RequestStop gives no answer either. The true here says nothing about whether the phase moved,
// which the tests read from Phase().
const Transition kStop = [](CLiveRunCoordinator& runs, CKavDoc& doc) {
    runs.RequestStop(doc);
    return true;
};
// A start leaves the live phase where it is: idle stays idle and a queued document stays queued.
// Its effect on the coordinator is to forget an earlier stop.
const Transition kStart = [](CLiveRunCoordinator& runs, CKavDoc& doc) { return runs.BeginRun(doc); };

// A live collection that writes down what it is asked, under its name.
class CRecordingLive : public ILiveCollection {
public:
    // The list belongs to the test and is held by reference, so several recorders can write to one
    // list and the order of calls between them can be checked. It must outlive the recorder.
    CRecordingLive(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls) {}
    void DoProcessingStep(CKavDoc&) override { m_calls.push_back(m_name + " step"); }
    void OnCollectionComplete(CKavDoc&) override { m_calls.push_back(m_name + " collection complete"); }
    void StopCollection(CKavDoc&) override { m_calls.push_back(m_name + " stop collection"); }
    void ReleaseFtir(CKavDoc&) override { m_calls.push_back(m_name + " release"); }
    void ForgetDocument(CKavDoc&) override { m_calls.push_back(m_name + " forget"); }
    // Answers false so that a test can tell the coordinator passes the live collection's answer on
    // instead of reporting success itself.
    bool WriteCollectionStartTime(CKavDoc&) override
    {
        m_calls.push_back(m_name + " start time");
        return false;
    }
    // The name chooses the answer: only a recorder called "moving" says yes. The question is not
    // written down, so it leaves no entry in the expected call lists.
    bool IsPositionerMoving(const CKavDoc&) const override { return m_name == "moving"; }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};

// Gives each test one live document and a coordinator over it with no live collection attached. A
// test that attaches a local recorder must detach it before it ends, because the coordinator is a
// member here and lives longer than the test body.
class LiveRunCoordinator : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpLiveCollection(*rig.doc, 60);
        documents = {rig.doc.get()};
    }
    // Lines the coordinator wrote about a transition that did not fit.
    int Complaints() const
    {
        // The count covers the whole log since the test began and nothing resets it, so the table
        // tests take it before a move and compare the difference.
        int count = 0;
        // Searching backwards from position 0 can match only at the very start of the line, so a
        // line that merely contains these words further on is not counted.
        for (const std::string& line : log.lines)
            count += line.rfind("Live run of document ", 0) == 0;
        return count;
    }

    CTestSandbox sandbox;
    CStatusLines log;
    CDocumentRig rig;
    // Plain pointers; the rigs own the documents. Whoever puts a second document here must take it
    // out before its rig goes.
    std::vector<CKavDoc*> documents;
    // The lambda reads the member when it is called, so a test can change the list after the
    // coordinator is made. The list is declared before the coordinator and so outlives it.
    CLiveRunCoordinator runs{[this] { return documents; }};
};

// Reaches a live phase from idle through the transitions that lead there.
const std::map<ELiveRunPhase, std::vector<Transition>> kRoads = {
    {kIdle, {}},
    {kWaiting, {kWait}},
    {kPositioning, {kPosition}},
    {kFilling, {kFill}},
    {kCollecting, {kCollect}},
    {kProcessing, {kCollect, kEndCollection}},
    {kStopping, {kFill, kStop}},
};

TEST_F(LiveRunCoordinator, EachTransitionMovesFromThePhasesItAllowsAndRefusesTheOthers)
{
    struct Case {
        const char* name;
        std::vector<Transition> before;
        Transition transition;
        ELiveRunPhase after;
        // For a stop or an end of step this must be false, since their wrappers cannot answer
        // anything else.
        bool refused;
    };
    // The outcomes are written out by hand. For example, "the fill goes on after stop" goes idle,
    // filling, stopping, and the next fill is accepted yet leaves the phase at stopping; a
    // collection from that same phase is refused.
    const Case cases[] = {
        // The road of a frame.
        {"a step collects at once", {}, kCollect, kCollecting, false},
        {"the FTIR is taken", {}, kWait, kWaiting, false},
        {"queued again", {kWait}, kWait, kWaiting, false},
        {"the FTIR handed on", {kWait}, kCollect, kCollecting, false},
        {"a fill first", {}, kFill, kFilling, false},
        {"the fill's next step", {kFill}, kFill, kFilling, false},
        {"the positioner after the fill", {kFill}, kPosition, kPositioning, false},
        {"the positioner's next step", {kPosition}, kPosition, kPositioning, false},
        {"the collection after the move", {kPosition}, kCollect, kCollecting, false},
        {"the collection ends", {kCollect}, kEndCollection, kProcessing, false},
        {"the frame's work ends", {kCollect, kEndCollection}, kEndStep, kIdle, false},
        {"a failure ends the collection", {kCollect}, kEndStep, kIdle, false},
        {"a skipped frame ends the move", {kPosition}, kEndStep, kIdle, false},
        {"a new start between frames", {kCollect, kEndCollection, kEndStep}, kStart, kIdle, false},
        {"a start of a queued document", {kWait}, kStart, kWaiting, false},
        // Stop.
        {"stop during a fill", {kFill}, kStop, kStopping, false},
        {"stop during a move", {kPosition}, kStop, kStopping, false},
        {"the fill goes on after stop", {kFill, kStop}, kFill, kStopping, false},
        {"the move goes on after stop", {kPosition, kStop}, kPosition, kStopping, false},
        {"the stopped step ends", {kPosition, kStop}, kEndStep, kIdle, false},
        {"stop during a collection waits for its end", {kCollect}, kStop, kCollecting, false},
        {"stop while queued stays queued", {kWait}, kStop, kWaiting, false},
        {"stop between frames", {}, kStop, kIdle, false},
        // Transitions that do not fit: refused, the phase stays.
        {"a collection that was never begun ends", {}, kEndCollection, kIdle, true},
        {"a second collection over the first", {kCollect}, kCollect, kCollecting, true},
        {"a collection after stop", {kPosition, kStop}, kCollect, kStopping, true},
        {"a fill during the collection", {kCollect}, kFill, kCollecting, true},
        {"a move while the frame is processed", {kCollect, kEndCollection}, kPosition, kProcessing, true},
        {"queued during the collection", {kCollect}, kWait, kCollecting, true},
        {"a start during the collection", {kCollect}, kStart, kCollecting, true},
    };
    for (const Case& c : cases) {
        // Brings the document back to idle with no stop asked, so that no case depends on the one
        // before it.
        runs.Forget(*rig.doc);
        const int complaints = Complaints();
        for (const Transition& step : c.before)
            EXPECT_TRUE(step(runs, *rig.doc)) << c.name << ": the road to it";
        // The answers alone do not prove the road, because a stop and an end of step always report
        // true. An unchanged log shows that they fitted too.
        EXPECT_EQ(Complaints(), complaints) << c.name << ": the road to it fits";
        EXPECT_EQ(c.transition(runs, *rig.doc), !c.refused) << c.name;
        EXPECT_EQ(runs.Phase(*rig.doc), c.after) << c.name << ": " << LiveRunPhaseName(runs.Phase(*rig.doc));
        // A refusal must write exactly one line, and an accepted move none.
        EXPECT_EQ(Complaints() - complaints, c.refused ? 1 : 0) << c.name;
    }
}

// Tries each rule of the coordinator's own table from each phase in kRoads. The expected results
// come from that table, so this checks that the coordinator obeys it, while the hand-written cases
// above check that the table says the right thing. A changed rule can pass here and fail there.
TEST_F(LiveRunCoordinator, EveryMoveFromEveryPhaseIsMadeOrRefusedAsTheTableSays)
{
    // Stop moves the phase only from a device step; elsewhere it just marks the stop.
    const Transition stopDeviceStep = [](CLiveRunCoordinator& coordinator, CKavDoc& doc) {
        // With no answer from RequestStop, the move is read off the phase: it counts as made only
        // if the phase was something else before and is stopping afterwards. A second stop while
        // already stopping is therefore not a move.
        const ELiveRunPhase before = coordinator.Phase(doc);
        coordinator.RequestStop(doc);
        return before != kStopping && coordinator.Phase(doc) == kStopping;
    };
    const std::map<ELiveRunMove, Transition> made = {
        {ELiveRunMove::kStart, kStart},          {ELiveRunMove::kWaitForFtir, kWait},
        {ELiveRunMove::kFill, kFill},            {ELiveRunMove::kPosition, kPosition},
        {ELiveRunMove::kCollect, kCollect},      {ELiveRunMove::kEndCollection, kEndCollection},
        {ELiveRunMove::kEndStep, kEndStep},      {ELiveRunMove::kStopDeviceStep, stopDeviceStep},
    };
    for (const CLiveRunMoveRule& rule : CLiveRunMoves::Table()) {
        // A move added to the table without an entry above fails here with its name, before
        // made.at() below could throw.
        ASSERT_TRUE(made.count(rule.move)) << rule.name << ": a move without its transition here";
        for (const auto& [from, road] : kRoads) {
            runs.Forget(*rig.doc);
            for (const Transition& step : road)
                ASSERT_TRUE(step(runs, *rig.doc)) << LiveRunPhaseName(from);
            // Makes sure the road really ended in the phase it is listed under; otherwise the rule
            // would be tried from the wrong place.
            ASSERT_EQ(runs.Phase(*rig.doc), from);
            const std::string what = std::string(rule.name) + " from " + LiveRunPhaseName(from);
            const int complaints = Complaints();
            const bool allowed = rule.Allows(from);
            // The end of a step always reports true, so its row passes only while the table allows
            // it from every phase in kRoads.
            EXPECT_EQ(made.at(rule.move)(runs, *rig.doc), allowed) << what;
            // The target depends on the phase left as well as on the move: a fill from idle leads
            // to filling, but from stopping it stays stopping. It is dereferenced only for an
            // allowed move.
            const ELiveRunPhase expected = allowed ? *CLiveRunMoves::Target(rule.move, from) : from;
            EXPECT_EQ(runs.Phase(*rig.doc), expected) << what << ": " << LiveRunPhaseName(runs.Phase(*rig.doc));
            // A Stop outside a device step is no move, so nothing is logged for it.
            const bool logged = !allowed && rule.move != ELiveRunMove::kStopDeviceStep;
            EXPECT_EQ(Complaints() - complaints, logged ? 1 : 0) << what;
        }
    }
}

// The live phase is idle throughout the first loop, and idle would allow all four moves. What
// refuses them is the document's own run phase, the second condition the coordinator checks.
TEST_F(LiveRunCoordinator, NoLiveStepGoesOnWhileTheDocumentPlaysBackFastOrInReverse)
{
    for (const EDocumentRunPhase playing : {EDocumentRunPhase::kFastForward, EDocumentRunPhase::kRewind}) {
        runs.Forget(*rig.doc);
        // Sets the document's run phase directly, without going through its run control, so that
        // the coordinator meets a playing document with no live step behind it.
        CKavDocTestAccess::SetState(*rig.doc, 1, true, static_cast<int>(playing), 3, false);
        const std::string what = DocumentRunPhaseName(playing);
        for (const Transition& into : {kWait, kFill, kPosition, kCollect}) {
            const int complaints = Complaints();
            EXPECT_FALSE(into(runs, *rig.doc)) << what;
            EXPECT_EQ(runs.Phase(*rig.doc), kIdle) << what;
            EXPECT_EQ(Complaints() - complaints, 1) << what;
        }
        // Starting and ending a step are accepted here because neither takes the live phase out of
        // idle.
        EXPECT_TRUE(kStart(runs, *rig.doc)) << what << ": start keeps the live phase idle";
        EXPECT_TRUE(kEndStep(runs, *rig.doc)) << what;
        // The line names both phases, the live one and the document's, since the live phase alone
        // would not explain the refusal.
        EXPECT_TRUE(log.Has("Live run of document " + CFtirQueue::GetDocumentName(*rig.doc) +
                            ": collect refused while idle (the document's run: " + what + ")"));
    }
    // Stopped and running, the document takes a live step.
    for (const EDocumentRunPhase stepping : {EDocumentRunPhase::kStopped, EDocumentRunPhase::kRunning}) {
        runs.Forget(*rig.doc);
        CKavDocTestAccess::SetState(*rig.doc, 1, false, static_cast<int>(stepping), 3, true);
        EXPECT_TRUE(kCollect(runs, *rig.doc)) << DocumentRunPhaseName(stepping);
    }
    // The last pass left the document running and a collection begun; both are undone before the
    // rig is taken down.
    CKavDocTestAccess::SetState(*rig.doc, 1, false, static_cast<int>(EDocumentRunPhase::kStopped), 0, false);
    runs.Forget(*rig.doc);
}

// Once a stop is asked, the phase reads stopping for a fill and for a move alike. Which device is
// at work must therefore be remembered apart from the phase, and this test follows that memory and
// the stop mark through two runs.
TEST_F(LiveRunCoordinator, AStopIsKeptUntilTheNextStartAndTheStoppedDeviceStepIsStillKnown)
{
    ASSERT_TRUE(runs.BeginRun(*rig.doc));
    ASSERT_TRUE(runs.BeginPositioning(*rig.doc));
    runs.RequestStop(*rig.doc);
    EXPECT_TRUE(runs.IsStopRequested(*rig.doc));
    EXPECT_TRUE(runs.IsPositioning(*rig.doc)) << "the move goes on to its end after the stop";
    EXPECT_FALSE(runs.IsFilling(*rig.doc));
    // The end of the step clears the device step but not the stop mark; only the next BeginRun
    // does that.
    runs.EndStep(*rig.doc);
    EXPECT_FALSE(runs.IsPositioning(*rig.doc));
    EXPECT_TRUE(runs.IsStopRequested(*rig.doc)) << "a stop holds until the run is started again";
    ASSERT_TRUE(runs.BeginRun(*rig.doc));
    EXPECT_FALSE(runs.IsStopRequested(*rig.doc));

    ASSERT_TRUE(runs.BeginFilling(*rig.doc));
    runs.RequestStop(*rig.doc);
    EXPECT_TRUE(runs.IsFilling(*rig.doc)) << "a close now must still end the fill";
    // A stopped fill may still hand over to the positioner. The phase stays stopping while the
    // device step changes from filling to positioning.
    ASSERT_TRUE(runs.BeginPositioning(*rig.doc));
    EXPECT_EQ(runs.Phase(*rig.doc), kStopping);
    EXPECT_FALSE(runs.IsFilling(*rig.doc)) << "the fill is over once the positioner moves";
    EXPECT_TRUE(runs.IsPositioning(*rig.doc));
    // Every move above was a fitting one, so the whole test leaves no complaint. The absolute
    // count will do because each test has its own fixture and log.
    EXPECT_EQ(Complaints(), 0);
}

TEST_F(LiveRunCoordinator, AClosedDocumentLeavesTheQueueAndKeepsNothing)
{
    ASSERT_TRUE(runs.WaitForFtir(*rig.doc));
    // A stop does not take a waiting document out of the queue, as the next check shows.
    runs.RequestStop(*rig.doc);
    ASSERT_EQ(runs.Queue().GetQueue(), std::vector<CKavDoc*>{rig.doc.get()});
    EXPECT_TRUE(log.Has("Waiting until FTIR is available for document " + CFtirQueue::GetDocumentName(*rig.doc)));
    // Forget has three things to drop: the queue entry, the phase and the stop mark. The queue
    // holds plain pointers, so an entry left behind would point at a closed document.
    runs.Forget(*rig.doc);
    EXPECT_TRUE(runs.Queue().GetQueue().empty());
    EXPECT_EQ(runs.Phase(*rig.doc), kIdle);
    EXPECT_FALSE(runs.IsStopRequested(*rig.doc));
}

// Stop does what RequestStop does and also tells the attached live collection, but only while a
// collection is under way. A fill, a move or a frame being processed is left to reach its own end.
TEST_F(LiveRunCoordinator, StopTellsTheFtirToStopOnlyACollectionInFlight)
{
    std::vector<std::string> calls;
    CRecordingLive live("live", calls);
    runs.AttachLiveCollection(live);
    struct Case {
        const char* name;
        std::vector<Transition> before;
        bool ftirStopped;
        ELiveRunPhase after;
    };
    const Case cases[] = {
        {"between frames", {}, false, kIdle},
        {"queued for the FTIR", {kWait}, false, kWaiting},
        {"during a fill", {kFill}, false, kStopping},
        {"during a move", {kPosition}, false, kStopping},
        {"during the collection", {kCollect}, true, kCollecting},
        {"while the frame is processed", {kCollect, kEndCollection}, false, kProcessing},
    };
    for (const Case& c : cases) {
        runs.Forget(*rig.doc);
        for (const Transition& step : c.before)
            EXPECT_TRUE(step(runs, *rig.doc)) << c.name;
        // Cleared after the road, so that what is compared is what Stop alone caused.
        calls.clear();
        runs.Stop(*rig.doc);
        EXPECT_EQ(calls, c.ftirStopped ? std::vector<std::string>{"live stop collection"} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(runs.Phase(*rig.doc), c.after) << c.name;
        // The stop is marked in all six cases, even where the phase does not change and the FTIR
        // is told nothing.
        EXPECT_TRUE(runs.IsStopRequested(*rig.doc)) << c.name;
    }
    runs.DetachLiveCollection(live);
}

TEST_F(LiveRunCoordinator, TheLiveCollectionMadeOverItIsDrivenElseTheStationsElseNone)
{
    std::vector<std::string> calls;
    CRecordingLive stations("station", calls);
    CRecordingLive made("made", calls);
    CRecordingLive other("moving", calls);
    // The second argument supplies the station's live collection, used when none is attached. This
    // coordinator is declared after the recorders and so is destroyed before them, which is why
    // the last one attached needs no detaching.
    CLiveRunCoordinator driven([this] { return documents; }, [&]() -> ILiveCollection& { return stations; });

    driven.RunStep(*rig.doc, {});
    driven.AttachLiveCollection(made);
    driven.RunStep(*rig.doc, {});
    driven.CompleteCollection(*rig.doc);
    driven.DetachLiveCollection(other);  // not the attached one: nothing changes
    driven.ReleaseFtir(*rig.doc);
    EXPECT_FALSE(driven.WriteCollectionStartTime(*rig.doc)) << "the header that could not be rewritten is said";
    EXPECT_FALSE(driven.IsPositionerMoving(*rig.doc));
    // With the attached one gone, the next step goes to the station's again, which is the last
    // entry in the list below.
    driven.DetachLiveCollection(made);
    driven.RunStep(*rig.doc, {});
    EXPECT_EQ(calls, (std::vector<std::string>{"station step", "made step", "made collection complete", "made release",
                                                "made start time", "station step"}));
    driven.AttachLiveCollection(other);
    EXPECT_TRUE(driven.IsPositionerMoving(*rig.doc));

    // Neither: the step says the FTIR server is not there and stops the document.
    CLiveRunCoordinator bare([this] { return documents; });
    // With neither an attached live collection nor a station's, the step must not fail silently:
    // it shows one box and logs the stop.
    bare.RunStep(*rig.doc, {});
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"The FTIR server is not available"});
    EXPECT_TRUE(log.Has("Stop collection since starting collection failed"));
}

// A start or a move that is refused leaves nothing behind: the run control arms nothing and
// runs no step, the coordinator keeps no run for a document it did not know (a closed one's
// late collection end) and the stop asked before stays asked.
TEST_F(LiveRunCoordinator, ARefusedStartOrMoveLeavesNoTrace)
{
    std::vector<std::string> calls;
    CRecordingLive live("live", calls);
    runs.AttachLiveCollection(live);
    struct Case {
        const char* name;
        // Sets the refusal up; then the start or the move, which must be refused.
        std::function<void()> before;
        std::function<bool()> refused;
        // Whether the coordinator keeps an entry for the document afterwards. The first two cases
        // make one during their set-up; in the last two the refused call must not create one.
        bool held;
        bool stopAsked;
        ELiveRunPhase phase;
    };
    CKavDoc& doc = *rig.doc;
    // In the first case a step is under way and a stop is asked. An accepted start would clear
    // that stop, so finding it still asked shows the refusal came before anything was changed.
    const Case cases[] = {
        {"a Start while the document's step is under way",
         [&] {
             // A failed ASSERT leaves only this lambda, not the test; the loop would go on and
             // report the later mismatches as well.
             ASSERT_TRUE(doc.RunControl().BeginStep());
             runs.RequestStop(doc);
         },
         [&] { return doc.RunControl().StartLiveRun(runs, true); }, true, true, kIdle},
        {"a Step while its collection goes on",
         [&] { ASSERT_TRUE(runs.BeginCollecting(doc)); },
         [&] { return doc.RunControl().StartLiveRun(runs, false); }, true, false, kCollecting},
        {"a closed document's late collection end", [&] { runs.Forget(doc); },
         [&] { return runs.EndCollecting(doc); }, false, false, kIdle},
        {"a collection's end of a document never started", [] {}, [&] { return runs.EndCollecting(doc); }, false,
         false, kIdle},
    };
    for (const Case& c : cases) {
        runs.Forget(doc);
        c.before();
        // Read after the set-up, because the first case makes the document busy itself. The
        // refusal must leave this as it found it, whether true or false.
        const bool busy = doc.Reads().IsBusy();
        calls.clear();
        EXPECT_FALSE(c.refused()) << c.name;
        EXPECT_EQ(runs.Holds(doc), c.held) << c.name;
        EXPECT_EQ(runs.IsStopRequested(doc), c.stopAsked) << c.name;
        EXPECT_EQ(runs.Phase(doc), c.phase) << c.name;
        // The front element is read only if the check fails, and then the list has at least one
        // entry.
        EXPECT_TRUE(calls.empty()) << c.name << ": " << calls.front();
        EXPECT_EQ(doc.Reads().IsBusy(), busy) << c.name;
        EXPECT_EQ(doc.Reads().GetRunMode(), kRunStopped) << c.name;
        EXPECT_FALSE(doc.State().run.IsRunStarted()) << c.name;
        EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer)) << c.name;
        // Ends the step the set-up began; otherwise the next case's start could be refused for
        // this leftover step instead of its own reason.
        if (busy) {
            EXPECT_TRUE(doc.RunControl().EndStep()) << c.name;
        }
    }
    runs.DetachLiveCollection(live);
}

// Start all and Step all: each live document's run is armed by its run control and its first
// step is driven by the coordinator, once; a Step leaves the run stopped after it, a Start goes on.
TEST_F(LiveRunCoordinator, StartAllArmsEachRunAndDrivesItsFirstStepOnce)
{
    struct Case {
        const char* name;
        // A pointer to the member function lets one loop body run both commands.
        bool (CLiveRunCoordinator::*command)();
        int runMode;
        bool continues;
    };
    for (const Case& c : {Case{"start all", &CLiveRunCoordinator::StartAll, kRunRunning, true},
                          Case{"step all", &CLiveRunCoordinator::StepAll, kRunStopped, false}}) {
        CDocumentRig second;
        second.parts = rig.parts;
        SetUpLiveCollection(*second.doc, 60);
        // The coordinator sees both documents at once, since it asks for this list through the
        // fixture's lambda.
        documents = {rig.doc.get(), second.doc.get()};
        std::vector<std::string> calls;
        std::vector<CKavDoc*> stepped;
        class CSteps : public CRecordingLive {
        public:
            // A class local to a function cannot use that function's local variables, so both
            // lists are handed in by reference.
            CSteps(std::vector<std::string>& calls, std::vector<CKavDoc*>& stepped)
                : CRecordingLive("live", calls), m_stepped(stepped)
            {
            }
            void DoProcessingStep(CKavDoc& document) override
            {
                CRecordingLive::DoProcessingStep(document);
                m_stepped.push_back(&document);
                // Inside its step the document is busy, and the step is the run's only one.
                EXPECT_TRUE(document.Reads().IsBusy());
            }

        private:
            std::vector<CKavDoc*>& m_stepped;
        } live(calls, stepped);
        runs.AttachLiveCollection(live);
        // Asked before the command so that the check below can show a start over all documents
        // forgets an earlier stop.
        runs.RequestStop(*rig.doc);
        EXPECT_TRUE((runs.*c.command)()) << c.name;
        // Comparing the whole list checks two things: each document was stepped exactly once, and
        // in the order of the document list.
        EXPECT_EQ(stepped, (std::vector<CKavDoc*>{rig.doc.get(), second.doc.get()})) << c.name;
        for (CKavDoc* document : documents) {
            EXPECT_EQ(document->Reads().GetRunMode(), c.runMode) << c.name;
            EXPECT_EQ(document->RunControl().IsContinuingRun(), c.continues) << c.name;
            EXPECT_FALSE(runs.IsStopRequested(*document)) << c.name << ": a Stop before the Start is forgotten";
        }
        EXPECT_EQ(runs.Queue().GetStartMode(), c.continues ? CFtirQueue::kStartAll : CFtirQueue::kStepAll);
        runs.DetachLiveCollection(live);
        // The recording live collection never ends a step: the case ends them as the live side
        // would, so that the next case's Start finds no step under way.
        for (CKavDoc* document : documents) {
            document->RunControl().StopProcessing("end of case", false);
            EXPECT_TRUE(document->RunControl().EndStep()) << c.name;
        }
        // The second document is destroyed at the end of this pass, so the coordinator and the
        // list must both let go of it first.
        runs.Forget(*second.doc);
        documents = {rig.doc.get()};
    }
}

// The order matters because the release still concerns a document the live collection knows; after
// the forget it would not. The document is queued first, so the close also has a queue entry to
// remove.
TEST_F(LiveRunCoordinator, ACloseReleasesTheFtirBeforeTheLiveCollectionForgetsTheDocument)
{
    std::vector<std::string> calls;
    CRecordingLive live("live", calls);
    runs.AttachLiveCollection(live);
    ASSERT_TRUE(runs.WaitForFtir(*rig.doc));
    runs.Close(*rig.doc);
    EXPECT_EQ(calls, (std::vector<std::string>{"live release", "live forget"}));
    EXPECT_TRUE(runs.Queue().GetQueue().empty());
    EXPECT_EQ(runs.Phase(*rig.doc), kIdle);
    runs.DetachLiveCollection(live);
}

} // namespace
