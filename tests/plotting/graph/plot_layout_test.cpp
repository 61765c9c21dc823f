#include "plotting/graph/plot_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {
CPlotLayout Layout300()
{
    CPlotLayout l;
    l.x0 = 100;
    l.y0 = 350;
    l.width = 500;
    l.height = 300;
    l.cw = 10;
    l.ch = 16;
    return l;
}

struct TickCase {
    double bottom;
    double top;
    double second;   // the second tick's value
    bool labelZero;  // the zero line needs its own label
};
} // namespace

TEST(PlotLayout, YTicksMoveOntoZeroWithinACharacterHeight)
{
    const TickCase cases[] = {
        {-1.0, 2.0, 0.0, false},                 // the second tick is zero itself
        {-0.95, 2.0, 0.0, false},                // close to zero: moved onto it
        {-10.0, 10.0, -10.0 + 20.0 / 3, true},   // no tick near zero: the zero line is labelled
        {1.0, 4.0, 2.0, false},                  // zero below the plot: no zero line
    };
    const CPlotLayout l = Layout300();
    for (const TickCase& c : cases) {
        bool labelZero = !c.labelZero;
        const CPlotWindow w{0, 100, c.top, c.bottom};
        const auto ticks = ComputeYTicks(l, w, labelZero);
        ASSERT_EQ(ticks.size(), 4u);
        EXPECT_EQ(ticks[1].value, c.second) << c.bottom;
        EXPECT_EQ(labelZero, c.labelZero) << c.bottom;
        EXPECT_EQ(ticks[0].y, 350) << c.bottom;
        EXPECT_EQ(ticks[3].y, 50) << c.bottom;
        for (const CTick& t : ticks) EXPECT_EQ(t.x, 100);
    }
    // Snapped ticks sit on the zero pixel.
    bool labelZero = true;
    const CPlotWindow w{0, 100, 2.0, -0.95};
    const auto ticks = ComputeYTicks(l, w, labelZero);
    EXPECT_EQ(ticks[1].y, l.ValueToPixel(0.0, w));
}

TEST(PlotLayout, XTicksAreFiveIndices)
{
    const CPlotLayout l = Layout300();
    const CPlotWindow w{200, 100, 1.0, 0.0};
    const auto ticks = ComputeXTicks(l, w);
    ASSERT_EQ(ticks.size(), 5u);
    const double expected[] = {200, 225, 250, 275, 299};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ticks[static_cast<size_t>(i)].value, expected[i]);
        EXPECT_EQ(ticks[static_cast<size_t>(i)].y, 350);
    }
    EXPECT_EQ(ticks[0].x, 100);
    EXPECT_EQ(ticks[4].x, 600);
    EXPECT_EQ(ticks[2].x, static_cast<int>(50.0 / 99 * 500 + 0.5 + 100));
}

TEST(PlotLayout, MappingsBetweenPointsValuesAndPixels)
{
    const CPlotLayout l = Layout300();
    const CPlotWindow w{10, 11, 5.0, -5.0};
    EXPECT_EQ(l.IndexToPixel(10, w), 100);
    EXPECT_EQ(l.IndexToPixel(20, w), 600);
    EXPECT_DOUBLE_EQ(l.PixelToIndex(350, w), 15.0);
    EXPECT_EQ(l.ValueToPixel(5.0, w), 50);
    EXPECT_EQ(l.ValueToPixel(-5.0, w), 350);
    EXPECT_DOUBLE_EQ(l.PixelToValue(200, w), 0.0);
    // Nothing that is not a number becomes a pixel out of range.
    EXPECT_EQ(l.ValueToPixel(std::numeric_limits<double>::quiet_NaN(), w), 350);
    EXPECT_EQ(SafePixel(std::numeric_limits<double>::infinity()), 10000000);
    EXPECT_EQ(SafePixel(std::numeric_limits<double>::quiet_NaN(), 7), 7);
    const CPlotWindow flat{0, 10, 1.0, 1.0};
    EXPECT_EQ(l.ValueToPixel(1.0, flat), 350);
}

TEST(PlotLayout, AreaFromTheCharacterExtent)
{
    // Screen, 800 x 600, "H" 9 x 16, 101 points, memo shown.
    const CPlotLayout l = ComputePlotLayout(QRect(0, 0, 800, 600), 100, 9, 16, false, true, 0, 0);
    EXPECT_FALSE(l.tooSmall);
    const int h = 600 - 2 * 16;
    const int t = (h - 4 * 16) / 3;
    EXPECT_EQ(l.x0, (15 * 9) / 2 + 39);
    EXPECT_EQ(l.tickSpacing, t);
    EXPECT_EQ(l.height, 3 * t);
    EXPECT_EQ(l.y0, 3 * t + (3 * 16) / 2);
    EXPECT_DOUBLE_EQ(l.pixelsPerPoint, (800 - 15 * 9) / 100.0);
    EXPECT_EQ(l.width, static_cast<int>(100 * ((800 - 15 * 9) / 100.0)));
    // Too narrow or too low: the curves take the whole rectangle.
    for (const QRect r : {QRect(0, 0, 31 * 9 - 1, 600), QRect(0, 0, 800, 7 * 16 - 1)}) {
        const CPlotLayout small = ComputePlotLayout(r, 100, 9, 16, false, true, 0, 0);
        EXPECT_TRUE(small.tooSmall);
        EXPECT_EQ(small.x0, 0);
        EXPECT_EQ(small.y0, r.height());
        EXPECT_EQ(small.width, r.width());
        EXPECT_EQ(small.height, r.height());
    }
    // A memo that would leave too little height is not given room.
    const CPlotLayout low = ComputePlotLayout(QRect(0, 0, 800, 8 * 16), 100, 9, 16, false, true, 0, 0);
    EXPECT_EQ(low.tickSpacing, (8 * 16 - 4 * 16) / 3);
    // A printed page is never too small and carries its offsets.
    const CPlotLayout page = ComputePlotLayout(QRect(30, 48, 100, 50), 100, 10, 16, true, true, 60, 16);
    EXPECT_FALSE(page.tooSmall);
    EXPECT_EQ(page.x0, 75 + 60 + 39);
}

namespace {
std::vector<QLineF> Curve(const CPlotLayout& l, const CPlotWindow& w, const std::vector<double>& values)
{
    std::vector<QLineF> lines;
    DrawCurveLines(l, w, [&](unsigned i) { return values.at(i); }, [&](const QLineF& line) { lines.push_back(line); });
    return lines;
}
} // namespace

TEST(PlotCurves, APointFarAboveIsCutAtTheTopEdge)
{
    CPlotLayout l = Layout300();
    l.width = 200;
    const CPlotWindow w{0, 3, 2.0, 0.0};
    const auto lines = Curve(l, w, {1.0, 1000.0, 1.0});
    ASSERT_EQ(lines.size(), 2u);
    // Up to the top edge and down from it, no vertical spike.
    EXPECT_DOUBLE_EQ(lines[0].p2().y(), 50.0);
    EXPECT_DOUBLE_EQ(lines[1].p1().y(), 50.0);
    EXPECT_GT(lines[0].p2().x(), 100.0);
    EXPECT_LT(lines[0].p2().x(), 200.0);
    EXPECT_GT(lines[1].p1().x(), 200.0);
    EXPECT_LT(lines[1].p1().x(), 300.0);
    EXPECT_DOUBLE_EQ(lines[1].p2().x(), 300.0);
    // Through the plot from below to above: one line from edge to edge.
    const auto through = Curve(l, w, {-10.0, 1.0, 12.0});
    ASSERT_EQ(through.size(), 2u);
    EXPECT_DOUBLE_EQ(through[0].p1().y(), 350.0);
    EXPECT_DOUBLE_EQ(through[1].p2().y(), 50.0);
    // Entirely below: nothing.
    EXPECT_TRUE(Curve(l, w, {-1.0, -2.0, -3.0}).empty());
}

TEST(PlotCurves, ValuesThatAreNotFiniteBreakTheCurve)
{
    CPlotLayout l = Layout300();
    l.width = 400;
    const CPlotWindow w{0, 5, 2.0, 0.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto lines = Curve(l, w, {1.0, nan, 1.5, inf, 1.0});
    // Points 0, 2 and 4 stand alone: no line bridges a gap.
    for (const QLineF& line : lines) {
        const double left = std::min(line.x1(), line.x2()), right = std::max(line.x1(), line.x2());
        EXPECT_FALSE(left < 200 && right > 200) << line.x1() << " " << line.x2();
        EXPECT_FALSE(left < 400 && right > 400) << line.x1() << " " << line.x2();
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Curve(l, w, {1.0, 1.2, nan, 1.5, 1.6}).size(), 2u);
}

TEST(PlotCurves, PointsInOneColumnCostOneLineInAndOneBar)
{
    CPlotLayout l = Layout300();
    l.width = 10;
    const CPlotWindow w{0, 1001, 2.0, 0.0};
    std::vector<double> values(1001);
    for (size_t i = 0; i < values.size(); ++i) values[i] = 1.0 + 0.5 * std::sin(i * 0.37);
    const auto lines = Curve(l, w, values);
    std::map<int, int> perColumn;
    for (const QLineF& line : lines) ++perColumn[static_cast<int>(std::max(line.x1(), line.x2()))];
    for (const auto& [column, count] : perColumn) EXPECT_LE(count, 2) << column;
    EXPECT_LE(lines.size(), 2u * 11u);
}

// Windows of more points than pixel columns drawn from per-column summaries give exactly the lines
// of the point-by-point drawing, in the same order, over curves that rise, fall, jump, sit on the
// edges and stay flat; from a float array as from doubles, and from a window inside the data.
TEST(PlotCurves, ColumnLinesAreThePointByPointLines)
{
    const auto make = [](size_t n, const std::function<double(size_t)>& f) {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = f(i);
        return v;
    };
    unsigned seed = 7;
    const auto noise = [&](size_t) {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 16) % 20001) / 10000.0; // 0 to 2
    };
    struct Case {
        const char* what;
        std::vector<double> values;
        CPlotWindow window;
        int width;
    } cases[] = {
        {"noise", make(32768, noise), {0, 32768, 2.0, 0.0}, 500},
        {"noise in a window inside the data", make(32768, noise), {4321, 9000, 2.0, 0.0}, 497},
        {"a fast sine under a slow one", make(20000, [](size_t i) { return 1 + 0.6 * std::sin(i * 0.003) + 0.3 * std::sin(i * 2.1); }),
         {0, 20000, 2.0, 0.0}, 613},
        {"a rising ramp", make(9000, [](size_t i) { return i / 9000.0; }), {0, 9000, 1.0, 0.0}, 500},
        {"a falling ramp", make(9000, [](size_t i) { return 1.0 - i / 9000.0; }), {0, 9000, 1.0, 0.0}, 500},
        {"steps", make(6000, [](size_t i) { return static_cast<double>((i / 700) % 3); }), {0, 6000, 2.0, 0.0}, 331},
        {"flat", make(4000, [](size_t) { return 0.25; }), {0, 4000, 1.0, 0.0}, 500},
        {"on the top and bottom edges in turn", make(5000, [](size_t i) { return i % 2 ? 2.0 : 0.0; }),
         {0, 5000, 2.0, 0.0}, 500},
        {"a spike a column", make(8192, [](size_t i) { return i % 17 == 0 ? 1.9 : 0.1; }), {0, 8192, 2.0, 0.0}, 500},
        {"two points a column", make(1001, [](size_t i) { return std::sin(i * 0.5); }), {0, 1001, 1.0, -1.0}, 500},
        {"negative values", make(7000, [](size_t i) { return -3.0 + std::cos(i * 0.01); }),
         {0, 7000, -1.5, -4.5}, 499},
    };
    for (const Case& c : cases) {
        CPlotLayout l = Layout300();
        l.width = c.width;
        const std::vector<QLineF> expected = Curve(l, c.window, c.values);
        std::vector<QLineF> lines;
        ASSERT_TRUE(DrawColumnLines(l, c.window, c.values.data() + c.window.first, lines)) << c.what;
        EXPECT_EQ(lines, expected) << c.what;
        // Single-precision samples, as an interferogram holds them, against the same samples widened.
        std::vector<float> samples(c.values.begin(), c.values.end());
        std::vector<double> widened(samples.begin(), samples.end());
        std::vector<QLineF> fromFloats;
        ASSERT_TRUE(DrawColumnLines(l, c.window, samples.data() + c.window.first, fromFloats)) << c.what;
        EXPECT_EQ(fromFloats, Curve(l, c.window, widened)) << c.what;
    }
}

// What the point-by-point drawing cuts or breaks is left to it: the column drawing declines and
// adds nothing to what the lines held.
TEST(PlotCurves, ColumnLinesDeclineWhatMustBeCutOrBroken)
{
    const CPlotLayout l = Layout300();
    std::vector<double> inside(4000, 1.0);
    struct Case {
        const char* what;
        size_t at;
        double value;
        CPlotWindow window;
    } cases[] = {
        {"a value above the top", 2000, 2.5, {0, 4000, 2.0, 0.0}},
        {"a value below the bottom", 3999, -0.1, {0, 4000, 2.0, 0.0}},
        {"the first value outside", 0, 9.0, {0, 4000, 2.0, 0.0}},
        {"not a number", 1234, std::numeric_limits<double>::quiet_NaN(), {0, 4000, 2.0, 0.0}},
        {"an infinity", 17, std::numeric_limits<double>::infinity(), {0, 4000, 2.0, 0.0}},
        {"a range of no height", 0, 1.0, {0, 4000, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> values = inside;
        values[c.at] = c.value;
        std::vector<QLineF> lines{QLineF(1, 2, 3, 4)};
        EXPECT_FALSE(DrawColumnLines(l, c.window, values.data(), lines)) << c.what;
        EXPECT_EQ(lines, std::vector<QLineF>{QLineF(1, 2, 3, 4)}) << c.what;
    }
}

// A row of labels keeps the first and leaves out every one that would come within the gap of
// one kept or touch the readout; labels with room are all kept, in their order.
TEST(PlotLabels, LabelsThatWouldRunTogetherAreLeftOut)
{
    const auto row = [](std::initializer_list<int> lefts) {
        std::vector<QRect> r;
        for (int left : lefts) r.emplace_back(left, 300, 40, 16);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<QRect> labels;
        int gap;
        std::vector<QRect> inTheWay;
        std::vector<bool> kept;
    } cases[] = {
        {"room for all", row({0, 100, 200, 300, 400}), 5, {}, {true, true, true, true, true}},
        {"every other one touches", row({0, 30, 60, 90, 120}), 5, {}, {true, false, true, false, true}},
        {"within the gap", row({0, 43, 86}), 5, {}, {true, false, true}},
        {"just beyond the gap", row({0, 46, 92}), 5, {}, {true, true, true}},
        {"all on one spot", row({10, 10, 10}), 0, {}, {true, false, false}},
        {"the readout over the second", row({0, 100, 200}), 5, {QRect(110, 290, 30, 16)}, {true, false, true}},
        {"a label after one left out for the readout", row({0, 45, 90}), 5, {QRect(0, 0, 1, 1), QRect(50, 300, 10, 10)},
         {true, false, true}},
        {"none", {}, 5, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelsThatFit(c.labels, c.gap, c.inTheWay), c.kept) << c.what;
}

// The last label of an axis is its end: a label between gives way to it, not the other way.
TEST(PlotLabels, TheAxisEndsAreKeptBeforeTheLabelsBetween)
{
    const auto row = [](std::initializer_list<int> lefts) {
        std::vector<QRect> r;
        for (int left : lefts) r.emplace_back(left, 300, 40, 16);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<QRect> labels;
        std::vector<bool> kept;
    } cases[] = {
        {"the fourth runs into the end", row({0, 60, 120, 180, 210}), {true, true, true, false, true}},
        {"two between run into the end", row({0, 100, 150, 170, 190}), {true, true, false, false, true}},
        {"the end on the first", row({0, 100, 20}), {true, true, false}},
        {"one label", row({5}), {true}},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelsThatFit(c.labels, 5, {}), c.kept) << c.what;
}

// A label reaching past the view's edge moves in just far enough; one inside stays where it is.
TEST(PlotLabels, LabelsMoveInsideTheView)
{
    const QRect view(0, 0, 200, 100);
    struct Case {
        const char* what;
        QRect label;
        QRect moved;
    } cases[] = {
        {"inside", QRect(10, 10, 40, 16), QRect(10, 10, 40, 16)},
        {"past the right edge", QRect(180, 80, 40, 16), QRect(160, 80, 40, 16)},
        {"past the left edge", QRect(-12, 40, 40, 16), QRect(0, 40, 40, 16)},
        {"past the bottom", QRect(50, 90, 40, 16), QRect(50, 84, 40, 16)},
        {"wider than the view", QRect(-30, 10, 260, 16), QRect(0, 10, 260, 16)},
    };
    for (const Case& c : cases) {
        std::vector<QRect> labels{c.label};
        MoveInside(labels, view);
        EXPECT_EQ(labels.front(), c.moved) << c.what;
    }
}

// An axis's labels take the first font, largest first, that holds them all apart inside the
// view; when none does they stay in the plot's own font and the ones between the ends that
// have no room are left out.
TEST(PlotLabels, AxisFontStepsDownUntilTheLabelsFit)
{
    // Five labels 50 pixels apart, as wide as the font's scale says: 60 in the plot's font,
    // 48 and 40 in the smaller ones.
    const auto labelsOf = [](std::vector<int> widths) {
        return [widths](size_t font) {
            std::vector<QRect> boxes;
            for (int i = 0; i < 5; ++i) boxes.emplace_back(20 + 50 * i - widths[font] / 2, 80, widths[font], 12);
            return boxes;
        };
    };
    const auto gap = [](size_t) { return 4; };
    const QRect view(0, 0, 280, 100);
    struct Case {
        const char* what;
        std::vector<int> widths;
        size_t font;
        std::vector<bool> kept;
    } cases[] = {
        {"all fit in the plot's font", {40, 30}, 0, {true, true, true, true, true}},
        {"the second font holds them", {60, 44, 30}, 1, {true, true, true, true, true}},
        {"the third font holds them", {60, 48, 40}, 2, {true, true, true, true, true}},
        {"none holds them: the plot's font, thinned", {60, 56}, 0, {true, false, true, false, true}},
        {"a single font", {60}, 0, {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        const CAxisLabelFit fit = FitAxisLabels(c.widths.size(), labelsOf(c.widths), gap, view);
        EXPECT_EQ(fit.font, c.font) << c.what;
        EXPECT_EQ(fit.keep, c.kept) << c.what;
        for (const QRect& box : fit.boxes) EXPECT_TRUE(view.contains(box)) << c.what;
    }
}
