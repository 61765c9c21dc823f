#include "plotting/widgets/laid_out_text.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {
constexpr int kSpecialFlags = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextWordWrap | Qt::TextWrapAnywhere |
                              Qt::TextJustificationForced | Qt::TextExpandTabs | Qt::TextForceRightToLeft |
                              Qt::TextLongestVariant | Qt::TextDontPrint | Qt::AlignJustify;

Qt::LayoutDirection DirectionOf(const QPainter& painter, int flags)
{
    if (flags & Qt::TextForceLeftToRight) return Qt::LeftToRight;
    if (flags & Qt::TextForceRightToLeft) return Qt::RightToLeft;
    return painter.layoutDirection();
}

// Laid out as drawText lays out one line: left-aligned on a line wide enough never to wrap.
std::shared_ptr<QTextLayout> LayOut(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}
} // namespace

CLaidOutTexts::CLaidOutTexts() = default;
CLaidOutTexts::~CLaidOutTexts() = default;

bool CLaidOutTexts::CanKeep(const QString& text, int flags, const QFont& font)
{
    if (text.isEmpty() || (flags & kSpecialFlags) || font.underline() || font.overline() || font.strikeOut())
        return false;
    // drawText turns these into spaces or line breaks, or chooses among variants.
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'\x9c' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    // Trailing spaces shift a right-aligned or centred text by rules of their own.
    return !text.back().isSpace();
}

CLaidOutTexts::SFont& CLaidOutTexts::FontOf(const QPainter& painter, Qt::LayoutDirection direction)
{
    const QFont& font = painter.font();
    const QPaintDevice* device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    for (SFont& kept : m_fonts)
        if (kept.dpiX == dpiX && kept.dpiY == dpiY && kept.direction == direction && kept.font == font &&
            kept.font.resolveMask() == font.resolveMask())
            return kept;
    if (static_cast<int>(m_fonts.size()) >= kFonts) m_fonts.erase(m_fonts.begin());
    m_fonts.push_back(SFont{font, dpiX, dpiY, direction, {}});
    return m_fonts.back();
}

void CLaidOutTexts::DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    const Qt::LayoutDirection direction = DirectionOf(painter, flags);
    // Right to left swaps the alignments: drawn by drawText. A painter not on a widget leaves
    // the direction to the text, as the kept layout does.
    if (direction == Qt::RightToLeft || !CanKeep(text, flags, painter.font())) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QTextLayout& layout = Kept(painter, direction, text);
    const QTextLine line = layout.lineAt(0);
    if (!line.isValid()) return;

    // Placed in the rectangle as drawText places its one line.
    const QRectF r(rect);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    const qreal advance = line.horizontalAdvance();
    if (flags & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    const qreal boundsX = flags & Qt::AlignRight ? r.width() - width : flags & Qt::AlignHCenter ? (r.width() - width) / 2 : 0;
    const QRectF bounds(r.x() + boundsX, r.y() + yoff, width, height);
    // drawText clips a text that does not fit to its rectangle.
    const bool clip = !(flags & Qt::TextDontClip) && !r.contains(bounds);
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip) painter.restore();
}

const QTextLayout& CLaidOutTexts::Kept(QPainter& painter, Qt::LayoutDirection direction, const QString& text)
{
    SFont& kept = FontOf(painter, direction);
    auto found = kept.texts.find(text);
    if (found == kept.texts.end()) {
        if (kept.texts.size() >= kTextsPerFont) {
            kept.older = std::move(kept.texts);
            kept.texts.clear();
        }
        const auto older = kept.older.constFind(text);
        // The painter's font is the one drawText lays out in: it is resolved for its device.
        found = kept.texts.insert(text, older != kept.older.cend() ? *older : LayOut(text, painter.font(), direction));
    }
    return **found;
}

bool CLaidOutTexts::FitsWidth(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    const Qt::LayoutDirection direction = DirectionOf(painter, flags);
    if (direction == Qt::RightToLeft || !CanKeep(text, flags, painter.font()))
        return painter.fontMetrics().boundingRect(rect, flags, text).width() <= rect.width();
    const QTextLine line = Kept(painter, direction, text).lineAt(0);
    // Rounded as QFontMetrics rounds a text's advance, so both measures agree at the edge.
    return !line.isValid() || qRound(line.horizontalAdvance()) <= rect.width();
}

int CLaidOutTexts::Count() const
{
    int count = 0;
    for (const SFont& kept : m_fonts) {
        count += static_cast<int>(kept.texts.size());
        for (auto it = kept.older.cbegin(); it != kept.older.cend(); ++it) count += !kept.texts.contains(it.key());
    }
    return count;
}
