/*
 * Draws a bevelled meter in plain filled rectangles and writes the percentage over it. Update
 * raises the held peak and passes it to Draw, which can also be called directly with a peak of the
 * caller's own. Draw takes its geometry from OuterRect, InsideRect and BarRect, and its number
 * from Percent; these share Limit and Divisor, so bar and text follow the same limits. The held
 * peak is the one thing that changes from one Update to the next.
 */
#include "plotting/widgets/peak_hold_meter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSmallestFullScale = 0.00001f;
const QColor kFace(192, 192, 192);
const QColor kShadow(130, 130, 130);

// A negative full scale is raised to 0 first, since std::clamp needs its lower bound to be no
// greater than its upper one.
float Limit(float level, float fullScale) { return std::clamp(level, 0.0f, std::max(fullScale, 0.0f)); }
// Keeps the division defined for a zero or negative full scale: Limit then gives 0, and the share
// comes out as 0.
float Divisor(float fullScale) { return fullScale < kSmallestFullScale ? kSmallestFullScale : fullScale; }

// Both end points are included, because a QRect made from two corners contains them both.
void HLine(QPainter& p, int x1, int x2, int y, const QColor& c) { p.fillRect(QRect(QPoint(x1, y), QPoint(x2, y)), c); }
void VLine(QPainter& p, int x, int y1, int y2, const QColor& c) { p.fillRect(QRect(QPoint(x, y1), QPoint(x, y2)), c); }
} // namespace

CPeakHoldMeter::CPeakHoldMeter()
{
    m_font.setFamily("Arial");
    // A starting size to measure with; Draw scales it to the meter.
    m_font.setPixelSize(37);
}

CPeakHoldMeter::~CPeakHoldMeter() = default;

QRect CPeakHoldMeter::OuterRect(int x, int y, int width, int height)
{
    return QRect(x, y, std::max(width, kMinimumSize), std::max(height, kMinimumSize));
}

QRect CPeakHoldMeter::InsideRect(const QRect& outer)
{
    // The bar area sits 4 pixels inside the outer frame; its sunken edge takes one more.
    const QRect barArea(QPoint(outer.left() + 4, outer.top() + 4), QPoint(outer.right() - 5, outer.bottom() - 5));
    // The right and bottom margins are one pixel larger than the left and top ones, so the inside
    // is 11 pixels smaller than the frame each way. The minimum of 15 leaves 4.
    return barArea.adjusted(1, 1, -1, -1);
}

QRect CPeakHoldMeter::BarRect(const QRect& inside, bool vertical, float level, float fullScale)
{
    const float share = Limit(level, fullScale) / Divisor(fullScale);
    if (vertical) {
        const int n = static_cast<int>(share * static_cast<float>(inside.height()));
        // A vertical bar grows upwards from the bottom edge. With an inside 80 high, a level of 25
        // on a scale of 50 gives n = 40, the lower half; level 0 gives an empty rectangle.
        return QRect(inside.left(), inside.bottom() + 1 - n, inside.width(), n);
    }
    const int n = static_cast<int>(share * static_cast<float>(inside.width()));
    return QRect(inside.left(), inside.top(), n, inside.height());
}

int CPeakHoldMeter::Percent(float value, float fullScale)
{
    // Adding 0.49 before the cut rounds to the nearest percent, with an exact half going down: 2
    // of 3 gives 67, 1 of 3 gives 33.
    return static_cast<int>(Limit(value, fullScale) * 100.0f / Divisor(fullScale) + 0.49f);
}

QRect CPeakHoldMeter::Update(QPainter& painter, bool vertical, int x, int y, int width, int height,
                             float value, float fullScale, const QColor& valueColor,
                             const QColor& peakColor, const QColor& backgroundColor, bool invertedText,
                             const QColor& textColor, const QFont* font)
{
    // The peak is held unlimited and is cut to the full scale when drawn, so a later call with a
    // larger scale shows it properly. It starts at 0 and does not fall.
    m_peak = std::max(m_peak, value);
    return Draw(painter, vertical, x, y, width, height, value, m_peak, fullScale, valueColor, peakColor,
                backgroundColor, invertedText, textColor, font);
}

QRect CPeakHoldMeter::Draw(QPainter& painter, bool vertical, int x, int y, int width, int height,
                           float value, float peak, float fullScale, const QColor& valueColor,
                           const QColor& peakColor, const QColor& backgroundColor, bool invertedText,
                           const QColor& textColor, const QFont* font) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect outer = OuterRect(x, y, width, height);

    // Black frame, raised grey face.
    HLine(painter, outer.left(), outer.right(), outer.top(), Qt::black);
    HLine(painter, outer.left(), outer.right(), outer.bottom(), Qt::black);
    VLine(painter, outer.left(), outer.top(), outer.bottom(), Qt::black);
    VLine(painter, outer.right(), outer.top(), outer.bottom(), Qt::black);
    const QRect face = outer.adjusted(1, 1, -1, -1);
    painter.fillRect(face, kFace);
    // The light edges stop one pixel short, leaving the top right and bottom left corners to the
    // shadow. The bar area below reverses the colours to look sunken.
    HLine(painter, face.left(), face.right() - 1, face.top(), Qt::white);
    VLine(painter, face.left(), face.top(), face.bottom() - 1, Qt::white);
    HLine(painter, face.left(), face.right(), face.bottom(), kShadow);
    VLine(painter, face.right(), face.top(), face.bottom(), kShadow);

    // Sunken bar area.
    const QRect inside = InsideRect(outer);
    const QRect barArea = inside.adjusted(-1, -1, 1, 1);
    painter.fillRect(barArea, backgroundColor);
    HLine(painter, barArea.left(), barArea.right(), barArea.top(), kShadow);
    VLine(painter, barArea.left(), barArea.top(), barArea.bottom(), kShadow);
    HLine(painter, barArea.left() + 1, barArea.right(), barArea.bottom(), Qt::white);
    VLine(painter, barArea.right(), barArea.top() + 1, barArea.bottom(), Qt::white);

    const QRect peakBar = BarRect(inside, vertical, peak, fullScale);
    const QRect valueBar = BarRect(inside, vertical, value, fullScale);
    // The peak goes first, so the value bar covers its lower part and only the stretch above the
    // value stays visible.
    if (!peakBar.isEmpty()) painter.fillRect(peakBar, peakColor);
    if (!valueBar.isEmpty()) painter.fillRect(valueBar, valueColor);
    if (!m_textShown) {
        painter.restore();
        return outer;
    }

    // The percentage, sized so that "100%" fills at most 80 % of the inside.
    const QString text = QString::asprintf("%d%%", Percent(value, fullScale));
    QFont textFont = font ? *font : m_font;
    // A font set in points reports no pixel size, so the size is asked of the font actually
    // resolved.
    int pixels = textFont.pixelSize() > 0 ? textFont.pixelSize() : QFontInfo(textFont).pixelSize();
    textFont.setPixelSize(std::max(1, std::abs(pixels)));
    const QFontMetrics full(textFont);
    // Measured on "100%" and not on the current text, so the size stays steady as the value
    // changes. If "100%" is 80 wide at 37 pixels and the inside is 50 wide, the ratio is 80 / 40 =
    // 2 and the size becomes 18, unless the height asks for less.
    const double ratio = std::max(full.horizontalAdvance("100%") / (0.8 * std::max(1, inside.width())),
                                  full.height() / (0.8 * std::max(1, inside.height())));
    int size = ratio > 0 ? static_cast<int>(std::abs(pixels) / ratio) : std::abs(pixels);
    // The floor of 8 wins over the 80 % rule in a small meter; the clipping below then cuts off
    // what does not fit.
    textFont.setPixelSize(std::max(size, 8));
    painter.setFont(textFont);
    const QFontMetrics fm(textFont);
    const QPoint origin(inside.left() + (inside.width() - fm.horizontalAdvance(text)) / 2,
                        inside.top() + (inside.height() - fm.height()) / 2 + fm.ascent());

    if (!valueBar.isEmpty()) {
        // The same text is drawn twice at the same origin, once clipped to the value bar and once
        // to the rest of the inside, so a digit crossing the bar's edge changes colour there.
        painter.setClipRect(valueBar);
        painter.setPen(invertedText ? backgroundColor : textColor);
        painter.drawText(origin, text);
    }
    painter.setClipRegion(QRegion(inside).subtracted(QRegion(valueBar)));
    painter.setPen(invertedText ? valueColor : textColor);
    painter.drawText(origin, text);
    painter.restore();
    return outer;
}
