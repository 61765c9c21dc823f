/*
 * Drives the signal processing dialog against a set of scripted algorithms and checks which of
 * them get set up, validated, selected or asked about. The fixture owns the recorder, the
 * algorithm set and the source, and builds its dialogs on pointers to them, so a test changes a
 * script or the source and reads the effect back from the same objects. Boxes and status texts end
 * up in the sandbox's recorder, which also holds the answers to questions, so answers have to be
 * queued before the dialog is accepted.
 */
#include "processing/ui/signal_processing_information_dialog.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "processing/ui/algorithms_list_box.h"
#include "tests/plotting/text/text_test_support.h"
#include "tests/processing/ui/scripted_algorithm.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

class SignalProcessingDialog : public testing::Test {
protected:
    // The application call has to come before Make(), because Qt widgets can only be constructed
    // once an application object exists.
    void SetUp() override
    {
        TestApplication();
        source.GetSourceParameters().Acquisition().SetDataKind(1);
        // The step is 15798 divided by 32768, about 0.482. The changeable resolution test derives
        // a laser wavenumber from it and requires that number to survive a change of step.
        source.GetSourceParameters().Axis().SetResolution(15798.0 / 32768.0);
    }

    // Uses the fixture's own set; a test that needs untouched scripts for each case passes its own
    // to the other overload.
    std::unique_ptr<CSignalProcessingInformationDialog> Make(bool changeable = false) { return Make(algorithms, changeable); }
    // The dialog gets the addresses of the source and of the set, so both must outlive it.
    // OnInitDialog() is called by hand, and the tests then drive the returned object directly
    // instead of running it modally.
    std::unique_ptr<CSignalProcessingInformationDialog> Make(CScriptedSet& set, bool changeable = false)
    {
        auto dialog = std::make_unique<CSignalProcessingInformationDialog>(
            &source, set.set.get(), source.GetSourceParameters().Axis().GetFrequencyRange(), changeable);
        dialog->OnInitDialog();
        return dialog;
    }

    // Keeps only the boxes with Yes and No buttons, in the order they came up, so a plain error
    // box is not counted as a question.
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> texts;
        for (const auto& e : sandbox.recorder.events)
            if (e.kind == CRecordingInteraction::Kind::Box && e.buttons == MessageButtons::YesNo) texts.push_back(e.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the sandbox outlives the algorithms and the
    // source.
    CTestSandbox sandbox;
    CScriptedSet algorithms;
    CInterferogram source;
};

// One algorithm has no row, and the row numbers equal the algorithm indices. Other tests lean on
// this when they pass an index to setCurrentRow().
TEST_F(SignalProcessingDialog, ListsEveryAlgorithmNotHiddenInIndexOrder)
{
    auto dialog = Make();
    CAlgorithmsListBox* list = dialog->GetList();
    ASSERT_EQ(list->count(), kAlgorithmCount - 1);
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_EQ(list->GetAlgorithmIndex(row), row);
        EXPECT_EQ(list->item(row)->text().toStdString(), algorithms.scripts[row]->name);
    }
    EXPECT_EQ(list->FindRow(kResultsStatisticsIndex), -1);
    // Selecting after the dialog was built shows that the check follows the algorithm's present
    // state, with no refresh of the list.
    algorithms[kClsIndex].SetSelected(true);
    EXPECT_EQ(list->GetCheck(kClsIndex), 1);
    EXPECT_EQ(list->GetCheck(kNeaNoiseIndex), 0);
    EXPECT_EQ(list->currentRow(), 0);
}

// One click on a box: how the script behaves, and the state and call counts expected afterwards.
struct ToggleCase {
    const char* what;
    bool selected;        // before the click
    bool setupSelects;    // the setup selects it
    bool setupAnswer;     // the setup asks for validation
    bool selectedAfter;
    int setupCalls;
    int validateCalls;
};

// An unselected algorithm goes through its setup, which may select it and, by its answer, ask for
// validation; a selected one is just switched off. The first case scripts a setup that would
// select and ask for validation, so its zero counts show that the setup did not run.
TEST_F(SignalProcessingDialog, AClickOnABoxSelectsThroughTheSetupOrDeselects)
{
    const ToggleCase cases[] = {
        {"a selected algorithm is deselected without its setup", true, true, true, false, 0, 0},
        {"set up and validated", false, true, true, true, 1, 1},
        {"already valid: selected without validation", false, true, false, true, 1, 0},
        {"setup cancelled", false, false, false, false, 1, 0},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder and the script are shared by the cases, so events and counts of the case
        // before have to be wiped.
        sandbox.recorder.Clear();
        CAlgorithmScript& script = *algorithms.scripts[kNeaNoiseIndex];
        script.setupCalls = script.validateCalls = 0;
        script.setupSelects = c.setupSelects;
        script.setupAnswer = c.setupAnswer;
        algorithms[kNeaNoiseIndex].SetSelected(c.selected);
        auto dialog = Make();
        dialog->ToggleRow(dialog->GetList()->FindRow(kNeaNoiseIndex));
        EXPECT_EQ(algorithms[kNeaNoiseIndex].IsSelected(), c.selectedAfter);
        EXPECT_EQ(script.setupCalls, c.setupCalls);
        EXPECT_EQ(script.validateCalls, c.validateCalls);
        // The setup is told that it runs in order to select; the Setup button passes 0 instead, as
        // the next test checks.
        if (c.setupCalls) {
            EXPECT_EQ(script.lastSetupSelecting, 1);
        }
        // A validation shows its text and then an empty one that clears it, hence two entries.
        if (c.validateCalls)
            EXPECT_EQ(sandbox.recorder.StatusTexts(), (Texts{"Validating NEA Noise parameters ...", ""}));
        else
            EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
    }
}

// The button runs the setup without the selecting flag, and the algorithm stays selected. A
// validation still follows, because the script's default answer asks for one.
TEST_F(SignalProcessingDialog, SetupButtonRunsThePlainSetupOfTheCurrentRow)
{
    auto dialog = Make();
    algorithms[kClsIndex].SetSelected(true);
    dialog->GetList()->setCurrentRow(kClsIndex);
    dialog->OnSetup();
    EXPECT_EQ(algorithms.scripts[kClsIndex]->lastSetupSelecting, 0);
    EXPECT_EQ(algorithms.scripts[kClsIndex]->validateCalls, 1);
    EXPECT_TRUE(algorithms[kClsIndex].IsSelected());
}

TEST_F(SignalProcessingDialog, ARowWithoutItsAlgorithmIsAnInternalErrorThatEndsTheAction)
{
    auto dialog = Make();
    // Row 2 now claims index 99, which belongs to no algorithm, so a lookup through this row finds
    // nothing.
    dialog->GetList()->SetRowIndex(2, 99);
    dialog->ToggleRow(2);
    dialog->GetList()->setCurrentRow(2);
    dialog->OnSetup();
    const Texts boxes = sandbox.recorder.BoxTexts();
    // One box comes from the click and one from the button: both actions report the error and stop
    // before a setup is called.
    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& box : boxes) EXPECT_NE(box.find("Internal application error."), std::string::npos) << box;
    for (const auto& script : algorithms.scripts) EXPECT_EQ(script->setupCalls, 0);
}

// One press of OK. The integers in the lists are algorithm indices, and validations supplies the
// results of successive validate calls of the failing algorithm.
struct OkCase {
    const char* what;
    std::vector<int> selected;
    std::vector<int> valid;
    int mustRevalidate;                   // index or -1
    std::deque<bool> validations;         // of the algorithm at failing
    int failing;                          // index or -1
    std::vector<MessageAnswer> answers;
    bool accepted;
    int questions;
    int validateCallsOfFailing;
};

// There is one pass for algorithms that are not valid and one for those that must be revalidated.
// In the last case the same algorithm fails in both, so it is validated twice and needs two Yes
// answers to get through. A No leaves the dialog unaccepted.
TEST_F(SignalProcessingDialog, OkValidatesAndAsksAboutEachFailure)
{
    const OkCase cases[] = {
        {"all valid", {kClsIndex, kNeaNoiseIndex}, {kClsIndex, kNeaNoiseIndex}, -1, {}, -1, {}, true, 0, 0},
        {"an invalid one is validated", {kClsIndex, kNeaNoiseIndex}, {kClsIndex}, -1, {true}, kNeaNoiseIndex, {}, true, 0, 1},
        {"a failure answered No keeps the dialog", {kClsIndex, kNeaNoiseIndex}, {kClsIndex}, -1, {false}, kNeaNoiseIndex,
         {MessageAnswer::No}, false, 1, 1},
        {"a failure answered Yes goes on", {kClsIndex, kNeaNoiseIndex}, {kClsIndex}, -1, {false}, kNeaNoiseIndex,
         {MessageAnswer::Yes}, true, 1, 1},
        {"a valid must-revalidate one is validated again", {kClsIndex, kAdaptiveBackgroundFilteringIndex},
         {kClsIndex, kAdaptiveBackgroundFilteringIndex}, kAdaptiveBackgroundFilteringIndex, {true},
         kAdaptiveBackgroundFilteringIndex, {}, true, 0, 1},
        {"failing in both passes is asked twice", {kClsIndex, kAdaptiveBackgroundFilteringIndex}, {kClsIndex},
         kAdaptiveBackgroundFilteringIndex, {false, false}, kAdaptiveBackgroundFilteringIndex,
         {MessageAnswer::Yes, MessageAnswer::Yes}, true, 2, 2},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case keeps selections, validity and call counts apart. It is
        // declared before the dialog, so it also outlives it.
        CScriptedSet set;
        sandbox.recorder.Clear();
        for (int i : c.selected) set[i].SetSelected(true);
        for (int i : c.valid) set[i].SetValid(true);
        if (c.mustRevalidate >= 0) set.scripts[c.mustRevalidate]->mustRevalidate = true;
        if (c.failing >= 0) set.scripts[c.failing]->validations = c.validations;
        // Queued ahead, since accept() asks its questions before it returns.
        for (MessageAnswer answer : c.answers) sandbox.recorder.QueueAnswer(answer);
        auto dialog = Make(set);
        dialog->accept();
        // A QDialog starts with the result Rejected, so an accept() that returned without
        // finishing the dialog also counts as not accepted.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(static_cast<int>(Questions().size()), c.questions);
        for (const std::string& q : Questions()) EXPECT_EQ(q, CSignalProcessingInformationDialog::kProceedText);
        if (c.failing >= 0) {
            EXPECT_EQ(set.scripts[c.failing]->validateCalls, c.validateCallsOfFailing);
            // After a failure the list is left on the row of the algorithm that failed.
            if (c.questions) {
                EXPECT_EQ(dialog->GetList()->currentRow(), dialog->GetList()->FindRow(c.failing));
            }
        }
        // The cases all mark CLS valid and none makes it must-revalidate, so it is not to be
        // validated in any of them.
        EXPECT_EQ(set.scripts[kClsIndex]->validateCalls, 0);
    }
}

// NEA Noise is selected but not valid, so it would be validated if the check for CLS came after
// the validations. The zero counts show that the check comes first.
TEST_F(SignalProcessingDialog, TheNeuralNetworkWithoutClsIsRefusedBeforeAnyValidation)
{
    algorithms[kNeuralNetworkIndex].SetSelected(true);
    algorithms[kNeaNoiseIndex].SetSelected(true);
    auto dialog = Make();
    dialog->accept();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(sandbox.recorder.BoxTexts(), Texts{CSignalProcessingInformationDialog::kNeuralNetworkWithoutClsText});
    for (const auto& script : algorithms.scripts) EXPECT_EQ(script->validateCalls, 0);
}

// Three methods share two radio buttons, as both Forman variants check IDC_FORMAN. A dialog
// accepted untouched must leave the stored method alone, or two passes would silently turn into
// one.
TEST_F(SignalProcessingDialog, PhaseCorrectionKeepsTwoPassFormanUntilAButtonIsPressed)
{
    struct Case {
        int method;
        int checked;
    };
    for (const Case& c : {Case{kPhaseMertz, CSignalProcessingInformationDialog::IDC_MERTZ},
                          Case{kPhaseFormanOnePass, CSignalProcessingInformationDialog::IDC_FORMAN},
                          Case{kPhaseFormanTwoPasses, CSignalProcessingInformationDialog::IDC_FORMAN}}) {
        SCOPED_TRACE(c.method);
        algorithms.set->SetPhaseCorrectionMethod(c.method);
        auto dialog = Make();
        EXPECT_TRUE(dialog->Control<QRadioButton>(c.checked)->isChecked());
        dialog->accept();
        EXPECT_EQ(algorithms.set->GetPhaseCorrectionMethod(), c.method);
    }
    // The loop leaves two-pass Forman set. Pressing Mertz and then Forman ends at one pass, and
    // both changes reach the set at the press, without an accept.
    auto dialog = Make();
    dialog->Control<QRadioButton>(CSignalProcessingInformationDialog::IDC_MERTZ)->click();
    EXPECT_EQ(algorithms.set->GetPhaseCorrectionMethod(), kPhaseMertz);
    dialog->Control<QRadioButton>(CSignalProcessingInformationDialog::IDC_FORMAN)->click();
    EXPECT_EQ(algorithms.set->GetPhaseCorrectionMethod(), kPhaseFormanOnePass);
}

TEST_F(SignalProcessingDialog, AFixedResolutionDisablesTheButtons)
{
    // The labels double from 0.5, so index 3 is the 4.0 button. It is shown as checked although
    // none of the buttons can be pressed.
    algorithms.set->SetResolutionIndex(3);
    auto dialog = Make(false);
    const char* labels[] = {"0.5", "1.0", "2.0", "4.0", "8.0", "16.0", "32.0"};
    for (int i = 0; i <= kMaxResolutionIndex; ++i) {
        // Button ids are consecutive, so the offset from the first id is the resolution index.
        auto* radio = dialog->Control<QRadioButton>(CSignalProcessingInformationDialog::IDC_RESOLUTION_FIRST + i);
        EXPECT_EQ(radio->text(), labels[i]);
        EXPECT_FALSE(radio->isEnabled());
        EXPECT_EQ(radio->isChecked(), i == 3);
    }
}

TEST_F(SignalProcessingDialog, AChangeableResolutionChangesTheSourceAtOnceAndCancelRestoresIt)
{
    // A copy, not a reference, so it keeps the old values while the dialog writes to the source.
    const CProcessingSourceParameters before = source.GetSourceParameters();
    const double laser = CFtirResolution(before.Axis().GetResolution()).GetLaserWaveNumber();
    {
        auto dialog = Make(true);
        dialog->Control<QRadioButton>(CSignalProcessingInformationDialog::IDC_RESOLUTION_FIRST + 4)->click();
        const CProcessingSourceParameters& now = source.GetSourceParameters();
        EXPECT_EQ(algorithms.set->GetResolutionIndex(), 4);
        EXPECT_EQ(CFtirResolution(now.Axis().GetResolution()).GetResolutionClass(), 4);
        // The step changes with the resolution class, but the laser wavenumber derived from it
        // must stay the same. The last wavenumber moves, and the dialog's processing range has to
        // follow the new axis.
        EXPECT_NEAR(CFtirResolution(now.Axis().GetResolution()).GetLaserWaveNumber(), laser, 1e-6);
        EXPECT_EQ(dialog->GetProcessingRange(), now.Axis().GetFrequencyRange());
        EXPECT_NE(now.Axis().GetLastWavenumber(), before.Axis().GetLastWavenumber());
        dialog->reject();
        EXPECT_DOUBLE_EQ(source.GetSourceParameters().Axis().GetResolution(), before.Axis().GetResolution());
        EXPECT_DOUBLE_EQ(source.GetSourceParameters().Axis().GetLastWavenumber(), before.Axis().GetLastWavenumber());
    }
    // Starts from the source that the cancelled dialog restored, so the class found at the end is
    // the work of this click and accept.
    auto dialog = Make(true);
    dialog->Control<QRadioButton>(CSignalProcessingInformationDialog::IDC_RESOLUTION_FIRST + 4)->click();
    dialog->accept();
    EXPECT_EQ(CFtirResolution(source.GetSourceParameters().Axis().GetResolution()).GetResolutionClass(), 4);
}

TEST_F(SignalProcessingDialog, Screenshot)
{
    algorithms[kClsIndex].SetSelected(true);
    algorithms[kWaterLineAlignmentIndex].SetSelected(true);
    auto dialog = Make(true);
    dialog->show();
    dialog->resize(520, 380);
    // Only the saving is checked here; the look of the dialog is not compared with anything.
    EXPECT_TRUE(SaveArtifact(dialog->grab().toImage(), "signal-processing.png"));
}

} // namespace
