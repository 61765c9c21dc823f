/*
 * Drives a CDataTipWindow through Create, Show and Hide and checks its placement, size, painting,
 * stored settings and close button. The tests that show a window call Create first and stop if it
 * fails. Show hands over a position and two columns of text, but while the window stays visible a
 * later Show changes only the texts and, if fitting is on, the size. With persistence on, position
 * and visibility go through the profile, where a second window of the same title finds them.
 */
#include "plotting/widgets/data_tip_window.h"

#include "platform/settings_store.h"
#include "tests/support/layout_requests.h"
#include "tests/support/test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The corner expected for a tip off the screen depends on the machine's display, so it is worked
// out from the real geometry.
QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }
} // namespace

TEST(DataTipWindow, CreationNeedsOwnerAndATitleToPersist)
{
    CTestSandbox box;
    QWidget owner;
    CDataTipWindow a, b, c;
    // An owner is required in any case, a title only for a window that persists: its profile
    // section is named after the title. The third window has no title but does not persist, so it
    // is accepted.
    EXPECT_FALSE(a.Create(nullptr, "Positioner", false, true, 0, 0xFFFFFF));
    EXPECT_FALSE(b.Create(&owner, "", true, true, 0, 0xFFFFFF));
    EXPECT_TRUE(c.Create(&owner, "", false, true, 0, 0xFFFFFF));
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(CDataTipWindow::GetProfileSection(QString("LN2 Status")), "LN2 Status Data Tip Window");
}

TEST(DataTipWindow, FitOnScreen)
{
    const QRect screen(0, 0, 800, 600);
    struct Case { QRect wanted; bool moved; QPoint at; };
    // What counts is how much of the width or height is still on the screen. At x = 798 that is
    // 800 - 798 = 2 pixels, so the window moves; at 796 it is 4, so it stays. On the left, x = -48
    // leaves 50 - 48 = 2 and x = -46 leaves 4. A moved window goes to the top-right corner, x =
    // 800 - 50 = 750 and y = 0, whichever edge it had crossed.
    const Case cases[] = {
        {QRect(100, 100, 50, 40), false, QPoint(100, 100)},
        {QRect(798, 100, 50, 40), true, QPoint(750, 0)},   // 2 pixels left of the right edge
        {QRect(796, 100, 50, 40), false, QPoint(796, 100)}, // 4 pixels still count
        {QRect(100, 598, 50, 40), true, QPoint(750, 0)},
        {QRect(-48, 10, 50, 40), true, QPoint(750, 0)},
        {QRect(-46, 10, 50, 40), false, QPoint(-46, 10)},
    };
    for (const Case& c : cases) {
        bool moved = false;
        EXPECT_EQ(CDataTipWindow::FitOnScreen(c.wanted, screen, &moved), c.at) << c.wanted.x() << "," << c.wanted.y();
        EXPECT_EQ(moved, c.moved);
    }
}

TEST(DataTipWindow, SizingFollowsTheFitFlag)
{
    CTestSandbox box;
    QWidget owner;
    for (bool fit : {true, false}) {
        CDataTipWindow tip;
        ASSERT_TRUE(tip.Create(&owner, "Weather", false, fit, 0, 0xFFFFFF));
        tip.Show(50, 60, "Temperature:\nPressure:\nHumidity:", "21.5 C\n1013 mbar\n45 %");
        ASSERT_TRUE(tip.isVisible());
        EXPECT_EQ(tip.pos(), QPoint(50, 60));
        const QSize big = tip.size();
        // The second text is shorter in both directions, one line instead of three and narrower
        // columns, so a fitting window must shrink both ways while the other keeps its first size.
        tip.Show(50, 60, "T:", "1");
        if (fit) {
            EXPECT_LT(tip.width(), big.width());
            EXPECT_LT(tip.height(), big.height());
        } else {
            EXPECT_EQ(tip.size(), big);
        }
    }
}

TEST(DataTipWindow, ShownPositionHoldsUntilHidden)
{
    CTestSandbox box;
    QWidget owner;
    CDataTipWindow tip;
    ASSERT_TRUE(tip.Create(&owner, "Sector", false, true, 0, 0xFFFFFF));
    tip.Show(40, 40, "A:", "1");
    tip.move(200, 150); // dragged by the user
    // While the tip is visible the position passed in is ignored, so repeated updates cannot pull
    // it away from where it was dragged. Hiding ends that, and the next Show uses its own position
    // again.
    tip.Show(10, 10, "A:", "2");
    EXPECT_EQ(tip.pos(), QPoint(200, 150));
    tip.Hide(false);
    EXPECT_FALSE(tip.isVisible());
    tip.Show(10, 10, "A:", "3");
    EXPECT_EQ(tip.pos(), QPoint(10, 10));
    // Off the screen it goes to the top-right corner.
    tip.Hide(false);
    // QRect::right() is x + width - 1, so this start leaves only 2 pixels on the screen, too few
    // to stay. The expected corner therefore adds x and width instead of using right().
    tip.Show(Screen().right() - 1, 100, "A:", "4");
    EXPECT_EQ(tip.pos(), QPoint(Screen().x() + Screen().width() - tip.width(), Screen().y()));
}

TEST(DataTipWindow, PersistedPositionAndVisibility)
{
    CTestSandbox box;
    QWidget owner;
    const std::string section = "Positioner Data Tip Window";
    {
        // The first window ends with this block, so the second can only learn the position from
        // the profile.
        CDataTipWindow tip;
        ASSERT_TRUE(tip.Create(&owner, "Positioner", true, true, 0, 0xFFFFFF));
        EXPECT_EQ(tip.GetVisibleSetting(), 1);
        // With no position stored yet, the one passed in is used; showing also writes the visible
        // flag.
        tip.Show(30, 35, "Azimuth:", "12.5");
        EXPECT_EQ(GetProfileInt(section, "Visible", -1), 1);
        EXPECT_EQ(tip.pos(), QPoint(30, 35));
        tip.move(120, 130);
        QSignalSpy hidden(&tip, &CDataTipWindow::Hidden);
        // Hiding with true stores the place the window was moved to, not the one Show was given,
        // and clears the visible flag.
        tip.Hide(true);
        EXPECT_EQ(hidden.count(), 1);
        EXPECT_EQ(GetProfileInt(section, "XPosition", -1), 120);
        EXPECT_EQ(GetProfileInt(section, "YPosition", -1), 130);
        EXPECT_EQ(GetProfileInt(section, "Visible", -1), 0);
        EXPECT_EQ(tip.GetVisibleSetting(), 0);
        tip.Hide(false); // already hidden: no second notice
        EXPECT_EQ(hidden.count(), 1);
    }
    CDataTipWindow again;
    ASSERT_TRUE(again.Create(&owner, "Positioner", true, true, 0, 0xFFFFFF));
    // The stored position wins over the 5, 5 passed in.
    again.Show(5, 5, "Azimuth:", "13.0");
    EXPECT_EQ(again.pos(), QPoint(120, 130));
    EXPECT_EQ(GetProfileInt(section, "Visible", -1), 1);
}

TEST(DataTipWindow, DrawsCaptionAndBody)
{
    CTestSandbox box;
    QWidget owner;
    CDataTipWindow tip;
    ASSERT_TRUE(tip.Create(&owner, "LN2", false, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 192)));
    tip.Show(10, 10, "Level:\nFill:", "80 %\nOff");
    QImage image(tip.size(), QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a spot the window failed to paint cannot pass
    // for border, body or caption.
    image.fill(Qt::magenta);
    tip.render(&image);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)); // border
    // The outermost pixel row and column belong to the border, so the body is sampled one pixel
    // further in.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(255, 255, 192)); // body
    EXPECT_EQ(image.pixelColor(2, 1), tip.palette().color(QPalette::Active, QPalette::Highlight)); // caption
    // Some text was written in the body.
    bool dark = false;
    // The search starts below the caption and leaves out the one-pixel border, since the black
    // border would count as text. The body colour itself has a lightness of about 223, far above
    // the limit of 100.
    for (int y = tip.GetCaptionHeight() + 1; y < image.height() - 1 && !dark; ++y)
        for (int x = 1; x < image.width() - 1 && !dark; ++x) dark = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
    EXPECT_TRUE(tip.GetCloseButtonRect().isValid());
}

TEST(DataTipWindow, CloseButtonHidesOnlyWhenReleasedOnIt)
{
    CTestSandbox box;
    QWidget owner;
    CDataTipWindow tip;
    ASSERT_TRUE(tip.Create(&owner, "Rose", false, true, 0, 0xFFFFFF));
    tip.Show(10, 10, "Sector:", "N");
    tip.repaint();
    const QPoint on = tip.GetCloseButtonRect().center();
    ASSERT_TRUE(tip.GetCloseButtonRect().isValid()) << tip.width() << "x" << tip.height();
    // A spot near the lower left corner, away from the button: a press that began on the button
    // and is let go here must not close the window.
    const QPoint off(3, tip.height() - 3);

    QTest::mousePress(&tip, Qt::LeftButton, {}, on);
    EXPECT_TRUE(tip.IsCloseButtonPressed());
    QTest::mouseRelease(&tip, Qt::LeftButton, {}, off);
    EXPECT_FALSE(tip.IsCloseButtonPressed());
    EXPECT_TRUE(tip.isVisible());

    // Set up only after the abandoned press, so the one notice counted belongs to the full click.
    QSignalSpy hidden(&tip, &CDataTipWindow::Hidden);
    QTest::mousePress(&tip, Qt::LeftButton, {}, on);
    QTest::mouseRelease(&tip, Qt::LeftButton, {}, on);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

// Devices show their tips several times a frame, mostly with the texts already shown: those
// paint nothing, while a change of either column still shows.
TEST(DataTipWindow, SameTextsPaintNothingAChangedColumnShows)
{
    CTestSandbox box;
    QWidget owner;
    CDataTipWindow tip;
    ASSERT_TRUE(tip.Create(&owner, "LN2 Status", false, true, 0, 0xFFFFFF));
    tip.Show(10, 10, "Status: \nLevel: ", "Idle\n80.00 %");
    // Lets the first paint finish before counting starts; left pending, it would be charged to the
    // first step, which expects none.
    QCoreApplication::processEvents();
    CPaints counter;
    tip.installEventFilter(&counter);
    struct Step { const char* labels; const char* values; bool paints; };
    // The order matters, as each step is compared with the texts the one before it left. The third
    // repeats the second and so paints nothing; the fourth differs only by one more space in a
    // label.
    const Step steps[] = {
        {"Status: \nLevel: ", "Idle\n80.00 %", false},
        {"Status: \nLevel: ", "Idle\n79.99 %", true},   // a value
        {"Status: \nLevel: ", "Idle\n79.99 %", false},
        {"Status: \nLevel:  ", "Idle\n79.99 %", true},  // a label
    };
    for (const Step& step : steps) {
        const int before = counter.count;
        tip.Show(10, 10, step.labels, step.values);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.count > before, step.paints) << step.labels << " | " << step.values;
    }
    // A longer value widens the window at once, measured anew.
    const int width = tip.width();
    tip.Show(10, 10, "Status: \nLevel:  ", "Filling the detector dewar\n79.99 %");
    EXPECT_GT(tip.width(), width);
    // Hidden and shown again with the same texts, it is painted.
    tip.Hide(false);
    const int before = counter.count;
    tip.Show(10, 10, "Status: \nLevel:  ", "Filling the detector dewar\n79.99 %");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.count, before);
}
