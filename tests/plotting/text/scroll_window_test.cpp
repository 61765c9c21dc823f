/*
 * Checks a scroll window's bar ranges, line and page steps, and painting against a grid of
 * coloured cells. Contents overflowing one way bring up a bar that takes room from the other
 * direction, so the two ranges are worked out together. The window must get its size and be shown
 * before its scroll sizes are set, as the expected ranges rest on a 200 x 150 client area. The
 * drawing counter shows whether a scroll caused a repaint, and the grid colours show which part of
 * the contents was painted.
 */
#include "plotting/text/scroll_window.h"

#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {
// A window whose contents are a grid of coloured cells; it counts its drawings.
class CGridWindow : public CScrollWindow {
public:
    // Each cell's colour follows from its place in the contents, so a picture taken at a wrong
    // offset gives other pixel values. The painter is used in contents coordinates, with no offset
    // added here.
    void OnDraw(QPainter& painter) override
    {
        ++draws;
        for (int y = 0; y < GetTotalSize().height(); y += 10)
            for (int x = 0; x < GetTotalSize().width(); x += 10)
                painter.fillRect(x, y, 10, 10, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
    int draws = 0;
};

// The expected maxima are functions because the bar extent is known only once a window exists.
// Lambdas without captures convert to these plain function pointers.
struct RangeCase {
    const char* what;
    int width;  // contents size relative to the 200 x 150 client area
    int height;
    // Expected maxima as functions of the bar extent e.
    int (*maxX)(int e);
    int (*maxY)(int e);
};
} // namespace

TEST(ScrollWindow, BarRangesFollowTheContents)
{
    CTestSandbox box;
    const RangeCase cases[] = {
        {"smaller than the client", 150, 100, [](int) { return 0; }, [](int) { return 0; }},
        {"wider and lower", 300, 100, [](int) { return 100; }, [](int) { return 0; }},
        // The horizontal bar takes e - 1 rows, so the contents no longer fit in height, and the
        // vertical bar in turn narrows the area for the horizontal range.
        {"wider and exactly as high", 300, 150, [](int e) { return 100 + e - 1; }, [](int e) { return e - 1; }},
        {"higher and narrower", 120, 400, [](int) { return 0; }, [](int e) { return 250; }},
        {"wider and higher", 300, 400, [](int e) { return 100 + e - 1; }, [](int e) { return 250 + e - 1; }},
    };
    for (const RangeCase& c : cases) {
        // A fresh window for each case, so that no range or bar is left over from the one before.
        CGridWindow window;
        window.resize(200, 150);
        window.show();
        window.SetScrollSizes(QSize(c.width, c.height));
        // With an extent of 17, a bar takes 16 pixels: contents of 300 x 400 give maxima of 300 -
        // 184 = 116 and 400 - 134 = 266.
        const int e = window.GetScrollBarExtent();
        EXPECT_EQ(window.horizontalScrollBar()->maximum(), c.maxX(e)) << c.what;
        EXPECT_EQ(window.verticalScrollBar()->maximum(), c.maxY(e)) << c.what;
        EXPECT_EQ(window.horizontalScrollBar()->minimum(), 0) << c.what;
        // A bar shows exactly when its range is not 0 ... 0, and a resize keeps the ranges.
        RunEventsFor(20);
        EXPECT_EQ(window.horizontalScrollBar()->isVisible(), c.maxX(e) > 0) << c.what;
        EXPECT_EQ(window.verticalScrollBar()->isVisible(), c.maxY(e) > 0) << c.what;
        EXPECT_EQ(window.horizontalScrollBar()->maximum(), c.maxX(e)) << c.what;
        EXPECT_EQ(window.verticalScrollBar()->maximum(), c.maxY(e)) << c.what;
    }
}

TEST(ScrollWindow, LineScrollsStopAtTheEndsWithoutDrawing)
{
    CTestSandbox box;
    CGridWindow window;
    window.resize(200, 150);
    window.show();
    // The second size is the page step and the third the line step, so the bar goes from 0 to 3
    // and then to 23, out of a maximum of 300 - 200 = 100.
    window.SetScrollSizes(QSize(300, 100), QSize(20, 20), QSize(3, 3));
    QScrollBar* bar = window.horizontalScrollBar();
    // The first paint has to be over before drawings are counted.
    ASSERT_TRUE(WaitUntil([&] { return window.draws > 0; }));

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(window.GetScrollPosition(), QPoint(3, 0));
    EXPECT_EQ(window.GetVisibleClientRect().topLeft(), QPoint(3, 0));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 23);

    bar->setValue(bar->maximum());
    // Lets the repaint for the jump to the end finish, or it would be counted against the line
    // scroll that follows.
    RunEventsFor(50);
    const int drawsAtEnd = window.draws;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    RunEventsFor(50);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window.draws, drawsAtEnd); // nothing scrolled, nothing drawn

    // One line step up from 1 would be -2, so the bar must stop at 0.
    bar->setValue(1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 0);
}

TEST(ScrollWindow, PaintsTheContentsAtTheScrollPositionWithOrWithoutBuffer)
{
    CTestSandbox box;
    QImage shown[2];
    for (int buffered = 0; buffered < 2; ++buffered) {
        CGridWindow window;
        window.SetDoubleBuffered(buffered != 0);
        window.resize(200, 150);
        window.show();
        window.SetScrollSizes(QSize(500, 500));
        window.horizontalScrollBar()->setValue(40);
        window.verticalScrollBar()->setValue(30);
        // Contents pixel (45, 35) lies in the cell at (40, 30), whose colour is 280 % 256 = 24,
        // 150 and 210.
        shown[buffered] = window.viewport()->grab().toImage();
        // Contents pixel (40 + 5, 30 + 5) shows at (5, 5).
        EXPECT_EQ(shown[buffered].pixelColor(5, 5), QColor((40 * 7) % 256, (30 * 5) % 256, (70 * 3) % 256));
    }
    // Buffering may change how the window is painted but not one pixel of the result.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(ScrollWindow, AWindowThatDrawsNothingOfItsOwnSaysSo)
{
    CTestSandbox box;
    // The base class itself, so its own OnDraw runs and reports through a message box, which the
    // sandbox records.
    CScrollWindow window;
    window.resize(100, 80);
    window.show();
    window.viewport()->grab();
    // Must be an assertion, since the next line reads the first entry.
    ASSERT_FALSE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(box.recorder.BoxTexts()[0], "CScrollWindow::OnDraw not overridden!");
}
