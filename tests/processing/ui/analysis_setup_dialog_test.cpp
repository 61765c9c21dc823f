#include "processing/ui/analysis_setup_dialog.h"

#include "core/spectra/absorbance.h"
#include "platform/settings_store.h"
#include "tests/plotting/text/text_test_support.h"
#include "tests/processing/ui/scripted_algorithm.h"
#include "tests/processing/file-tools/interferogram_test_file.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/shown_report.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <deque>

namespace {

using Texts = std::vector<std::string>;
constexpr double kResolution = 15798.0 / 32768.0;

class AnalysisSetup : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created.
        TestApplication();
        source.GetSourceParameters().Acquisition().SetDataKind(kKindInterferogram);
        source.GetSourceParameters().Axis().SetResolution(kResolution);
        background = sandbox.Path("run.bgd");
        WriteInterferogramFile(background, 1, kResolution);
        // The setup file: CLS and the NEA noise test.
        CScriptedSet written;
        written[kClsIndex].SetSelected(true);
        written[kNeaNoiseIndex].SetSelected(true);
        spi = sandbox.Path("run.spi");
        ASSERT_TRUE(written.set->WriteToFile(spi, CShownReport()));
        chooser = [this](const std::string& title, bool open, const std::string&, const std::string&,
                         const std::string&) {
            asked.push_back(title + (open ? " (open)" : " (save)"));
            // An empty queue answers like a cancelled chooser; a queued path is used up by one
            // call.
            if (chosen.empty()) return std::string();
            std::string path = chosen.front();
            chosen.pop_front();
            return path;
        };
    }

    std::unique_ptr<CAnalysisSetupDialog> Open(CSpectrum* spectrum, const std::string& spiPath,
                                               const std::string& backgroundPath)
    {
        auto dialog = std::make_unique<CAnalysisSetupDialog>(spectrum, algorithms.set.get());
        dialog->SetFileChooser(chooser);
        dialog->SetSignalProcessingEditor(editor);
        // Counts its calls as well as answering, so a test can tell a check that refused from one
        // that never ran.
        dialog->SetBackgroundCheck([this](const CProcessingSourceParameters&, const CProcessingSourceParameters&) {
            ++checks;
            return backgroundPasses;
        });
        dialog->SetInitialPaths(spiPath, backgroundPath);
        dialog->OnInitDialog();
        return dialog;
    }
    QString Shown(CAnalysisSetupDialog& dialog, int id) { return dialog.Control<QLabel>(id)->text(); }

    CTestSandbox sandbox;
    CAnalysisSetupDialog::FileChooser chooser;
    // The "Edit..." dialog's stand-in; empty runs the real dialog.
    CAnalysisSetupDialog::SignalProcessingEditor editor;
    CScriptedSet algorithms;
    CInterferogram source;
    std::string background;
    std::string spi;
    std::deque<std::string> chosen;
    Texts asked;
    int checks = 0;
    bool backgroundPasses = true;
};

TEST_F(AnalysisSetup, OpensWithTheRememberedPathsAndReadsTheSet)
{
    ASSERT_TRUE(WriteProfileString("AnalysisSetupDialog", "SignalProcessingInformationFilePath", spi));
    ASSERT_TRUE(WriteProfileString("AnalysisSetupDialog", "BackgroundFilePath", background));
    // Empty arguments make the dialog fall back on the two paths stored above.
    auto dialog = Open(&source, "", "");
    EXPECT_TRUE(algorithms[kClsIndex].IsSelected());
    EXPECT_TRUE(algorithms[kNeaNoiseIndex].IsSelected());
    EXPECT_FALSE(algorithms[kEmissionRateIndex].IsSelected());
    EXPECT_EQ(Shown(*dialog, CAnalysisSetupDialog::IDC_SPI_PATH).toStdString(), spi);
    EXPECT_EQ(Shown(*dialog, CAnalysisSetupDialog::IDC_BACKGROUND_PATH).toStdString(), background);
    EXPECT_TRUE(dialog->Control<QWidget>(CAnalysisSetupDialog::IDC_BACKGROUND_BROWSE)->isEnabled());

    // Without remembered paths the current ones are shown; no background reads "None".
    WriteProfileString("AnalysisSetupDialog", "BackgroundFilePath", "");
    auto none = Open(&source, spi, "");
    EXPECT_EQ(Shown(*none, CAnalysisSetupDialog::IDC_BACKGROUND_PATH), "None");
    dialog->resize(640, 200);
    dialog->show();
    EXPECT_TRUE(SaveArtifact(dialog->grab().toImage(), "analysis-setup.png"));
}

TEST_F(AnalysisSetup, AnAbsorbanceSourceNeedsNoBackground)
{
    CAbsorbance absorbance;
    absorbance.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    absorbance.GetSourceParameters().Axis().SetResolution(kResolution);
    auto dialog = Open(&absorbance, spi, background);
    for (int id : {CAnalysisSetupDialog::IDC_BACKGROUND_GROUP, CAnalysisSetupDialog::IDC_BACKGROUND_PATH,
                   CAnalysisSetupDialog::IDC_BACKGROUND_BROWSE})
        EXPECT_FALSE(dialog->Control<QWidget>(id)->isEnabled()) << id;
    EXPECT_EQ(Shown(*dialog, CAnalysisSetupDialog::IDC_BACKGROUND_PATH), "");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A background path was passed in, yet for an absorbance source it is neither shown nor
    // checked.
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

TEST_F(AnalysisSetup, OkRefusesAMissingOrUnsuitableBackground)
{
    {
        auto dialog = Open(&source, spi, "");
        dialog->accept();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(sandbox.recorder.BoxTexts(), Texts{CAnalysisSetupDialog::kNoBackgroundText});
        EXPECT_EQ(dialog->focusWidget(), dialog->Control<QWidget>(CAnalysisSetupDialog::IDC_BACKGROUND_BROWSE));
    }
    backgroundPasses = false;
    auto dialog = Open(&source, spi, background);
    dialog->accept();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // The first dialog stopped at the missing path before reaching the check, so this one call
    // comes from the second dialog.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(dialog->focusWidget(), dialog->Control<QWidget>(CAnalysisSetupDialog::IDC_BACKGROUND_BROWSE));
    // Nothing was remembered.
    EXPECT_FALSE(UserValueExists("AnalysisSetupDialog", "BackgroundFilePath"));
}

TEST_F(AnalysisSetup, ABackgroundChosenHereForcesEveryAlgorithmToBeValidated)
{
    for (bool browse : {false, true}) {
        SCOPED_TRACE(browse);
        // The script outlives each dialog, so the count is cleared for the second round.
        algorithms.scripts[kClsIndex]->validateCalls = 0;
        // In the second round the first round's background path is already remembered, and
        // browsing picks the same file again. Choosing it is what forces validation, not a changed
        // path.
        auto dialog = Open(&source, spi, browse ? "" : background);
        // Marked valid after the set was read.
        algorithms[kClsIndex].SetValid(true);
        algorithms[kNeaNoiseIndex].SetValid(true);
        if (browse) {
            chosen = {background};
            dialog->OnBrowseBackground();
            EXPECT_EQ(asked.back(), "Select Background File (open)");
            EXPECT_TRUE(dialog->IsBackgroundChosen());
        }
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The algorithms were marked valid, so with a background given at opening OK validates
        // nothing: 0 calls. Browsing overrides those marks and CLS is validated once.
        EXPECT_EQ(algorithms.scripts[kClsIndex]->validateCalls, browse ? 1 : 0);
        EXPECT_EQ(GetProfileString("AnalysisSetupDialog", "BackgroundFilePath"), background);
        EXPECT_EQ(GetProfileString("AnalysisSetupDialog", "SignalProcessingInformationFilePath"), spi);
    }
}

TEST_F(AnalysisSetup, AFailedValidationKeepsTheDialogOpen)
{
    auto dialog = Open(&source, spi, background);
    // NEA noise is selected in the setup file and not yet valid, so OK has to validate it and gets
    // this refusal.
    algorithms.scripts[kNeaNoiseIndex]->validAnswer = false;
    dialog->accept();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Paths are stored only when OK succeeds, so a refused setup is not offered at the next
    // opening.
    EXPECT_FALSE(UserValueExists("AnalysisSetupDialog", "SignalProcessingInformationFilePath"));
}

TEST_F(AnalysisSetup, EditOnTruncatedSpectraAsksFirst)
{
    int edits = 0;
    editor = [&edits](CSpectrum*, CSignalProcessingInformation&, const CFrequencyRange&) {
        ++edits;
        // Answers like a cancelled edit, so no save follows.
        return false;
    };
    auto whole = Open(&source, spi, background);
    whole->OnEdit();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    // Truncated: the last wavenumber 100 cm-1 below the full range.
    source.GetSourceParameters().Axis().SetLastWavenumber(source.GetSourceParameters().Axis().GetLastWavenumber() - 100.0);
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        sandbox.recorder.Clear();
        // Queued before OnEdit, because the message box takes its answer as soon as it is shown.
        sandbox.recorder.QueueAnswer(answer);
        auto dialog = Open(&source, spi, background);
        dialog->OnEdit();
        EXPECT_EQ(sandbox.recorder.BoxTexts(), Texts{CAnalysisSetupDialog::kTruncatedText});
    }
    // One edit for the whole spectrum, none after No and one after Yes: 1 + 0 + 1 = 2.
    EXPECT_EQ(edits, 2);
}

TEST_F(AnalysisSetup, EditSavesTheEditedSetOrLeavesNoSetupFile)
{
    editor = [](CSpectrum*, CSignalProcessingInformation& copy, const CFrequencyRange&) {
        // The editor changes a copy of the set; returning true makes the dialog take the change
        // over.
        copy.GetAlgorithm(kEmissionRateIndex)->SetSelected(true);
        return true;
    };
    // Save cancelled: no setup file, the edited set stays.
    auto dialog = Open(&source, spi, background);
    dialog->OnEdit();
    EXPECT_EQ(asked, Texts{"Signal Processing Info File (save)"});
    // The file on disk no longer matches the edited set, so its path is dropped instead of being
    // shown beside different settings.
    EXPECT_EQ(dialog->GetSignalProcessingInformationFilePath(), "");
    EXPECT_EQ(Shown(*dialog, CAnalysisSetupDialog::IDC_SPI_PATH), "");
    EXPECT_TRUE(algorithms[kEmissionRateIndex].IsSelected());

    // Saved: the file holds the edited set and becomes the setup file.
    const std::string edited = sandbox.Path("edited.spi");
    chosen = {edited};
    auto again = Open(&source, spi, background);
    again->OnEdit();
    EXPECT_EQ(again->GetSignalProcessingInformationFilePath(), edited);
    // Emission rate has index 5, and a scripted algorithm's section is in the file only when it is
    // selected, so finding it proves that the edit was saved.
    EXPECT_NE(ReadTextFile(edited).find("[SCRIPTED_5]"), std::string::npos);
}

} // namespace
