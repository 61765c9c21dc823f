// The calibration gas dialog and the search's set-up dialog: what they store, what they refuse
// and where they put the focus.

#include "devices/diagnostics/ui/calibration_dialog.h"
#include "devices/diagnostics/ui/peak_amplitude_search_dialog.h"

#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the calibration gas and search set-up dialogs through their controls and checks what they
// hand back. The gas dialog is given a gas list, edited with its add and delete handlers and read
// out into a second list; the search dialog starts from settings and checks the typed values on
// accept. Refusals are seen in the sandbox's recorder, which collects message box texts and has to
// be cleared before the next exact comparison.
class CalibrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCalGas gases;
        gases.GetNames() = {"Ammonia", "Methane"};
        dialog.SetCalGas(gases);
        dialog.show();
    }
    // Fills the entry fields as a user would, without adding. A name that matches no item clears
    // the selection, which is how a test asks for no chemical. The unit code doubles as the combo
    // box index, so the codes and the order of the items must stay in step.
    void Choose(const QString& chemical, const QString& concentration, int unit)
    {
        auto* list = dialog.Controls().Get<QListWidget>(CCalibrationDialog::kChemicals);
        const auto items = list->findItems(chemical, Qt::MatchExactly);
        if (!items.empty()) list->setCurrentItem(items.front());
        else list->clearSelection();
        dialog.Controls().Get<QLineEdit>(CCalibrationDialog::kConcentration)->setText(concentration);
        dialog.Controls().Get<QComboBox>(CCalibrationDialog::kUnits)->setCurrentIndex(unit);
    }
    // Reads the lines off the list widget, so it checks what the user sees and not the stored gas.
    QStringList SelectedLines() const
    {
        QStringList lines;
        auto* list = dialog.Controls().Get<QListWidget>(CCalibrationDialog::kSelectedGases);
        for (int k = 0; k < list->count(); ++k) lines << list->item(k)->text();
        return lines;
    }

    CTestSandbox box;
    CCalibrationDialog dialog;
};

TEST_F(CalibrationDialogTest, FiftyPpbIsStoredTimesTheCellLength)
{
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
    Choose("Ammonia", "50", CCalGasData::kPpb);
    dialog.OnAdd();
    CCalGas out;
    dialog.GetCalGas(out);
    ASSERT_EQ(out.GetGasCount(), 1);
    EXPECT_EQ(out.GetGas(0)->name, "Ammonia");
    // The value is stored as parts per million times the cell length: 50 PPB is 0.05 PPM, and 0.05
    // x 0.1483 = 0.007415. The unit is kept beside it so the line can show 50 PPB again.
    EXPECT_NEAR(out.GetGas(0)->concentration, 0.007415f, 1e-7);
    EXPECT_EQ(out.GetGas(0)->units, CCalGasData::kPpb);
    EXPECT_EQ(SelectedLines(), QStringList{"Ammonia at  50 PPB"});
    EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
    // The list of chemicals comes back unchanged, along with the gas.
    EXPECT_EQ(out.GetNames(), (std::vector<std::string>{"Ammonia", "Methane"}));
}

TEST_F(CalibrationDialogTest, LinesAndStoredValuesByUnit)
{
    const struct {
        int unit;
        const char* entered;
        float stored;
        const char* line;
    } cases[] = {
        {CCalGasData::kPpm, "2.5", 2.5f * 0.1483f, "Methane at  2.5 PPM"},
        {CCalGasData::kPpb, "1500", 1.5f * 0.1483f, "Methane at  1500 PPB"},
        {CCalGasData::kMicromolPerMol, "7", 7.0f * 0.1483f, "Methane at  7 uMol/Mol"},
    };
    for (const auto& c : cases) {
        // A dialog takes one gas only, so each unit needs its own. It is never shown, as its
        // controls work without that.
        CCalibrationDialog fresh;
        CCalGas gases;
        gases.GetNames() = {"Methane"};
        fresh.SetCalGas(gases);
        auto* list = fresh.Controls().Get<QListWidget>(CCalibrationDialog::kChemicals);
        list->setCurrentRow(0);
        fresh.Controls().Get<QLineEdit>(CCalibrationDialog::kConcentration)->setText(c.entered);
        fresh.Controls().Get<QComboBox>(CCalibrationDialog::kUnits)->setCurrentIndex(c.unit);
        fresh.OnAdd();
        CCalGas out;
        fresh.GetCalGas(out);
        ASSERT_EQ(out.GetGasCount(), 1) << c.line;
        EXPECT_NEAR(out.GetGas(0)->concentration, c.stored, 1e-6) << c.line;
        // The line undoes the conversion: 1500 PPB is stored as 1.5 x 0.1483, and dividing by
        // 0.1483 and multiplying by 1000 gives 1500 again. A micromole per mole is the same ratio
        // as one PPM, so 7 needs no factor.
        EXPECT_EQ(CCalibrationDialog::GasLine(*out.GetGas(0)), c.line);
    }
    // An unknown unit code shows as PPM.
    EXPECT_EQ(CCalibrationDialog::GasLine(CCalGasData("X", 0.1483f, 9)), "X at  1 PPM");
}

TEST_F(CalibrationDialogTest, OneGasAtMostAndDeleteMakesRoom)
{
    Choose("Ammonia", "10", CCalGasData::kPpm);
    dialog.OnAdd();
    Choose("Methane", "20", CCalGasData::kPpm);
    dialog.OnAdd();
    // The second gas is refused with a message and the first one stays in the list.
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Maximum Number of Calibrating Gases Exceeded"});
    EXPECT_EQ(SelectedLines().size(), 1);

    box.recorder.Clear();
    // Selection and current row are separate in a list widget, so both are cleared to make sure
    // that delete finds nothing chosen.
    dialog.Controls().Get<QListWidget>(CCalibrationDialog::kSelectedGases)->clearSelection();
    dialog.Controls().Get<QListWidget>(CCalibrationDialog::kSelectedGases)->setCurrentRow(-1);
    dialog.OnDelete();
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"No Calibration Gas Selected"});
    // With a row chosen the delete goes through, and the add that follows is accepted because the
    // only place is free again.
    dialog.Controls().Get<QListWidget>(CCalibrationDialog::kSelectedGases)->setCurrentRow(0);
    dialog.OnDelete();
    EXPECT_TRUE(SelectedLines().isEmpty());
    Choose("Methane", "20", CCalGasData::kPpm);
    dialog.OnAdd();
    CCalGas out;
    dialog.GetCalGas(out);
    ASSERT_EQ(out.GetGasCount(), 1);
    EXPECT_EQ(out.GetGas(0)->name, "Methane");
}

TEST_F(CalibrationDialogTest, RefusesNoChemicalAndZeroConcentration)
{
    // The concentration is a valid one, so the missing chemical is the sole reason for the
    // refusal.
    Choose("", "10", CCalGasData::kPpm);
    dialog.OnAdd();
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"No Chemical Selected"});
    box.recorder.Clear();
    Choose("Ammonia", "0", CCalGasData::kPpm);
    dialog.OnAdd();
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"No Concentration Specified"});
    auto* concentration = dialog.Controls().Get<QLineEdit>(CCalibrationDialog::kConcentration);
    // The dialog remembers which child was last given the focus, even if its window is not active,
    // so this does not depend on the window system. The whole entry is selected, so that typing
    // replaces it.
    EXPECT_EQ(dialog.focusWidget(), concentration);
    EXPECT_EQ(concentration->selectedText(), "0");
    CCalGas out;
    dialog.GetCalGas(out);
    // Neither refusal may leave a trace: no gas is stored and OK stays disabled.
    EXPECT_EQ(out.GetGasCount(), 0);
    EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
}

TEST_F(CalibrationDialogTest, AnExistingGasIsListedAndCopiedBackWhole)
{
    CCalGas gases;
    gases.GetNames() = {"Ammonia"};
    gases.SetGas(0, CCalGasData("Ammonia", 0.007415f, CCalGasData::kPpb));
    CCalibrationDialog reopened;
    reopened.SetCalGas(gases);
    auto* list = reopened.Controls().Get<QListWidget>(CCalibrationDialog::kSelectedGases);
    ASSERT_EQ(list->count(), 1);
    // The line is worked out from the stored value: 0.007415 / 0.1483 x 1000 = 50.
    EXPECT_EQ(list->item(0)->text(), "Ammonia at  50 PPB");
    // A gas that was already there does not enable OK; in the first test it took an add to do so.
    EXPECT_FALSE(reopened.GetOkButton()->isEnabled());
    CCalGas out;
    reopened.GetCalGas(out);
    gases.RemoveAllGases(); // the dialog's copy stays whole
    ASSERT_EQ(out.GetGasCount(), 1);
    // Compared exactly, since an untouched gas has to pass through as stored and not be worked out
    // again from its rounded line.
    EXPECT_EQ(out.GetGas(0)->concentration, 0.007415f);
}

// Starts the dialog from default settings, so a test types only the values it is about.
class SearchDialogTest : public ::testing::Test {
protected:
    void Set(int id, const QString& text) { dialog.Controls().Get<QLineEdit>(id)->setText(text); }
    CTestSandbox box;
    CFtirPeakAmplitudeSearchDialog dialog{CPeakAmplitudeSearchSettings{}};
};

TEST_F(SearchDialogTest, StepLargerThanTheExtentIsRefusedOnTheStep)
{
    dialog.show();
    EXPECT_EQ(dialog.Controls().Get<QLineEdit>(CFtirPeakAmplitudeSearchDialog::kAzimuth)->text(), "-98");
    Set(CFtirPeakAmplitudeSearchDialog::kExtent, "0.5");
    // The step is larger than the extent of 0.5, and it is this comparison of the two fields that
    // the message names.
    Set(CFtirPeakAmplitudeSearchDialog::kStep, "0.75");
    dialog.accept();
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"The search step size must be less or equal to the search extent."});
    // A refused accept must not close the dialog as accepted; the user is sent to the step field
    // with its text selected.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    auto* step = dialog.Controls().Get<QLineEdit>(CFtirPeakAmplitudeSearchDialog::kStep);
    EXPECT_EQ(dialog.focusWidget(), step);
    EXPECT_EQ(step->selectedText(), "0.75");
}

TEST_F(SearchDialogTest, RangesOfTheFourValues)
{
    // The angle limits are inclusive: -180 and -30 are accepted, while 180.5 and 30.1 are not.
    // Text that is no number is refused as well.
    const struct {
        int id;
        const char* text;
        bool accepted;
    } cases[] = {
        {CFtirPeakAmplitudeSearchDialog::kAzimuth, "180.5", false}, {CFtirPeakAmplitudeSearchDialog::kAzimuth, "-180", true},
        {CFtirPeakAmplitudeSearchDialog::kElevation, "30.1", false}, {CFtirPeakAmplitudeSearchDialog::kElevation, "-30", true},
        {CFtirPeakAmplitudeSearchDialog::kExtent, "5.5", false},   {CFtirPeakAmplitudeSearchDialog::kExtent, "0.0005", false},
        {CFtirPeakAmplitudeSearchDialog::kStep, "0", false},       {CFtirPeakAmplitudeSearchDialog::kStep, "0.001", true},
        {CFtirPeakAmplitudeSearchDialog::kAzimuth, "east", false},
    };
    for (const auto& c : cases) {
        // A new dialog per case keeps the other three fields at their defaults and the result free
        // of an earlier accept.
        CFtirPeakAmplitudeSearchDialog fresh{CPeakAmplitudeSearchSettings{}};
        fresh.Controls().Get<QLineEdit>(c.id)->setText(c.text);
        fresh.accept();
        EXPECT_EQ(fresh.result() == QDialog::Accepted, c.accepted) << c.id << " " << c.text;
    }
    CFtirPeakAmplitudeSearchDialog fresh{CPeakAmplitudeSearchSettings{}};
    fresh.Controls().Get<QLineEdit>(CFtirPeakAmplitudeSearchDialog::kAzimuth)->setText("12.25");
    fresh.accept();
    EXPECT_FLOAT_EQ(fresh.GetSettings().initialAzimuth, 12.25f);
    // The step was not typed over, so accepting returns its default along with the new azimuth.
    EXPECT_FLOAT_EQ(fresh.GetSettings().step, 0.5f);
}

} // namespace
