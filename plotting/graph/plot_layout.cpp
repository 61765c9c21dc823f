/*
 * Turns a rectangle and a window of data into pixel positions, axis ticks, label choices and the
 * line segments of a curve. ComputePlotLayout comes first; its CPlotLayout, together with a
 * CPlotWindow, feeds the conversions, the ticks and both curve routines. DrawColumnLines is the
 * quick path for values in memory that stay inside the plot, and when it returns false the caller
 * needs DrawCurveLines, which handles gaps and edge crossings. The two must round alike, so a
 * change to the arithmetic of one belongs in the other as well. Nothing is remembered between
 * calls.
 */
#include "plotting/graph/plot_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Small enough that adding ordinary coordinates to a clamped pixel cannot overflow an int.
constexpr double kPixelLimit = 1.0e7;

// N points span N - 1 intervals. The test for zero matters because count is unsigned and 0 - 1
// would wrap to a huge number.
double Intervals(const CPlotWindow& w) { return static_cast<double>(w.count > 0 ? w.count - 1u : 0u); }
} // namespace

int SafePixel(double value, int fallback)
{
    // This has to precede the clamp, which lets not-a-number through, and converting that to int
    // is undefined. The cast below cuts toward zero; callers that want rounding add 0.5 first.
    if (std::isnan(value)) return fallback;
    return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// With x0 = 100, width = 200, first = 10 and count = 5, index 12 gives 2 / 4 * 200 + 0.5 + 100 =
// 200.5, hence pixel 200. Fewer than two points have no scale and land on x0.
int CPlotLayout::IndexToPixel(double v, const CPlotWindow& w) const
{
    const double n = Intervals(w);
    if (n <= 0) return x0;
    return SafePixel((v - w.first) / n * width + 0.5 + x0, x0);
}

// Undoes IndexToPixel without rounding to a point: in the same example pixel 200 gives 100 / 200 *
// 4 + 10 = 12. A pixel outside the plot gives an index outside the window, so callers must check
// the range themselves.
double CPlotLayout::PixelToIndex(int x, const CPlotWindow& w) const
{
    if (width <= 0) return w.first;
    return static_cast<double>(x - x0) / width * Intervals(w) + w.first;
}

// Measures down from the top edge. With y0 = 400, height = 300, top = 10 and bottom = 0, the value
// 2.5 lies 225 pixels below the top, so the result is 400 + 225 - 300 = 325. A window without
// height, or a value that is not finite, gives the bottom edge.
int CPlotLayout::ValueToPixel(double value, const CPlotWindow& w) const
{
    const double span = w.top - w.bottom;
    if (!(span != 0.0) || !std::isfinite(value)) return y0;
    return y0 + SafePixel((w.top - value) * height / span + 0.5, 0) - height;
}

// The reverse of ValueToPixel: pixel 325 in that example is 225 below the top, and 10 - 10 / 300 *
// 225 = 2.5.
double CPlotLayout::PixelToValue(int y, const CPlotWindow& w) const
{
    if (height <= 0) return w.top;
    return w.top - (w.top - w.bottom) / height * (y - y0 + height);
}

bool PlotFitsIn(const QSize& client, int cw, int ch) { return client.width() >= 31 * cw && client.height() >= 7 * ch; }

// Only the size of rect is used; the position comes from the offsets, so the result is relative to
// the rectangle's own corner.
CPlotLayout ComputePlotLayout(const QRect& rect, unsigned intervals, int cw, int ch, bool printing, bool memo,
                              int xOffset, int yOffset)
{
    CPlotLayout layout;
    layout.cw = cw;
    layout.ch = ch;
    QRect r = rect;
    if (!printing) {
        // Tested on the full height, before the memo takes its share, so showing the memo cannot
        // turn a plot that fits into one that is too small.
        layout.tooSmall = !PlotFitsIn(r.size(), cw, ch);
        if (!layout.tooSmall && memo && r.height() - 2 * ch > 7 * ch) r.setBottom(r.bottom() - 2 * ch);
    }
    const int w = r.width();
    const int h = r.height();
    const double n = intervals > 0 ? static_cast<double>(intervals) : 0.0;
    if (layout.tooSmall) {
        layout.pixelsPerPoint = n > 0 ? w / n : 0.0;
        layout.x0 = 0;
        layout.y0 = h;
        layout.width = w;
        layout.height = h;
        return layout;
    }
    layout.pixelsPerPoint = n > 0 ? (w - 15 * cw) / n : 0.0;
    // The height is built from three whole tick spacings, so the division's remainder is given up
    // and the Y ticks fall on whole pixels. With h = 400 and ch = 16 the spacing is 336 / 3 = 112
    // and the height 336.
    layout.tickSpacing = (h - 4 * ch) / 3;
    layout.x0 = (15 * cw) / 2 + xOffset + 39;
    layout.y0 = yOffset + 3 * layout.tickSpacing + (3 * ch) / 2;
    layout.height = 3 * layout.tickSpacing;
    layout.width = SafePixel(n * layout.pixelsPerPoint);
    return layout;
}

// Four ticks stand a quarter of the count apart, rounded to whole points; the fifth is set apart
// because a fourth step would land one past the last point. For first = 0 and count = 100 they are
// 0, 25, 50, 75 and 99.
std::vector<CTick> ComputeXTicks(const CPlotLayout& layout, const CPlotWindow& window)
{
    std::vector<CTick> ticks;
    const double step = window.count / 4.0;
    for (int i = 0; i < 4; ++i) {
        const auto v = static_cast<unsigned>(window.first + i * step + 0.5);
        ticks.push_back({layout.IndexToPixel(v, window), layout.y0, static_cast<double>(v)});
    }
    ticks.push_back({layout.Right(), layout.y0, static_cast<double>(window.first + window.count - 1u)});
    return ticks;
}

// Ticks run from the bottom up. With ch = 16, y0 = 400, height = 300, bottom = -1 and top = 20,
// zero lies at pixel 386, which is 14 from the bottom tick, so that tick moves to 386 and reads 0.
std::vector<CTick> ComputeYTicks(const CPlotLayout& layout, const CPlotWindow& window, bool& labelZeroLine)
{
    std::vector<CTick> ticks;
    const int z = layout.ValueToPixel(0.0, window);
    bool snapped = false;
    for (int i = 0; i < 3; ++i) {
        const double value = window.bottom + i * (window.top - window.bottom) / 3;
        const int pixel = layout.ValueToPixel(value, window);
        if (std::abs(z - pixel) <= layout.ch) {
            ticks.push_back({layout.x0, z, 0.0});
            snapped = true;
        } else {
            ticks.push_back({layout.x0, pixel, value});
        }
    }
    if (std::abs(z - layout.Top()) <= layout.ch) {
        ticks.push_back({layout.x0, z, 0.0});
        snapped = true;
    } else {
        // Taken straight from the layout and window, so the top tick carries the exact limit and
        // not a sum of thirds.
        ticks.push_back({layout.x0, layout.Top(), window.top});
    }
    labelZeroLine = !snapped && layout.Top() < z && z < layout.y0;
    return ticks;
}

// Walks the points once, keeping the last vertex (pen), the unrounded previousY and the side of
// the plot the curve is on. valueAt receives absolute indices, starting at window.first.
void DrawCurveLines(const CPlotLayout& layout, const CPlotWindow& window, const std::function<double(unsigned)>& valueAt,
                    const LineSink& sink)
{
    if (window.count < 2) return;
    const double s = static_cast<double>(layout.width) / (window.count - 1u);
    const double span = window.top - window.bottom;
    const double bottomEdge = layout.y0;
    const double topEdge = layout.y0 - layout.height;
    // Kept unrounded for the edge tests and crossings. Pixel y grows downward, so "below" means
    // greater than bottomEdge.
    const auto pixelY = [&](double value) { return layout.y0 - (value - window.bottom) * layout.height / span; };

    double x = layout.x0;
    bool started = false; // a previous point to continue from
    bool above = false;
    bool below = false;
    double previousY = 0.0;
    QPointF pen;
    // The pixel column of the last vertex and the range of the points in it.
    int column = INT_MIN;
    int columnLow = 0;
    int columnHigh = 0;
    bool columnMore = false;

    // Draws the vertical line of a column whose points reached more than one pixel, cut to the
    // plot. INT_MIN then marks that no column is open; SafePixel cannot return it, so it matches
    // no point.
    const auto flushColumn = [&] {
        if (columnMore) {
            const int low = std::max(columnLow, static_cast<int>(topEdge));
            const int high = std::min(columnHigh, static_cast<int>(bottomEdge));
            sink(QLineF(column, low, column, high));
        }
        columnMore = false;
        column = INT_MIN;
    };
    const auto startVertex = [&](double px, double py) {
        const int cx = SafePixel(px);
        const int cy = SafePixel(py);
        pen = QPointF(cx, cy);
        column = cx;
        columnLow = columnHigh = cy;
        columnMore = false;
    };
    // Interpolates from the previous point, which lies at x - s. With x - s = 10, s = 4, previousY
    // = 80, y = 120 and edge = 100 the result is 10 + 4 * 20 / 40 = 12. y must differ from
    // previousY, which holds at the calls because the two points lie on different sides of the
    // edge.
    const auto crossing = [&](double edge, double y) { return x - s + s * (edge - previousY) / (y - previousY); };

    const unsigned end = window.first + window.count;
    // x advances in the loop header so that the continue statements below keep it in step with i.
    for (unsigned i = window.first; i < end; ++i, x += s) {
        const double value = valueAt(i);
        if (!std::isfinite(value) || !(span != 0.0)) {
            flushColumn();
            started = false;
            continue;
        }
        const double y = pixelY(value);
        if (!started) {
            // The curve starts (or starts again after a gap) at this point.
            startVertex(x, layout.ValueToPixel(value, window));
            // A starting point outside the plot draws nothing; the flags make the next point
            // inside enter through the right edge.
            below = y > bottomEdge;
            above = y < topEdge;
            previousY = y;
            started = true;
            continue;
        }
        if (y > bottomEdge) {
            if (!below) {
                // The open column is finished before the curve leaves. A jump from above to below
                // still draws the stretch that crosses the plot, while further points on the same
                // side draw nothing.
                flushColumn();
                if (above) {
                    if (y - previousY > 0) sink(QLineF(crossing(topEdge, y), topEdge, crossing(bottomEdge, y), bottomEdge));
                } else if (y - previousY > 0) {
                    sink(QLineF(pen, QPointF(crossing(bottomEdge, y), bottomEdge)));
                }
            }
            below = true;
            above = false;
        } else if (y < topEdge) {
            if (!above) {
                flushColumn();
                if (below) {
                    if (y - previousY < 0) sink(QLineF(crossing(bottomEdge, y), bottomEdge, crossing(topEdge, y), topEdge));
                } else if (y - previousY < 0) {
                    sink(QLineF(pen, QPointF(crossing(topEdge, y), topEdge)));
                }
            }
            above = true;
            below = false;
        } else if (above || below) {
            // The curve comes back in: the line runs from where it crosses the edge to this point,
            // which opens a new column.
            const double edge = above ? topEdge : bottomEdge;
            const QPointF from(crossing(edge, y), edge);
            startVertex(x, y);
            sink(QLineF(from, pen));
            above = below = false;
        } else {
            const int px = SafePixel(x);
            const int py = SafePixel(y);
            if (px == column) {
                if (py >= columnLow && py <= columnHigh) {
                    // Needed even though nothing is drawn, since the next crossing is interpolated
                    // from the true previous point.
                    previousY = y;
                    continue; // inside what this column shows already
                }
                columnLow = std::min(columnLow, py);
                columnHigh = std::max(columnHigh, py);
                columnMore = true;
                pen = QPointF(px, py);
            } else {
                const QPointF to(px, py);
                // Uses pen while it still holds the old column's last extreme, so it must come
                // before startVertex moves it.
                sink(QLineF(pen, to));
                flushColumn();
                startVertex(px, py);
            }
        }
        previousY = y;
    }
    // The last column has no following point to flush it.
    flushColumn();
}

namespace {
// Returning false means lines is as it was on entry. Fewer than two points count as success with
// nothing to draw.
template <class T>
bool ColumnLines(const CPlotLayout& layout, const CPlotWindow& window, const T* values, std::vector<QLineF>& lines)
{
    if (window.count < 2) return true;
    const double span = window.top - window.bottom;
    if (!(span != 0.0) || !values) return false;
    // The arithmetic is DrawCurveLines' own, step for step, so that both give the same pixels:
    // x advances by repeated addition, the first point is rounded and the others truncated.
    const double s = static_cast<double>(layout.width) / (window.count - 1u);
    const double bottomEdge = layout.y0;
    const double topEdge = layout.y0 - layout.height;
    const double bottom = window.bottom;
    const double height = layout.height;
    const int lowest = static_cast<int>(topEdge);
    const int highest = static_cast<int>(bottomEdge);
    // Lines the caller already had stay in place: a failure halfway cuts the vector back to this
    // size.
    const size_t start = lines.size();
    // Within these bounds a pixel is its plain truncation (SafePixel clamps nothing).
    const double right = layout.x0 + static_cast<double>(layout.width) + 1.0;
    if (!(topEdge > -kPixelLimit && bottomEdge < kPixelLimit && layout.x0 > -kPixelLimit && right < kPixelLimit))
        return false;

    const double first = static_cast<double>(values[0]);
    const double firstY = layout.y0 - (first - bottom) * height / span;
    // Written as a negated range test so that not-a-number, which fails both comparisons, is
    // turned away too.
    if (!(firstY >= topEdge && firstY <= bottomEdge)) return false;
    int column = SafePixel(layout.x0);
    int low = layout.ValueToPixel(first, window);
    int high = low;
    int pen = low; // the pixel of the column's last extreme
    bool more = false;

    double x = layout.x0 + s;
    for (unsigned i = 1; i < window.count; ++i, x += s) {
        const double y = layout.y0 - (static_cast<double>(values[i]) - bottom) * height / span;
        if (!(y >= topEdge && y <= bottomEdge)) {
            lines.resize(start);
            return false;
        }
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        if (px == column) {
            // Without branches: the values of noise go up and down unpredictably.
            const bool lower = py < low;
            const bool higher = py > high;
            low = lower ? py : low;
            high = higher ? py : high;
            pen = lower || higher ? py : pen;
            more = more || lower || higher;
            continue;
        }
        lines.emplace_back(column, pen, px, py);
        if (more) lines.emplace_back(column, std::max(low, lowest), column, std::min(high, highest));
        column = px;
        low = high = pen = py;
        more = false;
    }
    // The loop writes a column when the next one begins, so the last is written here.
    if (more) lines.emplace_back(column, std::max(low, lowest), column, std::min(high, highest));
    return true;
}
} // namespace

// Both overloads share the template, which widens each value to double, so float data goes through
// the same arithmetic.
bool DrawColumnLines(const CPlotLayout& layout, const CPlotWindow& window, const double* values,
                     std::vector<QLineF>& lines)
{
    return ColumnLines(layout, window, values, lines);
}

bool DrawColumnLines(const CPlotLayout& layout, const CPlotWindow& window, const float* values,
                     std::vector<QLineF>& lines)
{
    return ColumnLines(layout, window, values, lines);
}

std::vector<bool> LabelsThatFit(const std::vector<QRect>& labels, int gap, const std::vector<QRect>& inTheWay)
{
    std::vector<bool> keep(labels.size(), false);
    std::vector<QRect> kept;
    // The ends first: the axis shows where it starts and where it ends before what lies between.
    std::vector<size_t> order;
    // Five labels are tried in the order 0, 4, 1, 2, 3. The size tests keep a single label from
    // being entered twice, and i + 1 < size avoids the unsigned wrap of size - 1 on an empty list.
    if (!labels.empty()) order.push_back(0);
    if (labels.size() > 1) order.push_back(labels.size() - 1);
    for (size_t i = 1; i + 1 < labels.size(); ++i) order.push_back(i);
    for (const size_t i : order) {
        // The gap counts between labels but not toward inTheWay, which is tested with the plain
        // rectangle. With gap = 4, four free pixels between two labels are enough and three are
        // not.
        const QRect room = labels[i].adjusted(-gap, -gap, gap, gap);
        bool clear = true;
        for (const QRect& other : kept) clear = clear && !room.intersects(other);
        for (const QRect& other : inTheWay) clear = clear && !labels[i].intersects(other);
        if (!clear) continue;
        keep[i] = true;
        kept.push_back(labels[i]);
    }
    return keep;
}

void MoveInside(std::vector<QRect>& labels, const QRect& bounds)
{
    for (QRect& r : labels) {
        if (r.right() > bounds.right()) r.moveRight(bounds.right());
        // Tested after the right edge so that the left one wins for a label wider than the bounds;
        // top and bottom follow the same order.
        if (r.left() < bounds.left()) r.moveLeft(bounds.left());
        if (r.bottom() > bounds.bottom()) r.moveBottom(bounds.bottom());
        if (r.top() < bounds.top()) r.moveTop(bounds.top());
    }
}

CAxisLabelFit FitAxisLabels(size_t fonts, const std::function<std::vector<QRect>(size_t)>& boxesIn,
                            const std::function<int(size_t)>& gapIn, const QRect& bounds)
{
    CAxisLabelFit first;
    for (size_t font = 0; font < fonts; ++font) {
        CAxisLabelFit fit{font, boxesIn(font), {}};
        // Moving comes before the fit test, because a label pushed in from the edge may now crowd
        // its neighbour.
        MoveInside(fit.boxes, bounds);
        fit.keep = LabelsThatFit(fit.boxes, gapIn(font));
        // Also true for an axis without labels, which therefore settles on the first font at once.
        if (std::all_of(fit.keep.begin(), fit.keep.end(), [](bool kept) { return kept; })) return fit;
        // Remembered as the fallback. With no fonts at all the result stays empty.
        if (font == 0) first = std::move(fit);
    }
    return first;
}
