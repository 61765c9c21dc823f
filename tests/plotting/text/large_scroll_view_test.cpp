/*
 * Drives a view whose content size the test chooses and checks how its position, steps and bars
 * follow. The bars run over a fixed range of 30000 while the view keeps the true pixel position,
 * so the tests compare both sides of that mapping. DrawView reports the content size too, which is
 * why a test sets content before it calls SetContentSize or grabs the viewport: a repaint would
 * otherwise bring back the old size. Printing uses the same DrawView, called once for each page.
 */
#include "plotting/text/concentration_units_font_large_scroll_view.h"

#include "tests/plotting/text/text_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

namespace {
// A view whose contents are as large as the test says; it counts its drawings and the pages it
// was asked to print.
class CTallView : public CConcentrationUnitsFontLargeScrollView {
public:
    // The fixed size gives a small client area, so the contents used below overflow it by a wide
    // margin.
    CTallView()
    {
        SetViewTitle("Concentration History Text");
        resize(300, 200);
    }
    void DrawView(QPainter& painter) override
    {
        ++draws;
        // Page numbers start at 1, as the printing test expects {1, 2, 3}. Screen drawings are
        // kept out of the list.
        if (IsPrinting(painter)) printedPages.push_back(GetCurrentPage());
        // This is how a drawing tells the view its extent. A grab alone is enough to change
        // GetContentSize.
        SetDrawnContentSize(content);
    }
    int GetPrintPageCount(QPainter&, CPrintInfo&) override { return pages; }
    QSize content{1, 1};
    int pages = 0;
    int draws = 0;
    std::vector<int> printedPages;
};

// The client area the view has once its bars are settled.
QSize Client(CTallView& view) { return view.viewport()->size(); }
} // namespace

TEST(LargeScrollView, MapsTallContentsOntoBarsOfThirtyThousand)
{
    CTestSandbox box;
    CTallView view;
    view.show();
    view.OnInitialUpdate();
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    // The viewport as it would be without bars. The real one may be narrower once the vertical bar
    // is shown, which the width check further down accounts for.
    const QSize full = view.maximumViewportSize();
    view.content = QSize(100, 100000); // what the view's drawing asks for too
    view.SetContentSize(100, 100000);
    const int clientHeight = full.height(); // no horizontal bar: the contents are narrow
    // With a client height of 200 the maximum is 99800, the line step 998 and the page step 9980,
    // as the steps default to a hundredth and a tenth of the maximum.
    const int maximum = 100000 - clientHeight;
    EXPECT_EQ(view.GetMaximumPosition(), QSize(0, maximum));
    EXPECT_EQ(view.GetLineStep().height(), maximum / 100);
    EXPECT_EQ(view.GetPageStep().height(), maximum / 10);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 30000);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    // Showing and hiding the bars takes effect through the event loop, so visibility is checked
    // only after it has run.
    RunEventsFor(20);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_EQ(Client(view).width(), full.width() - extent);

    // Thumb to the middle: half the maximum.
    view.ScrollBy(Qt::Vertical, QAbstractSlider::SliderMove, 15000);
    // With a maximum of 99800, thumb value 15000 gives 15000 / 30000 * 99800 = 49900. Adding 0.5
    // before the cast rounds to the nearest pixel.
    EXPECT_EQ(view.GetPosition().y(), static_cast<int>(15000.0 / 30000 * maximum + 0.5));
    EXPECT_EQ(view.verticalScrollBar()->value(), 15000);
    // The bar's own actions go through the same table.
    const int before = view.GetPosition().y();
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view.GetPosition().y(), before + maximum / 100);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(view.GetPosition().y(), before + maximum / 100 - maximum / 10);

    // Steps set once stay as the contents grow.
    view.content = QSize(100, 200000);
    // The last four arguments are the page step, then the line step, each as width and height.
    // Passing the current ones keeps them from being derived again from the doubled contents.
    view.SetContentSize(100, 200000, view.GetPageStep().width(), view.GetPageStep().height(), view.GetLineStep().width(),
                        view.GetLineStep().height());
    EXPECT_EQ(view.GetLineStep().height(), maximum / 100);
    EXPECT_EQ(view.GetPageStep().height(), maximum / 10);

    // Contents that fit hide both bars and put both positions back to 0.
    view.content = QSize(50, 50);
    view.SetContentSize(50, 50);
    EXPECT_EQ(view.GetPosition(), QPoint(0, 0));
    EXPECT_EQ(view.GetMaximumPosition(), QSize(0, 0));
    RunEventsFor(20);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

namespace {
// One scroll action along the vertical axis, with the position before it and the position expected
// after it.
struct ScrollCase {
    QAbstractSlider::SliderAction action;
    int from;
    int to;
};
} // namespace

TEST(LargeScrollView, ScrollCodesStopAtTheEnds)
{
    CTestSandbox box;
    CTallView view;
    view.show();
    view.OnInitialUpdate();
    view.content = QSize(100, 10000);
    // The page step is 500 and the line step 50, so 120 goes up to 70 and 100 goes down to 600.
    view.SetContentSize(100, 10000, 0, 500, 0, 50);
    const int m = view.GetMaximumPosition().height();
    const ScrollCase cases[] = {
        {QAbstractSlider::SliderSingleStepSub, 0, 0},
        {QAbstractSlider::SliderSingleStepSub, 20, 0}, // less than a line above: to the top
        {QAbstractSlider::SliderSingleStepSub, 120, 70},
        {QAbstractSlider::SliderSingleStepAdd, m, m},
        {QAbstractSlider::SliderSingleStepAdd, m - 10, m},
        {QAbstractSlider::SliderPageStepAdd, 100, 600},
        {QAbstractSlider::SliderPageStepSub, 300, 0},
        {QAbstractSlider::SliderToMaximum, 100, 100}, // other codes do nothing
    };
    for (const ScrollCase& c : cases) {
        // Turns the wanted pixel position into a thumb value. For a maximum of 9800, position 120
        // becomes 367, which maps back to 119.9 and rounds to 120. One thumb unit is then about a
        // third of a pixel, so no start position is lost.
        view.ScrollBy(Qt::Vertical, QAbstractSlider::SliderMove, static_cast<int>(30000.0 * c.from / m + 0.5));
        // If the start were off, the result of the action would say nothing, hence the assertion.
        ASSERT_EQ(view.GetPosition().y(), c.from);
        view.ScrollBy(Qt::Vertical, c.action);
        EXPECT_EQ(view.GetPosition().y(), c.to) << c.action << " from " << c.from;
    }
}

TEST(LargeScrollView, ScrollingDrawsAgainAndShiftsOnlyHorizontally)
{
    CTestSandbox box;
    CTallView view;
    view.show();
    view.OnInitialUpdate();
    view.content = QSize(2000, 5000);
    // No SetContentSize here: the drawing itself hands over the new size, and the scrolls below
    // need it in place.
    view.viewport()->grab();
    ASSERT_EQ(view.GetContentSize(), QSize(2000, 5000));
    view.ScrollBy(Qt::Horizontal, QAbstractSlider::SliderMove, 15000);
    view.ScrollBy(Qt::Vertical, QAbstractSlider::SliderPageStepAdd);
    const int x = view.GetPosition().x();
    EXPECT_GT(x, 0);
    EXPECT_GT(view.GetPosition().y(), 0);
    // Only x enters the scroll position and the visible rectangle. The vertical position is kept
    // apart, so a drawing has to place its own rows from GetPosition.
    EXPECT_EQ(view.GetScrollPosition(), QPoint(x, 0));
    EXPECT_EQ(view.GetVisibleClientRect(), view.viewport()->rect().translated(x, 0));
    const int draws = view.draws;
    view.viewport()->grab();
    EXPECT_GT(view.draws, draws);
    // The scroll commands page through the vertical handling.
    const int y = view.GetPosition().y();
    // 32824 moves one page step down and 32825 one page step up, which brings the view back to y.
    EXPECT_TRUE(view.HandleCommand(32824));
    EXPECT_EQ(view.GetPosition().y(), y + view.GetPageStep().height());
    EXPECT_TRUE(view.HandleCommand(32825));
    EXPECT_EQ(view.GetPosition().y(), y);
}

TEST(LargeScrollView, PrintsThePagesTheViewCounts)
{
    CTestSandbox box;
    CTallView view;
    view.OnInitialUpdate();
    view.pages = 3;
    EXPECT_EQ(PrintedPdfPages(view, box.Path("three.pdf")), 3);
    EXPECT_EQ(view.printedPages, (std::vector<int>{1, 2, 3}));
    EXPECT_GT(view.GetPrintPageSize().height(), 0);
    // Offsets on a page run from 0 to height - 1; the height itself is already past its end.
    EXPECT_TRUE(view.IsOnCurrentPage(view.GetPrintPageSize().height() - 1));
    EXPECT_FALSE(view.IsOnCurrentPage(view.GetPrintPageSize().height()));
    // A view that does not count its pages prints none.
    view.pages = 0;
    view.printedPages.clear();
    // The return value is left unchecked because the helper gives -1 when it finds no page count.
    // What matters is that no page was drawn.
    PrintedPdfPages(view, box.Path("none.pdf"));
    EXPECT_TRUE(view.printedPages.empty());
}
