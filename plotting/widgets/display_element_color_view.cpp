/*
 * Paints a frame in the window text colour around a filled inside; the setter does not repaint, so
 * callers follow it with update().
 */
#include "plotting/widgets/display_element_color_view.h"

#include "plotting/widgets/skip_erase_background.h"

#include <QPainter>

CDisplayElementColorView::CDisplayElementColorView(QWidget* parent)
    : QWidget(parent), m_color(palette().color(QPalette::Base))
{
    SkipEraseBackground(this);
    setMinimumSize(60, 24);
}

void CDisplayElementColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel larger than its rectangle.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), m_color);
}
