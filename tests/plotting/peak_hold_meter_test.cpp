#include "plotting/widgets/peak_hold_meter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
const QColor kValue(255, 0, 0);
const QColor kPeak(0, 0, 255);
const QColor kBack(255, 255, 255);
const QColor kText(0, 0, 0);

// Length of the run of a colour starting `from` pixels into the inside: along its top row
// (horizontal) or up its left column from the bottom (vertical).
int ColorRun(const QImage& image, const QRect& inside, bool vertical, const QColor& color, int from)
{
    int n = 0;
    if (vertical) {
        for (int y = inside.bottom() - from; y >= inside.top() && image.pixelColor(inside.left(), y) == color; --y) ++n;
    } else {
        for (int x = inside.left() + from; x <= inside.right() && image.pixelColor(x, inside.top()) == color; ++x) ++n;
    }
    return n;
}

QImage Canvas() { QImage image(200, 200, QImage::Format_RGB32); image.fill(Qt::darkGreen); return image; }
} // namespace

TEST(PeakHoldMeter, HeldPeakStaysBehindALowerValue)
{
    for (bool vertical : {false, true}) {
        CPeakHoldMeter meter;
        QImage image = Canvas();
        QPainter painter(&image);
        // 111 pixels give an inside of 100.
        meter.Update(painter, vertical, 10, 10, 111, 111, 0.8f, 1.0f, kValue, kPeak, kBack, false, kText);
        const QRect outer = meter.Update(painter, vertical, 10, 10, 111, 111, 0.3f, 1.0f, kValue, kPeak, kBack, false, kText);
        painter.end();
        EXPECT_EQ(meter.GetPeak(), 0.8f);
        EXPECT_EQ(outer, QRect(10, 10, 111, 111));
        const QRect inside = CPeakHoldMeter::InsideRect(outer);
        ASSERT_EQ(inside.width(), 100);
        // Along an edge of the inside, away from the text: 30 value pixels, then peak up to 80.
        EXPECT_EQ(ColorRun(image, inside, vertical, kValue, 0), 30) << vertical;
        EXPECT_EQ(ColorRun(image, inside, vertical, kPeak, 30), 50) << vertical;
        EXPECT_EQ(ColorRun(image, inside, vertical, kBack, 80), 20) << vertical;
    }
}

TEST(PeakHoldMeter, SizeLimitsAndScale)
{
    EXPECT_EQ(CPeakHoldMeter::OuterRect(5, 6, 3, 40), QRect(5, 6, 15, 40));
    EXPECT_EQ(CPeakHoldMeter::OuterRect(5, 6, 40, 0), QRect(5, 6, 40, 15));

    struct Case { float value, fullScale; int percent; int barOf100; };
    const Case cases[] = {
        {0.5f, 1.0f, 50, 50},
        {2.0f, 1.0f, 100, 100},  // above the full scale: a full bar
        {-1.0f, 1.0f, 0, 0},     // negative: no bar
        {0.7f, 0.0f, 0, 0},      // no scale: everything limited to 0
        {0.125f, 0.25f, 50, 50},
        {0.994f, 1.0f, 99, 99},
    };
    const QRect inside(0, 0, 100, 100);
    for (const Case& c : cases) {
        EXPECT_EQ(CPeakHoldMeter::Percent(c.value, c.fullScale), c.percent) << c.value << "/" << c.fullScale;
        EXPECT_EQ(CPeakHoldMeter::BarRect(inside, false, c.value, c.fullScale).width(), c.barOf100) << c.value;
        const QRect up = CPeakHoldMeter::BarRect(inside, true, c.value, c.fullScale);
        EXPECT_EQ(up.height(), c.barOf100);
        if (!up.isEmpty()) {
            EXPECT_EQ(up.bottom(), inside.bottom());
        }
    }
}

TEST(PeakHoldMeter, SmallMeterIsDrawnFifteenPixels)
{
    CPeakHoldMeter meter;
    QImage image = Canvas();
    QPainter painter(&image);
    const QRect outer = meter.Update(painter, false, 20, 20, 4, 4, 0.5f, 1.0f, kValue, kPeak, kBack, true, kText);
    painter.end();
    EXPECT_EQ(outer, QRect(20, 20, 15, 15));
    // The black frame closes the 15-pixel square; nothing is drawn beyond it.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(34, 34), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(35, 35), QColor(Qt::darkGreen));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::darkGreen));
}
