// The demo frame's absorbance (32768 points) and signal interferogram (the whole collection
// buffer) on the screen, drawn from per-column summaries and point by point, over all points
// and zoomed: the two pictures are the same pixel for pixel. Both are saved under
// build/artifacts/ (columns-*.png and points-*.png) to be looked at side by side.
#include "plotting/frame/view_command_ids.h"
#include "plotting/graph/plot_layout.h"
#include "plotting/spectrum/spectrum_view.h"
#include "plotting/spectrum/spectrum_views.h"

#include "tests/plotting/spectrum/spectrum_test_support.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include "core/interferogram/interferogram.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct CShown {
    QImage image;
    CPlotLayout layout;
    CPlotWindow window;
};

// The view shown at 1200 x 800, zoomed by the expand commands, as the screen shows it.
CShown Show(CDemoFrameDocument& document, const char* className, bool columns, int expandX, int expandY)
{
    auto view = CreateSpectrumFolderView(className);
    auto* plot = dynamic_cast<CSpectrumView*>(view.get());
    if (!plot) return {};
    plot->SetColumnDrawing(columns);
    plot->SetDocument(&document);
    plot->resize(1200, 800);
    plot->show();
    plot->viewport()->grab();
    for (int i = 0; i < expandX; ++i) plot->HandleCommand(ID_EXPAND_HORIZONTALLY);
    for (int i = 0; i < expandY; ++i) plot->HandleCommand(ID_EXPAND_VERTICALLY);
    CShown shown;
    shown.image = plot->viewport()->grab().toImage();
    shown.layout = plot->GetLayout();
    shown.window = plot->GetPlotWindow();
    return shown;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace

TEST(ColumnDrawingScreenshot, TheSamePictureAsPointByPoint)
{
    CTestSandbox box;
    CDemoFrameDocument document(1);
    document.state.playback = false;
    document.ResampleAbsorbance(32768);
    CInterferogram& interferogram = document.SignalInterferogram();
    interferogram.GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 32768.0, CInterferogram::kBufferSize, 0.0, 1);
    const double* absorbance = document.GetAbsorbance()->GetData()->GetValues();
    const float* samples = interferogram.GetCollectionBuffer().GetData();

    // Zoomed in Y the curves run past the plot's edges: there the column drawing leaves the
    // cutting to the point-by-point one, and the picture must not change either.
    struct Case {
        const char* name;
        const char* className;
        int expandX, expandY;
        bool fromColumns;
    } cases[] = {
        {"absorbance", "CAbsorbanceSpectrumView", 0, 0, true},
        {"absorbance-zoomed", "CAbsorbanceSpectrumView", 4, 0, true},
        {"absorbance-zoomed-xy", "CAbsorbanceSpectrumView", 4, 5, false},
        {"interferogram", "CInterferogramView", 0, 0, true},
        {"interferogram-zoomed", "CInterferogramView", 4, 0, true},
        {"interferogram-zoomed-y", "CInterferogramView", 0, 3, false},
    };
    for (const Case& c : cases) {
        const CShown columns = Show(document, c.className, true, c.expandX, c.expandY);
        const CShown points = Show(document, c.className, false, c.expandX, c.expandY);
        ASSERT_FALSE(columns.image.isNull()) << c.name;
        EXPECT_TRUE(SaveArtifact(columns.image, std::string("columns-") + c.name + ".png")) << c.name;
        EXPECT_TRUE(SaveArtifact(points.image, std::string("points-") + c.name + ".png")) << c.name;
        EXPECT_EQ(DifferentPixels(columns.image, points.image), 0) << c.name;

        // The window shows more points than the plot has pixel columns, and the column drawing
        // takes it (or declines it) as the case says.
        EXPECT_GT(columns.window.count - 1u, static_cast<unsigned>(columns.layout.width)) << c.name;
        std::vector<QLineF> lines;
        const bool taken = c.className == std::string("CInterferogramView")
                               ? DrawColumnLines(columns.layout, columns.window, samples + columns.window.first, lines)
                               : DrawColumnLines(columns.layout, columns.window, absorbance + columns.window.first, lines);
        EXPECT_EQ(taken, c.fromColumns) << c.name;
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}
