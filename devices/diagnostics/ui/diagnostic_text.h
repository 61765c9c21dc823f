#pragma once
// What the diagnostic windows and views share: the record of a text drawn at the last paint
// (tests and screenshots read them), their bold Arial fonts, where a view puts its no-data
// text, and where a warning window goes over the main window.

#include "plotting/text/log_font.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QPainter;
class QWidget;

struct CDiagnosticText {
    int x = 0;
    int y = 0;
    QString text;
};

// Arial of the height (negative: character height), weight 700, pitch and family 0x30.
CLogFont BoldArialLogFont(int height);
// The top left of a text set in the lower right corner of the visible area (the page when
// printing): client width - text width, client height - text height.
QPoint LowerRightTextOrigin(const QPainter& painter, const QSize& client, const QPoint& scroll, const QString& text,
                            const QFont& font);
// A window of the size over its owner, at (owner size - size) / divisor from the owner's top
// left; 0 where that would be below 1.
QRect PlaceOverOwner(const QWidget* owner, const QSize& size, int divisor);
