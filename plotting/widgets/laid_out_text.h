#pragma once
// Texts a widget paints again and again (a caption, a percentage) laid out once and drawn from
// that layout at every paint, with the pixels QPainter::drawText(rect, flags, text) gives:
// drawText lays the text out afresh at each call. Kept per font, screen resolution and layout
// direction; a text drawText would treat specially (several lines, tabs, mnemonics, trailing
// spaces, decorations) is drawn by drawText itself.

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QRect;
class QTextLayout;

class CLaidOutTexts {
public:
    // Texts kept per font: the last ones drawn, and those drawn before them until they were
    // as many (a widget that shows ever new texts keeps no more than twice these, and a text
    // it draws again and again stays kept).
    static constexpr int kTextsPerFont = 64;
    static constexpr int kFonts = 8;

    CLaidOutTexts();
    ~CLaidOutTexts();
    CLaidOutTexts(const CLaidOutTexts&) = delete;
    CLaidOutTexts& operator=(const CLaidOutTexts&) = delete;

    // Draws as painter.drawText(rect, flags, text) does, in the painter's font and pen.
    void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text);
    // Whether the text, in the painter's font, is no wider than the rectangle (measured on the
    // layout kept for drawing it).
    bool FitsWidth(QPainter& painter, const QRect& rect, int flags, const QString& text);
    // Whether a text is drawn from a kept layout (else drawText lays it out each time).
    static bool CanKeep(const QString& text, int flags, const QFont& font);
    // How many layouts are kept, all fonts together.
    int Count() const;
    void Clear() { m_fonts.clear(); }

private:
    struct SFont {
        QFont font;
        int dpiX = 0;
        int dpiY = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QHash<QString, std::shared_ptr<QTextLayout>> texts;
        QHash<QString, std::shared_ptr<QTextLayout>> older{};
    };
    SFont& FontOf(const QPainter& painter, Qt::LayoutDirection direction);
    // The layout kept for a text that CanKeep in the direction, made when missing.
    const QTextLayout& Kept(QPainter& painter, Qt::LayoutDirection direction, const QString& text);

    std::vector<SFont> m_fonts;
};
