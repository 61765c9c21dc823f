/*
 * Builds the shared bold font description and computes where texts and warning windows go.
 */
#include "devices/diagnostics/ui/diagnostic_text.h"

#include "plotting/frame/kav_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

CLogFont BoldArialLogFont(int height)
{
    CLogFont font;
    font.height = height;
    font.weight = 700;
    font.pitchAndFamily = CLogFont::kFamilyModern;
    font.faceName = "Arial";
    return font;
}

QPoint LowerRightTextOrigin(const QPainter& painter, const QSize& client, const QPoint& scroll, const QString& text,
                            const QFont& font)
{
    const QFontMetrics metrics(font, painter.device());
    // The device's full size with no scroll offset applies when printing; on screen the scroll
    // position is added to reach the visible corner.
    const bool printing = CKavView::IsPrinting(painter);
    const QSize area = printing ? QSize(painter.device()->width(), painter.device()->height()) : client;
    const QPoint origin = printing ? QPoint() : scroll;
    return origin + QPoint(area.width() - metrics.horizontalAdvance(text), area.height() - metrics.height());
}

QRect PlaceOverOwner(const QWidget* owner, const QSize& size, int divisor)
{
    // Without an owner the room equals the size and the result is (0, 0). A 330 x 100 window over
    // a 1330 x 800 owner with divisor 10 lands at (100, 70).
    const QSize room = owner ? owner->size() : size;
    int left = (room.width() - size.width()) / divisor;
    int top = (room.height() - size.height()) / divisor;
    if (left < 1) left = 0;
    if (top < 1) top = 0;
    return QRect(QPoint(left, top), size);
}
