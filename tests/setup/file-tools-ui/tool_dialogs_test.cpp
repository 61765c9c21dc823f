/*
 * Tests two file tools: one writes interferogram files at chosen resolutions, the other converts
 * interferogram frames into an SPC file. Input files are generated in the sandbox, the dialogs are
 * operated through their boxes and buttons, and the results are read back from message texts,
 * status texts, profile entries and the written files. A refused check must leave the dialog's
 * paths out of the profile. One test stops a run from inside its own message pump, because the
 * Create click does not return until the run is over.
 */
#include "setup/file-tools/ui/create_interferogram_file_dialog.h"
#include "core/util/progress_display.h"
#include "setup/file-tools/ui/ida_conversion_dialog.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/settings_store.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/processing/file-tools/interferogram_test_file.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Leaves the dialog visible; the event pass lets it paint before the picture is taken.
void SaveToolScreenshot(QWidget& w, const char* name)
{
    w.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    EXPECT_TRUE(w.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/") + QLatin1String(name)));
}

// An interaction whose message pump presses Stop after a number of pumps, as a user would
// while the run keeps the interface alive.
struct SStopWhilePumping : CRecordingInteraction {
    // Null until the test arms it; pumps before that are merely counted and recorded.
    CToolDialog* dialog = nullptr;
    int stopAt = 0;
    // The two flags are set in the middle of the run and checked after it, since by then the
    // dialog is idle and no longer shows its busy state.
    bool sawBusy = false;
    bool closeRefused = false;
    void PumpMessages() override
    {
        CRecordingInteraction::PumpMessages();
        // Exact equality makes this happen at a single pump, even if more follow before the run
        // ends.
        if (!dialog || pumps != stopAt) return;
        // Busy shows in three ways at once: the flag, the button reading Stop, and the disabled
        // Close button.
        sawBusy = dialog->IsBusy() && dialog->CreateButton()->text() == "Stop" && !dialog->CloseButton()->isEnabled();
        // Closing must be refused while the run is active. This is tried before the Stop click, so
        // the dialog is certainly still busy, and visibility tells the outcome; the dialog
        // therefore has to have been shown beforehand.
        dialog->reject();
        closeRefused = dialog->isVisible();
        dialog->CreateButton()->click();
    }
};

} // namespace

// The input has 6 frames at resolution 2.0. Boxes 0 and 1 are finer than that and get disabled,
// while box 2 and coarser ones remain available.
TEST(CreateInterferogramFileDialog, FinerBoxesAreDisabledAndTheRunWritesAfterTheChecks)
{
    CTestSandbox box;
    WriteInterferogramFile(box.Path("in.dat"), 6, 2.0);
    // Both boxes are stored as ticked. The finer one must lose its tick when the input is chosen,
    // and the 04 one must keep it.
    WriteProfileInt("CreateInterferogramDialog", "Resolution_5", 1);
    WriteProfileInt("CreateInterferogramDialog", "Resolution04", 1);
    CCreateInterferogramFileDialog dialog;
    dialog.ChooseInput(box.Path("in.dat"));
    EXPECT_EQ(dialog.ResolutionLabel()->text(), "2.0");
    EXPECT_EQ(dialog.CountLabel()->text(), "6");
    EXPECT_FALSE(dialog.ResolutionBox(0)->isEnabled());
    EXPECT_FALSE(dialog.ResolutionBox(0)->isChecked());
    EXPECT_FALSE(dialog.ResolutionBox(1)->isEnabled());
    EXPECT_TRUE(dialog.ResolutionBox(2)->isEnabled());
    EXPECT_TRUE(dialog.ResolutionBox(3)->isChecked());
    EXPECT_EQ(dialog.LastBox()->text(), "6");
    dialog.ResolutionBox(5)->setChecked(true);
    // With two resolutions ticked, the chosen name is a base to which each resolution is added:
    // low.dat yields low04.dat and low16.dat.
    dialog.ChooseOutput(box.Path("low.dat"));
    dialog.FirstBox()->setText("2");
    SaveToolScreenshot(dialog, "create-interferogram-file.png");
    dialog.CreateButton()->click();
    EXPECT_EQ(box.recorder.LastStatus(), "Interferogram file(s) created");
    EXPECT_TRUE(FileExists(box.Path("low04.dat")));
    EXPECT_TRUE(FileExists(box.Path("low16.dat")));
    // Each default is the opposite of the expected value, so a missing entry would fail. The
    // cleared tick of the disabled box is saved as 0, replacing the seeded 1.
    EXPECT_EQ(GetProfileInt("CreateInterferogramDialog", "Resolution_5", 1), 0);
    EXPECT_EQ(GetProfileInt("CreateInterferogramDialog", "Resolution16", 0), 1);
    EXPECT_EQ(GetProfileString("CreateInterferogramDialog", "OutputFilePath"), box.Path("low.dat"));
    dialog.reject();
}

TEST(CreateInterferogramFileDialog, AFailedCheckFocusesItsBoxAndStoresNothing)
{
    CTestSandbox box;
    WriteInterferogramFile(box.Path("in.dat"), 6, 2.0);
    CCreateInterferogramFileDialog dialog;
    // Shown because the focus check below needs a visible window.
    dialog.show();
    dialog.ChooseInput(box.Path("in.dat"));
    dialog.ChooseOutput(box.Path("low.dat"));
    dialog.ResolutionBox(3)->setChecked(true);
    // 7 is one more than the file holds. The box with the error gets the focus and its text is
    // selected for overtyping.
    dialog.LastBox()->setText("7");
    dialog.CreateButton()->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "The last interferogram specified is larger than the number of interferograms in the file.");
    EXPECT_TRUE(WaitUntil([&] { return dialog.LastBox()->hasFocus(); }, 1000));
    EXPECT_EQ(dialog.LastBox()->selectedText(), "7");
    EXPECT_FALSE(UserValueExists("CreateInterferogramDialog", "OutputFilePath"));
    // The extension is checked as soon as the output is chosen, with no click on Create.
    dialog.ChooseOutput(box.Path("low.txt"));
    EXPECT_EQ(box.recorder.BoxTexts().back(), "Invalid file extension: A bgd or dat file is required.");
}

// Unlike the spectrum file dialog, which reports a stored background file that is gone, this one
// clears the path without a message.
TEST(CreateInterferogramFileDialog, AStoredInputThatNoLongerOpensIsDroppedSilently)
{
    CTestSandbox box;
    WriteProfileString("CreateInterferogramDialog", "InputFilePath", box.Path("gone.dat"));
    CCreateInterferogramFileDialog dialog;
    EXPECT_TRUE(dialog.Request().inputPath.empty());
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(CreateInterferogramFileDialog, StopFromTheDialogCutsTheRunShort)
{
    CTestSandbox box;
    // Eight frames leave enough of the run for a stop at the third pump to cut it short.
    WriteInterferogramFile(box.Path("in.dat"), 8, 1.0);
    SStopWhilePumping stopper;
    // Replaces the sandbox's recorder as the receiver of pumps and status texts until the end of
    // the test.
    CScopedUserInteraction install(stopper);
    // As the program's display: the pumps go to the interaction in place, which presses Stop.
    CProgressDisplay display([] { UserInteraction().PumpMessages(); });
    // The display is passed in so that the run's progress updates reach the stopper's pump.
    CCreateInterferogramFileDialog dialog(nullptr, &display);
    dialog.show();
    dialog.ChooseInput(box.Path("in.dat"));
    dialog.ChooseOutput(box.Path("x.dat"));
    dialog.ResolutionBox(2)->setChecked(true);
    stopper.dialog = &dialog;
    // Relative to the pumps already counted, so choosing files beforehand does not shift the stop:
    // with 4 so far it comes at 7.
    stopper.stopAt = stopper.pumps + 3;
    dialog.CreateButton()->click();
    EXPECT_TRUE(stopper.sawBusy);
    EXPECT_TRUE(stopper.closeRefused);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(dialog.CreateButton()->text(), "Create");
    EXPECT_TRUE(dialog.CloseButton()->isEnabled());
    CInterferogram back;
    // With a single resolution ticked the output keeps the chosen name, x.dat. The stopped run
    // leaves a readable file whose header counts the frames actually written, 3 of 8.
    ASSERT_TRUE(back.GetFile()->Open(box.Path("x.dat"), CFile::modeRead) && back.ReadHeaderFromFile());
    EXPECT_EQ(back.GetSourceParameters().Acquisition().GetStopScan(), 3);
    const auto status = stopper.StatusTexts();
    // A stop is reported with the same status text as an error, even though the partial file
    // remains.
    EXPECT_NE(std::find(status.begin(), status.end(), "Error while creating interferogram file."), status.end());
}

TEST(IdaConversion, StoredTypeChecksItsButtonAndTheMemberKeepsIt)
{
    CTestSandbox box;
    // 7 is no known type. The button falls back to 1, but GetOutputType() still returns 7: the
    // stored number is kept and not corrected.
    for (int stored : {0, 1, 2, 7}) {
        WriteProfileInt("ConvertIDAtoSPCDialog", "OutputFileType", stored);
        CIdaConversion dialog;
        EXPECT_EQ(dialog.GetOutputType(), stored);
        EXPECT_TRUE(dialog.TypeButton(stored == 0 ? 0 : stored == 2 ? 2 : 1)->isChecked()) << stored;
    }
}

TEST(IdaConversion, ANewInputResetsTheRangeAndTheChecksRefuse)
{
    CTestSandbox box;
    WriteInterferogramFile(box.Path("in.dat"), 5, 4.0);
    // The stored range 3 to 4 shows until an input is chosen; then it gives way to the full range
    // of the file, 1 to 5.
    WriteProfileInt("ConvertIDAtoSPCDialog", "StartFrame", 3);
    WriteProfileInt("ConvertIDAtoSPCDialog", "EndingFrame", 4);
    CIdaConversion dialog;
    EXPECT_EQ(dialog.FirstBox()->text(), "3");
    dialog.ChooseInput(box.Path("in.dat"));
    EXPECT_EQ(dialog.FirstBox()->text(), "1");
    EXPECT_EQ(dialog.LastBox()->text(), "5");
    EXPECT_EQ(dialog.CountLabel()->text(), "5");

    struct Case { const char* first; const char* last; std::string output; const char* text; };
    // The rows build on each other, because they share one dialog. The row without an output must
    // come first, since later rows leave a path behind. -2 and -1 are in ascending order, so they
    // get past the range comparison and reach the check of the frame numbers. A null text marks
    // the row that must succeed.
    const Case cases[] = {
        {"1", "5", "", "An output interferogram file must be specified."},
        {"4", "2", box.Path("o.spc"),
         "The first interferogram specified is larger than the last interferogram specified. The first interferogram "
         "specified must be less than or equal to the last interferogram specified. "},
        {"-2", "-1", box.Path("o.spc"), "Invalid Frame Numbers Selected"},
        {"1", "2", box.Path("in.spc"), nullptr},
    };
    for (const Case& c : cases) {
        if (!c.output.empty()) dialog.ChooseOutput(c.output);
        dialog.FirstBox()->setText(c.first);
        dialog.LastBox()->setText(c.last);
        // Cleared for each row, so that back() cannot return the message of the row before.
        box.recorder.Clear();
        dialog.CreateButton()->click();
        if (c.text) {
            ASSERT_FALSE(box.recorder.BoxTexts().empty()) << c.text;
            EXPECT_EQ(box.recorder.BoxTexts().back(), c.text);
            // InputFilePath is the probe because nothing seeds it, whereas StartFrame and
            // EndingFrame were in the profile from the start.
            EXPECT_FALSE(UserValueExists("ConvertIDAtoSPCDialog", "InputFilePath"));
        }
    }
    // The last case converted frames 1 and 2 into the little-endian variant.
    CFile file;
    CSpcFileHeader header;
    ASSERT_TRUE(file.Open(box.Path("in.spc"), CFile::modeRead));
    ASSERT_EQ(header.Read(file, box.Path("in.spc"), CShownReport()), 0);
    // One subfile for each converted frame: 1 and 2 of the five.
    EXPECT_EQ(header.GetSubfileCount(), 2u);
    EXPECT_FALSE(header.IsOldFormat());
    EXPECT_FALSE(header.IsBigEndian());
    // The seeded 4 has been replaced by the last frame of the successful row.
    EXPECT_EQ(GetProfileInt("ConvertIDAtoSPCDialog", "EndingFrame", 0), 2);
    EXPECT_EQ(box.recorder.LastStatus(), "SPC file created: " + box.Path("in.spc"));
    SaveToolScreenshot(dialog, "ida-conversion.png");
}

// The header is valid but no frames follow. The message comes from choosing the file, before
// Create is clicked.
TEST(IdaConversion, AnInputWithoutFramesIsReported)
{
    CTestSandbox box;
    WriteInterferogramFile(box.Path("empty.dat"), 0, 4.0);
    CIdaConversion dialog;
    dialog.ChooseInput(box.Path("empty.dat"));
    EXPECT_EQ(box.recorder.BoxTexts().back(), "File: " + box.Path("empty.dat") + " has no interferogram data.");
}
