#include "plotting/graph/line_graphics.h"

#include "tests/plotting/graph/plot_view_fixture.h"
#include "tests/plotting/graph/recording_paint_device.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "core/util/number_format.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace {
std::vector<double> Ramp(int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A shown plot of the given curves, drawn once on the screen.
struct PlotFixture : ::testing::Test {
    void Show(std::vector<std::vector<double>> curves, QSize size = QSize(800, 600))
    {
        plot.curves = std::move(curves);
        plot.resize(size);
        plot.show();
        plot.viewport()->grab();
    }
    QPoint Pixel(double index, double value)
    {
        const CPlotLayout& l = plot.GetLayout();
        return QPoint(l.IndexToPixel(index, plot.GetPlotWindow()), l.ValueToPixel(value, plot.GetPlotWindow()));
    }
    CTestSandbox box;
    CTestPlot plot;
};

CCommandUi Ui(CKavView& view, int id)
{
    CCommandUi ui;
    EXPECT_TRUE(view.UpdateCommandUi(id, ui)) << id;
    return ui;
}
} // namespace

TEST_F(PlotFixture, LayoutFollowsTheCharacterExtentOfThePlotFont)
{
    Show({Ramp(101)});
    const QFontMetrics fm(plot.GetHorizontalScreenFont(), plot.viewport());
    const int cw = fm.horizontalAdvance('H'), ch = fm.height();
    const CPlotLayout& l = plot.GetLayout();
    const QSize client = plot.viewport()->size();
    ASSERT_TRUE(CLineGraphics::IsMemoDisplayed());
    const int h = client.height() - 2 * ch; // room for the memo
    const int t = (h - 4 * ch) / 3;
    EXPECT_FALSE(l.tooSmall);
    EXPECT_EQ(l.x0, (15 * cw) / 2 + 39);
    EXPECT_EQ(l.height, 3 * t);
    EXPECT_EQ(l.y0, 3 * t + (3 * ch) / 2);
    EXPECT_EQ(l.width, static_cast<int>(100 * ((client.width() - 15 * cw) / 100.0)));
    EXPECT_TRUE(plot.IsMouseEnabled());
}

TEST_F(PlotFixture, ATooSmallWindowShowsOnlyTheCurves)
{
    plot.curves = {Ramp(50)};
    // Too small even for the smallest font a small window falls back to.
    const QFontMetrics fm(CLineGraphics::GetSmallestScreenFont());
    for (const QSize size : {QSize(31 * fm.horizontalAdvance('H') - 1, 400), QSize(600, 7 * fm.height() - 1)}) {
        CRecordingPaintDevice device(size.width(), size.height());
        {
            QPainter painter(&device);
            plot.DrawContents(painter);
        }
        EXPECT_TRUE(plot.GetLayout().tooSmall);
        EXPECT_TRUE(device.Engine().texts.empty());
        ASSERT_FALSE(device.Engine().lines.empty());
        for (const CRecordedLine& recorded : device.Engine().lines) {
            const QLineF& line = recorded.line;
            EXPECT_GE(std::min(line.x1(), line.x2()), 0);
            EXPECT_LE(std::max(line.x1(), line.x2()), size.width());
            EXPECT_GE(std::min(line.y1(), line.y2()), 0);
            EXPECT_LE(std::max(line.y1(), line.y2()), size.height());
        }
    }
}

// A window too small for the plot font but not for the smaller ones (a tiled or crowded
// window) keeps its axes and labels in a smaller font instead of showing the bare curve.
TEST_F(PlotFixture, ASmallWindowKeepsItsAxesInASmallerFont)
{
    plot.curves = {Ramp(50)};
    const QFontMetrics full(plot.GetHorizontalScreenFont());
    const QSize size(31 * full.horizontalAdvance('H') - 1, 7 * full.height() - 1);
    CRecordingPaintDevice device(size.width(), size.height());
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    EXPECT_FALSE(plot.GetLayout().tooSmall);
    EXPECT_LT(plot.GetFittedScreenFont().pixelSize(), plot.GetHorizontalScreenFont().pixelSize());
    EXPECT_GE(device.Engine().texts.size(), 9u) << "four Y and five X tick labels";
}

TEST_F(PlotFixture, AConstantSignalGetsARangeOfFiveAboveIt)
{
    Show({std::vector<double>(40, 7.0)});
    EXPECT_EQ(plot.GetTop(), 12.0);
    EXPECT_EQ(plot.GetBottom(), 7.0);
}

TEST_F(PlotFixture, TickLabelsHaveFourSignificantDigitsAndTheTitlesShow)
{
    std::vector<double> values = Ramp(300);
    for (double& v : values) v = -1.0 + 3.0 * v / 299.0; // -1 ... 2
    plot.curves = {values};
    CRecordingPaintDevice device(800, 600);
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    std::vector<std::string> texts;
    for (const CRecordedText& t : device.Engine().texts) texts.push_back(t.text.toStdString());
    auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has(FormatEngineeringNotation(-1.0, 4))) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has(FormatEngineeringNotation(0.0, 4)));
    EXPECT_TRUE(has(FormatEngineeringNotation(2.0, 4)));
    for (const char* x : {"0", "75", "150", "225", "299", "Absorbance", "Point"}) EXPECT_TRUE(has(x)) << x;
    // The zero line: a tick sits on it, so it gets no label of its own (one "0" label).
    EXPECT_EQ(std::count(texts.begin(), texts.end(), FormatEngineeringNotation(0.0, 4)), 1);
}

TEST_F(PlotFixture, ValuesThatAreNotFiniteStayOutOfTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Show({{1.0, nan, 3.0, std::numeric_limits<double>::infinity(), 2.0, -std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(plot.GetTop(), 3.0);
    EXPECT_EQ(plot.GetBottom(), 1.0);
    // All of them: a range of five above zero, and nothing drawn of the curve.
    plot.curves = {{nan, nan, nan}};
    plot.SetPointCount(3);
    plot.SetWindow(0, 3);
    plot.OnScaleVertically();
    EXPECT_EQ(plot.GetTop(), 0.0);
    plot.viewport()->grab();
    EXPECT_EQ(plot.GetTop(), 5.0);
    EXPECT_EQ(plot.GetBottom(), 0.0);
}

TEST_F(PlotFixture, UnderTwoPointsThereIsNoPlotAndNoCommand)
{
    for (int n : {0, 1}) {
        Show({Ramp(n)});
        EXPECT_FALSE(plot.HasPlot());
        for (int id : {59394, 59395, 2105, 2106, 32835, 32836, 32837, 32838, 32839, 32840, 57680, 57681, 32824, 32825})
            EXPECT_FALSE(Ui(plot, id).enabled) << id;
        for (int id : {59394, 59395, 2105, 2106, 32835, 32836, 32837, 32838, 32839, 32840, 57680, 57681, 32824, 32825})
            EXPECT_TRUE(plot.HandleCommand(id, ECommandSource::ToolBar));
        EXPECT_FALSE(plot.IsRmsMode());
        CRecordingPaintDevice device(800, 600);
        {
            QPainter painter(&device);
            plot.DrawContents(painter);
        }
        EXPECT_TRUE(device.Engine().lines.empty()) << n;
    }
    EXPECT_TRUE(Ui(plot, 32927).enabled);
    EXPECT_TRUE(Ui(plot, 32936).enabled);
}

namespace {
struct WindowCase {
    const char* what;
    unsigned first, count; // before
    int id;
    unsigned expectedFirst, expectedCount;
};
} // namespace

TEST_F(PlotFixture, WindowCommandsWithoutCursor)
{
    Show({Ramp(1000)});
    const WindowCase cases[] = {
        {"contract", 200, 100, 32838, 194, 111},
        {"expand", 200, 100, 32837, 205, 90},
        {"contract the whole plot", 0, 1000, 32838, 0, 1000},
        {"expand to no fewer than 3", 500, 3, 32837, 500, 3},
        {"page right", 200, 100, 59395, 250, 100},
        {"page right at the end", 850, 100, 59395, 900, 100},
        {"page left", 200, 100, 59394, 150, 100},
        {"page left at the start", 20, 100, 59394, 0, 100},
    };
    for (const WindowCase& c : cases) {
        plot.SetWindow(c.first, c.count);
        plot.SetWindowSet(true);
        EXPECT_TRUE(plot.HandleCommand(c.id));
        EXPECT_EQ(plot.GetFirstPoint(), c.expectedFirst) << c.what;
        EXPECT_EQ(plot.GetVisibleCount(), c.expectedCount) << c.what;
    }
    plot.SetWindow(900, 100);
    EXPECT_FALSE(Ui(plot, 59395).enabled); // the last page
    EXPECT_FALSE(Ui(plot, 57680).enabled);
    EXPECT_TRUE(Ui(plot, 59394).enabled);
    plot.HandleCommand(59395);
    EXPECT_EQ(plot.GetFirstPoint(), 900u);
    plot.SetWindow(0, 1000);
    EXPECT_FALSE(Ui(plot, 2105).enabled); // nothing to unzoom
    plot.SetWindow(0, 10);
    EXPECT_TRUE(Ui(plot, 2105).enabled);
    plot.HandleCommand(2105);
    plot.viewport()->grab();
    EXPECT_EQ(plot.GetVisibleCount(), 1000u); // the owner shows every point again
}

TEST_F(PlotFixture, ToolBarClicksSpeedUpScrollingAndOtherSourcesStepByOne)
{
    Show({Ramp(1000)});
    plot.SetWindow(0, 100);
    plot.SetWindowSet(true);
    unsigned first = 0;
    // 1000 / 40 = 25: the step grows while it is below that.
    for (unsigned expected : {2u, 4u, 7u, 11u, 17u, 26u, 26u}) {
        plot.HandleCommand(57680, ECommandSource::ToolBar);
        EXPECT_EQ(plot.GetScrollStep(), expected);
        first += expected;
        EXPECT_EQ(plot.GetFirstPoint(), first);
    }
    for (ECommandSource source : {ECommandSource::Menu, ECommandSource::Key, ECommandSource::AutoRepeat}) {
        plot.HandleCommand(57681, source);
        EXPECT_EQ(plot.GetScrollStep(), 1u);
        first -= 1;
        EXPECT_EQ(plot.GetFirstPoint(), first);
    }
    plot.SetWindow(899, 100);
    plot.HandleCommand(57680, ECommandSource::Menu);
    EXPECT_EQ(plot.GetFirstPoint(), 900u); // no further than the last window
    plot.HandleCommand(57680, ECommandSource::Menu);
    EXPECT_EQ(plot.GetFirstPoint(), 900u);
    plot.SetWindow(0, 100);
    plot.HandleCommand(57681, ECommandSource::Menu);
    EXPECT_EQ(plot.GetFirstPoint(), 0u);
}

TEST_F(PlotFixture, VerticalCommandsUseSinglePrecisionFactors)
{
    Show({Ramp(100)});
    const double tenth = static_cast<double>(0.1f), twentieth = static_cast<double>(0.05f);
    struct Case {
        int id;
        double top, bottom;
    };
    const Case cases[] = {
        {32824, 1.0 - tenth, 0.0 - tenth},          // scroll down
        {32825, 1.0 + tenth, 0.0 + tenth},          // scroll up
        {32835, 1.0 - twentieth, 0.0 + twentieth},  // expand without a cursor
        {32836, 1.0 + twentieth, 0.0 - twentieth},  // contract without a cursor
    };
    for (const Case& c : cases) {
        plot.SetYRange(1.0, 0.0);
        plot.HandleCommand(c.id);
        EXPECT_EQ(plot.GetTop(), c.top) << c.id;
        EXPECT_EQ(plot.GetBottom(), c.bottom) << c.id;
    }
    // Around the cursor: the edges move towards it by a tenth of their distance.
    plot.SetYRange(100.0, 0.0);
    plot.SetCursorAtPixel(Pixel(50, 49.5));
    const double y = plot.GetCursorY();
    const double top = plot.GetTop(), bottom = plot.GetBottom();
    plot.HandleCommand(32835);
    EXPECT_EQ(plot.GetTop(), top - (top - y) * tenth);
    EXPECT_EQ(plot.GetBottom(), bottom + (y - bottom) * tenth);
    // A span that would vanish is refused.
    plot.SetYRange(1.0, 1.0 - 1e-10);
    plot.HandleCommand(32835);
    EXPECT_EQ(plot.GetTop(), 1.0);
    // The window keeps the chosen range when it is drawn again.
    plot.SetYRange(1.0, 0.0);
    plot.HandleCommand(32824);
    plot.viewport()->grab();
    EXPECT_EQ(plot.GetTop(), 1.0 - tenth);
}

TEST_F(PlotFixture, ExpandAroundTheCursorKeepsItsPoint)
{
    Show({Ramp(1000)});
    plot.SetWindow(200, 100);
    plot.SetWindowSet(true);
    plot.viewport()->grab();
    plot.SetCursorAtPixel(Pixel(249.5, 100));
    ASSERT_NEAR(plot.GetCursorFraction(), 0.5, 0.02);
    const double x = plot.GetCursorX();
    plot.HandleCommand(32837);
    EXPECT_EQ(plot.GetVisibleCount(), 90u);
    const double centre = plot.GetFirstPoint() + 1 + plot.GetVisibleCount() / 2.0;
    EXPECT_NEAR(centre, x, 1.0);
}

TEST_F(PlotFixture, RmsOfAMarkedRegionThroughTheMouse)
{
    Show({Ramp(10)});
    QWidget* viewport = plot.viewport();
    EXPECT_TRUE(plot.HandleCommand(32840));
    EXPECT_TRUE(Ui(plot, 32840).checked);
    // Points 1 to 4 (the region ends before the point under the release).
    const QPoint from = Pixel(1, 5), to = Pixel(5, 2);
    Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Max = 4\r\nMin = 1\r\nRMS = 1.11803\r\nMean = 2.5\r\nSigma = 0.559017");
    EXPECT_EQ(box.recorder.events.back().caption, "RMS Info");
    EXPECT_FALSE(plot.IsRmsMode());
    EXPECT_EQ(plot.GetVisibleCount(), 10u); // no zoom

    // Fewer than two points: nothing shown, and the mode stays on.
    box.recorder.Clear();
    plot.HandleCommand(32840);
    Mouse(viewport, QEvent::MouseButtonPress, Pixel(3, 5), Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, Pixel(4, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_TRUE(plot.IsRmsMode());
}

TEST_F(PlotFixture, ARectangleDraggedWithTheLeftButtonZooms)
{
    Show({Ramp(100)});
    QWidget* viewport = plot.viewport();
    const QPoint from = Pixel(20, 60), to = Pixel(40, 30);
    Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(plot.IsZoomPending());
    Mouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(plot.IsWindowSet());
    viewport->grab();
    EXPECT_FALSE(plot.IsZoomPending());
    EXPECT_EQ(plot.GetFirstPoint(), 20u);
    EXPECT_EQ(plot.GetVisibleCount(), 21u);
    EXPECT_NEAR(plot.GetTop(), 60.0, 0.5);
    EXPECT_NEAR(plot.GetBottom(), 30.0, 0.5);

    // The right button cancels a drag; a rectangle of two points changes nothing.
    Mouse(viewport, QEvent::MouseButtonPress, Pixel(22, 50), Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonPress, Pixel(30, 40), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(plot.IsZoomPending());
    Mouse(viewport, QEvent::MouseButtonPress, Pixel(22, 50), Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, Pixel(23, 40), Qt::LeftButton, Qt::NoButton);
    viewport->grab();
    EXPECT_EQ(plot.GetFirstPoint(), 20u);
    EXPECT_EQ(plot.GetVisibleCount(), 21u);
}

namespace {
// A plot that hands its curves over as arrays, as the spectrum views do.
class CArrayPlot : public CTestPlot {
public:
    CCurveSamples GetCurveSamples(int curve) override { return {curves.at(static_cast<size_t>(curve)).data(), nullptr}; }
};

std::vector<double> Noise(int n, unsigned seed, double scale)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = scale * static_cast<double>((seed >> 16) % 1000);
    }
    return v;
}

QImage DrawInto(CLineGraphics& plot, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plot.DrawContents(painter);
    return image;
}
} // namespace

// Curves of more points than pixel columns keep their lines between drawings and work them out
// again when the data, the window or the plot area changes: after every step the drawing is the
// one of a plot that draws every point in turn.
TEST(PlotColumnDrawing, KeptLinesFollowTheDataTheWindowAndTheSize)
{
    CTestSandbox box;
    CArrayPlot columns, points;
    points.SetColumnDrawing(false);
    for (CArrayPlot* plot : {&columns, &points}) plot->curves = {Noise(20000, 3, 0.01), Noise(20000, 5, 0.004)};
    QSize size(1200, 800);
    const auto both = [&](const std::function<void(CArrayPlot&)>& action) {
        action(columns);
        action(points);
    };
    struct Step {
        const char* what;
        std::function<void(CArrayPlot&)> action;
        bool worksOutAgain;
    } steps[] = {
        {"drawn again", [](CArrayPlot&) {}, false},
        {"new values in place, the view told",
         [](CArrayPlot& p) {
             const std::vector<double> next = Noise(20000, 11, 0.02);
             std::copy(next.begin(), next.end(), p.curves[0].begin());
             p.OnUpdate(nullptr, EUpdateHint::kFullRefresh);
         },
         true},
        {"drawn again after new values", [](CArrayPlot&) {}, false},
        {"expanded in X", [](CArrayPlot& p) { p.OnExpandHorizontally(); }, true},
        {"scrolled right", [](CArrayPlot& p) { p.OnScrollRight(ECommandSource::Menu); }, true},
        {"expanded in Y: the curve is cut at the edges", [](CArrayPlot& p) {
             for (int i = 0; i < 6; ++i) p.OnExpandVertically();
         }, true},
        {"scaled to the values again", [](CArrayPlot& p) { p.OnScaleVertically(); }, true},
        {"unzoomed", [](CArrayPlot& p) { p.OnUnzoom(); }, true},
        {"drawn again unzoomed", [](CArrayPlot&) {}, false},
    };
    QImage expected = DrawInto(points, size);
    EXPECT_EQ(DrawInto(columns, size), expected);
    for (const Step& step : steps) {
        const int builds = columns.GetCurveLineBuildCount();
        both(step.action);
        expected = DrawInto(points, size);
        EXPECT_EQ(DrawInto(columns, size), expected) << step.what;
        EXPECT_EQ(columns.GetCurveLineBuildCount() - builds, step.worksOutAgain ? 1 : 0) << step.what;
    }
    // Another size is another plot area.
    const int builds = columns.GetCurveLineBuildCount();
    size = QSize(1000, 700);
    EXPECT_EQ(DrawInto(columns, size), DrawInto(points, size));
    EXPECT_EQ(columns.GetCurveLineBuildCount() - builds, 1);
}

TEST_F(PlotFixture, TheCursorMovesOverTheKeptPlotWithoutDrawingCurves)
{
    Show({Ramp(2000)});
    QWidget* viewport = plot.viewport();
    const int renders = plot.GetPlotRenderCount();
    const long long reads = plot.reads;
    Mouse(viewport, QEvent::MouseButtonPress, Pixel(500, 700), Qt::RightButton, Qt::RightButton);
    for (int i = 0; i < 20; ++i) {
        Mouse(viewport, QEvent::MouseMove, Pixel(500 + 40 * i, 700), Qt::NoButton, Qt::RightButton);
        viewport->grab();
    }
    Mouse(viewport, QEvent::MouseButtonRelease, Pixel(1260, 700), Qt::RightButton, Qt::NoButton);
    const QImage shown = viewport->grab().toImage();
    EXPECT_EQ(plot.GetPlotRenderCount(), renders);
    EXPECT_EQ(plot.reads, reads);
    EXPECT_TRUE(plot.IsCursorShown());
    EXPECT_NEAR(plot.GetCursorX() - 1, 1260, 3);
    EXPECT_NEAR(plot.GetCursorY(), 700, 5);

    // The marker inverts the plot under it.
    const QPoint marker = Pixel(plot.GetCursorX() - 1, plot.GetCursorY());
    plot.HandleCommand(32927); // hide the cursor
    const QImage hidden = viewport->grab().toImage();
    EXPECT_FALSE(plot.IsCursorShown());
    EXPECT_NE(shown.pixelColor(marker + QPoint(0, -3)), hidden.pixelColor(marker + QPoint(0, -3)));
}

TEST_F(PlotFixture, TheReadoutIsCentredAboveThePlot)
{
    Show({Ramp(100), std::vector<double>(100, 30.0)});
    plot.SetCursorAtPixel(Pixel(40, 40));
    const QString readout = plot.GetCursorReadout();
    EXPECT_EQ(readout, "X= " + QString::number(static_cast<int>(plot.GetCursorX() - 1)) + "  Y= " +
                           QString::fromStdString(FormatEngineeringNotation(plot.GetCursorY(), 5)));
    CRecordingPaintDevice device(800, 600);
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    const CPlotLayout& l = plot.GetLayout();
    const QFontMetrics fm(plot.GetHorizontalScreenFont(), &device);
    bool found = false;
    for (const CRecordedText& t : device.Engine().texts) {
        if (t.text != readout) continue;
        found = true;
        EXPECT_EQ(t.position.x(), l.x0 + l.width / 2 - fm.horizontalAdvance(readout) / 2);
        EXPECT_EQ(t.position.y(), l.Top() - l.ch + fm.ascent());
    }
    EXPECT_TRUE(found);
}

TEST_F(PlotFixture, ArrowKeysStepAlongTheCurve)
{
    std::vector<double> second = Ramp(100);
    second[11] = 99.0;
    Show({Ramp(100), second});
    plot.SetWindow(10, 20);
    plot.SetWindowSet(true);
    plot.viewport()->grab();
    plot.SetCursorAtPixel(Pixel(11, 11));
    QWidget* target = &plot;
    Key(target, Qt::Key_Right);
    EXPECT_EQ(plot.GetCursorX(), 13.0); // index 12
    EXPECT_EQ(plot.GetCursorY(), 12.0);
    Key(target, Qt::Key_Left);
    Key(target, Qt::Key_Left);
    EXPECT_EQ(plot.GetCursorX(), 11.0); // index 10
    EXPECT_EQ(plot.GetCursorY(), 10.0);
    // Down at an equal value moves to the next curve.
    Key(target, Qt::Key_Right);
    EXPECT_EQ(plot.GetCursorCurve(), 0);
    Key(target, Qt::Key_Down);
    EXPECT_EQ(plot.GetCursorCurve(), 1);
    EXPECT_EQ(plot.GetCursorY(), 99.0);
    Key(target, Qt::Key_Down); // on curve 1's value again: back to curve 0
    EXPECT_EQ(plot.GetCursorCurve(), 0);
    EXPECT_EQ(plot.GetCursorY(), 11.0);
    // Stepping out of the window scrolls it.
    for (int i = 0; i < 19; ++i) Key(target, Qt::Key_Right);
    EXPECT_EQ(plot.GetCursorX(), 31.0); // index 30
    EXPECT_EQ(plot.GetFirstPoint(), 30u);
    Key(target, Qt::Key_Left);
    EXPECT_EQ(plot.GetCursorX(), 30.0);
    EXPECT_EQ(plot.GetFirstPoint(), 10u); // index 29 is the last visible point
    // The plot's keys of the accelerator table reach the commands.
    const unsigned first = plot.GetFirstPoint();
    Key(target, Qt::Key_F6);
    EXPECT_EQ(plot.GetFirstPoint(), first + 1);
    Key(target, Qt::Key_Delete);
    EXPECT_FALSE(plot.IsCursorShown());
}

TEST_F(PlotFixture, TheMemoShowsUnderThePlotUntilSwitchedOff)
{
    plot.SetMemo("Fenceline north, 2 m above ground");
    Show({Ramp(100)});
    ASSERT_TRUE(CLineGraphics::IsMemoDisplayed());
    EXPECT_TRUE(Ui(plot, 32936).checked);
    CRecordingPaintDevice device(800, 600);
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    const CPlotLayout& l = plot.GetLayout();
    const QFontMetrics fm(plot.GetHorizontalScreenFont(), &device);
    bool found = false;
    for (const CRecordedText& t : device.Engine().texts) {
        if (t.text != "Fenceline north, 2 m above ground") continue;
        found = true;
        EXPECT_EQ(t.position, QPointF(l.x0, l.y0 + 3 * fm.height() + fm.ascent()));
    }
    EXPECT_TRUE(found);

    const int renders = plot.GetPlotRenderCount();
    EXPECT_TRUE(plot.HandleCommand(32936));
    EXPECT_FALSE(CLineGraphics::IsMemoDisplayed());
    EXPECT_EQ(GetProfileInt("Line Graph", "Display Memo", -1), 0);
    plot.viewport()->grab();
    EXPECT_GT(plot.GetPlotRenderCount(), renders); // every plot was drawn again
    CTestPlot later;
    EXPECT_FALSE(CLineGraphics::IsMemoDisplayed());
    plot.HandleCommand(32928);
    EXPECT_TRUE(CLineGraphics::IsMemoDisplayed());
}

// A memo is never cut by the view's edge: it moves left into the room under the axis labels, and
// one wider than the whole view ends with an ellipsis.
TEST_F(PlotFixture, TheMemoIsShownWholeOrEndsWithAnEllipsis)
{
    const QString memo = "Demo run: the demo gases on the demo path, a frame a minute";
    plot.SetMemo(memo.toStdString());
    Show({Ramp(100)});
    ASSERT_TRUE(CLineGraphics::IsMemoDisplayed());
    const struct {
        const char* name;
        int width;
        bool whole;
        bool fromPlotEdge;
    } cases[] = {
        {"room beside the plot", 1000, true, true},
        {"room only from the view's left", 0, true, false},
        {"narrower than the memo", -1, false, false},
    };
    for (const auto& c : cases) {
        const QFontMetrics screen(plot.GetHorizontalScreenFont());
        const int memoWidth = screen.horizontalAdvance(memo);
        // Just too narrow to start at the plot's edge, or narrower than the memo itself.
        const int width = c.width > 0 ? c.width : c.width == 0 ? memoWidth + 6 * screen.horizontalAdvance('H') : memoWidth / 2 + 200;
        CRecordingPaintDevice device(width, 500);
        {
            QPainter painter(&device);
            plot.DrawContents(painter);
        }
        ASSERT_FALSE(plot.GetLayout().tooSmall) << c.name;
        const QFontMetrics fm(plot.GetFittedScreenFont(), &device);
        const CRecordedText* drawn = nullptr;
        for (const CRecordedText& t : device.Engine().texts)
            if (t.text.startsWith("Demo run:")) drawn = &t;
        ASSERT_NE(drawn, nullptr) << c.name;
        EXPECT_EQ(drawn->text == memo, c.whole) << c.name << ": " << drawn->text.toStdString();
        EXPECT_EQ(drawn->text.endsWith(QChar(0x2026)), !c.whole) << c.name << ": " << drawn->text.toStdString();
        EXPECT_EQ(drawn->position.x() == plot.GetLayout().x0, c.fromPlotEdge) << c.name;
        EXPECT_GE(drawn->position.x(), 0) << c.name;
        EXPECT_LE(drawn->position.x() + fm.horizontalAdvance(drawn->text), width) << c.name << ": cut by the edge";
    }
}

TEST_F(PlotFixture, ZoomToTypedCoordinatesNeedsFivePoints)
{
    Show({Ramp(100)});
    plot.zoomStart = 12;
    plot.zoomEnd = 10;
    plot.HandleCommand(32839);
    EXPECT_EQ(plot.GetVisibleCount(), 100u);
    plot.zoomStart = 50;
    plot.zoomEnd = 10;
    plot.HandleCommand(32839);
    EXPECT_EQ(plot.GetFirstPoint(), 10u);
    EXPECT_EQ(plot.GetVisibleCount(), 41u);
    plot.zoomStart = -40;
    plot.zoomEnd = 500; // clamped to the data
    plot.HandleCommand(32839);
    EXPECT_EQ(plot.GetFirstPoint(), 0u);
    EXPECT_EQ(plot.GetVisibleCount(), 100u);
    plot.zoomAnswer = false;
    plot.SetWindow(5, 10);
    plot.HandleCommand(32839);
    EXPECT_EQ(plot.GetFirstPoint(), 5u);
}

// A zoom to typed coordinates fits the Y range to the values it shows and keeps the cursor
// inside the new window: moved onto its curve when its point left the window, and into the Y
// range when its value did.
TEST_F(PlotFixture, ZoomToCoordinatesFitsTheValuesAndKeepsTheCursorInside)
{
    struct Case {
        const char* what;
        double cursorIndex, cursorValue;
        double cursorX, cursorY; // after the zoom to points 20 ... 40
    };
    const Case cases[] = {
        {"left of the window: onto the curve at its first point", 5, 60, 21, 20},
        {"right of the window: onto the curve at its last point", 80, 10, 41, 40},
        {"inside, above the values: into the range", 30, 90, 31, 40},
        {"inside, on the curve: where it was", 30, 30, 31, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestPlot view;
        view.curves = {Ramp(100)};
        view.resize(800, 600);
        view.show();
        view.viewport()->grab();
        const CPlotLayout& l = view.GetLayout();
        view.SetCursorAtPixel(
            QPoint(l.IndexToPixel(c.cursorIndex, view.GetPlotWindow()), l.ValueToPixel(c.cursorValue, view.GetPlotWindow())));
        ASSERT_NEAR(view.GetCursorX(), c.cursorIndex + 1, 0.5);
        view.zoomStart = 20;
        view.zoomEnd = 40;
        ASSERT_TRUE(view.HandleCommand(32839));
        EXPECT_EQ(view.GetFirstPoint(), 20u);
        EXPECT_EQ(view.GetVisibleCount(), 21u);
        EXPECT_DOUBLE_EQ(view.GetTop(), 40.0);
        EXPECT_DOUBLE_EQ(view.GetBottom(), 20.0);
        EXPECT_NEAR(view.GetCursorX(), c.cursorX, 0.5);
        EXPECT_NEAR(view.GetCursorY(), c.cursorY, 0.5);
        view.viewport()->grab(); // drawn without complaint
    }
}

TEST_F(PlotFixture, ALongCurveCostsAtMostTwoLinesAPixelColumn)
{
    std::vector<double> samples(32767);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin(i * 0.05) * std::exp(-std::fabs(static_cast<double>(i) - 16383.0) / 4000.0) +
                     0.01 * std::sin(i * 1.7);
    plot.curves = {samples};
    const QFontMetrics fm(plot.GetHorizontalScreenFont());
    CRecordingPaintDevice device(600 + 15 * fm.horizontalAdvance('H'), 500);
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    const CPlotLayout& l = plot.GetLayout();
    ASSERT_GE(l.width, 599);
    ASSERT_LE(l.width, 600);
    // The curve's lines are those in its colour.
    std::map<int, int> perColumn;
    int curveLines = 0;
    for (const CRecordedLine& recorded : device.Engine().lines) {
        if (recorded.color != CTestPlot::kCurveColor) continue;
        const QLineF& line = recorded.line;
        ++curveLines;
        EXPECT_GE(std::min(line.x1(), line.x2()), l.x0);
        EXPECT_LE(std::max(line.x1(), line.x2()), l.Right());
        EXPECT_GE(std::min(line.y1(), line.y2()), l.Top());
        EXPECT_LE(std::max(line.y1(), line.y2()), l.y0);
        ++perColumn[static_cast<int>(std::max(line.x1(), line.x2()))];
    }
    EXPECT_GT(curveLines, 500);
    for (const auto& [column, count] : perColumn) EXPECT_LE(count, 2) << column;
    // A second drawing of the same window reads no Y range again.
    const int scans = plot.GetYRangeScanCount();
    {
        QPainter painter(&device);
        plot.DrawContents(painter);
    }
    EXPECT_EQ(plot.GetYRangeScanCount(), scans);
}

TEST_F(PlotFixture, PrintsThePlotOnOnePage)
{
    Show({Ramp(200)});
    const std::string path = box.Path("plot.pdf");
    ASSERT_TRUE(plot.PrintToPdf(path));
    const std::string pdf = ReadTextFile(path);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // The screen layout is the screen's again.
    const CPlotLayout screen = plot.GetLayout();
    plot.viewport()->grab();
    EXPECT_EQ(plot.GetLayout().x0, screen.x0);
    EXPECT_LE(plot.GetLayout().x0, 200);
}

// The cursor without the context menu: a left click puts it where the mouse is (no zoom), and
// the first arrow key brings it up in the middle of what shows.
TEST_F(PlotFixture, AClickOrAnArrowKeyShowsTheCursorWithoutTheMenu)
{
    Show({Ramp(100)});
    int menus = 0;
    plot.SetContextMenuHandler([&](CKavView&, const QPoint&) { ++menus; });
    QWidget* viewport = plot.viewport();
    const QPoint at = Pixel(30, 60);
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    viewport->grab();
    EXPECT_TRUE(plot.IsCursorShown());
    EXPECT_NEAR(plot.GetCursorX() - 1, 30, 1);
    EXPECT_NEAR(plot.GetCursorY(), 60, 1);
    EXPECT_FALSE(plot.IsWindowSet()) << "a click is no zoom";
    EXPECT_FALSE(plot.IsZoomPending());
    EXPECT_EQ(plot.GetVisibleCount(), 100u);

    plot.HandleCommand(ID_HIDE_CURSOR);
    ASSERT_FALSE(plot.IsCursorShown());
    for (const int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down}) {
        plot.HandleCommand(ID_HIDE_CURSOR);
        Key(&plot, key);
        EXPECT_TRUE(plot.IsCursorShown()) << key;
        EXPECT_DOUBLE_EQ(plot.GetCursorX(), 50.0) << key; // point 49 of 0..99, one-based
        EXPECT_DOUBLE_EQ(plot.GetCursorY(), 49.0) << key;
    }
    // Once shown, the keys step it as before.
    Key(&plot, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(plot.GetCursorX(), 51.0);
    EXPECT_EQ(menus, 0);
}

// The right button through the window system, as a user presses it: the menu does not come on
// the press (it would cover the readout and swallow the release); a drag moves the cursor and
// opens no menu; a click without moving opens it once, when the button goes up.
TEST_F(PlotFixture, TheRightButtonDragsTheCursorAndClicksForTheMenu)
{
    Show({Ramp(100)});
    QWindow* window = plot.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    int menus = 0;
    plot.SetContextMenuHandler([&](CKavView&, const QPoint&) { ++menus; });
    const auto inWindow = [&](const QPoint& p) { return plot.viewport()->mapTo(plot.window(), p); };

    const QPoint from = Pixel(20, 30), to = Pixel(70, 80);
    QTest::mousePress(window, Qt::RightButton, {}, inWindow(from));
    EXPECT_EQ(menus, 0) << "no menu on the press";
    EXPECT_TRUE(plot.IsCursorShown());
    QTest::mouseMove(window, inWindow(to));
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(to));
    EXPECT_EQ(menus, 0) << "a drag opens no menu";
    EXPECT_NEAR(plot.GetCursorX() - 1, 70, 1);
    EXPECT_NEAR(plot.GetCursorY(), 80, 1);

    QTest::mouseClick(window, Qt::RightButton, {}, inWindow(from));
    EXPECT_EQ(menus, 1);
    // A menu from the keyboard comes at once.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), plot.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(plot.viewport(), &key);
    EXPECT_EQ(menus, 2);
}

// The cursor is drawn where its readout says, not where the mouse once put it: with the right
// button still held, a zoom (Alt+Z) moves the crosshair's lines to the cursor's point in the
// new window.
TEST_F(PlotFixture, TheCrosshairIsDrawnWhereTheReadoutIs)
{
    Show({Ramp(200)});
    QWindow* window = plot.window()->windowHandle();
    const auto inWindow = [&](const QPoint& p) { return plot.viewport()->mapTo(plot.window(), p); };
    const QPoint pressed = Pixel(120, 130);
    QTest::mousePress(window, Qt::RightButton, {}, inWindow(pressed));
    ASSERT_TRUE(plot.IsCursorShown());

    plot.zoomStart = 100;
    plot.zoomEnd = 160;
    Key(&plot, Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(plot.GetFirstPoint(), 100u);
    const QImage shown = plot.viewport()->grab().toImage();
    const QPoint point = Pixel(plot.GetCursorX() - 1, plot.GetCursorY());
    ASSERT_NE(point.y(), pressed.y()) << "the zoom moved the cursor's point";
    EXPECT_EQ(plot.GetCursorMarkerPixel(), point);
    plot.HandleCommand(ID_HIDE_CURSOR);
    const QImage hidden = plot.viewport()->grab().toImage();
    // The horizontal line runs from the Y axis to the cursor's point at its height, and none
    // at the height the mouse was pressed.
    const int x = (plot.GetLayout().x0 + point.x()) / 2;
    EXPECT_NE(shown.pixelColor(x, point.y()), hidden.pixelColor(x, point.y()));
    EXPECT_EQ(shown.pixelColor(x, pressed.y()), hidden.pixelColor(x, pressed.y()));
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(pressed));
}

namespace {
// A plot whose X labels read as a spectrum's wavenumbers, two decimals, over the points.
class CWavenumberPlot : public CTestPlot {
public:
    QString FormatXLabel(int index, int) override { return QString::number(index * 0.27548, 'f', 2); }
};
} // namespace

// A plot in a tiled window at 1280x800 (an interferogram of 28,671 points, a spectrum with
// wavenumber labels), its cursor shown: every tick label it draws and the readout lie inside the
// view and apart from each other,
// both ends of each axis are labelled, and labels are left out only in the plot's own font (a
// smaller one that holds them all is taken first).
TEST(PlotLabelsInATiledWindow, LabelsStayInsideApartAndKeepTheAxisEnds)
{
    CTestSandbox box;
    std::vector<double> interferogram(28671);
    for (size_t i = 0; i < interferogram.size(); ++i) interferogram[i] = std::sin(static_cast<double>(i) / 50.0) * 0.7;
    for (const bool wavenumbers : {false, true}) {
        for (const QSize size : {QSize(258, 165), QSize(240, 200), QSize(300, 180), QSize(420, 260)}) {
            std::unique_ptr<CTestPlot> plot = wavenumbers ? std::make_unique<CWavenumberPlot>() : std::make_unique<CTestPlot>();
            plot->curves = {interferogram};
            plot->resize(size);
            plot->show();
            plot->viewport()->grab();
            plot->ShowCursorAtMiddle();
            plot->viewport()->grab();
            const std::string what = (wavenumbers ? "wavenumbers " : "points ") + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height());
            ASSERT_FALSE(plot->GetLayout().tooSmall) << what;
            const CLineGraphics::CLaidOutText& text = plot->GetLaidOutText();
            const int plotPixels = QFontInfo(plot->GetFittedScreenFont()).pixelSize();
            const QRect view(QPoint(0, 0), plot->viewport()->size());
            // The cursor readout's box, blanked before its text is drawn, keeps inside the view
            // and off the labels.
            EXPECT_FALSE(text.readout.isEmpty()) << what;
            EXPECT_TRUE(view.contains(text.readout)) << what << ": the readout past the view's edge";
            EXPECT_TRUE(view.contains(text.readoutText)) << what << ": the readout's text past the view's edge";
            for (const QRect& label : text.xLabels) EXPECT_FALSE(label.intersects(text.readout)) << what;
            for (const QRect& label : text.yLabels) EXPECT_FALSE(label.intersects(text.readout)) << what << ": the readout over a Y label";
            for (const auto& [axis, labels, kept, ticks, pixels] :
                 {std::tuple{"x", text.xLabels, text.xKept, text.xTicks, text.xFontPixels},
                  std::tuple{"y", text.yLabels, text.yKept, text.yTicks, text.yFontPixels}}) {
                ASSERT_FALSE(kept.empty()) << what << " " << axis;
                EXPECT_EQ(kept.front(), 0u) << what << ": the " << axis << " axis's first label";
                EXPECT_EQ(kept.back(), ticks - 1) << what << ": the " << axis << " axis's last label";
                // Left out only when no smaller font holds them all: then in the plot's own font.
                if (kept.size() < ticks) {
                    EXPECT_EQ(pixels, plotPixels) << what << ": " << axis << " labels left out";
                }
                for (size_t i = 0; i < labels.size(); ++i) {
                    EXPECT_TRUE(view.contains(labels[i])) << what << ": an " << axis << " label past the view's edge";
                    for (size_t j = i + 1; j < labels.size(); ++j)
                        EXPECT_FALSE(labels[i].intersects(labels[j])) << what << ": " << axis << " labels " << i << " and " << j;
                }
            }
        }
    }
}
