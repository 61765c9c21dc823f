/*
 * Tests the new file dialog: which data kinds, frame choices and naming options each mode offers,
 * what OK refuses, and what is remembered for the next opening. A test picks a mode with
 * ChooseMode, works the controls, calls accept and then reads the dialog's getters or the settings
 * store. Memory is checked by constructing another dialog, since the constructor loads the stored
 * settings. A kind has a fixed number while its row depends on the mode, so RowOfKind has to
 * translate between the two.
 */
#include "setup/new-file-dialog/new_file_dialog.h"

#include "platform/settings_store.h"
#include "plotting/widgets/list_box_of_check_boxes.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr const char* kSection = "NewFileDialog";

// Collects the row texts from top to bottom, so that a mode's kinds can be compared in one step,
// order included.
std::vector<std::string> Rows(const CNewFileDialog& d)
{
    std::vector<std::string> rows;
    for (int r = 0; r < d.KindList()->count(); ++r) rows.push_back(d.KindList()->item(r)->text().toStdString());
    return rows;
}

} // namespace

TEST(NewFileDialog, ModesOfferTheirKindsFramesAndNaming)
{
    CTestSandbox box;
    CNewFileDialog d;
    // Until a mode is chosen, neither the kinds nor automatic naming can be used.
    EXPECT_FALSE(d.KindList()->isEnabled());
    EXPECT_FALSE(d.AutomaticNamingBox()->isEnabled());
    // The frames flags tell for each of the four frame buttons whether the mode enables it; naming
    // does the same for the automatic naming box.
    struct Case { int mode; std::vector<std::string> rows; std::vector<bool> frames; bool naming; };
    const Case cases[] = {
        {0, {"Interferogram"}, {true, false, false, true}, false},
        {1, {"Interferogram"}, {true, false, false, true}, true},
        {2, {"Interferogram", "Background Single Beam", "Signal Single Beam", "Absorbance", "Transmittance", "Results"},
         {true, true, true, true}, true},
        {3, {"Background Single Beam", "Signal Single Beam", "Absorbance", "Transmittance", "Results"},
         {true, true, true, true}, false},
        {4, {}, {false, false, false, false}, false},
    };
    // One dialog passes through all the modes in turn, so each mode must fully replace the rows
    // and enabled states left by the one before.
    for (const Case& c : cases) {
        d.ChooseMode(c.mode);
        EXPECT_EQ(Rows(d), c.rows) << c.mode;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(d.FramesButton(p)->isEnabled(), c.frames[static_cast<size_t>(p)]) << c.mode;
        EXPECT_EQ(d.AutomaticNamingBox()->isEnabled(), c.naming) << c.mode;
    }
    // Interferogram and Results are saved at opening; a kind hidden by a mode keeps its flag.
    d.ChooseMode(2);
    EXPECT_EQ(d.KindList()->GetCheck(d.RowOfKind(0)), 1);
    EXPECT_EQ(d.KindList()->GetCheck(d.RowOfKind(5)), 1);
    d.ChooseMode(3);
    // A kind that the mode does not offer has no row, which RowOfKind reports as -1. Callers must
    // check for it before using the row.
    EXPECT_EQ(d.RowOfKind(0), -1);
    d.ChooseMode(2);
    EXPECT_EQ(d.KindList()->GetCheck(d.RowOfKind(0)), 1);
    // Saving an image does not create folders, so the target has to exist first.
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/new-file-options.png")));
}

TEST(NewFileDialog, OkWithoutAModeIsRefused)
{
    CTestSandbox box;
    CNewFileDialog d;
    d.accept();
    // Zero is the result a QDialog starts with, so the refused OK has left the dialog unfinished.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string> {"A new file option must be entered."});
}

TEST(NewFileDialog, PeriodsAndTheirUnits)
{
    CTestSandbox box;
    struct Case { int units; int period; int64_t seconds; bool timed; };
    // Units 3 multiply by 3600, so 2 gives 7200 seconds, and units 4 multiply by 86400. Units 0
    // return the number unchanged and are not timed. The largest case is 2831068800 seconds, more
    // than a signed 32-bit integer holds, so the period has to be 64 bits wide.
    for (const Case& c : {Case{3, 2, 7200, true}, Case{0, 2, 2, false}, Case{4, 32767, 32767LL * 86400, true}}) {
        CNewFileDialog d;
        d.ChooseMode(1);
        // Needed in every pass, since automatic naming is off at each opening even though its
        // other settings are kept.
        d.AutomaticNamingBox()->click();
        d.UnitsList()->setCurrentIndex(c.units);
        d.PeriodBox()->setText(QString::number(c.period));
        d.LetterBox()->setText("q");
        d.accept();
        ASSERT_EQ(d.result(), QDialog::Accepted) << c.units;
        EXPECT_EQ(d.GetFileNameChangePeriod(), c.seconds);
        EXPECT_EQ(d.IsFileNameChangeTimed(), c.timed);
    }
    // Automatic naming is off again at the next opening; its settings are kept.
    CNewFileDialog again;
    EXPECT_FALSE(again.AutomaticNamingBox()->isChecked());
    // This dialog is never shown, so isVisible would be false in any case. isVisibleTo asks
    // whether the options would appear if the dialog were.
    EXPECT_FALSE(again.NamingOptions()->isVisibleTo(&again));
    EXPECT_EQ(again.UnitsList()->currentIndex(), 4);
    EXPECT_EQ(again.LetterBox()->text(), "q");
}

TEST(NewFileDialog, NamingChecksOnlyWithAutomaticNaming)
{
    CTestSandbox box;
    {
        // With automatic naming off, a letter that would otherwise be refused does not stop OK.
        CNewFileDialog d;
        d.ChooseMode(1);
        d.LetterBox()->setText("7");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    struct Case { const char* letter; const char* period; bool sync; const char* time; const char* refusal; };
    // The times 24:00 and 12:60 are each one step past the permitted range. Single digits are
    // enough: "7:5" is read as hour 7 and minute 5. A null refusal marks the case that must be
    // accepted.
    const Case cases[] = {
        {"7", "5", false, "", "The custom letter must be one letter from A to Z."},
        {"", "5", false, "", "The custom letter must be one letter from A to Z."},
        {"a", "0", false, "", "The period for changing file names must be at least 1."},
        {"a", "5", true, "24:00", "Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."},
        {"a", "5", true, "12:60", "Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."},
        {"a", "5", true, "7:5", nullptr},
    };
    for (const Case& c : cases) {
        box.recorder.Clear();
        CNewFileDialog d;
        d.ChooseMode(1);
        d.AutomaticNamingBox()->click();
        d.UnitsList()->setCurrentIndex(2);
        d.PeriodBox()->setText(c.period);
        d.LetterBox()->setText(c.letter);
        // A click toggles the box, so this relies on it being unchecked when the dialog opens.
        if (c.sync) d.SynchronizeBox()->click();
        d.SyncTimeBox()->setText(c.time);
        d.accept();
        if (c.refusal) {
            EXPECT_EQ(d.result(), 0) << c.refusal;
            // Stops the test before back() is called on an empty vector, which would be undefined
            // behaviour.
            ASSERT_FALSE(box.recorder.BoxTexts().empty()) << c.refusal;
            EXPECT_EQ(box.recorder.BoxTexts().back(), c.refusal);
        } else {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_TRUE(d.IsSynchronized());
            // The defaults of 0 differ from the expected values, so an entry that was never
            // written fails the check.
            EXPECT_EQ(GetProfileInt(kSection, "FileChangeSynchronizationTimeHour", 0), 7);
            EXPECT_EQ(GetProfileInt(kSection, "FileChangeSynchronizationTimeMinute", 0), 5);
            CNewFileDialog reopened;
            // The stored numbers 7 and 5 come back padded to two digits.
            EXPECT_EQ(reopened.SyncTimeBox()->text(), "07:05");
        }
    }
}

TEST(NewFileDialog, StoredChoicesOfOtherModesAndOfNoneStay)
{
    CTestSandbox box;
    WriteProfileInt(kSection, "Absorbance", 1);
    // A stored rate of 0 is below what the dialog shows; it is raised to 1 on opening.
    WriteProfileInt(kSection, "ResultsConversionFrameRate", 0);
    {
        CNewFileDialog d;
        EXPECT_EQ(d.RateBox()->text(), "1");
        // Mode 1 offers only the interferogram, so OK must leave the stored Absorbance flag alone.
        d.ChooseMode(1);
        d.accept();
    }
    EXPECT_EQ(GetProfileInt(kSection, "Absorbance", 0), 1);
    EXPECT_EQ(GetProfileInt(kSection, "Interferogram", 0), 1);
    {
        CNewFileDialog d;
        d.ChooseMode(2);
        // With the fourth frame button the save policy is 3, and kind flags changed in the dialog
        // are not stored: unchecking kind 3, Absorbance, leaves its entry at 1.
        d.FramesButton(3)->click();
        d.SetKindChecked(3, false);
        d.accept();
        EXPECT_EQ(d.GetDataToSave().GetSavePolicy(), 3);
    }
    EXPECT_EQ(GetProfileInt(kSection, "Absorbance", 0), 1);
    {
        // The same unchecking without that button is stored, as is checking kind 4, Transmittance.
        CNewFileDialog d;
        d.ChooseMode(2);
        d.SetKindChecked(3, false);
        d.SetKindChecked(4, true);
        d.accept();
    }
    // The default is the opposite of the expected value here too, so only a written 0 passes.
    EXPECT_EQ(GetProfileInt(kSection, "Absorbance", 1), 0);
    EXPECT_EQ(GetProfileInt(kSection, "Transmittance", 0), 1);
}

TEST(NewFileDialog, ClickingARowsBoxSelectsThatRowsKind)
{
    // The rows of a mode are not the kinds' numbers: mode 3 offers no interferogram, so row 0
    // is the background single beam (kind 1) and the results are on row 4.
    CTestSandbox box;
    CNewFileDialog d;
    d.ChooseMode(3);
    d.show();
    QApplication::processEvents();
    CListBoxOfCheckBoxes* list = d.KindList();
    const int row = d.RowOfKind(kSaveResults);
    ASSERT_GE(row, 0);
    const bool before = list->GetCheck(row) != 0;
    // Rows are as tall as the larger of the text row and the check bitmap. Two pixels below the
    // row's top and two from the left edge is inside its check box; with rows 20 pixels high, row
    // 4 gives y = 82.
    const int y = row * std::max(list->RowHeight(), list->CheckBitmap().height()) + 2;
    // Qt item views take mouse events on their viewport, so the click is sent there and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_EQ(list->GetCheck(row) != 0, !before);
    // Chooses a frame policy that saves data, unlike the fourth button.
    d.FramesButton(0)->click();
    d.accept();
    EXPECT_EQ(d.GetDataToSave().IsSelected(kSaveResults), !before);
    // Taking row 4 for kind 4 would have changed Transmittance instead of Results. The background
    // kind, on row 0, must still match its own check box.
    EXPECT_EQ(d.GetDataToSave().IsSelected(kSaveBackgroundSingleBeam), d.KindList()->GetCheck(d.RowOfKind(1)) != 0);
}
