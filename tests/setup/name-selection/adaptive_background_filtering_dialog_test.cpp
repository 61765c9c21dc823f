/*
 * Drives the adaptive background filtering dialog as a user would, without one being present. Two
 * tests fill the dialog's public fields and call OnInitDialog and accept directly, while the last
 * goes through Run and works the controls from a callback once the dialog is up. Results are read
 * from the dialog, from the settings store, from the choice passed to Run and from the message
 * boxes the sandbox recorded.
 */
#include "setup/name-selection/adaptive_background_filtering_dialog.h"

#include "platform/settings_store.h"
#include "plotting/widgets/drag_and_drop_list_box.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using NameList = std::vector<std::string>;

class AbfDialog : public testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    CTestSandbox sandbox;
};

TEST_F(AbfDialog, OffersTheAnalytesAndStartsFromTheRememberedLimits)
{
    // The limits are stored with six decimals, but the edit fields are expected to drop the
    // trailing zeros: "300.000000" shows as "300".
    ASSERT_TRUE(WriteProfileString(kAbfDialogSection, kAbfLowerLimitEntry, "300.000000"));
    ASSERT_TRUE(WriteProfileString(kAbfDialogSection, kAbfUpperLimitEntry, "60.000000"));
    CAdaptiveBackgroundFilteringDialog dialog;
    // Names must be set before OnInitDialog, which builds the two lists from them. Methane starts
    // on the selected side, so only Ammonia and Water are left to offer.
    dialog.m_allNames = {"Ammonia", "Methane", "Water"};
    dialog.m_initiallySelected = {"Methane"};
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "Adaptive Background Filtering");
    EXPECT_EQ(dialog.AvailableNames(), (NameList{"Ammonia", "Water"}));
    EXPECT_EQ(dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_LOWER_LIMIT)->text(), "300");
    EXPECT_EQ(dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_UPPER_LIMIT)->text(), "60");
}

struct LimitCase {
    const char* lower;
    const char* upper;
    bool accepted;
    const char* message;
};

TEST_F(AbfDialog, OkRefusesEqualOrOutOfRangeLimits)
{
    // A lower limit above the upper one is accepted, as 300 to 60 shows; equal limits are refused.
    // The values -1 and 361 lie just outside the permitted 0 to 360.
    const LimitCase cases[] = {
        {"300", "60", true, nullptr},
        {"90", "90", false,
         "The upwind direction lower and upper limits are the same. An upwind direction sector must be specified."},
        {"-1", "60", false, "Please enter a number between 0 and 360."},
        {"10", "361", false, "Please enter a number between 0 and 360."},
    };
    // The accepted case runs first, so the settings checked after the loop also show that the
    // three refused cases did not overwrite 300 and 60.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + c.upper);
        sandbox.recorder.Clear();
        CAdaptiveBackgroundFilteringDialog dialog;
        dialog.OnInitDialog();
        // The texts are set after OnInitDialog because opening fills both fields from the
        // remembered limits.
        dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_LOWER_LIMIT)->setText(c.lower);
        dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_UPPER_LIMIT)->setText(c.upper);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(sandbox.recorder.BoxTexts(), c.message ? NameList{c.message} : NameList{});
    }
    // The accepted limits are where the next dialog starts.
    EXPECT_EQ(GetProfileString(kAbfDialogSection, kAbfLowerLimitEntry), "300.000000");
    EXPECT_EQ(GetProfileString(kAbfDialogSection, kAbfUpperLimitEntry), "60.000000");
}

TEST_F(AbfDialog, RunGivesTheChosenNamesInOrderAndTheLimits)
{
    CAdaptiveBackgroundFilteringSetupChoice choice;
    choice.availableNames = {"Ammonia", "Methane", "Water"};
    choice.chosenNames = {"Water"};
    CAdaptiveBackgroundFilteringDialog dialog;
    // The callback has to be registered before Run, which does not return until the dialog is
    // closed.
    WhenModalOpens([&dialog](QWidget*) {
        dialog.GetAvailableList()->item(0)->setSelected(true);
        // NoUpdate moves the current row without touching the selection, so the row is selected
        // separately on the next line.
        dialog.GetSelectedList()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        dialog.GetSelectedList()->item(0)->setSelected(true);
        dialog.OnInsertBefore();
        dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_LOWER_LIMIT)->setText("45");
        dialog.Control<QLineEdit>(CAdaptiveBackgroundFilteringDialog::IDC_UPPER_LIMIT)->setText("135.5");
        dialog.accept();
    });
    // The choice is both input and output: Run reads the names from it and writes the new names
    // and limits back.
    ASSERT_TRUE(dialog.Run(choice));
    EXPECT_EQ(choice.chosenNames, (NameList{"Ammonia", "Water"}));
    EXPECT_FLOAT_EQ(choice.lowerLimit, 45.0f);
    EXPECT_FLOAT_EQ(choice.upperLimit, 135.5f);
}

} // namespace
