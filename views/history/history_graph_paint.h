#pragma once
// Paints the history graph over its layout: the turned units title, the plot with its axes,
// grid and value labels, the frame and time rows with the current frame's marker, the zero line,
// the traces and the legend. It keeps nothing: what it draws comes from the layout and the
// traces' shapes, its texts go through the window's canvas, and it answers where it drew.

#include "views/history/history_graph_layout.h"
#include "views/history/history_trace_shape.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// What the paint asks of the window it paints in: its texts are written, measured and
// shortened as the window's other texts (kept shaping, recorded output, the paint's area), and
// a shortened text's tip is the window's.
class IHistoryGraphCanvas {
public:
    enum EAlign { kLeft, kCentre, kRight };
    virtual ~IHistoryGraphCanvas() = default;
    // Writes a text with its top at y, aligned on x; returns its height.
    virtual int Text(QPainter& painter, int x, int y, const QString& text, const QFont& font, EAlign align) = 0;
    virtual int Advance(QPainter& painter, const QString& text, const QFont& font) const = 0;
    // The text shortened with an ellipsis at its right to fit the width.
    virtual QString Elided(QPainter& painter, const QString& text, const QFont& font, int width) const = 0;
    // A tip over a place (contents coordinates) that shows the whole of a shortened text.
    virtual void Tip(const QRect& place, const QString& text) = 0;
    // Whether a rectangle meets the part of the window being painted, and that part's bounds
    // (null: all of it).
    virtual bool Meets(const QRect& rect) const = 0;
    virtual QRect Area() const = 0;
};

// Per displayed chemical: its trace's shape over the layout (null: none) and whether its legend
// name stands on a dark band (NeedsLegendBand of its colour).
struct CHistoryGraphTraces {
    std::vector<const CHistoryTraceShape*> shapes;
    std::vector<char> nameBands;
};

// Where the paint drew: the legend's bottom, each displayed chemical's trace and name (with its
// band and ink), and each listed name's text, which a click on the legend finds.
struct CHistoryGraphPainted {
    int bottom = 0;
    CHistoryGraphPaintedAreas areas;
    std::vector<QRect> nameRects;
};

// Paints the graph of the layout (with noResults: only "No Results Available" at the bottom
// right of the part in sight). The painter's font is the layout's and its pen the text colour.
CHistoryGraphPainted PaintHistoryGraph(QPainter& painter, const CHistoryGraphLayout& layout,
                                       const CHistoryGraphTraces& traces, IHistoryGraphCanvas& canvas);

// Whether a legend name in that colour needs the dark band to be read on the legend's grey: a
// light colour (yellow, white) when the band reads better. The blink's own grey is left as it
// is, so that the name still disappears.
bool NeedsLegendBand(const QColor& color);
