#pragma once
// The drawing both warning windows share: intro lines, the "Document" and "Chemical" columns
// and the qualifying documents with their chemicals, one station line over the documents of a
// followed station.

#include "views/warnings/warning_documents.h"

#include <QColor>
#include <QFont>
#include <QSize>

#include <utility>
#include <vector>

class QPainter;

// The band behind a detected chemical's name: detected, above its warning level, above its
// trigger level.
constexpr COLORREF kWarningBandDetected = MakeColorRef(0, 128, 0);
constexpr COLORREF kWarningBandWarning = MakeColorRef(255, 255, 0);
constexpr COLORREF kWarningBandTrigger = MakeColorRef(255, 0, 0);

struct CWarningPanelStyle {
    QColor background;
    QColor text = Qt::black;
    // Intro texts and the lines y advances before each (the first at half a line).
    std::vector<std::pair<QString, int>> intro;
    // Saturation: remote labels get five blanks in front; documents of one station stand half
    // a line apart.
    bool indentRemoteLabels = false;
};

// The colour of a chemical's name on its band: the style's text colour where it reads well
// enough there, else black or white.
QColor WarningNameColour(const CWarningPanelStyle& style, COLORREF band);

// Draws the panel in the visible rectangle and returns the scrollable size (right-most text
// end + 10 by the last line + 10). Every text is recorded when a record is given.
QSize DrawWarningPanel(QPainter& painter, const QFont& font, const QRect& visible, const CWarningPanelStyle& style,
                       const std::vector<CWarningDocument>& documents, std::vector<CWarningTextRecord>* record);
