// A synthesised absorbance spectrum with the cursor, its readout and the memo, saved as
// build/artifacts/line-graphics.png.
#include "tests/plotting/graph/plot_view_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support-qt/qt_test_environment.h"

#include "plotting/widgets/display_element_colors.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {
// Puts wavenumbers on the X axis in place of point indexes. With the 1800 points used here the
// axis runs from 700 to 700 + 1799 * 0.964, about 2434, so all four bands fall inside it.
class CAbsorbancePlot : public CTestPlot {
public:
    QString FormatXLabel(int index, int) override { return QString::number(GetX(index), 'f', 1); }
    double GetX(int index) override { return 700.0 + index * 0.964; } // cm-1
    QString GetXAxisTitle() override { return "Wavenumber (cm-1)"; }
};

// Gas bands on a sloping baseline with a little noise.
std::vector<double> Absorbance(int n)
{
    std::vector<double> a(static_cast<size_t>(n));
    // A fixed seed gives the same noise, and so the same curve, on every run.
    unsigned seed = 12345;
    for (int i = 0; i < n; ++i) {
        // The same formula as GetX above; if only one of them changes, the bands no longer sit at
        // their labelled wavenumbers.
        const double x = 700.0 + i * 0.964;
        double v = 0.02 + 0.00001 * (x - 700.0);
        // Each band adds its full height at the centre and half of it one width away: the first
        // adds 0.31 at 1034 and 0.155 at 1040.
        for (const auto& [centre, width, height] : {std::tuple{1034.0, 6.0, 0.31}, std::tuple{1150.0, 3.0, 0.12},
                                                     std::tuple{1305.0, 9.0, 0.22}, std::tuple{2110.0, 4.0, 0.08}})
            v += height / (1.0 + std::pow((x - centre) / width, 2));
        seed = seed * 1103515245u + 12345u;
        // The remainder becomes an int before 500 is taken off, since an unsigned difference would
        // wrap below zero. The noise stays between -0.003 and just under 0.003.
        v += (static_cast<int>((seed >> 16) % 1000) - 500) * 0.000006;
        a[static_cast<size_t>(i)] = v;
    }
    return a;
}
} // namespace

TEST(LineGraphicsScreenshot, AbsorbanceWithCursorReadoutAndMemo)
{
    CTestSandbox box;
    CAbsorbancePlot plot;
    plot.curves = {Absorbance(1800)};
    plot.SetMemo("Fenceline north, path 200 m, 1 cm-1");
    plot.resize(1000, 620);
    plot.show();
    // Grabbing draws the plot once, so the layout read below is worked out for this size.
    plot.viewport()->grab();
    // The cursor at the strongest band by the right button.
    const int peak = static_cast<int>((1034.0 - 700.0) / 0.964 + 0.5);
    const CPlotLayout& l = plot.GetLayout();
    // The peak index is 334 / 0.964 + 0.5 = 346.97, cut to 346, which lies at about 1033.5.
    const QPoint at(l.IndexToPixel(peak, plot.GetPlotWindow()), l.ValueToPixel(0.2, plot.GetPlotWindow()));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), plot.viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot.viewport(), &event);
    }
    ASSERT_TRUE(plot.IsCursorShown());
    const QImage image = plot.viewport()->grab().toImage();
    // Ink of the plot text colour in the readout band above the plot and in the memo line below.
    const QColor background = ToQColor(CDisplayElementColors::GetDefaultColor(0));
    // The rows are clamped to the image, because pixels outside it cannot be read.
    auto inkBetween = [&](int top, int bottom) {
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
            for (int x = l.x0; x < l.Right(); ++x)
                if (image.pixelColor(x, y) != background) return true;
        return false;
    };
    // Stops one row short of the plot's top, so that nothing drawn on that edge counts as readout
    // text.
    EXPECT_TRUE(inkBetween(l.Top() - l.ch, l.Top() - 1));
    EXPECT_TRUE(inkBetween(l.y0 + 3 * l.ch, l.y0 + 4 * l.ch));
    const std::string dir = SORVANE_ARTIFACTS_DIR;
    // QImage::save does not create folders and would fail without this one.
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.save(QString::fromStdString(dir + "/line-graphics.png")));
}
