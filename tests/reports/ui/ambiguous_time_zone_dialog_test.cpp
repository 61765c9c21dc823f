/*
 * Drives the dialog that lists results files with their recorded zones and takes one zone for the
 * summary. The first test compares the file list and the zone box with what went in and with the
 * zone database. The second takes a single dialog through accept() with no choice, an unknown name
 * and a known zone, so its steps build on one another.
 */
#include "reports/ui/ambiguous_time_zone_dialog.h"

#include "core/time/time_zone_database.h"
#include "tests/reports/ui/report_dialog_test_support.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using A = CAmbiguousTimeZoneDialog;

TEST(AmbiguousTimeZoneDialog, ListsFilesAndEveryZoneByBiasThenName)
{
    CTestSandbox box;
    const std::vector<CResultsFileTimeZone> files = {{"/data/0102A01.rlt", "America/New_York"},
                                                     {"/data/0102B01.rlt", "Europe/Berlin"}};
    A d(files);
    auto* list = d.Control<QTreeWidget>(A::IDC_FILES);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), "Results File");
    EXPECT_EQ(list->headerItem()->text(1), "Time Zone");
    EXPECT_EQ(list->columnWidth(0), 250);
    EXPECT_EQ(list->columnWidth(1), 300);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "/data/0102B01.rlt");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Europe/Berlin");

    std::vector<std::string> expected;
    ASSERT_TRUE(EnumerateTimeZones(true, expected));
    auto* zones = d.Control<QComboBox>(A::IDC_TIME_ZONES);
    // The loop below indexes expected by box position, so a difference in size has to end the test
    // here.
    ASSERT_EQ(zones->count(), static_cast<int>(expected.size()));
    // Two empty lists would also match, so a minimum count is required.
    ASSERT_GT(zones->count(), 100);
    for (int i = 0; i < zones->count(); ++i) ASSERT_EQ(zones->itemText(i).toStdString(), expected[i]) << i;
    // Nothing is preselected, which is why accepting at once is refused in the next test.
    EXPECT_EQ(zones->currentIndex(), -1);
}

TEST(AmbiguousTimeZoneDialog, OkNeedsAZoneTheDatabaseKnows)
{
    CTestSandbox box;
    const std::vector<CResultsFileTimeZone> files = {{"/data/a.rlt", "UTC"}};
    A d(files);
    // Focus is checked below, and a hidden dialog cannot hold it.
    d.show();
    d.activateWindow();
    auto* zones = d.Control<QComboBox>(A::IDC_TIME_ZONES);

    d.accept();
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Select the time zone to use for the summary."});
    EXPECT_EQ(box.recorder.events.back().icon, MessageIcon::None);
    EXPECT_EQ(FocusedControl(&d), A::IDC_TIME_ZONES);
    EXPECT_NE(d.result(), QDialog::Accepted);

    // A name the database no longer has is refused, not replaced by the computer's zone.
    zones->addItem("Nowhere/Gone");
    zones->setCurrentIndex(zones->count() - 1);
    // Drops the first refusal, so the comparison sees only the message for the unknown zone.
    box.recorder.Clear();
    d.accept();
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{
                  "The time zone \"Nowhere/Gone\" cannot be found. Select another time zone for the summary."});
    EXPECT_NE(d.result(), QDialog::Accepted);

    zones->setCurrentIndex(zones->findText("Europe/Berlin"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.GetSelectedTimeZone() == DatabaseZone("Europe/Berlin"));
}

} // namespace
