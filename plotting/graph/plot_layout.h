#pragma once
// The arithmetic of a line plot, free of widgets: where the plot area lies in a rectangle, how
// point positions and values map to pixels and back, the ticks of both axes, and the thinned
// drawing of a curve. CLineGraphics draws with it; tests check it directly.

#include <QLineF>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

// The visible window of the data: first point, visible count, and the values at the top and
// bottom edges.
struct CPlotWindow {
    unsigned first = 0;
    unsigned count = 0;
    double top = 0.0;
    double bottom = 0.0;
};

// The plot area: origin (X0, Y0) at the axes' corner (bottom left), width W and height H, the
// horizontal distance between points, the "H" extent of the label font and whether the area is
// too small for axes and labels.
struct CPlotLayout {
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    int tickSpacing = 0;
    double pixelsPerPoint = 0.0;
    int cw = 0;
    int ch = 0;
    bool tooSmall = false;

    // Index (a point position, possibly fractional) to pixel x and back; value to pixel y and
    // back. The window must hold at least two points.
    int IndexToPixel(double v, const CPlotWindow& w) const;
    double PixelToIndex(int x, const CPlotWindow& w) const;
    int ValueToPixel(double value, const CPlotWindow& w) const;
    double PixelToValue(int y, const CPlotWindow& w) const;
    bool IsInside(int x, int y) const { return x0 <= x && x <= x0 + width && y0 - height <= y && y <= y0; }
    int Top() const { return y0 - height; }
    int Right() const { return x0 + width; }
};

// The layout of a rectangle for intervals = N - 1 intervals along X, with the extent (cw, ch)
// of "H" in the label font and the offsets of a printed page. A screen rectangle narrower than
// 31 cw or lower than 7 ch is too small (the curves then fill it); a printed page never is.
// With the memo displayed on the screen the bottom is raised by 2 ch when the rest stays higher
// than 7 ch.
// Room on the screen for the axes, labels and titles with characters of cw by ch.
bool PlotFitsIn(const QSize& client, int cw, int ch);
CPlotLayout ComputePlotLayout(const QRect& rect, unsigned intervals, int cw, int ch, bool printing, bool memo,
                              int xOffset, int yOffset);

// An integer pixel from a double: not-a-number gives fallback, infinities and huge values the
// ends of a range far outside any device.
int SafePixel(double value, int fallback = 0);

struct CTick {
    int x = 0;
    int y = 0;
    double value = 0.0;
};

// Five X ticks (point indices) along the bottom edge.
std::vector<CTick> ComputeXTicks(const CPlotLayout& layout, const CPlotWindow& window);
// Four Y ticks at x = X0. A tick within ch of the zero pixel moves onto zero; labelZeroLine
// tells that none moved and the zero line lies inside the plot, so it needs a label of its own.
std::vector<CTick> ComputeYTicks(const CPlotLayout& layout, const CPlotWindow& window, bool& labelZeroLine);

// Which of a row of label rectangles (in axis order) are drawn: each one is kept unless it
// comes within gap pixels of a label already kept or touches one of the rectangles in the way
// (the cursor readout); the others are left out rather than drawn over each other. The axis's
// ends are placed first, so a label between them gives way to the last one.
std::vector<bool> LabelsThatFit(const std::vector<QRect>& labels, int gap, const std::vector<QRect>& inTheWay = {});

// Moves each label the least distance that puts it inside bounds (the view's edges); one larger
// than the bounds keeps to their left or top edge.
void MoveInside(std::vector<QRect>& labels, const QRect& bounds);

// The labels of an axis in the first of several fonts (the plot's own first, then smaller ones)
// in which all of them fit: boxesIn(font) gives their rectangles as drawn in that font, gapIn(font)
// their spacing. When none fits them all, the first font keeps its labels that fit.
struct CAxisLabelFit {
    size_t font = 0;
    std::vector<QRect> boxes;
    std::vector<bool> keep;
};
CAxisLabelFit FitAxisLabels(size_t fonts, const std::function<std::vector<QRect>(size_t)>& boxesIn,
                            const std::function<int(size_t)>& gapIn, const QRect& bounds);

// Receives the lines of a curve.
using LineSink = std::function<void(const QLineF& line)>;

// Draws curve values over the window: crossings of the top and bottom edges are cut there, and
// points that fall into one pixel column cost one connecting line into the column and at most
// one vertical line for the range of the others. A value that is not finite breaks the curve.
void DrawCurveLines(const CPlotLayout& layout, const CPlotWindow& window, const std::function<double(unsigned)>& valueAt,
                    const LineSink& sink);

// The lines DrawCurveLines gives, for a window of more points than pixel columns, from one pass
// over values in memory (values[0] is the window's first point): each pixel column is summed up
// by its first point, its lowest and highest pixel and the extreme it reached last, which is
// where the line into the next column starts. Appends to lines and returns true; returns false,
// having appended nothing, when a value is not finite or lies beyond the top or bottom edge, or
// the window has no height in values: those windows need DrawCurveLines, which cuts and breaks
// the curve there.
bool DrawColumnLines(const CPlotLayout& layout, const CPlotWindow& window, const double* values,
                     std::vector<QLineF>& lines);
bool DrawColumnLines(const CPlotLayout& layout, const CPlotWindow& window, const float* values,
                     std::vector<QLineF>& lines);
