#include "plotting/widgets/progress_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <array>

namespace {
float Clamp(float position, unsigned maximum)
{
    return std::clamp(position, 0.0f, static_cast<float>(maximum));
}
} // namespace

CProgressWindow::CProgressWindow()
{
    m_font.setFamily("Arial");
    m_font.setPixelSize(16);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CProgressWindow::Create(QWidget* parent, const QString& caption, int x, int y, unsigned maximum,
                             COLORREF barColor, COLORREF backgroundColor)
{
    if (!parent) return false;
    m_caption = caption;
    m_maximum = maximum;
    m_barColor = barColor;
    m_backgroundColor = backgroundColor;
    m_position = 0.0f;
    m_captionFont = KeptCaptionFont(caption);
    // A window given its parent again would be hidden by setParent.
    if (parentWidget() != parent) setParent(parent);
    if (windowTitle() != caption) setWindowTitle(caption);
    setGeometry(x, y, kCaptionWidth + kBarWidth, kHeight);
    return true;
}

QFont CProgressWindow::CaptionFont(const QFont& font, const QString& caption)
{
    // A caption wider than its area takes a smaller size of the font rather than losing its
    // first letters.
    QFont captionFont = font;
    while (captionFont.pixelSize() > 8 && QFontMetrics(captionFont).horizontalAdvance(caption) > kCaptionWidth - 3)
        captionFont.setPixelSize(captionFont.pixelSize() - 1);
    return captionFont;
}

const QFont& CProgressWindow::KeptCaptionFont(const QString& caption)
{
    // The measure follows the screen's resolution (the metrics of a font without a device).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 0;
    if (dpi != m_captionFontsDpi || m_captionFonts.size() >= kKeptCaptions) {
        m_captionFonts.clear();
        m_captionFontsDpi = dpi;
    }
    auto found = m_captionFonts.find(caption);
    if (found == m_captionFonts.end()) found = m_captionFonts.insert(caption, CaptionFont(m_font, caption));
    return *found;
}

bool CProgressWindow::SetPosition(float position)
{
    // Long computations report far more steps than the bar has pixels: a step that leaves the
    // picture as it is costs no paint.
    const float before = m_position;
    m_position = Clamp(position, m_maximum);
    const int inside = kBarWidth - 2;
    const bool changed = FilledWidth(inside, before, m_maximum) != FilledWidth(inside, m_position, m_maximum) ||
                         Percent(before, m_maximum) != Percent(m_position, m_maximum);
    if (changed) update();
    return changed;
}

bool CProgressWindow::OffsetPosition(float delta) { return SetPosition(m_position + delta); }

int CProgressWindow::FilledWidth(int insideWidth, float position, unsigned maximum)
{
    const unsigned max = maximum == 0 ? 1 : maximum;
    const float pos = Clamp(position, max);
    return static_cast<int>(static_cast<float>(insideWidth) * pos / static_cast<float>(max) + 0.49f);
}

int CProgressWindow::Percent(float position, unsigned maximum)
{
    const unsigned max = maximum == 0 ? 1 : maximum;
    const float pos = Clamp(position, max);
    return static_cast<int>(pos * 100.0f / static_cast<float>(max) + 0.49f);
}

QString CProgressWindow::PercentText(float position, unsigned maximum)
{
    // Each paint asks for it: the 101 texts are formatted once.
    static const std::array<QString, 101> texts = [] {
        std::array<QString, 101> all;
        for (int percent = 0; percent <= 100; ++percent) all[percent] = QString::asprintf("%3d%%", percent);
        return all;
    }();
    return texts[std::clamp(Percent(position, maximum), 0, 100)];
}

void CProgressWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int height = this->height();

    // Caption, right-aligned in its area, in the size chosen when it was given.
    const QRect captionArea(0, 0, kCaptionWidth - 3, height);
    painter.setFont(m_captionFont);
    painter.fillRect(QRect(0, 0, kCaptionWidth, height), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    m_texts.DrawText(painter, captionArea, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);

    // Bar frame: shadow along left and top, highlight along bottom and right.
    const QRect frame(kCaptionWidth, 0, kBarWidth, height);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height() - 1), shadow);
    painter.fillRect(QRect(frame.left(), frame.top(), frame.width() - 1, 1), shadow);
    painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), highlight);
    painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), highlight);
    const QRect inside = frame.adjusted(1, 1, -1, -1);

    const int filled = FilledWidth(inside.width(), m_position, m_maximum);
    const QString text = PercentText(m_position, m_maximum);
    const QRect textRect(inside.left(), inside.top(), inside.width(), inside.height());
    const QColor bar = ToQColor(m_barColor);
    const QColor background = ToQColor(m_backgroundColor);

    const QRect empty(inside.left() + filled, inside.top(), inside.width() - filled, inside.height());
    const QRect full(inside.left(), inside.top(), filled, inside.height());
    // Each part shows the whole text clipped to itself, in the colour of the other part.
    const auto paintPart = [&](const QRect& part, const QColor& fill, const QColor& pen) {
        if (part.isEmpty()) return;
        painter.save();
        painter.setClipRect(part);
        painter.fillRect(part, fill);
        painter.setPen(pen);
        m_texts.DrawText(painter, textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
        painter.restore();
    };
    paintPart(empty, background, bar);
    paintPart(full, bar, background);
    // The position stays as it is after painting: a bar at its maximum keeps showing 100 %
    // until the progress ends.
}
