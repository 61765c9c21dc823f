/*
 * Paints a miniature plot at fixed coordinates: the frame first, then background, axes, labels and
 * trace, each over the last. The colours come through a borrowed pointer at each paint, so the
 * array must outlive its use here.
 */
#include "plotting/widgets/plot_window_sample.h"

#include "plotting/widgets/skip_erase_background.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

CPlotWindowSample::CPlotWindowSample(QWidget* parent) : QWidget(parent)
{
    SkipEraseBackground(this);
    setMinimumSize(sizeHint());
}

QFont CPlotWindowSample::LabelFont()
{
    // A proportional sans-serif face, 12 pixels high with an average character 5 pixels wide.
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    const int average = QFontMetrics(font).averageCharWidth();
    // Stretch is a percentage of the normal width: an average of 6 pixels gives 500 / 6 = 83,
    // narrowing it to about 5.
    if (average > 0) font.setStretch(std::clamp(5 * 100 / average, 1, 4000));
    return font;
}

void CPlotWindowSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    if (!m_elements || m_elements->size() < CDisplayElementColors::ElementCount) return;

    painter.fillRect(client.adjusted(1, 1, -1, -1), ToQColor((*m_elements)[0].GetColor()));
    const QColor text = ToQColor((*m_elements)[1].GetColor());
    painter.setPen(QPen(text, 1));
    painter.drawLine(30, 20, 30, 80);
    painter.drawLine(30, 80, 130, 80);

    // Labels are placed by the top-left of their text, as the plots place theirs.
    const QFont font = LabelFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.drawText(52, 82 + metrics.ascent(), "X axis label");
    painter.save();
    // After the turn, local x runs up the screen and local y to the right, so the text climbs from
    // y = 79.
    painter.translate(16, 79);
    painter.rotate(-90);
    painter.drawText(0, metrics.ascent(), "Y axis label");
    painter.restore();

    painter.setPen(QPen(ToQColor((*m_elements)[2].GetColor()), 1));
    QPoint last(30, 80);
    for (int i = 0; i < 100; ++i) {
        // At i = 0 this gives y = 80, the corner of the axes, and at i = 4 it gives 50; a period
        // takes about 16 steps.
        const QPoint next(30 + i, 50 - static_cast<int>(std::trunc(-30 * std::cos(i * 0.125 * 3.14159))));
        painter.drawLine(last, next);
        last = next;
    }
}
