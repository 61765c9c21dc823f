#include "views/history/history_graph_layout.h"

#include "core/util/number_format.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// How far a trace may draw past a point: a limit marker's arms (two radii and a pixel) and the
// pen, with a pixel to spare.
constexpr int kTraceReach = 7;

bool SameFrame(const CHistoryGraphLayout& a, const CHistoryGraphLayout& b)
{
    return !a.noResults && !b.noResults && a.font == b.font && a.verticalFont == b.verticalFont &&
           a.background == b.background && a.textColor == b.textColor && a.chemicalColors == b.chemicalColors &&
           a.client == b.client && a.scrollPosition == b.scrollPosition && a.width == b.width &&
           a.charWidth == b.charWidth && a.charHeight == b.charHeight && a.unitsText == b.unitsText &&
           a.valueAxisMode == b.valueAxisMode && a.top == b.top && a.bottom == b.bottom &&
           a.divisionValue == b.divisionValue && a.plotLeft == b.plotLeft && a.plotBottom == b.plotBottom &&
           a.xDivision == b.xDivision && a.yDivision == b.yDivision && a.legendBottomLimit == b.legendBottomLimit &&
           a.names == b.names;
}

// Whether every frame keeps its x and every value its y and look: then only the frames whose
// values changed draw otherwise.
bool SameTraceFrame(const CHistoryGraphLayout& a, const CHistoryGraphLayout& b)
{
    return a.firstFrame == b.firstFrame && a.framesPerWindow == b.framesPerWindow &&
           a.showBdlAsZero == b.showBdlAsZero && a.lowConfidence == b.lowConfidence && a.factors == b.factors;
}

QString ValueLabelText(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 2)); }

int AdvanceOn(const CHistoryGraphSurface& surface, const QString& text, const QFont& font)
{
    return surface.advance ? surface.advance(text, font) : QFontMetrics(font, surface.device).horizontalAdvance(text);
}

// The legend's names as shown (shortened to elideWidth) and their advances in the font's
// metrics, kept while the font, the device's resolution, the width and the names hold.
const CHistoryGraphMeasures::CLegendNames& LegendNames(CHistoryGraphMeasures& measures, const QFont& font,
                                                       const QPaintDevice* device,
                                                       const std::vector<std::string>& names, int elideWidth)
{
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (const CHistoryGraphMeasures::CLegendNames& e : measures.legendNames)
        if (e.elideWidth == elideWidth && e.dpiX == dpiX && e.dpiY == dpiY && e.font == font && e.names == names) return e;
    // The screen's layout and paint, and a page being printed: a few entries at most.
    if (measures.legendNames.size() >= 4) measures.legendNames.erase(measures.legendNames.begin());
    CHistoryGraphMeasures::CLegendNames e{font, dpiX, dpiY, elideWidth, names, {}, {}};
    const QFontMetrics fm(font, device);
    for (const std::string& name : names) {
        e.shown.push_back(fm.elidedText(QString::fromStdString(name), Qt::ElideRight, elideWidth));
        e.advances.push_back(fm.horizontalAdvance(e.shown.back()));
    }
    measures.legendNames.push_back(std::move(e));
    return measures.legendNames.back();
}

// The rows the legend takes over a plot of that width.
int LegendRowCount(CHistoryGraphMeasures& measures, const CHistoryGraphSurface& surface, const QFont& font,
                   const std::vector<std::string>& names, int plotWidth)
{
    if (names.empty()) return 0;
    const int gap = AdvanceOn(surface, "  ", font);
    const auto& legend = LegendNames(measures, font, surface.device, names, std::max(gap, plotWidth - 2 * gap));
    int rows = 1;
    int sum = gap;
    for (size_t i = 0; i < names.size(); ++i) {
        const int w = legend.advances[i] + gap;
        sum += w;
        if (sum >= plotWidth && i > 0) {
            ++rows;
            sum = gap + w;
        }
    }
    return rows;
}

// The plot's place and divisions on the surface (l's character size, units title and names
// known). On the screen a narrow window keeps the plot inside it: divisions down to six
// characters (the frame numbers still fit) before the view scrolls sideways.
void PlacePlot(CHistoryGraphLayout& l, const CHistoryGraphSurface& surface, CHistoryGraphMeasures& measures)
{
    QPaintDevice* device = surface.device;
    const bool printing = surface.printing;
    const int margin = surface.margin;
    const QFontMetrics fm(l.font, device);
    // The window's last frame moves on with every frame: measured once for a frame's update and
    // its paint.
    const QString lastFrameText = QString::asprintf("%ld", static_cast<long>(l.lastFrame));
    CHistoryGraphMeasures::CLastFrame& measure = measures.lastFrame;
    if (measure.text != lastFrameText || measure.font != l.font || measure.dpiY != device->logicalDpiY())
        measure = {lastFrameText, l.font, device->logicalDpiY(), fm.horizontalAdvance(lastFrameText)};
    l.xDivision = std::max((printing ? 11 : 6) * l.charWidth, static_cast<int>(1.5 * measure.advance));
    const int originX = l.unitsTitleHeight + AdvanceOn(surface, " 999e99 ", l.font) + margin;
    const int minimumWidth = 5 * l.xDivision + originX;
    const int minimumHeight = static_cast<int>(7 * l.charHeight * 1.8);
    const int cxv = printing ? 0 : surface.barExtent;
    const int cyh = printing ? 0 : surface.barExtent;
    const QRect available = printing ? QRect(QPoint(0, l.charHeight), QPoint(device->width(), device->height() - l.charHeight))
                                     : QRect(QPoint(0, 0), surface.available);
    int width = available.width() - 1 > minimumWidth ? available.width() - 1 : minimumWidth;
    int height = available.height() - 1 > minimumHeight ? available.height() - 1 : minimumHeight;
    width -= cxv;
    height -= cyh;
    if (printing)
        l.xDivision = (available.right() - 12 * l.charWidth - available.left() - margin) / 5;
    else
        l.xDivision = (width - 2 * l.charWidth - originX - cxv) / 5;
    l.xDivision = std::max(1, l.xDivision);
    l.yDivision = std::max(1, (height - static_cast<int>(1.5 * l.charHeight) - cyh) / 6);
    // The legend's rows keep to the plot's width, and to the part in sight of a window narrower
    // than the plot, which scrolls sideways: a name is never cut by the window's right edge.
    l.legendRowWidth = 5 * l.xDivision;
    if (!printing) l.legendRowWidth = std::max(1, std::min(l.legendRowWidth, available.width() - 1 - cxv - originX));
    // A window lower than the view's least height scrolls; the plot and the legend still keep to
    // the part in sight, so that the legend's rows show whole without scrolling.
    const int inSight = printing ? height : std::min(height, available.height() - 1 - cyh);
    if (!printing && !l.names.empty()) {
        // Below the plot: the frame and time rows, then the legend's rows.
        const int below = static_cast<int>(2.7f * l.charHeight) +
                          LegendRowCount(measures, surface, l.font, l.names, l.legendRowWidth) * l.charHeight + margin;
        const int fitted = (inSight - cyh - static_cast<int>(0.5 * l.charHeight) - below) / 5;
        // A low window gives the plot down to a value label's height a division before the
        // legend loses rows.
        if (fitted >= l.charHeight + 2) l.yDivision = std::min(l.yDivision, fitted);
        else l.yDivision = std::min(l.yDivision, l.charHeight + 2);
    }
    // The legend keeps above the window's bottom; rows that do not fit are folded into one name.
    l.legendBottomLimit = printing ? 0 : inSight - margin;
    l.inSightBottom = printing ? 0 : inSight;
    l.plotBottom = static_cast<int>(l.charHeight * (printing ? 1.5 : 0.5)) + 5 * l.yDivision;
    l.plotLeft = originX;
    l.width = width;
}

// The legend's rows under the plot, as many as the window has room for; the last that fits ends
// with "+N more", whose tip names the chemicals left out.
CHistoryLegendLayout PlaceLegend(const CHistoryGraphLayout& l, const CHistoryGraphSurface& surface,
                                 CHistoryGraphMeasures& measures)
{
    CHistoryLegendLayout legend;
    const std::vector<std::string>& displayed = l.names;
    const QFont& font = l.font;
    const bool printing = surface.printing;
    const QFontMetrics fm(font, surface.device);
    const int gap = AdvanceOn(surface, "  ", font);
    const int plotWidth = l.legendRowWidth > 0 ? l.legendRowWidth : 5 * l.xDivision;
    // A name longer than a row is shortened with an ellipsis (the whole name in its tool tip).
    const auto& names = LegendNames(measures, font, surface.device, displayed, std::max(gap, plotWidth - 2 * gap));
    const auto shown = [&](size_t i) { return names.shown[i]; };
    std::vector<int> rowEnds;
    int sum = gap;
    for (size_t i = 0; i < displayed.size(); ++i) {
        const int w = AdvanceOn(surface, shown(i), font) + gap;
        sum += w;
        if (sum >= plotWidth && i > 0) {
            rowEnds.push_back(static_cast<int>(i) - 1);
            sum = gap + w;
        }
    }
    rowEnds.push_back(static_cast<int>(displayed.size()) - 1);
    int legendTop = l.plotBottom + static_cast<int>(2.7f * l.charHeight);
    // A window too low for one whole row in sight: the legend starts at the edge of the part in
    // sight, whole and reached by scrolling, rather than cut by that edge.
    if (!printing && l.inSightBottom > 0 && !displayed.empty() && legendTop + l.charHeight > l.inSightBottom)
        legendTop = std::max(legendTop, l.inSightBottom);
    size_t listed = displayed.size();
    const int roomRows = l.legendBottomLimit > 0 ? std::max(1, (l.legendBottomLimit - legendTop) / l.charHeight) : 0;
    if (!printing && roomRows > 0 && static_cast<int>(rowEnds.size()) > roomRows) {
        rowEnds.resize(roomRows);
        const int firstOfLast = roomRows > 1 ? rowEnds[roomRows - 2] + 1 : 0;
        const auto moreText = [](size_t n) { return QString("+%1 more").arg(n); };
        int x = gap;
        listed = firstOfLast;
        for (size_t i = firstOfLast; i < displayed.size(); ++i) {
            const int w = AdvanceOn(surface, shown(i), font) + gap;
            const int after = fm.horizontalAdvance(moreText(displayed.size() - i - 1)) + gap;
            if (x + w + (i + 1 < displayed.size() ? after : 0) > plotWidth && i > static_cast<size_t>(firstOfLast)) break;
            x += w;
            listed = i + 1;
        }
        if (listed < displayed.size()) {
            legend.more = fm.elidedText(moreText(displayed.size() - listed), Qt::ElideRight, std::max(gap, plotWidth - x - gap));
            // A row too short for its first name and what ends it: the name gives way, so that
            // the names left out are never left without their "+N more".
            if (legend.more.isEmpty() && listed > static_cast<size_t>(firstOfLast)) {
                listed = firstOfLast;
                legend.more = fm.elidedText(moreText(displayed.size() - listed), Qt::ElideRight, std::max(gap, plotWidth - 2 * gap));
            }
            for (size_t i = listed; i < displayed.size(); ++i)
                legend.moreTip += (legend.moreTip.isEmpty() ? "" : "\n") + QString::fromStdString(displayed[i]);
        }
        rowEnds.back() = static_cast<int>(listed) - 1;
    }
    legend.gap = gap;
    legend.top = legendTop;
    legend.width = plotWidth;
    legend.rows = displayed.empty() ? 0 : static_cast<int>(rowEnds.size());
    legend.bottom = legendTop + legend.rows * l.charHeight;
    legend.rect = QRect(QPoint(l.plotLeft, legendTop), QPoint(l.plotLeft + plotWidth, legend.bottom));
    int x = l.plotLeft + gap, y = legendTop;
    size_t row = 0;
    for (size_t i = 0; i < listed; ++i) {
        legend.shown.push_back(shown(i));
        legend.at.emplace_back(x, y);
        legend.advances.push_back(AdvanceOn(surface, shown(i), font));
        x += legend.advances.back() + gap;
        if (row < rowEnds.size() && static_cast<int>(i) == rowEnds[row] && i + 1 < listed) {
            ++row;
            x = l.plotLeft + gap;
            y += l.charHeight;
        }
    }
    // After the last name listed, or at the start of the last row when it lists none.
    const bool lastRowEmpty = legend.rows > 0 && static_cast<int>(listed) - 1 < (legend.rows > 1 ? rowEnds[legend.rows - 2] + 1 : 0);
    legend.moreAt = lastRowEmpty ? QPoint(l.plotLeft + gap, legendTop + (legend.rows - 1) * l.charHeight) : QPoint(x, y);
    return legend;
}
} // namespace

int RoundHistoryPixel(double v)
{
    if (!std::isfinite(v)) return 0;
    const double r = std::trunc(v + 0.5);
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

CHistoryFrameWindow ChooseFrameWindow(int first, bool positioned, int framesPerWindow, int historyFirst, int slotCount,
                                      int current)
{
    const int n = std::min(framesPerWindow, slotCount);
    CHistoryFrameWindow window;
    if (positioned) {
        // Within the history, which a live run's moves on as frames come.
        const int lastFrame = historyFirst + slotCount - 1;
        window.first = std::clamp(first, historyFirst, std::max(historyFirst, lastFrame));
        window.last = std::min(window.first + n - 1, lastFrame);
    } else {
        window.first = std::min(std::max(historyFirst, current), std::max(historyFirst, historyFirst + slotCount - n));
        window.last = window.first + n - 1;
    }
    return window;
}

CHistoryValueAxis ChooseValueAxis(bool signedAxis, double maximum, double minimum, bool zoomed, double top,
                                  double bottom)
{
    if (signedAxis) {
        if (kHistoryMinimumSpan > maximum - minimum) maximum = minimum + kHistoryMinimumSpan;
    } else if (maximum < kHistoryMinimumSpan) {
        maximum = kHistoryMinimumSpan;
    }
    CHistoryValueAxis axis;
    axis.dataMaximum = maximum;
    axis.top = zoomed ? top : maximum;
    if (signedAxis) {
        axis.dataMinimum = minimum;
        axis.bottom = zoomed ? bottom : minimum;
    } else {
        axis.dataMinimum = 0.0;
        axis.bottom = 0.0;
    }
    axis.divisionValue = static_cast<float>((axis.top - axis.bottom) / 5.0);
    return axis;
}

CHistoryGraphLayout LayOutHistoryGraph(CHistoryGraphLayout l, const CHistoryGraphSurface& surface,
                                       CHistoryGraphMeasures* measures)
{
    CHistoryGraphMeasures measuredHere;
    CHistoryGraphMeasures& keep = measures ? *measures : measuredHere;
    QPaintDevice* device = surface.device;
    const QFontMetrics fm(l.font, device);
    l.charWidth = fm.horizontalAdvance('H');
    l.charHeight = fm.height();
    l.printing = surface.printing;
    l.margin = surface.margin;
    l.visibleClient = surface.visibleClient;
    if (l.noResults) return l;

    // The value axis's title, turned beside the plot.
    l.unitsTitleWidth = AdvanceOn(surface, l.unitsText, l.verticalFont);
    l.unitsTitleHeight = QFontMetrics(l.verticalFont, device).height();
    PlacePlot(l, surface, keep);

    // The frame numbers change at every frame: on the screen they are measured from the shaping
    // the paint draws them with, so each is shaped once.
    {
        // As the paint spaces them: a label and a space each side.
        const int gap = fm.horizontalAdvance(QLatin1Char(' '));
        for (const QString& text : l.frameTexts)
            l.labelRoom = std::max(l.labelRoom, AdvanceOn(surface, text, l.font) + 2 * gap + 2);
        const QString current = QString::asprintf("%ld", static_cast<long>(l.currentFrame));
        l.labelRoom = std::max(l.labelRoom, AdvanceOn(surface, current, l.font) + 2 * gap + 2);
    }
    // The current frame's marker: a box on the frame row, whose neighbours there give way to it.
    l.marked = l.firstFrame <= l.currentFrame && l.currentFrame <= l.lastFrame;
    if (l.marked) {
        const QString text = QString::asprintf("%ld", static_cast<long>(l.currentFrame));
        const int framesPerDivision = std::max(1, l.framesPerWindow / 5);
        const double pixelsPerFrame = static_cast<float>(l.xDivision) / static_cast<float>(framesPerDivision);
        const int w2 = AdvanceOn(surface, text, l.font) / 2, h2 = fm.height() / 2;
        const int x = l.plotLeft + RoundHistoryPixel((l.currentFrame - l.firstFrame) * pixelsPerFrame);
        const int y = l.plotBottom + l.charHeight;
        l.box = QRect(QPoint(x - w2 - surface.margin, y - h2), QPoint(x + w2 + surface.margin, y + h2));
    }

    // The value labels, from the bottom up a division's value at a time (in single precision).
    float value = static_cast<float>(l.bottom);
    for (int k = 0; k <= 5; ++k) {
        l.valueTexts.push_back(ValueLabelText(value));
        value += static_cast<float>(l.divisionValue);
    }
    l.legend = PlaceLegend(l, surface, keep);
    return l;
}

int CHistoryGraphLayout::ValueLabelRight() const { return plotLeft - 2 * std::max(2, xDivision / 30); }

QColor CHistoryGraphLayout::TraceColor(size_t i) const
{
    if (!greyChemical.empty() && i < names.size() && names[i] == greyChemical) return HistoryGraphGrey();
    return chemicalColors[i % std::min<size_t>(32, chemicalColors.size())];
}

int CHistoryGraphLayout::FrameX(int k) const
{
    const double pixelsPerFrame = static_cast<float>(xDivision) / static_cast<float>(std::max(1, framesPerWindow / 5));
    return plotLeft + static_cast<int>(std::trunc(k * pixelsPerFrame + 0.5));
}

QRect CHistoryGraphLayout::PlotArea() const
{
    return QRect(QPoint(plotLeft, PlotTop()), QPoint(plotLeft + 5 * xDivision, plotBottom))
        .adjusted(-kTraceReach, -kTraceReach, kTraceReach, kTraceReach);
}

QRect CHistoryGraphLayout::LabelRows() const
{
    const int legendTop = plotBottom + static_cast<int>(2.7f * charHeight);
    // The labels stand centred on the divisions; the row titles at the left keep as they are.
    const int right = std::max(width, client.width() + scrollPosition.x()) - 1;
    return QRect(QPoint(plotLeft - labelRoom, plotBottom + 1), QPoint(right, legendTop - 1));
}

QRect CHistoryGraphLayout::CurrentFrameMark() const
{
    if (!marked) return QRect();
    const int x = box.center().x();
    return QRect(QPoint(x - 2, PlotTop() - 2), QPoint(x + 2, box.bottom()))
        .united(box.adjusted(-labelRoom, -3, labelRoom, 3));
}

std::optional<QRegion> ChangedArea(const CHistoryGraphLayout& before, const CHistoryGraphLayout& now,
                                   const CHistoryGraphPaintedAreas& painted)
{
    if (!SameFrame(before, now)) return std::nullopt;
    QRegion changed;
    if (before.frameTexts != now.frameTexts || before.timeTexts != now.timeTexts ||
        before.labelRoom != now.labelRoom) {
        changed += now.LabelRows();
        changed += before.CurrentFrameMark();
        changed += now.CurrentFrameMark();
    } else if (before.currentFrame != now.currentFrame || before.marked != now.marked || before.box != now.box) {
        // The marker moved along the same labels: where it was and where it is.
        changed += before.CurrentFrameMark();
        changed += now.CurrentFrameMark();
    }
    if (!SameTraceFrame(before, now)) {
        // The window moved along the frames (a new frame scrolls it): every trace moves.
        changed += now.PlotArea();
    } else {
        // Frames added to or changed in the window draw between their neighbours.
        const size_t count = std::max(before.frameHashes.size(), now.frameHashes.size());
        int low = -1, high = -1;
        for (size_t k = 0; k < count; ++k) {
            const bool same = k < before.frameHashes.size() && k < now.frameHashes.size() &&
                              before.frameHashes[k] == now.frameHashes[k];
            if (same) continue;
            if (low < 0) low = static_cast<int>(k);
            high = static_cast<int>(k);
        }
        if (low >= 0) {
            const QRect span(QPoint(now.FrameX(low - 1) - kTraceReach, now.PlotArea().top()),
                             QPoint(now.FrameX(high + 1) + kTraceReach, now.PlotArea().bottom()));
            changed += span.intersected(now.PlotArea());
        }
    }
    if (before.greyChemical != now.greyChemical) {
        // The blink: the trace and the name that turn grey or back, where the last paint drew them.
        for (const std::string* name : {&before.greyChemical, &now.greyChemical}) {
            if (name->empty()) continue;
            const auto it = std::find(now.names.begin(), now.names.end(), *name);
            const size_t i = static_cast<size_t>(it - now.names.begin());
            if (it == now.names.end() || i >= painted.traces.size() || i >= painted.names.size()) return std::nullopt;
            changed += painted.traces[i];
            changed += painted.names[i];
        }
    }
    return changed;
}
