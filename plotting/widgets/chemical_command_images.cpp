/*
 * Paints small toolbar pictures from lines, triangles and rectangles. Coordinates are mostly
 * fractions of the requested width and height, so a picture scales with its button, while pen
 * widths stay fixed. MakeChemicalCommandImage sets a black pen and brush, then picks a drawing by
 * command id; the helpers ListLines and Arrow use whatever pen and brush are current.
 */
#include "plotting/widgets/chemical_command_images.h"

#include "plotting/frame/view_command_ids.h"

#include <QPainter>
#include <QPolygonF>

namespace {
// Three list lines of decreasing (or increasing) length: a sorted list.
void ListLines(QPainter& p, double w, double h, bool sortedByLength)
{
    for (int i = 0; i < 3; ++i) {
        const double y = h * (0.2 + 0.3 * i);
        // When sorted, the lines are 0.45, 0.60 and 0.75 of the width from top to bottom;
        // otherwise all are 0.75.
        const double length = sortedByLength ? w * (0.45 + 0.15 * i) : w * 0.75;
        p.drawLine(QPointF(w * 0.1, y), QPointF(w * 0.1 + length, y));
    }
}

// Draws a triangle pointing right for a positive direction and left otherwise. It is filled with
// the painter's current brush, so the caller chooses the colour beforehand.
void Arrow(QPainter& p, double w, double h, int direction, bool withBar)
{
    const double mid = h / 2, left = w * 0.2, right = w * 0.8;
    QPolygonF tip;
    if (direction > 0) tip << QPointF(left, h * 0.15) << QPointF(right, mid) << QPointF(left, h * 0.85);
    else tip << QPointF(right, h * 0.15) << QPointF(left, mid) << QPointF(right, h * 0.85);
    p.drawPolygon(tip);
    if (withBar) {
        // The bar stands just beyond the tip: at width 20 the right tip is at 16 with its bar at
        // 16.5, the left tip at 4 with its bar at 2.5.
        const double x = direction > 0 ? right + 0.5 : left - 1.5;
        p.drawLine(QPointF(x, h * 0.15), QPointF(x, h * 0.85));
    }
}
} // namespace

bool HasChemicalCommandImage(int id)
{
    // Keep this list in step with the cases of MakeChemicalCommandImage; an id listed here without
    // a drawing there would yield a blank image.
    switch (id) {
    case ID_SORT_ALPHABETICAL:
    case ID_SORT_DEFAULT_ORDER:
    case ID_SORT_SELECTED_CHEMICALS:
    case ID_PREVIOUS_CHEMICAL:
    case ID_NEXT_CHEMICAL:
    case ID_PREVIOUS_SELECTED_CHEMICAL:
    case ID_NEXT_SELECTED_CHEMICAL:
    case ID_LOW_CONFIDENCE:
    case ID_ROSE_SCALE_ON_CONCENTRATION:
    case ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL:
    case ID_ROSE_AVERAGE_FRAMES: return true;
    default: return false;
    }
}

QPixmap MakeChemicalCommandImage(int id, int width, int height)
{
    QPixmap image(width, height);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    switch (id) {
    case ID_SORT_ALPHABETICAL:
        // A list whose lines grow, with a downward arrow beside it.
        ListLines(p, w * 0.7, h, true);
        // The list was given only 0.7 of the width, which leaves the right part for the arrow: at
        // width 20 the lines end near 12 and the arrow head spans 14.4 to 19.6.
        p.drawLine(QPointF(w * 0.85, h * 0.1), QPointF(w * 0.85, h * 0.85));
        p.drawPolygon(QPolygonF() << QPointF(w * 0.72, h * 0.65) << QPointF(w * 0.98, h * 0.65)
                                  << QPointF(w * 0.85, h * 0.95));
        break;
    case ID_SORT_DEFAULT_ORDER: ListLines(p, w, h, false); break;
    case ID_SORT_SELECTED_CHEMICALS:
        // A list with a tick before the first line.
        ListLines(p, w, h, false);
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.drawPolyline(QPolygonF() << QPointF(0, h * 0.2) << QPointF(w * 0.12, h * 0.4) << QPointF(w * 0.35, 0));
        break;
    case ID_PREVIOUS_CHEMICAL: Arrow(p, w, h, -1, false); break;
    case ID_NEXT_CHEMICAL: Arrow(p, w, h, +1, false); break;
    case ID_PREVIOUS_SELECTED_CHEMICAL:
        // The green fill sets the stepping between selected chemicals apart from the plain black
        // arrows; the outline stays black.
        p.setBrush(QColor(0, 128, 0));
        Arrow(p, w, h, -1, true);
        break;
    case ID_NEXT_SELECTED_CHEMICAL:
        p.setBrush(QColor(0, 128, 0));
        Arrow(p, w, h, +1, true);
        break;
    case ID_LOW_CONFIDENCE:
        // A bar drawn dashed: a value shown with little confidence.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(QRectF(w * 0.3, h * 0.2, w * 0.4, h * 0.7));
        // Back to a solid pen, or the base line would be dashed like the bar.
        p.setPen(QPen(Qt::black, 1));
        // Half a pixel up puts the one-pixel line exactly on the last pixel row instead of across
        // the image's edge.
        p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
        break;
    case ID_ROSE_SCALE_ON_CONCENTRATION:
    case ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL:
        // A bar reaching a scale line; the MDL variant adds a dashed limit line.
        p.drawRect(QRectF(w * 0.35, h * 0.3, w * 0.3, h * 0.7));
        p.drawLine(QPointF(0, h * 0.15), QPointF(w, h * 0.15));
        if (id == ID_ROSE_SCALE_ON_CONCENTRATION_OR_MDL) {
            // Drawn after the bar, so the red line shows on top of the black fill: at height 20
            // the bar runs from 6 to 20 and this line lies at 11.
            p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DotLine));
            p.drawLine(QPointF(0, h * 0.55), QPointF(w, h * 0.55));
        }
        break;
    case ID_ROSE_AVERAGE_FRAMES:
        // A jagged series with its mean across it.
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF() << QPointF(0, h * 0.7) << QPointF(w * 0.25, h * 0.2) << QPointF(w * 0.5, h * 0.8)
                                   << QPointF(w * 0.75, h * 0.3) << QPointF(w, h * 0.6));
        p.setPen(QPen(QColor(200, 0, 0), 1.2));
        // Half height is close to the mean of the five points above, 0.52 of the height.
        p.drawLine(QPointF(0, h * 0.5), QPointF(w, h * 0.5));
        break;
    default: break;
    }
    return image;
}
