/*
 * Draws the warning panel in two passes over the documents: the first measures the text to fix the
 * column widths, the second draws from the top down with a running y. The returned size lets the
 * caller set its scroll range.
 */
#include "views/warnings/warning_panel.h"

#include "plotting/widgets/color_contrast.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QColor WarningNameColour(const CWarningPanelStyle& style, COLORREF band)
{
    return ToQColor(TextColourOn(FromQColor(style.text), band));
}

QSize DrawWarningPanel(QPainter& painter, const QFont& font, const QRect& visible, const CWarningPanelStyle& style,
                       const std::vector<CWarningDocument>& documents, std::vector<CWarningTextRecord>* record)
{
    painter.fillRect(visible, style.background);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(style.text);
    painter.setFont(font);
    const QFontMetrics fm(font, painter.device());
    const int lh = fm.height() + fm.leading();
    int rightMost = 0;
    // Here y is the top of a line, whereas drawText expects the baseline, hence the added ascent.
    // The record keeps the top.
    auto text = [&](int x, int y, const QString& s) {
        painter.drawText(x, y + fm.ascent(), s);
        rightMost = std::max(rightMost, x + fm.horizontalAdvance(s));
        if (record) record->push_back({x, y, s});
    };
    // Used for both measuring and drawing, so the column width includes the indent.
    auto labelOf = [&](const CWarningDocument& d) {
        return style.indentRemoteLabels && !d.station.isEmpty() ? "     " + d.label : d.label;
    };

    int widestLabel = 0, widestChemical = 0;
    for (const CWarningDocument& d : documents) {
        widestLabel = std::max({widestLabel, fm.horizontalAdvance(labelOf(d)), fm.horizontalAdvance(d.station)});
        for (const CWarningChemical& c : d.chemicals) widestChemical = std::max(widestChemical, fm.horizontalAdvance(c.name));
    }
    const int w1 = std::max(widestLabel, fm.horizontalAdvance("Document"));
    // The first column starts at 10, so 20 leaves a gap of 10: with w1 = 200 it spans 10 to 210
    // and the second starts at 220.
    const int x2 = w1 + 20;
    const int w2 = std::max(widestChemical, fm.horizontalAdvance("Chemical"));

    int y = lh / 2;
    for (const auto& [line, advance] : style.intro) {
        // With lh = 28, y starts at 14, and advances of 0, 2 and 1 put the lines at 14, 70 and 98.
        y += advance * lh;
        text(10, y, line);
    }
    y += 2 * lh;
    text((w1 - fm.horizontalAdvance("Document")) / 2 + 10, y, "Document");
    text((w2 - fm.horizontalAdvance("Chemical")) / 2 + x2, y, "Chemical");
    y += lh;
    painter.drawLine(10, y, w1 + 10, y);
    painter.drawLine(x2, y, x2 + w2, y);
    y += lh / 4;

    const CWarningDocument* previous = nullptr;
    QString lastStation;
    for (const CWarningDocument& d : documents) {
        if (previous) {
            const bool sameStation = !d.station.isEmpty() && d.station == previous->station;
            y += sameStation ? lh / 2 : lh;
        }
        if (!d.station.isEmpty() && d.station != lastStation) {
            text(10, y, d.station);
            y += lh;
        }
        // Also set for local documents, whose station is empty, so a station's line is repeated
        // when a local document interrupts its group.
        lastStation = d.station;
        text(10, y, labelOf(d));
        for (const CWarningChemical& c : d.chemicals) {
            if (c.hasBand) {
                painter.fillRect(QRect(x2, y, w2, lh), ToQColor(c.band));
                painter.setPen(WarningNameColour(style, c.band));
            }
            text(x2, y, c.name);
            // Restores the pen, since a banded name may have changed it and the next label uses
            // the style's colour.
            painter.setPen(style.text);
            y += lh;
        }
        // The first chemical shares the label's line and the chemicals advance y; without any, the
        // label's own line must be stepped over here.
        if (d.chemicals.empty()) y += lh;
        previous = &d;
    }
    return QSize(rightMost + 10, y + 10);
}
