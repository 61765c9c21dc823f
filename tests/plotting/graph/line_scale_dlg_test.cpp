/*
 * Drives CLineScaleDlg through its edits, its region list and SetRange, and checks the texts and
 * floats it hands back. Accepting the dialog writes its texts to the ZoomCoordinatesDialog profile
 * section, and a new dialog starts from them. A CTestSandbox is therefore opened before the first
 * dialog of each test.
 */
#include "plotting/graph/line_scale_dlg.h"

#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "platform/settings_store.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>

TEST(LineScaleDlg, KeepsItsTextsInTheProfile)
{
    CTestSandbox box;
    {
        // The first dialog gets a block of its own, so it is destroyed before the profile is read
        // and the second one opens.
        CLineScaleDlg dialog;
        EXPECT_EQ(dialog.StartEdit()->text(), "0");
        EXPECT_EQ(dialog.EndEdit()->text(), "0");
        EXPECT_TRUE(dialog.RegionGroup()->isHidden()); // no regions: no group
        dialog.StartEdit()->setText("1050.5");
        dialog.EndEdit()->setText("12345678"); // at most 7 characters
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(dialog.GetStart(), 1050.5f);
        // The field cuts 12345678 to 1234567. That is below 2^24, so a float holds it exactly.
        EXPECT_FLOAT_EQ(dialog.GetEnd(), 1234567.0f);
    }
    EXPECT_EQ(GetProfileString("ZoomCoordinatesDialog", "Start"), "1050.5");
    EXPECT_EQ(GetProfileString("ZoomCoordinatesDialog", "End"), "1234567");
    CLineScaleDlg again;
    EXPECT_EQ(again.StartEdit()->text(), "1050.5");
}

TEST(LineScaleDlg, OffersTheRegionsOfACLSSetup)
{
    CTestSandbox box;
    CClsAlgorithmParameters parameters;
    parameters.SetRegionParameters(0, CClsRegionAlgorithmParameters(980.25f, 1100.0f));
    parameters.SetRegionParameters(1, CClsRegionAlgorithmParameters(2100.5f, 2200.75f));
    CLineScaleDlg dialog(parameters.GetRegionRanges());
    EXPECT_FALSE(dialog.RegionGroup()->isHidden());
    ASSERT_EQ(dialog.RegionList()->count(), 2);
    EXPECT_EQ(dialog.RegionList()->item(0)->text(), "980.25\t1100.00");
    EXPECT_EQ(dialog.RegionList()->item(1)->text(), "2100.50\t2200.75");
    EXPECT_EQ(dialog.GetListSelection(), -1);

    // A double click on a region acts as OK with that region's range.
    dialog.RegionList()->setCurrentRow(1);
    // Emitting the signal does not move the list's current row as a real click would, so the row
    // is set beforehand.
    emit dialog.RegionList()->itemDoubleClicked(dialog.RegionList()->item(1));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetListSelection(), 1);
    EXPECT_FLOAT_EQ(dialog.GetStart(), 2100.5f);
    EXPECT_FLOAT_EQ(dialog.GetEnd(), 2200.75f);
    EXPECT_EQ(dialog.GetStartText(), "2100.50");
    EXPECT_EQ(GetProfileString("ZoomCoordinatesDialog", "End"), "2200.75");
}

// Opened at a plot's range: each value in the seven characters of its field, as precise as they
// allow; a value that needs more keeps its digits.
TEST(LineScaleDlg, OpensAtAGivenRange)
{
    CTestSandbox box;
    struct Case {
        double value;
        const char* text;
    };
    // 599.7763 gets two decimals, 15798.0 only one because a second would make eight characters,
    // and 1234567.4 none.
    const Case cases[] = {{599.7763, "599.78"}, {4200.1234, "4200.12"}, {15798.0, "15798.0"},
                          {16384.0, "16384.0"}, {1234567.4, "1234567"}, {12345678.0, "12345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CLineScaleDlg dialog;
        dialog.SetRange(c.value, c.value);
        EXPECT_EQ(dialog.StartEdit()->text(), c.text);
        EXPECT_EQ(dialog.EndEdit()->text(), c.text);
        dialog.accept();
        // The tolerance covers what the text drops: 1234567.4 loses 0.4, and about 1.24 is
        // allowed.
        EXPECT_NEAR(dialog.GetStart(), c.value, 0.01 + std::abs(c.value) * 1e-6);
    }
}
