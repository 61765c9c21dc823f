#include "plotting/widgets/laid_out_text.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {
// One text drawn into a fresh image, by the painter's drawText or by the kept layouts.
QImage Drawn(const QSize& size, int dotsPerMeter, const QFont& font, const std::function<void(QPainter&)>& draw,
             Qt::LayoutDirection direction = Qt::LayoutDirectionAuto)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(QColor(240, 240, 230));
    QPainter painter(&image);
    // A widget's painter takes the widget's direction; an image's leaves it to the text.
    painter.setLayoutDirection(direction);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 160));
    draw(painter);
    return image;
}

QFont Font(const char* family, int pixelSize, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
} // namespace

// The kept layout must put every pixel where drawText puts it: alignments, clipping of a text
// wider than its rectangle, leading spaces, fractional centring, other fonts and resolutions,
// and the texts drawText treats specially (drawn by drawText itself).
TEST(LaidOutTexts, DrawsThePixelsOfDrawText)
{
    struct Case {
        const char* text;
        QFont font;
        QRect rect;
        int flags;
        int dotsPerMeter;
    };
    const int screen = 3780;  // 96 dpi
    const Case cases[] = {
        {"Collecting:", Font("Arial", 16), QRect(0, 0, 97, 22), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, screen},
        {"Processing frame:", Font("Arial", 11), QRect(0, 0, 97, 22), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, screen},
        // Wider than its area: clipped to it.
        {"Validating the chemical setup:", Font("Arial", 8), QRect(0, 0, 97, 22), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, screen},
        {"  0%", Font("Arial", 16), QRect(101, 1, 148, 20), Qt::AlignCenter | Qt::TextSingleLine, screen},
        {" 37%", Font("Arial", 16), QRect(101, 1, 148, 20), Qt::AlignCenter | Qt::TextSingleLine, screen},
        {"100%", Font("Arial", 16), QRect(101, 1, 147, 19), Qt::AlignCenter | Qt::TextSingleLine, screen},
        {" 5%", Font("DejaVu Sans", 13, true), QRect(3, 2, 61, 17), Qt::AlignCenter, screen},
        {"Data collection complete", Font("DejaVu Sans", 12), QRect(2, 1, 300, 18), Qt::AlignLeft | Qt::AlignVCenter, screen},
        {"Ready", Font("DejaVu Sans", 12), QRect(2, 1, 100, 30), Qt::AlignLeft | Qt::AlignBottom, screen},
        {"\u00b5Gram/Meter\u00b3", Font("DejaVu Sans", 12), QRect(0, 0, 120, 20), Qt::AlignHCenter | Qt::AlignTop, screen},
        {"Tall", Font("Arial", 30), QRect(0, 0, 80, 12), Qt::AlignCenter, screen},
        {"Not clipped", Font("Arial", 16), QRect(0, 0, 40, 12), Qt::AlignCenter | Qt::TextDontClip, screen},
        // A printer's or another screen's resolution.
        {"Collecting:", Font("Arial", 10), QRect(0, 0, 200, 40), Qt::AlignRight | Qt::AlignVCenter, 5906},
        // Drawn by drawText: two lines, a tab, trailing spaces, a mnemonic, an underline.
        {"two\nlines", Font("Arial", 12), QRect(0, 0, 100, 40), Qt::AlignCenter, screen},
        {"a\ttab", Font("Arial", 12), QRect(0, 0, 100, 20), Qt::AlignRight, screen},
        {"trailing  ", Font("Arial", 12), QRect(0, 0, 100, 20), Qt::AlignRight, screen},
        {"&File", Font("Arial", 12), QRect(0, 0, 100, 20), Qt::AlignLeft | Qt::TextShowMnemonic, screen},
    };
    const QSize size(260, 44);
    for (const Qt::LayoutDirection direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight}) {
        CLaidOutTexts texts;
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            const auto drawn = [&](const std::function<void(QPainter&)>& draw) {
                return Drawn(size, c.dotsPerMeter, c.font, draw, direction);
            };
            const QImage expected = drawn([&](QPainter& painter) { painter.drawText(c.rect, c.flags, text); });
            ASSERT_NE(expected, drawn([](QPainter&) {})) << c.text << ": nothing drawn";
            // Twice: laid out at the first, drawn from the kept layout at the second.
            for (int pass = 0; pass < 2; ++pass)
                EXPECT_EQ(drawn([&](QPainter& painter) { texts.DrawText(painter, c.rect, c.flags, text); }), expected)
                    << c.text << " pass " << pass << " direction " << direction;
        }
        // The cases above the special ones were drawn from kept layouts.
        EXPECT_EQ(texts.Count(), 13) << direction;
    }
    CLaidOutTexts texts;
    // The same text in another font, or at another resolution, is laid out in that one.
    const QImage small = Drawn(size, screen, Font("Arial", 9), [&](QPainter& painter) {
        painter.drawText(QRect(0, 0, 97, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Collecting:"));
    });
    EXPECT_EQ(Drawn(size, screen, Font("Arial", 9),
                    [&](QPainter& painter) {
                        texts.DrawText(painter, QRect(0, 0, 97, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Collecting:"));
                    }),
              small);
}

// A widget showing ever new texts keeps a bounded number of layouts, and still keeps the text
// it draws again and again among them.
TEST(LaidOutTexts, KeepsWhatItDrawsWithinItsBounds)
{
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(Font("Arial", 12));
    CLaidOutTexts texts;
    const QRect rect(0, 0, 200, 30);
    texts.DrawText(painter, rect, Qt::AlignCenter, QStringLiteral("Data collection complete"));
    texts.DrawText(painter, rect, Qt::AlignCenter, QStringLiteral("Data collection complete"));
    EXPECT_EQ(texts.Count(), 1);
    texts.DrawText(painter, rect, Qt::AlignCenter, QStringLiteral("two\nlines"));
    EXPECT_EQ(texts.Count(), 1) << "drawText's own texts are not kept";
    for (int frame = 0; frame < 5 * CLaidOutTexts::kTextsPerFont; ++frame) {
        texts.DrawText(painter, rect, Qt::AlignLeft, QStringLiteral("Starting data collection for frame %1 ...").arg(frame));
        const int before = texts.Count();
        texts.DrawText(painter, rect, Qt::AlignCenter, QStringLiteral("Data collection complete"));
        EXPECT_EQ(texts.Count(), before) << "frame " << frame << ": the text of every frame was laid out again";
    }
    EXPECT_LE(texts.Count(), 2 * CLaidOutTexts::kTextsPerFont);
    for (int size = 6; size < 6 + 2 * CLaidOutTexts::kFonts; ++size) {
        painter.setFont(Font("Arial", size));
        texts.DrawText(painter, rect, Qt::AlignLeft, QStringLiteral("Collecting:"));
    }
    EXPECT_LE(texts.Count(), 2 * CLaidOutTexts::kTextsPerFont + CLaidOutTexts::kFonts);
}
