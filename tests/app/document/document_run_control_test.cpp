// The run loop: pacing, the playback steps and their ends, frame moves, the reasons a run
// stops, a step that throws, live steps without the FTIR, and the menu wait.

#include "tests/app/document/document_test_support.h"

#include "app/document/document_command_ids.h"

#include "core/util/double_vector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

// Drives a document's run loop on a clock that the tests advance by hand, so pacing is checked to
// the millisecond without real waiting. The playback tests open a written data file, give a run
// command, let the clock run and then compare the current frame, the run mode, the tick timer and
// the log. An observer notes the frame number found in the data at each update, which shows what
// was really played and not just where the counter stands. The live tests put a scripted
// collection in the station's parts and count the steps it is asked for. The observer gets its
// document in SetUp, is registered once the file is open and must be removed before the fixture's
// members go.
class DocumentRunControl : public ::testing::Test {
protected:
    // A data file of five absorbance frames opened for viewing: playback at frame 1.
    void OpenFiveFrames()
    {
        // A failed ASSERT in this helper returns from the helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        path = sandbox.Path("five.dat");
        ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 5));
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(path));
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
        ASSERT_EQ(rig.doc->Reads().GetDocumentKind(), kAbsorbanceSourceDocument);
        ASSERT_EQ(rig.doc->Reads().GetCurrentFrame(), 1);
        // Registered last, so the updates made by opening the file are not among the recorded
        // frames.
        rig.doc->Reads().AddObserver(&watcher);
    }
    // The frame number each update shows (the first value of the frames written above).
    struct CShownFrames : IDocumentObserver {
        // Null until SetUp fills it in; OnUpdate dereferences it without a check, so the observer
        // must not be registered before that.
        CKavDoc* doc = nullptr;
        std::vector<int> frames;
        void OnUpdate(IDocumentObserver*, EUpdateHint) override
        {
            // Takes the number from the spectrum data and not from the frame counter, so a counter
            // that moves without its frame being loaded shows up as a mismatch.
            frames.push_back(static_cast<int>((*doc->Reads().GetProcessingSource()->GetData())[0]));
        }
    };
    void SetUp() override { watcher.doc = rig.doc.get(); }
    // The watcher is declared after the rig and so destroyed before it; without this call the
    // document would still hold a pointer to a dead observer. It also runs after tests that never
    // registered the watcher.
    void TearDown() override { rig.doc->Reads().RemoveObserver(&watcher); }

    // Members are built in this order and destroyed in reverse, so the sandbox and the log exist
    // for the whole life of the rig and its document.
    CTestSandbox sandbox;
    CStatusLines log;
    CDocumentRig rig;
    CShownFrames watcher;
    std::string path;
};

TEST_F(DocumentRunControl, PlaybackIsPacedAndItsFirstStepRunsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 2) << "no wait for the first tick";
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), CDocumentRunControl::kPlaybackInterval);
    // 1499 ms leave frame 2 in place and one more brings frame 3, which puts the second step at
    // exactly 1500 ms after the first.
    rig.clock.Advance(1499);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 2);
    rig.clock.Advance(1);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 3);
    rig.doc->RunControl().OnStop();
    EXPECT_TRUE(log.Has("Stop requested by user"));
    // Goes on from frame 3, where the stop left it: 200 ms later one step has been made, to frame
    // 4, and running the clock out ends the run at frame 5.
    rig.doc->RunControl().OnFastForward();
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), CDocumentRunControl::kFastForwardInterval);
    rig.clock.Advance(200);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 4);
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 5);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
}

// While a step is under way (a frame's processing lets events through) the run commands and the
// timer's tick make nothing: each command answers false (the macro's Start sees it), and the
// frame, the step, the phase and the timer stay as the step has them.
TEST_F(DocumentRunControl, RunCommandsAndTicksDuringAStepAreRefusedAndChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    // Frame 3 has neighbours on both sides, so a Step would give 4 and a Backstep 2; a frame that
    // stays at 3 proves the refusal and not an end of the file.
    ASSERT_TRUE(rig.doc->RunControl().MoveToFrame(3));
    struct Case {
        const char* name;
        std::function<bool()> command;
    };
    CKavDoc& doc = *rig.doc;
    const Case cases[] = {
        {"Start", [&] { return doc.OnRunCommand(ID_DOC_RUN_START); }},
        {"Step", [&] { return doc.OnRunCommand(ID_DOC_RUN_STEP); }},
        {"Backstep", [&] { return doc.OnRunCommand(ID_DOC_RUN_BACKSTEP); }},
        {"Start of this document alone", [&] { return doc.RunControl().StartProcessing(); }},
        {"the timer's tick", [&] {
             // The tick has no result of its own, so the lambda supplies the false that the shared
             // check below expects of each case.
             doc.RunControl().OnDocumentTimer();
             return false;
         }},
    };
    for (const Case& c : cases) {
        // Opens a step by hand, which puts the document in the state it has while a frame is being
        // processed, without needing a real one to call back into the test.
        ASSERT_TRUE(doc.RunControl().BeginStep()) << c.name;
        watcher.frames.clear();
        EXPECT_FALSE(c.command()) << c.name;
        EXPECT_EQ(doc.Reads().GetCurrentFrame(), 3) << c.name;
        EXPECT_TRUE(watcher.frames.empty()) << c.name << ": a frame was played inside the step";
        EXPECT_TRUE(doc.Reads().IsBusy()) << c.name << ": the step under way was ended by another";
        EXPECT_EQ(doc.Reads().GetRunMode(), kRunStopped) << c.name;
        EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer)) << c.name;
        // Succeeds only if the step opened above is still under way, and leaves the document idle
        // for the next case.
        EXPECT_TRUE(doc.RunControl().EndStep()) << c.name;
    }
    // Once the step is over, the same commands are made.
    EXPECT_TRUE(doc.OnRunCommand(ID_DOC_RUN_STEP));
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 4);
    EXPECT_TRUE(doc.OnRunCommand(ID_DOC_RUN_BACKSTEP));
    EXPECT_EQ(doc.Reads().GetCurrentFrame(), 3);
    EXPECT_FALSE(doc.Reads().IsBusy());
}

TEST_F(DocumentRunControl, RewindFromFiveShowsFourThreeTwoOneAndStopsAtTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    rig.doc->RunControl().MoveToFrame(5);
    // Drops the updates of the move to frame 5, so that the list holds the rewind alone.
    watcher.frames.clear();
    rig.doc->RunControl().OnRewind();
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunRewind);
    EXPECT_EQ(rig.target.GetTimerPeriod(IDocumentEventTarget::kTickTimer), CDocumentRunControl::kRewindInterval);
    ASSERT_TRUE(rig.clock.RunUntilIdle());
    // Frame 1 comes twice: once when reached from 2, and once more as the run ends there. Four
    // moves and that ending make five updates, which matches the five rewind intervals on the
    // clock.
    EXPECT_EQ(watcher.frames, (std::vector<int>{4, 3, 2, 1, 1}));
    EXPECT_EQ(rig.clock.NowMs(), 5 * CDocumentRunControl::kRewindInterval);
    EXPECT_TRUE(log.Has("Stop as part of rewind implementation"));
    EXPECT_TRUE(log.Has("Stop playback since in reverse at frame 1"));
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 1);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
}

TEST_F(DocumentRunControl, StartAtTheLastFrameStopsThereAndKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    rig.doc->RunControl().MoveToFrame(5);
    // The command is accepted although nothing is left to play; the run finds its end in the step
    // made at once, so no tick timer remains afterwards.
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    EXPECT_TRUE(log.Has("Stop playback since the current frame number is larger than the last frame number"));
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 5);
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
    EXPECT_TRUE(rig.clock.RunUntilIdle());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 5);
}

TEST_F(DocumentRunControl, MoveToFrameLandsOnItsTargetAndClampsTheRest)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    struct Case {
        int target, shown, direction;
    };
    // The cases run on one document, each from where the last one ended. Targets 0 and -4 land on
    // frame 1 and 99 on frame 5. Landing on the first frame leaves direction 1, the value for
    // reverse, and the later cases show that it goes back to 0.
    for (const Case& c : {Case{3, 3, 0}, Case{1, 1, 1}, Case{0, 1, 1}, Case{99, 5, 0}, Case{-4, 1, 1}, Case{5, 5, 0}}) {
        watcher.frames.clear();
        rig.doc->RunControl().MoveToFrame(c.target);
        EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), c.shown) << c.target;
        // Compares the last update alone, since a move may show another frame on its way to the
        // target.
        EXPECT_EQ(watcher.frames.back(), c.shown) << c.target;
        EXPECT_EQ(rig.doc->State().run.PlaybackDirection(), c.direction) << c.target;
        EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
    }
}

TEST_F(DocumentRunControl, PlaybackOfAShortFileStaysWithinItsFramesWithoutARefusedMove)
{
    // The neighbour a move to the first frame starts from, and the end of a run forward or in
    // reverse, in files too short to have a second frame or a frame between.
    for (const int frames : {1, 2, 3}) {
        SCOPED_TRACE(frames);
        // A new rig for each length keeps the frame, direction and phase of one file out of the
        // next; the sandbox and the log stay shared, so the check after the loop covers all three
        // files.
        CDocumentRig played;
        const std::string file = sandbox.Path("frames" + std::to_string(frames) + ".dat");
        ASSERT_TRUE(WriteSpectrumFile(file, kKindAbsorbance, frames));
        ASSERT_TRUE(played.doc->Opening().OnOpenDocument(file));
        ASSERT_TRUE(played.doc->Opening().LocateSourceFiles());
        CShownFrames shown;
        shown.doc = played.doc.get();
        played.doc->Reads().AddObserver(&shown);
        CDocumentRunControl& run = played.doc->RunControl();
        run.MoveToFrame(frames);
        EXPECT_EQ(played.doc->Reads().GetCurrentFrame(), frames);
        // With one frame there is no frame 2 to come back from, so this move must manage without
        // its usual neighbour.
        run.MoveToFrame(1);
        EXPECT_EQ(played.doc->Reads().GetCurrentFrame(), 1);
        EXPECT_EQ(shown.frames.back(), 1);
        EXPECT_TRUE(run.OnStart());
        ASSERT_TRUE(played.clock.RunUntilIdle());
        EXPECT_EQ(played.doc->Reads().GetCurrentFrame(), frames) << "a run forward ends at the last";
        run.OnRewind();
        ASSERT_TRUE(played.clock.RunUntilIdle());
        EXPECT_EQ(played.doc->Reads().GetCurrentFrame(), 1) << "a rewind ends at the first";
        // Looks at each frame shown on the way and not just the last, so a passing visit to frame
        // 0 or to one past the end would be caught.
        for (const int frame : shown.frames) {
            EXPECT_GE(frame, 1);
            EXPECT_LE(frame, frames);
        }
        EXPECT_FALSE(played.doc->Reads().IsBusy());
        played.doc->Reads().RemoveObserver(&shown);
    }
    // A refused move of the run state logs a line with this prefix; rfind from position 0 gives 0
    // exactly when the line begins with it.
    for (const std::string& line : log.lines)
        EXPECT_NE(line.rfind("Run of the document: ", 0), 0u) << line;
}

TEST_F(DocumentRunControl, AFrameThatCannotBeReadStopsPlayback)
{
    ASSERT_NO_FATAL_FAILURE(OpenFiveFrames());
    // Cut after the opening, so the document has already taken the file as one of five frames and
    // meets the shortage when it reads frame 5.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    rig.doc->RunControl().MoveToFrame(5);
    EXPECT_TRUE(log.Has("Stop playback since reading spectrum data failed"));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
}

// A live step that does whatever the test asks.
class CScriptedLive : public ILiveCollection {
public:
    // May be left empty, in which case a live step is counted and does nothing else.
    std::function<void(CKavDoc&)> step;
    int steps = 0;
    int nested = 0;
    bool inside = false;
    void DoProcessingStep(CKavDoc& document) override
    {
        ++steps;
        // Still true here means that an earlier call has not returned, so this one was entered
        // from within it.
        if (inside)
            ++nested;
        inside = true;
        if (step)
            step(document);
        inside = false;
    }
};

// A scripted live collection given to the rig's station.
struct CInstalledLive {
    // The member initializer has already created the collection when this body runs, so the
    // station gets a valid pointer.
    explicit CInstalledLive(CDocumentRig& rig) : parts(*rig.parts) { parts.live = live.get(); }
    // The body runs before the members are destroyed, so the station lets go of the pointer while
    // the collection still exists.
    ~CInstalledLive() { parts.live = nullptr; }
    CTestStationParts& parts;
    std::unique_ptr<CScriptedLive> live = std::make_unique<CScriptedLive>();
};

TEST_F(DocumentRunControl, AStepThatThrowsStopsTheRunAndLeavesTheDocumentIdle)
{
    CInstalledLive installed(rig);
    // Longer than the 255 characters of the message that are kept: of 300 only 255 follow the
    // "Exception: " prefix, which is not counted in them.
    const std::string message(300, 'x');
    installed.live->step = [&](CKavDoc&) { throw std::runtime_error(message); };
    SetUpLiveCollection(*rig.doc, 60);
    // Still answers true: the run loop catches the exception, and the failure shows in the status
    // line, the log and the stopped run.
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    EXPECT_EQ(sandbox.recorder.StatusTexts().front(), "Exception: " + std::string(255, 'x'));
    EXPECT_TRUE(log.Has("Exception: " + std::string(255, 'x')));
    EXPECT_TRUE(log.Has("Stop due to unhandled exception"));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
}

TEST_F(DocumentRunControl, WithoutLiveCollectionALiveStepSaysSoAndStops)
{
    // No scripted collection is installed in this test, so the step has nothing to collect with
    // and must report that and end the run.
    SetUpLiveCollection(*rig.doc, 60);
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"The FTIR server is not available"});
    EXPECT_TRUE(log.Has("Stop collection since starting collection failed"));
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
}

TEST_F(DocumentRunControl, ALiveRunStepsOncePerCollectionPeriodAndBackToBackWithoutOne)
{
    struct Case {
        int period, ticks;
    };
    for (const Case& c : {Case{120, 120}, Case{1, 1}, Case{0, 0}}) {
        // Declared before the second rig, so the collection outlives the document that steps it.
        CInstalledLive installed(rig);
        CDocumentRig live;
        live.parts = rig.parts;
        SetUpLiveCollection(*live.doc, c.period);
        EXPECT_TRUE(live.doc->RunControl().StartProcessing());
        // The period is carried over as a number of ticks, so 120 waits 120 ticks between steps
        // and 0 waits none. The step counted below is the one made at the start, as the clock has
        // not moved.
        EXPECT_EQ(live.doc->State().run.TicksPerStep(), c.ticks) << c.period;
        EXPECT_EQ(live.doc->State().run.TimerInterval(), CDocumentRunControl::kCollectionTimerInterval);
        EXPECT_EQ(installed.live->steps, 1);
    }
}

// A step that pumps messages while the menu wait is armed gets no second step inside it, and a
// run stopped meanwhile gets none afterwards.
TEST_F(DocumentRunControl, TheMenuWaitNeverEntersAStepInProgressNorAddsOneToAStoppedRun)
{
    CInstalledLive installed(rig);
    SetUpLiveCollection(*rig.doc, 1);
    int stepNumber = 0;
    installed.live->step = [&](CKavDoc& document) {
        ++stepNumber;
        if (stepNumber == 2) {
            // The step of the tick that armed the menu wait: the menu closes while it pumps.
            rig.windows.menuOpen = false;
            // Time passes inside the step, so a timer due within these 600 ms fires while the step
            // has not yet returned; this is where a nested step would happen.
            rig.clock.Advance(600);
            document.RunControl().StopProcessing("Stop requested by user", true);
        }
        // The collection completes and the next one is waited for, as long as the run goes on.
        document.RunControl().EndStep();
        // The first step finds the run continuing and sets the timer for the second; the second
        // has just stopped the run, so it must not set it again.
        if (document.RunControl().IsContinuingRun())
            document.RunControl().StartStepTimer();
    };
    EXPECT_TRUE(rig.doc->RunControl().StartProcessing());
    ASSERT_EQ(installed.live->steps, 1);
    rig.windows.menuOpen = true;
    rig.clock.Advance(1000);
    EXPECT_EQ(installed.live->steps, 2);
    EXPECT_EQ(installed.live->nested, 0);
    EXPECT_TRUE(sandbox.recorder.StatusTexts().size() > 0);
    rig.clock.Advance(5000);
    EXPECT_EQ(installed.live->steps, 2) << "the stopped run gets no step from the menu wait";
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kMenuWaitTimer));
}

TEST_F(DocumentRunControl, EndWithoutSavedResultsStaysOutOfPlayback)
{
    // The message box is looked for in this sandbox's recorder, while the log lines still come
    // from the fixture's.
    CTestSandbox other;
    CDocumentRig processing;
    processing.doc->OnNewDocument();
    processing.doc->SetDocumentType(2);
    CKavDocTestAccess::SetSourceFrames(*processing.doc, 5);
    CKavDocTestAccess::SetState(*processing.doc, kProcessingDocument, false, 0, 2, false, true);
    processing.doc->RunControl().OnEnd();
    EXPECT_EQ(other.recorder.BoxTexts(),
              std::vector<std::string>{
                  "Cannot change to playback in a results document when the results data is not being saved."});
    EXPECT_FALSE(processing.doc->Reads().IsPlaybackMode());
    EXPECT_TRUE(log.Has("Stop since End button was pressed"));
}

} // namespace
