/*
 * Paints the tool bar's button images at run time with QPainter. MakeToolBarIcon turns a command
 * id into a QIcon: it clears a transparent square pixmap, sets a dark pen for the outlines, and
 * lets the id's case draw its shapes. Triangle and Page hold the shapes used by those cases. The
 * painter's brush and pen carry over from one call to the next, so a case sets its colour before
 * it draws or calls Triangle.
 */
#include "app/shell/toolbar_icons.h"

#include "app/shell/command_ids.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {
// Width and height in pixels. The shapes below use literal coordinates within this square, so
// another size here would crop them or leave a margin, not scale them.
constexpr int kSize = 20;

// Fills with the painter's current brush, so the caller sets the colour first. The shape is 8 wide
// and 12 high, centred on y = 10: x = 6 with dir = 1 gives (6,4), (14,10), (6,16).
void Triangle(QPainter& p, double x, double dir)
{
    // A play triangle whose tip points to dir (+1 right, -1 left), left edge at x.
    QPolygonF tri;
    if (dir > 0) tri << QPointF(x, 4) << QPointF(x + 8, 10) << QPointF(x, 16);
    else tri << QPointF(x + 8, 4) << QPointF(x, 10) << QPointF(x + 8, 16);
    p.drawPolygon(tri);
}

// Leaves the brush white on return. The outline cuts the top right corner from (12,2) to (16,6),
// and the two lines at the end draw the folded flap there.
void Page(QPainter& p)
{
    QPainterPath page;
    page.moveTo(4, 2);
    page.lineTo(12, 2);
    page.lineTo(16, 6);
    page.lineTo(16, 18);
    page.lineTo(4, 18);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(12, 2), QPointF(12, 6));
    p.drawLine(QPointF(12, 6), QPointF(16, 6));
}
} // namespace

// An id with no case gives a fully transparent icon rather than a null one, so the button keeps
// its size but shows nothing.
QIcon MakeToolBarIcon(unsigned commandId)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    const QColor run(20, 120, 40), stop(190, 30, 30), blue(30, 70, 170);
    switch (commandId) {
    case ID_FILE_NEW:
        Page(p);
        p.setPen(QPen(QColor(230, 170, 0), 1.6));
        p.drawLine(QPointF(13, 11), QPointF(13, 17));
        p.drawLine(QPointF(10, 14), QPointF(16, 14));
        break;
    case ID_FILE_OPEN:
        p.setBrush(QColor(235, 200, 90));
        p.drawRect(QRectF(2, 6, 14, 11));
        p.setBrush(QColor(250, 225, 130));
        p.drawPolygon(QPolygonF() << QPointF(4, 9) << QPointF(19, 9) << QPointF(16, 17) << QPointF(2, 17));
        break;
    case ID_DOC_FILE_SAVE:
        p.setBrush(blue);
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3, 9, 6));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(6, 12, 8, 5));
        break;
    case ID_FILE_PRINT:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(160, 160, 170));
        p.drawRect(QRectF(2.5, 8.5, 15, 7));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        break;
    case ID_DOC_RUN_START:
        p.setBrush(run);
        Triangle(p, 6, 1);
        break;
    case ID_DOC_RUN_STOP:
        p.setBrush(stop);
        p.drawRect(QRectF(5, 5, 10, 10));
        break;
    case ID_DOC_RUN_STEP:
        p.setBrush(run);
        Triangle(p, 4, 1);
        p.drawRect(QRectF(13, 4, 3, 12));
        break;
    case ID_DOC_RUN_BACKSTEP:
        p.setBrush(run);
        p.drawRect(QRectF(4, 4, 3, 12));
        Triangle(p, 8, -1);
        break;
    case ID_DOC_RUN_FAST_FORWARD:
        p.setBrush(blue);
        // The first triangle spans x = 2 to 10 and the second 10 to 18, so they touch without
        // overlapping.
        Triangle(p, 2, 1);
        Triangle(p, 10, 1);
        break;
    case ID_DOC_RUN_REWIND:
        p.setBrush(blue);
        Triangle(p, 2, -1);
        Triangle(p, 10, -1);
        break;
    case ID_DOC_RUN_END:
        p.setBrush(blue);
        Triangle(p, 3, 1);
        p.drawRect(QRectF(13, 4, 3, 12));
        p.drawRect(QRectF(3, 17, 13, 1));
        break;
    case ID_CONTEXT_HELP: {
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF() << QPointF(2, 2) << QPointF(2, 14) << QPointF(5, 11) << QPointF(8, 17)
                                  << QPointF(10, 16) << QPointF(7, 10) << QPointF(11, 10));
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        // Text takes the pen's colour, not the brush's; the pen turns blue only now so that the
        // arrow keeps its dark outline.
        p.setPen(blue);
        p.drawText(QRectF(10, 1, 10, 12), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default:
        break;
    }
    return QIcon(pixmap);
}
