/*
 * Renders the plot and text sample widgets into images and checks single pixels and pixel counts
 * against the colours handed to them. The image starts out in a colour the samples don't use, so
 * areas a widget leaves alone can be told from areas it paints. Lines and backgrounds are compared
 * exactly, while antialiased text is counted by closeness to its colour. A widget draws just its
 * frame until SetElements gives it an array with the elements it needs, and later changes to that
 * array show at the next rendering.
 */
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/plot_window_sample.h"
#include "plotting/widgets/text_window_sample.h"

#include "tests/support-qt/qt_test_environment.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Must differ from the colours in SampleElements and from the frame colour, or painted pixels
// would count as unpainted.
const QColor kUnpainted(255, 0, 255);

// The elements with colours that appear nowhere else.
std::vector<CDisplayElement> SampleElements()
{
    // The tests pick elements by index, so the order matters: 0 to 2 belong to the plot window, 3
    // and 4 to the text window.
    return {CDisplayElement("PlotWindowBackground", MakeColorRef(200, 230, 250)),
            CDisplayElement("PlotWindowText", MakeColorRef(0, 0, 200)),
            CDisplayElement("PlotWindowTrace", MakeColorRef(0, 170, 0)),
            CDisplayElement("TextWindowBackground", MakeColorRef(250, 250, 200)),
            CDisplayElement("TextWindowText", MakeColorRef(150, 0, 0))};
}

// The widget painted over a known colour, so that what it leaves unpainted shows.
QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    // Empty render flags leave out the window background, which would otherwise cover the fill
    // colour.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int CountColor(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    // Clipping to the image keeps pixelColor within valid coordinates. An area wholly outside
    // gives an empty rectangle and a count of 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) count += image.pixelColor(x, y) == color;
    return count;
}

// Text is drawn antialiased: a pixel is "of the text" when it is near the text colour.
int CountNear(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The sum of the three channel differences is compared with 120, and the resulting
            // true or false adds 1 or 0. Plot text (0, 0, 200) is 480 away from its background, so
            // a pixel with a fifth of background mixed in differs by 96 and counts, while one with
            // three tenths differs by 144 and does not.
            count += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                         std::abs(c.blue() - color.blue()) < 120;
        }
    return count;
}
} // namespace

TEST(PlotWindowSample, OnlyTheFrameBeforeTheElementsArrive)
{
    // Qt needs an application object before the first widget is made.
    TestApplication();
    CPlotWindowSample sample;
    sample.resize(150, 110);
    const QImage image = Render(sample);
    EXPECT_EQ(image.pixelColor(0, 50), sample.palette().color(QPalette::WindowText));
    EXPECT_EQ(image.pixelColor(149, 109), sample.palette().color(QPalette::WindowText));
    // The frame is one pixel wide, which leaves 148 x 108 of the 150 x 110 widget for the inside.
    EXPECT_EQ(CountColor(image, QRect(1, 1, 148, 108), kUnpainted), 148 * 108);
}

TEST(PlotWindowSample, AxesLabelsAndTraceInTheirElements)
{
    TestApplication();
    const std::vector<CDisplayElement> elements = SampleElements();
    const QColor background = ToQColor(elements[0].GetColor());
    const QColor text = ToQColor(elements[1].GetColor());
    const QColor trace = ToQColor(elements[2].GetColor());
    CPlotWindowSample sample;
    sample.resize(150, 110);
    // The array is handed over by pointer, so it is declared before the sample and outlives it.
    sample.SetElements(&elements);
    const QImage image = Render(sample);

    // Axes (30, 20)-(30, 80)-(130, 80).
    for (int y : {20, 40, 60, 70}) EXPECT_EQ(image.pixelColor(30, y), text) << y;
    for (int x : {31, 100, 130}) EXPECT_EQ(image.pixelColor(x, 80), text) << x;
    // One pixel above the vertical axis and one to the right of the horizontal axis must be free,
    // which pins the ends of both lines.
    EXPECT_EQ(image.pixelColor(30, 19), background);
    EXPECT_EQ(image.pixelColor(131, 80), background);
    EXPECT_EQ(image.pixelColor(140, 10), background);
    EXPECT_EQ(image.pixelColor(0, 0), sample.palette().color(QPalette::WindowText));

    // The trace passes through every computed point.
    for (int i = 1; i < 100; i += 7) {
        // The curve swings 30 pixels around y = 50 and repeats after 16 columns. For i = 1 the
        // product is -27.7, cut to -27, so y is 77. For i = 8 it is just under 30 because 3.14159
        // falls short of pi, so it is cut to 29 and y is 21, not 20. Rounding instead of cutting
        // would miss such points.
        const int y = 50 - static_cast<int>(std::trunc(-30 * std::cos(i * 0.125 * 3.14159)));
        EXPECT_EQ(image.pixelColor(30 + i, y), trace) << i;
    }
    EXPECT_EQ(CountColor(image, QRect(131, 1, 18, 108), trace), 0);

    // "X axis label" below the axis from (52, 82); "Y axis label" turned, ending at (16, 79).
    const QFontMetrics metrics(CPlotWindowSample::LabelFont());
    // The turned label covers the same box with width and height swapped, so it reaches from y =
    // 79 - width down to 79.
    const int width = metrics.horizontalAdvance("X axis label");
    const int height = metrics.height();
    // The limit of 20 pixels is low so that it holds for different fonts. The empty strips beside
    // each label are what fix its position.
    EXPECT_GT(CountNear(image, QRect(52, 82, width, height), text), 20);
    EXPECT_EQ(CountNear(image, QRect(31, 82, 20, height), text), 0);
    EXPECT_EQ(CountNear(image, QRect(52 + width + 2, 82, 20, height), text), 0);
    EXPECT_GT(CountNear(image, QRect(16, 79 - width, height, width), text), 20);
    EXPECT_EQ(CountNear(image, QRect(1, 20, 15, 60), text), 0);
    EXPECT_EQ(CountNear(image, QRect(16, 80, height, 2), text), 0);
}

TEST(TextWindowSample, TextAtTheTopLeftInTheTextWindowElements)
{
    TestApplication();
    std::vector<CDisplayElement> elements = SampleElements();
    CTextWindowSample sample;
    sample.resize(200, 40);
    EXPECT_EQ(CountColor(Render(sample), QRect(1, 1, 198, 38), kUnpainted), 198 * 38);

    sample.SetElements(&elements);
    const QImage image = Render(sample);
    const QColor background = ToQColor(elements[3].GetColor());
    const QColor text = ToQColor(elements[4].GetColor());
    const QFontMetrics metrics(sample.font());
    const int width = metrics.horizontalAdvance(CTextWindowSample::kText);
    EXPECT_GT(CountNear(image, QRect(0, 0, width, metrics.height()), text), 20);
    // This strip runs from just below the text line to row 38, the last one inside the frame.
    EXPECT_EQ(CountNear(image, QRect(1, metrics.height() + 1, 198, 38 - metrics.height()), text), 0);
    EXPECT_EQ(image.pixelColor(198, 38), background);
    EXPECT_EQ(image.pixelColor(0, 39), sample.palette().color(QPalette::WindowText));

    // Only the text window elements count.
    elements[0].SetColor(MakeColorRef(1, 1, 1));
    elements[1].SetColor(MakeColorRef(2, 2, 2));
    elements[2].SetColor(MakeColorRef(3, 3, 3));
    // No SetElements call comes between the changes and this rendering, so the sample does read
    // the changed array. The three plot colours simply play no part in it.
    EXPECT_EQ(Render(sample), image);
    elements[3].SetColor(MakeColorRef(10, 20, 30));
    EXPECT_EQ(Render(sample).pixelColor(198, 38), QColor(10, 20, 30));

    // An array without the text elements draws the frame alone.
    const std::vector<CDisplayElement> few(elements.begin(), elements.begin() + 4);
    // Four elements include the text window background but not its text colour, and one missing
    // element is enough to leave the inside unpainted.
    sample.SetElements(&few);
    EXPECT_EQ(CountColor(Render(sample), QRect(1, 1, 198, 38), kUnpainted), 198 * 38);
}
