/*
 * Paints a frame and, once elements are set, one line of sample text on a filled background,
 * reading both colours from the borrowed array at each paint.
 */
#include "plotting/widgets/text_window_sample.h"

#include "plotting/widgets/skip_erase_background.h"

#include <QFontMetrics>
#include <QPainter>

CTextWindowSample::CTextWindowSample(QWidget* parent) : QWidget(parent)
{
    SkipEraseBackground(this);
    setMinimumSize(sizeHint());
}

void CTextWindowSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    // An array without the text window elements draws the frame alone rather than failing
    // inside the paint.
    if (!m_elements || m_elements->size() <= CDisplayElementColors::TextWindowText) return;
    // The inset of one pixel on each side keeps the frame just drawn.
    painter.fillRect(client.adjusted(1, 1, -1, -1),
                     ToQColor((*m_elements)[CDisplayElementColors::TextWindowBackground].GetColor()));
    painter.setPen(ToQColor((*m_elements)[CDisplayElementColors::TextWindowText].GetColor()));
    painter.setFont(font());
    // drawText takes a baseline; the ascent puts the text's top at the widget's top edge.
    painter.drawText(0, QFontMetrics(font()).ascent(), kText);
}
