/*
 * Draws a history graph that has already been laid out, taking its positions and label texts from
 * the layout and keeping a record of where traces and legend names went. PaintHistoryGraph runs
 * the passes back to front: value title, plot fill, axes, grid, labels, current frame's mark, zero
 * line, traces, then legend. The passes share one painter, so a pen or brush changed in one
 * carries into the next unless it is put back. The canvas measures and writes the texts, takes the
 * tips and tells which areas need drawing.
 */
#include "views/history/history_graph_paint.h"

#include "core/util/number_format.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor kGraphGrey = HistoryGraphGrey();
// The dark band behind a legend name too light to read on the grey.
const QColor kLegendBand(48, 48, 48);

// The contrast ratio of two colours (1 to 21), from their relative luminances.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Adding 0.05 keeps the divisor above zero for black and sets the limits: black against white
    // gives 1.05 / 0.05 = 21, equal colours give 1. The order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void PaintAxes(QPainter& painter, const CHistoryGraphLayout& l)
{
    const int top = l.PlotTop();
    const int right = l.PlotRight();
    painter.drawLine(l.plotLeft, l.plotBottom, l.plotLeft, top);
    painter.drawLine(l.plotLeft, l.plotBottom, right, l.plotBottom);
    // Integer division, so the tick's half length stays at 2 pixels until a division is 90 pixels
    // wide, where it becomes 3.
    const int dy = std::max(2, l.xDivision / 30);
    for (int k = 0; k <= 5; ++k) {
        const int y = l.plotBottom - k * l.yDivision;
        painter.drawLine(l.plotLeft - dy, y, l.plotLeft + dy + 1, y);
    }
    const int dx = std::max(2, l.yDivision / 30);
    for (int k = 0; k <= 5; ++k) {
        const int x = l.DivisionX(k);
        // The frame axis's ticks reach further down than up, towards the labels under them.
        painter.drawLine(x, l.plotBottom - dx, x, l.plotBottom + 3 * dx + 1);
    }
}

// One row of labels centred under the divisions; a label that would touch `keepClear` (the
// current frame's box) is left out.
void PaintLabelRow(QPainter& painter, const CHistoryGraphLayout& l, IHistoryGraphCanvas& canvas, int row,
                   const std::vector<QString>& texts, const QRect& keepClear = QRect())
{
    const int y = l.LabelRowTop(row);
    const QFontMetrics fm(l.font, painter.device());
    // A space's width apart, so that two numbers never read as one.
    const int gap = fm.horizontalAdvance(QLatin1Char(' '));
    for (size_t k = 0; k < texts.size(); ++k) {
        const int x = l.DivisionX(static_cast<int>(k));
        const int width = canvas.Advance(painter, texts[k], l.font);
        // The room tested is the centred text with a gap on both sides: x 100, width 20 and gap 4
        // give a rectangle from 86, 28 wide. The default keepClear is a null rectangle, which
        // drops no label.
        const QRect place(x - width / 2 - gap, y, width + 2 * gap, fm.height());
        if (!keepClear.isNull() && place.intersects(keepClear)) continue;
        canvas.Text(painter, x, y, texts[k], l.font, IHistoryGraphCanvas::kCentre);
    }
}

void PaintCurrentFrameMark(QPainter& painter, const CHistoryGraphLayout& l, IHistoryGraphCanvas& canvas,
                           const QPen& textPen)
{
    const QRect& box = l.box;
    const QString text = QString::asprintf("%ld", static_cast<long>(l.currentFrame));
    const int x = box.center().x();
    // The fill goes first because it covers whatever lies under the box; the light and dark edges,
    // the black outline one pixel outside them and the number follow on top.
    painter.fillRect(box, kGraphGrey);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(QPen(QColor(128, 128, 128), 2));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box.adjusted(-1, -1, 1, 1));
    painter.setPen(textPen);
    // The same height as LabelRowTop(0), so the number lines up with the frame labels: a
    // charHeight of 15 gives 7 either way.
    canvas.Text(painter, x, l.plotBottom + static_cast<int>(0.5 * l.charHeight), text, l.font, IHistoryGraphCanvas::kCentre);
    painter.drawLine(x, box.top() - 1, x, l.PlotTop());
}

void PaintTraces(QPainter& painter, const CHistoryGraphLayout& l, const CHistoryGraphTraces& traces,
                 IHistoryGraphCanvas& canvas, std::vector<QRect>& areas)
{
    // Starting from empty rectangles, a chemical without a shape reads as not drawn.
    areas.assign(l.names.size(), QRect());
    const QRect area = canvas.Area();
    for (size_t i = 0; i < l.names.size() && i < traces.shapes.size(); ++i) {
        const CHistoryTraceShape* shape = traces.shapes[i];
        if (!shape) continue;
        // A pixel round for the pen and a rounding of the ellipse.
        if (!shape->bounds.isNull()) areas[i] = shape->bounds.adjusted(-2, -2, 2, 2);
        // The trace's area is recorded before this test on purpose: a partial paint that skips the
        // trace must still report where it stands on the screen.
        const int reach = shape->Reach();
        if (shape->ops.empty() || !canvas.Meets(shape->bounds.adjusted(-reach, -reach, reach, reach))) continue;
        const QColor color = l.TraceColor(i);
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        DrawHistoryTraceShape(painter, *shape, area);
    }
    painter.setBrush(Qt::NoBrush);
}

// The legend's box and the names listed in it, each in its trace's colour.
void PaintLegend(QPainter& painter, const CHistoryGraphLayout& l, const CHistoryGraphTraces& traces,
                 IHistoryGraphCanvas& canvas, CHistoryGraphPainted& painted)
{
    const CHistoryLegendLayout& legend = l.legend;
    painted.areas.names.assign(l.names.size(), QRect());
    const QFontMetrics fm(l.font, painter.device());
    const int gap = legend.gap;
    painter.setBrush(kGraphGrey);
    painter.drawRect(QRect(l.plotLeft, legend.top, legend.width, legend.rows * l.charHeight));
    painter.setBrush(Qt::NoBrush);

    const QPen previousPen = painter.pen();
    // The names listed are the first of l.names, so i indexes both; names left to the "+N more"
    // text keep their empty rectangles.
    for (size_t i = 0; i < legend.shown.size(); ++i) {
        const QString& name = legend.shown[i];
        const int x = legend.at[i].x(), y = legend.at[i].y();
        const int width = legend.advances[i];
        const QString whole = QString::fromStdString(l.names[i]);
        if (!l.printing && name != whole) canvas.Tip(QRect(x, y, width, fm.height()), whole);
        painter.setPen(l.TraceColor(i));
        // The band reaches a quarter of the gap past the name on either side: x 100, width 50 and
        // gap 8 give 98, 54 wide. It counts towards the painted area even when it is not filled.
        const QRect band(x - gap / 4, y, width + gap / 2, fm.height());
        if (i < traces.nameBands.size() && traces.nameBands[i]) painter.fillRect(band, kLegendBand);
        const int height = canvas.Text(painter, x, y, name, l.font, IHistoryGraphCanvas::kLeft);
        painted.nameRects.emplace_back(QPoint(x, y), QPoint(x + width, y + height));
        // The name with its band, and the ink a glyph may put past its advance.
        painted.areas.names[i] = painted.nameRects.back().united(band).adjusted(-2, -1, 2, 1);
    }
    // Without this the "+N more" text would take the last name's colour.
    painter.setPen(previousPen);
    if (!legend.more.isEmpty()) {
        canvas.Text(painter, legend.moreAt.x(), legend.moreAt.y(), legend.more, l.font, IHistoryGraphCanvas::kLeft);
        canvas.Tip(QRect(legend.moreAt, QSize(canvas.Advance(painter, legend.more, l.font), fm.height())),
                   legend.moreTip);
    }
}
} // namespace

// True when the colour has a contrast under 3 with the grey and the dark band improves on it.
// White has about 1.8 on the grey and 13 on the band, so it gets one; pure blue has about 4.7 on
// the grey and needs none. The grey itself is excluded, so a blinking name drawn in it can vanish
// into the legend's fill.
bool NeedsLegendBand(const QColor& color)
{
    return color != kGraphGrey && ContrastRatio(color, kGraphGrey) < 3.0 &&
           ContrastRatio(color, kLegendBand) > ContrastRatio(color, kGraphGrey);
}

// The painter's pen on entry is the text pen: axes and labels are drawn with it, and it is
// restored after the passes that change it. The caller must therefore set it beforehand.
CHistoryGraphPainted PaintHistoryGraph(QPainter& painter, const CHistoryGraphLayout& l,
                                       const CHistoryGraphTraces& traces, IHistoryGraphCanvas& canvas)
{
    CHistoryGraphPainted painted;
    const QFont& horizontal = l.font;
    const QFont& vertical = l.verticalFont;
    const QFontMetrics fm(horizontal, painter.device());
    if (l.noResults) {
        const QRect client = l.visibleClient;
        const QString text = "No Results Available";
        // QRect's right() and bottom() are the last pixels inside, hence the + 1: a client 400
        // wide from 0 and a text of 120 start the text at 280, flush with the edge.
        canvas.Text(painter, client.right() + 1 - canvas.Advance(painter, text, horizontal), client.bottom() + 1 - fm.height(),
                    text, horizontal, IHistoryGraphCanvas::kLeft);
        // Returns before any plot field is read, with no areas recorded.
        return painted;
    }
    const QFontMetrics vfm(vertical, painter.device());
    const int margin = l.margin;

    // The value-axis title, turned a quarter left and centred on the plot's height; beside a
    // plot lower than it, shortened with an ellipsis and whole in its tip.
    const QString& unitsText = l.unitsText;
    const QString unitsShown = l.printing || l.unitsTitleWidth <= l.plotBottom
                                   ? unitsText
                                   : canvas.Elided(painter, unitsText, vertical, l.plotBottom);
    const int unitsWidth = canvas.Advance(painter, unitsShown, vertical);
    // The title is centred between the contents' top and the plot's bottom: a width of 100 and a
    // plotBottom of 300 put the base at 200, and the text runs up to 100.
    const int unitsBaseY = static_cast<int>(0.5 * unitsWidth + 0.5 * l.plotBottom);
    // Turned, it runs up from its base along the left edge (a few pixels spare for its ink).
    if (canvas.Meets(QRect(margin, unitsBaseY - unitsWidth, vfm.height(), unitsWidth).adjusted(-4, -4, 4, 4))) {
        // The turn and shift must not outlast the title, or all that follows would be drawn
        // rotated. In the turned system a positive y points right, so the ascent puts the glyphs'
        // top at the margin.
        painter.save();
        painter.setFont(vertical);
        painter.translate(margin, unitsBaseY);
        painter.rotate(-90);
        painter.drawText(0, vfm.ascent(), unitsShown);
        painter.restore();
    }
    if (unitsShown != unitsText)
        canvas.Tip(QRect(margin, (l.plotBottom - unitsWidth) / 2, l.unitsTitleHeight, unitsWidth), unitsText);

    // The plot area.
    const int plotTop = l.PlotTop();
    const QRect plotRect(QPoint(l.plotLeft, plotTop), QPoint(l.PlotRight(), l.plotBottom));
    const bool monochrome = l.printing && painter.device()->colorCount() <= 2;
    painter.setBrush(monochrome ? QColor(Qt::white) : kGraphGrey);
    // A one-pixel outline falls just past the rectangle's width, so its right edge lands on
    // PlotRight(): from 50 with divisions of 80, at 450.
    painter.drawRect(QRect(l.plotLeft, plotTop, 5 * l.xDivision, 5 * l.yDivision));
    painter.setBrush(Qt::NoBrush);
    PaintAxes(painter, l);

    // The grid.
    const QPen textPen = painter.pen();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int k = 0; k <= 5; ++k)
        painter.drawLine(l.plotLeft, l.plotBottom - k * l.yDivision, plotRect.right(), l.plotBottom - k * l.yDivision);
    painter.setPen(textPen);

    for (int k = 0; k <= 5 && k < static_cast<int>(l.valueTexts.size()); ++k)
        canvas.Text(painter, l.ValueLabelRight(), l.ValueLabelTop(k), l.valueTexts[static_cast<size_t>(k)], horizontal,
                    IHistoryGraphCanvas::kRight);

    canvas.Text(painter, 0, l.LabelRowTop(0), " Frame: ", horizontal, IHistoryGraphCanvas::kLeft);
    canvas.Text(painter, 0, l.plotBottom + static_cast<int>(1.5 * l.charHeight), " Time: ", horizontal,
                IHistoryGraphCanvas::kLeft);
    // The kept-clear area is one pixel larger than the box because the mark's black outline is
    // drawn there.
    PaintLabelRow(painter, l, canvas, 0, l.frameTexts, l.marked ? l.box.adjusted(-1, -1, 1, 1) : QRect());
    PaintLabelRow(painter, l, canvas, 1, l.timeTexts);
    if (l.marked) PaintCurrentFrameMark(painter, l, canvas, textPen);

    // The zero line.
    const double pixelsPerUnit = l.divisionValue != 0 ? l.yDivision / l.divisionValue : 0.0;
    // An axis from -2 with a division value of 1 and divisions of 40 pixels has its zero 80 pixels
    // above the plot's bottom. With a bottom of 0 and mode 1 the line lies on the bottom edge.
    if (l.bottom < 0 || (l.bottom == 0 && l.valueAxisMode == 1)) {
        const int y0 = l.plotBottom - RoundHistoryPixel(std::abs(l.bottom) * pixelsPerUnit);
        // An axis that ends below zero puts y0 above the plot, and neither line nor label is
        // drawn.
        if (y0 >= plotTop) {
            painter.drawLine(l.plotLeft, y0, l.plotLeft + l.xDivision / 30 + 5 * l.xDivision, y0);
            canvas.Text(painter, l.plotLeft + 2 * (l.xDivision / 30) + 5 * l.xDivision, y0 - l.charHeight / 2,
                        QString::fromStdString(FormatEngineeringNotation(0.0, 2)), horizontal,
                        IHistoryGraphCanvas::kLeft);
        }
    }

    PaintTraces(painter, l, traces, canvas, painted.areas.traces);
    // The traces leave their own colour in the pen, which would otherwise outline the legend's
    // box.
    painter.setPen(textPen);
    PaintLegend(painter, l, traces, canvas, painted);
    painted.bottom = l.legend.bottom;
    return painted;
}
