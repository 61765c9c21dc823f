/*
 * Tests the dialog that computes spectrum files from interferogram files, with real files that
 * WriteRun puts into the sandbox. The tests seed the profile, choose files through the dialog's
 * methods and click Create, which returns once the run has ended, so status texts, output files
 * and profile entries can be checked right after the click. The profile is written after a
 * successful run and must stay untouched when a check refuses or the run is stopped. Stopping is
 * done from inside the run, by an interaction whose message pump clicks the button.
 */
#include "setup/file-tools/ui/lib_dlg.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "core/util/progress_display.h"
#include "platform/settings_store.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Seeding and checking share this section name; a seed under another name would never reach the
// dialog.
constexpr const char* kDialogSection = "CreateSpectrumFileDialog";

// A 4 cm-1 class interferogram file: a damped cosine burst at index 256.
void WriteRun(const std::string& path, int frames)
{
    // Works out to about 3.857 cm-1.
    const double resolution = 15798.0 * 8.0 / 32768.0;
    const int n = 4096;
    CInterferogram s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().SetDataKind(kKindInterferogram);
    p.Axis().SetFrequencyAxis(resolution, n, 0.0, kKindInterferogram);
    // The frame count goes into the header before it is written; for a four-frame file the dialog
    // then offers 4 as the last signal interferogram.
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:00:00");
    // At i = 256 the envelope is 1, and 50 samples away it has fallen to exp(-12.5), about
    // 0.000004. The small sine keeps the samples beyond the burst from being practically zero.
    for (int i = 0; i < n; ++i) {
        const double d = i - 256;
        s.GetCollectionBuffer()[static_cast<uint32_t>(i)] =
            static_cast<float>(std::exp(-d * d / 200.0) * std::cos(0.7 * d) + 0.001 * std::sin(0.31 * i));
    }
    CKavFile& f = *s.GetFile();
    // The order matters: open, write the header, then append the frames. A failed ASSERT leaves
    // this helper but not the calling test, which goes on with the failure recorded.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(s.WriteHeaderToFile());
    // Frames are numbered from 1, and their scan times lie 60 apart so that they differ.
    for (int fr = 1; fr <= frames; ++fr) {
        s.GetScanHeader().SetScanNumber(static_cast<uint16_t>(fr));
        s.GetScanHeader().SetScansCoAdded(4);
        s.GetScanHeader().SetScanTime(1773568800 + 60 * fr);
        ASSERT_TRUE(s.WriteFrame(f, path));
    }
    f.Close();
}

// Clicks the dialog's Create button, which acts as Stop during a run, at one chosen pump. With a
// null dialog or the initial stopAt of -1 it merely records, so pumps during the set-up do no
// harm.
struct SStopInPump : CRecordingInteraction {
    CToolDialog* dialog = nullptr;
    int stopAt = -1;
    void PumpMessages() override
    {
        CRecordingInteraction::PumpMessages();
        // The test is for equality, so later pumps of the same run do not click again.
        if (dialog && pumps == stopAt) dialog->CreateButton()->click();
    }
};

} // namespace

TEST(CreateSpectrumFileDialog, TheProfileOpensAsStoredWithItsMends)
{
    CTestSandbox box;
    struct Case { const char* method; EPhaseMethod shown; };
    for (const Case& c : {Case{"Mertz", EPhaseMethod::FormanOnePass}, Case{"2PassForman", EPhaseMethod::FormanTwoPasses},
                          Case{"1PassForman", EPhaseMethod::FormanOnePass}}) {
        // The stored method is read when a dialog is constructed, so each case writes first and
        // builds a new one. A stored "Mertz" comes up as one-pass Forman; the other two names come
        // up as themselves.
        WriteProfileString(kDialogSection, "SingleBeamMethod", c.method);
        CLibDlg dialog;
        EXPECT_TRUE(dialog.MethodButton(c.shown)->isChecked()) << c.method;
    }
    // Type 9 is not in the list and falls back to index 0. Co-adding and separate files exclude
    // each other, so with both stored as 1 co-adding wins.
    WriteProfileInt(kDialogSection, "SpectrumType", 9);
    WriteProfileInt(kDialogSection, "CoaddSignalInterferograms", 1);
    WriteProfileInt(kDialogSection, "SignalSeparateFiles", 1);
    // A stored background file that is gone is reported in a message box, and its path is dropped
    // from the request.
    WriteProfileString(kDialogSection, "BackgroundFile", box.Path("gone.bgd"));
    CLibDlg dialog;
    EXPECT_EQ(dialog.TypeList()->currentIndex(), 0);
    EXPECT_TRUE(dialog.CoAddBox()->isChecked());
    EXPECT_FALSE(dialog.SeparateBox()->isChecked());
    EXPECT_FALSE(dialog.Request().separateFiles);
    EXPECT_TRUE(dialog.Request().backgroundPath.empty());
    // The ASSERT guards back(), which must not be called on an empty vector.
    ASSERT_FALSE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "An error occurred trying to open the background file that had been selected the last time this dialog "
              "was displayed.\n\nFile: " + box.Path("gone.bgd") + "\n\nSpecify a new file path on the dialog.");
    // Type 3 clears and disables co-adding even though the profile had it on.
    dialog.TypeList()->setCurrentIndex(3);
    EXPECT_FALSE(dialog.CoAddBox()->isChecked());
    EXPECT_FALSE(dialog.CoAddBox()->isEnabled());
}

TEST(CreateSpectrumFileDialog, ARunWritesTheSpectraAndThenTheProfile)
{
    CTestSandbox box;
    // Different frame counts, 4 and 2, keep the signal and background ranges from being confused.
    WriteRun(box.Path("run.dat"), 4);
    WriteRun(box.Path("run.bgd"), 2);
    CLibDlg dialog;
    dialog.TypeList()->setCurrentIndex(1);
    dialog.ChooseBackground(box.Path("run.bgd"));
    dialog.ChooseSignalFiles({box.Path("run.dat")});
    EXPECT_EQ(dialog.Box(EToolFocus::LastSignalBox)->text(), "4");
    dialog.Box(EToolFocus::LastBackgroundBox)->setText("2");
    dialog.ChooseOutput(box.Path("out.spc"));
    dialog.MethodButton(EPhaseMethod::Mertz)->click();
    dialog.TruncateBox()->click();
    dialog.Box(EToolFocus::TruncateEndBox)->setText("0");
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    // The dialog has to be visible here, because the focus check further down needs a shown
    // window.
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/create-spectrum-file.png")));

    // The truncation check first: end not above start.
    dialog.CreateButton()->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "The truncate end frequency must be greater than the truncate start frequency.");
    // Focus may arrive only after further events, so the check waits up to a second for it.
    EXPECT_TRUE(WaitUntil([&] { return dialog.Box(EToolFocus::TruncateEndBox)->hasFocus(); }, 1000));
    // The refused click must not have saved anything; the same entry is expected to be 1 after the
    // successful run.
    EXPECT_FALSE(UserValueExists(kDialogSection, "SpectrumType"));

    dialog.TruncateStartBox()->setText("500");
    dialog.Box(EToolFocus::TruncateEndBox)->setText("3000.5");
    dialog.CreateButton()->click();
    EXPECT_EQ(box.recorder.LastStatus(), "Spectrum file(s) created");
    // The default beep once the run is done.
    EXPECT_EQ(box.recorder.Sounds(), std::vector<std::string> {"SystemDefault"});
    EXPECT_TRUE(FileExists(box.Path("out.spc")));
    EXPECT_EQ(GetProfileInt(kDialogSection, "SpectrumType", 0), 1);
    // The method is stored as clicked, although a dialog opened later shows "Mertz" as one-pass
    // Forman.
    EXPECT_EQ(GetProfileString(kDialogSection, "SingleBeamMethod"), "Mertz");
    EXPECT_EQ(GetProfileString(kDialogSection, "TruncateEndFrequency"), "3000.500000");
    EXPECT_EQ(GetProfileString(kDialogSection, "SignalFile"), box.Path("run.dat"));
    EXPECT_EQ(GetProfileInt(kDialogSection, "LastSignalInterferogram", 0), 4);
    dialog.reject();
}

TEST(CreateSpectrumFileDialog, StopDuringTheBackgroundLeavesTheProfileAlone)
{
    CTestSandbox box;
    SStopInPump stopper;
    // From here the stopper receives the user interaction, so status texts are read from it and
    // not from the sandbox's recorder. Declared after the stopper, the installer is destroyed
    // before it.
    CScopedUserInteraction install(stopper);
    WriteRun(box.Path("run.dat"), 3);
    WriteRun(box.Path("run.bgd"), 3);
    // As the program's display: the pumps go to the interaction in place, which presses Stop.
    CProgressDisplay display([] { UserInteraction().PumpMessages(); });
    // The dialog keeps working with the display through this pointer, so the display is declared
    // first and outlives it.
    CLibDlg dialog(nullptr, &display);
    dialog.show();
    dialog.ChooseBackground(box.Path("run.bgd"));
    dialog.Box(EToolFocus::LastBackgroundBox)->setText("3");
    dialog.ChooseSignalFiles({box.Path("run.dat")});
    dialog.ChooseOutput(box.Path("out.spc"));
    stopper.dialog = &dialog;
    // Counted from the pumps so far: if choosing the files had used 5, the stop would come at pump
    // 7, the second of the run. It is set last so that the set-up cannot use up the count.
    stopper.stopAt = stopper.pumps + 2;
    dialog.CreateButton()->click();
    const auto status = stopper.StatusTexts();
    // The two searches bracket the moment of the stop: the background calculation had started, and
    // the run never reported success.
    EXPECT_NE(std::find(status.begin(), status.end(), "Calculating background single beam ..."), status.end());
    EXPECT_EQ(std::find(status.begin(), status.end(), "Spectrum file(s) created"), status.end());
    EXPECT_FALSE(UserValueExists(kDialogSection, "SpectrumType"));
    EXPECT_FALSE(FileExists(box.Path("out.spc")));
    // After a stop the dialog must be idle again, with its button back from Stop to Create.
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(dialog.CreateButton()->text(), "Create");
}
