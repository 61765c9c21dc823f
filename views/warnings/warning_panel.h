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

struct CWarningPanelStyle {
    QColor background;
    QColor text = Qt::black;
    // Intro texts and the lines y advances before each (the first at half a line).
    std::vector<std::pair<QString, int>> intro;
    // Saturation: remote labels get five blanks in front; documents of one station stand half
    // a line apart.
    bool indentRemoteLabels = false;
};

// Draws the panel in the visible rectangle and returns the scrollable size (right-most text
// end + 10 by the last line + 10). Every text is recorded when a record is given.
QSize DrawWarningPanel(QPainter& painter, const QFont& font, const QRect& visible, const CWarningPanelStyle& style,
                       const std::vector<CWarningDocument>& documents, std::vector<CWarningTextRecord>* record);
