// Which run commands a data document enables in each state, and the refusals of commands that
// do not fit the state.

#include "tests/app/document/document_test_support.h"

#include <gtest/gtest.h>

namespace {

// Puts a document into a chosen state through the test access, then either asks which run commands
// it handles and enables or sends a command and checks what is refused. The first test drives a
// table of states through the same seven commands. The later tests each take one refusal and
// compare the exact message boxes kept by the sandbox's recorder, or the handled flags, and where
// a command was sent they also check that the run state did not move. The rig's document list and
// DCS fakes stand in for the rest of the station.
struct EnablingCase {
    const char* name;
    int kind;
    bool playback;
    int runMode;
    int frame;
    bool busy;
    bool started;
    bool otherBusy;
    // Start, Stop, Step, Backstep, Fast Forward, Rewind, End.
    std::array<bool, 7> enabled;
};

// Stop is offered when there is something to stop: this document's run, its step, or for a live
// document (whose Stop stops them all) another document's; a new document offers Start alone.
TEST(DocumentCommands, RunCommandsAreEnabledByKindPlaybackRunModeFrameAndBusy)
{
    // One-letter names keep each row readable as a truth table. After the name come kind,
    // playback, run mode, frame, busy, started and otherBusy, then the seven expected answers.
    constexpr bool T = true, F = false;
    // Frame numbers are read against the five source frames set in the loop: 3 is a middle frame
    // and 5 the last. So in playback at frame 5 Start, Step, Fast Forward and End go off while
    // Backstep and Rewind stay on, and at frame 1 it is Backstep and Rewind that go off.
    const EnablingCase cases[] = {
        {"background, new", 0, F, 0, 0, F, F, F, {T, F, T, F, F, F, F}},
        {"background, running", 0, F, 1, 1, T, T, F, {F, T, F, F, F, F, F}},
        {"background, started and stopped", 0, F, 0, 1, F, T, F, {F, F, F, F, F, F, F}},
        {"background, in playback", 0, T, 0, 1, F, T, F, {F, F, F, F, F, F, F}},
        {"processing, new", 2, F, 0, 0, F, F, F, {T, F, T, F, F, F, F}},
        {"processing, stopped at frame 3", 2, F, 0, 3, F, T, F, {T, F, T, F, F, F, T}},
        {"processing, this one busy", 2, F, 0, 3, T, T, F, {F, T, F, F, F, F, T}},
        {"processing, another busy", 2, F, 0, 3, F, T, T, {F, T, F, F, F, F, T}},
        {"processing, running", 2, F, 1, 3, F, T, F, {F, T, F, F, F, F, T}},
        {"playback, middle frame", 2, T, 0, 3, F, T, F, {T, F, T, T, T, T, F}},
        {"playback, another busy", 2, T, 0, 3, F, T, T, {T, F, T, T, T, T, F}},
        {"playback, last frame", 2, T, 0, 5, F, T, F, {F, F, F, T, F, T, F}},
        {"playback, first frame", 2, T, 0, 1, F, T, F, {T, F, T, F, T, F, F}},
        {"playback, no frame yet", 6, T, 0, 0, F, F, F, {T, F, T, F, T, F, F}},
        {"playback, fast forward", 3, T, 2, 3, F, T, F, {T, T, T, T, F, T, F}},
        {"playback, rewind", 5, T, 3, 3, F, T, F, {T, T, T, T, T, F, F}},
    };
    // The order must match the enabled array, because one index i picks the command, its named
    // twin and the expected answer.
    const int ids[] = {ID_DOC_RUN_START, ID_DOC_RUN_STOP, ID_DOC_RUN_STEP, ID_DOC_RUN_BACKSTEP,
                       ID_DOC_RUN_FAST_FORWARD, ID_DOC_RUN_REWIND, ID_DOC_RUN_END};
    // The 0 keeps Backstep's place in the order; it has no named command here, and the loop skips
    // it.
    const int named[] = {ID_NAMED_START, ID_NAMED_STOP, ID_NAMED_STEP, 0, ID_NAMED_FAST_FORWARD, ID_NAMED_REWIND,
                         ID_NAMED_END};
    CTestSandbox sandbox;
    for (const EnablingCase& c : cases) {
        CDocumentRig rig;
        CKavDocTestAccess::SetSourceFrames(*rig.doc, 5);
        CKavDocTestAccess::SetState(*rig.doc, c.kind, c.playback, c.runMode, c.frame, c.busy, c.started);
        // The two answers are kept opposite, so the document cannot see another one busy and all
        // idle at once. Capturing c by reference is fine because the row outlives the rig.
        rig.documents.anyBusy = [&c] { return c.otherBusy; };
        rig.documents.allIdle = [&c] { return !c.otherBusy; };
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_TRUE(rig.doc->HandlesCommand(ids[i]));
            EXPECT_EQ(rig.doc->IsCommandEnabled(ids[i]), c.enabled[i]) << c.name << ", command " << ids[i];
            // The named Stop is open to callers whatever the state; the menu's follows the run.
            if (named[i] != 0) {
                // For kinds other than 0 the named Stop is expected on even where the row says
                // off: in "processing, new" the menu's Stop is off and the named one on. For kind
                // 0 both follow the row.
                EXPECT_EQ(rig.doc->IsCommandEnabled(named[i]), (named[i] == ID_NAMED_STOP && c.kind != 0) || c.enabled[i])
                    << c.name << ", command " << named[i];
            }
        }
    }
}

// Kind 7 lies just past the highest kind used in the table above. Start is then neither handled
// nor carried out, while a setup command is still handled, so the kind switches off the run
// commands and not the whole document. The id 12345 shows that an unknown command is not claimed
// either.
TEST(DocumentCommands, AKindOutsideTheTableLeavesTheRunCommandsAlone)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    CKavDocTestAccess::SetState(*rig.doc, 7, false, 0, 0, false);
    EXPECT_FALSE(rig.doc->HandlesCommand(ID_DOC_RUN_START));
    EXPECT_FALSE(rig.doc->OnCommand(ID_DOC_RUN_START));
    EXPECT_TRUE(rig.doc->HandlesCommand(ID_SETUP_PROCESSING_SOURCE));
    EXPECT_FALSE(rig.doc->HandlesCommand(12345));
}

// Sends the commands straight to OnCommand without asking whether they are enabled, so the refusal
// must come from the handling itself. Frame 3 of 5 leaves room to move both ways, which makes the
// missing playback mode the only reason to refuse.
TEST(DocumentCommands, PlaybackCommandsOutsidePlaybackAreRefused)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    CKavDocTestAccess::SetSourceFrames(*rig.doc, 5);
    CKavDocTestAccess::SetState(*rig.doc, 2, false, 0, 3, false, true);
    CKavDocTestAccess::SetOpenedFromFile(*rig.doc, true);
    rig.doc->OnCommand(ID_DOC_RUN_BACKSTEP);
    rig.doc->OnCommand(ID_DOC_RUN_FAST_FORWARD);
    rig.doc->OnCommand(ID_DOC_RUN_REWIND);
    // The whole list is compared: one box for each command, in the order sent, and nothing else.
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{"Cannot enter Backstep when not in playback mode.",
                                        "Cannot enter Fast Forward when not in playback mode.",
                                        "Cannot enter Rewind when not in playback mode."}));
    // A refused command must leave no trace: not busy, still at frame 3, stopped, and no tick
    // timer armed that would step later.
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 3);
    EXPECT_EQ(rig.doc->Reads().GetRunMode(), kRunStopped);
    EXPECT_FALSE(rig.target.IsTimerSet(IDocumentEventTarget::kTickTimer));
}

// The document has source frames but no analysis setup, so the start ends in a single box, and
// frame 0 shows that no frame was taken.
TEST(DocumentCommands, AProcessingDocumentWithoutItsAnalysisSetupDoesNotStart)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    rig.doc->OnNewDocument();
    rig.doc->SetDocumentType(3);
    CKavDocTestAccess::SetSourceFrames(*rig.doc, 5);
    rig.doc->OnCommand(ID_DOC_RUN_START);
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"Analysis setup must be completed to proceed."});
    EXPECT_FALSE(rig.doc->Reads().IsBusy());
    EXPECT_FALSE(rig.doc->Reads().IsRunStarted());
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 0);
}

TEST(DocumentCommands, ADcsChannelOfAChemicalNoDocumentCalculatesRefusesTheStart)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    rig.doc->OnNewDocument();
    rig.doc->SetDocumentType(3);
    CKavDocTestAccess::SetSourceFrames(*rig.doc, 5);
    // Takes away the refusal of the test above, so that the boxes below come from the channel
    // check alone.
    CKavDocTestAccess::SetAnalysisSetUp(*rig.doc, true);
    rig.dcs.present = true;
    // The two status names are assigned but draw no message, as they are not chemicals, and
    // Ammonia is detected. That leaves Methane and Ozone, reported in the order of assignment,
    // each in its own box.
    rig.dcs.assignedNames = {"Hardware Status", "Methane", "Chemical Status", "Ozone", "Ammonia"};
    rig.dcs.detectedNames = {"Ammonia"};
    EXPECT_FALSE(rig.doc->RunControl().CheckReadyToStart());
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "Methane is assigned to a DCS channel but is not being calculated in any document.",
                  "Ozone is assigned to a DCS channel but is not being calculated in any document."}));
    // Only the detected names change on the same rig, so the check has to read them afresh at each
    // call instead of keeping its first answer.
    rig.dcs.detectedNames = {"Ammonia", "Methane", "Ozone"};
    EXPECT_TRUE(rig.doc->RunControl().CheckReadyToStart());
}

} // namespace
