/*
 * Checks the order in which a property sheet calls its pages, and then that a table list draws its
 * overlay over the rows but not over the header. The sheet's pages write each call into one shared
 * log, so comparing that log with an expected list proves both which calls were made and in what
 * order.
 */
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/flicker_free_list_control.h"
#include "plotting/widgets/help_property_sheet.h"

#include "tests/support-qt/qt_test_environment.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A page that notes what the sheet asks of it.
class CNotingPage : public CPropertyPage {
public:
    CNotingPage(const QString& caption, std::vector<std::string>& log) : CPropertyPage(caption), m_log(log) {}
    void OnHelp() override { Note("help"); }
    // The request is noted before the answer is given, so refused attempts appear in the log as
    // well.
    bool OnKillActive() override
    {
        Note("leave");
        return allowLeave;
    }
    void OnOK() override { Note("ok"); }
    void OnCancel() override { Note("cancel"); }
    bool allowLeave = true;
    int inits = 0;

protected:
    void OnInitDialog() override
    {
        ++inits;
        Note("init");
    }

private:
    // Entries read like "First leave". The caption is taken from the window title.
    void Note(const std::string& what) { m_log.push_back(windowTitle().toStdString() + " " + what); }
    std::vector<std::string>& m_log;
};

struct Sheet {
    explicit Sheet(int selectPage = 0) : sheet("Sheet", nullptr, selectPage)
    {
        first = new CNotingPage("First", log);
        second = new CNotingPage("Second", log);
        sheet.AddPage(first);
        sheet.AddPage(second);
    }
    // Declared before the sheet, so it is created earlier and destroyed later than the sheet. The
    // pages keep a reference to it.
    std::vector<std::string> log;
    CHelpPropertySheet sheet;
    CNotingPage* first;
    CNotingPage* second;
};
using Log = std::vector<std::string>;
} // namespace

TEST(HelpPropertySheet, HelpReachesTheActivePage)
{
    TestApplication();
    Sheet s;
    s.sheet.show();
    EXPECT_EQ(s.sheet.Tabs()->tabText(0).toStdString(), "First");
    EXPECT_EQ(s.sheet.Tabs()->tabText(1).toStdString(), "Second");
    s.sheet.HelpButton()->click();
    QTest::mouseClick(s.sheet.Tabs()->tabBar(), Qt::LeftButton, {}, s.sheet.Tabs()->tabBar()->tabRect(1).center());
    // Stops here if the click did not switch pages, as the second help request would otherwise go
    // to the first page.
    ASSERT_EQ(s.sheet.GetActiveIndex(), 1);
    s.sheet.HelpButton()->click();
    // A page is initialized when it first becomes active, not when it is added: "Second init"
    // comes only after the first page has agreed to be left.
    EXPECT_EQ(s.log, (Log{"First init", "First help", "First leave", "Second init", "Second help"}));
    EXPECT_EQ(s.first->inits, 1);
}

TEST(HelpPropertySheet, APageThatRefusesToBeLeftStaysActive)
{
    TestApplication();
    Sheet s;
    s.sheet.show();
    s.first->allowLeave = false;
    EXPECT_FALSE(s.sheet.SetActivePage(1));
    EXPECT_EQ(s.sheet.GetActivePage(), s.first);
    QTabBar* tabs = s.sheet.Tabs()->tabBar();
    // A click on the tab must be refused just like the call to SetActivePage, and the refused page
    // must not be initialized.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(s.sheet.GetActivePage(), s.first);
    EXPECT_FALSE(s.second->IsInitialized());
    s.sheet.OkButton()->click();
    EXPECT_TRUE(s.sheet.isVisible()); // OK refused as well
    s.first->allowLeave = true;
    s.sheet.OkButton()->click();
    EXPECT_FALSE(s.sheet.isVisible());
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    // The four "leave" entries are SetActivePage, the tab click, the refused OK and the accepted
    // OK. Once the active page agrees, OK goes to both pages in order, including the second, which
    // was never opened.
    EXPECT_EQ(s.log, (Log{"First init", "First leave", "First leave", "First leave", "First leave", "First ok",
                          "Second ok"}));
}

TEST(HelpPropertySheet, CancelTellsEveryPageAndTheFirstPageCanBeChosen)
{
    TestApplication();
    Sheet s(1);
    s.sheet.show();
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    s.sheet.CancelButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Rejected);
    // Cancel does not ask the active page whether it may be left. It reaches the first page too,
    // though that page was never initialized.
    EXPECT_EQ(s.log, (Log{"Second init", "First cancel", "Second cancel"}));
}

namespace {
// A list that marks the first row over whatever the rows painted.
class COverlayList : public CFlickerFreeListControl {
public:
    int overlays = 0;

protected:
    void DrawOverlay(QPainter& painter) override
    {
        ++overlays;
        // The red area is 30 pixels wide, which lets the test sample x = 5 inside it and x = 100
        // outside. The height of 10 is used when there is no first row to measure.
        painter.fillRect(QRect(0, 0, 30, rowHeight(0) > 0 ? rowHeight(0) : 10), QColor(255, 0, 0));
    }
};
} // namespace

TEST(FlickerFreeListControl, CellsAreAskedForAndTheOverlayIsDrawnOverTheRowsOnly)
{
    TestApplication();
    COverlayList list;
    std::vector<std::pair<int, int>> asked;
    list.Model()->SetColumns({"Name", "Value"});
    // The model stores no texts here; it asks this function for each cell, so row 2, column 1
    // yields "r2c1".
    list.Model()->SetCellText([&](int row, int column) {
        asked.emplace_back(row, column);
        return QString("r%1c%2").arg(row).arg(column);
    });
    list.Model()->SetRowCount(3);
    list.resize(300, 200);
    list.show();
    EXPECT_EQ(list.model()->data(list.model()->index(2, 1)).toString().toStdString(), "r2c1");
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Value");

    // Grabbing the viewport paints it, so the overlay has been drawn by the time it is counted and
    // sampled.
    const QImage viewport = list.viewport()->grab().toImage();
    EXPECT_GT(list.overlays, 0);
    EXPECT_EQ(viewport.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_NE(viewport.pixel(100, 2), qRgb(255, 0, 0));
    // The header paints itself; nothing of the overlay reaches it.
    const QImage header = list.horizontalHeader()->grab().toImage();
    ASSERT_FALSE(header.isNull());
    // Sampled at the same x as the red pixel in the rows, where an overlay reaching the header
    // would show.
    EXPECT_NE(header.pixel(5, header.height() / 2), qRgb(255, 0, 0));
    EXPECT_FALSE(asked.empty());
}
