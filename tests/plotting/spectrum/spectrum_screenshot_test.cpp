// Screenshots of the demo frame under build/artifacts/: every spectrum and interferogram view,
// a zoomed absorbance in its frame with the spectrum tool bar, the file header view and the
// truncate dialog.
#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_scale_dlg.h"
#include "plotting/spectrum/interferogram_file_header_view.h"
#include "plotting/spectrum/spectrum_tool_bar.h"
#include "plotting/spectrum/spectrum_view.h"
#include "plotting/spectrum/spectrum_views.h"
#include "plotting/spectrum/truncate_frequency_range_dialog.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include "tests/plotting/spectrum/spectrum_test_support.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
// Pixels of the trace colour in an image.
int TracePixels(const QImage& image)
{
    // The colour comes from the same default table that the display elements use, so a changed
    // default trace colour needs no edit here.
    const QColor trace = ToQColor(CDisplayElementColors::GetDefaultColor(CDisplayElementColors::PlotWindowTrace));
    int n = 0;
    // A pixel counts only on an exact colour match, so edge pixels blended with the background add
    // nothing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == trace;
    return n;
}
} // namespace

TEST(SpectrumScreenshot, EveryViewOfTheDemoFrame)
{
    CTestSandbox box;
    CDemoFrameDocument document(1);
    // With playback off, the demo document counts as live and each slot has something to draw.
    document.state.playback = false;
    const struct {
        const char* className;
        const char* file;
    } views[] = {
        {"CAbsorbanceSpectrumView", "spectrum-absorbance.png"},
        {"CTransmittanceSpectrumView", "spectrum-transmittance.png"},
        {"CSingleBeamSpectrumView", "spectrum-signal-single-beam.png"},
        {"CSingleBeamBackSpectrumView", "spectrum-background-single-beam.png"},
        {"CArbitrarySpectrumView", "spectrum-arbitrary.png"},
        {"CInterferogramView", "interferogram-signal.png"},
        {"CInterferogramBackView", "interferogram-background.png"},
    };
    // One document serves all the views in turn, and each view is destroyed at the end of its
    // pass.
    for (const auto& v : views) {
        auto view = CreateSpectrumFolderView(v.className);
        ASSERT_NE(view, nullptr);
        view->SetDocument(&document);
        view->resize(1000, 600);
        view->show();
        const QImage image = view->viewport()->grab().toImage();
        // A view that drew only its axes or the no-data notice would stay far below this count, so
        // the check fails before an empty picture is taken for a good one.
        EXPECT_GT(TracePixels(image), 500) << v.className;
        EXPECT_TRUE(SaveArtifact(image, v.file)) << v.file;
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(SpectrumScreenshot, ZoomedAbsorbanceWithTheToolBar)
{
    CTestSandbox box;
    CDemoFrameDocument document(1);
    document.state.playback = false;
    // Registration and the view name both come before CreateBars, because the bars are built there
    // and the spectrum tool bar is looked up afterwards among the frame's children.
    RegisterSpectrumToolBar();
    CKavFrame frame;
    frame.SetViewName("Absorbance Spectrum");
    auto* view = new CAbsorbanceSpectrumView;
    view->SetDocument(&document);
    frame.SetView(view);
    frame.CreateBars();
    frame.resize(1000, 640);
    frame.show();
    // The view paints once before the zoom, so the command acts on a plot that has already been
    // laid out.
    view->viewport()->grab();
    // The runner stands in for the modal loop: it fills in the dialog, accepts it and hands back
    // whatever result the dialog reached.
    view->SetDialogRunner([](QDialog& dialog) {
        auto& zoom = dynamic_cast<CLineScaleDlg&>(dialog);
        zoom.StartEdit()->setText("2050");
        zoom.EndEdit()->setText("2250");
        zoom.accept();
        return dialog.result();
    });
    view->HandleCommand(ID_ZOOM_TO_COORDINATES);
    // The runner is cleared once the zoom is done, so it cannot answer a later dialog, which its
    // cast to CLineScaleDlg would not fit.
    view->SetDialogRunner(nullptr);
    view->HandleCommand(ID_SCALE_VERTICALLY);
    auto* bar = frame.findChild<CSpectrumToolBar*>();
    ASSERT_NE(bar, nullptr);
    // The button states are refreshed by hand, so Unzoom reflects the window that was just zoomed.
    bar->UpdateButtons(view);
    EXPECT_TRUE(bar->actions()[bar->CommandToIndex(ID_UNZOOM)]->isEnabled());
    // The window starts on a sample, which need not lie at exactly 2050, hence the tolerance of 1.
    EXPECT_NEAR(view->GetX(static_cast<int>(view->GetFirstPoint())), 2050.0, 1.0);
    const QImage image = frame.grab().toImage();
    EXPECT_GT(TracePixels(image), 300);
    EXPECT_TRUE(SaveArtifact(image, "spectrum-absorbance-zoomed-tool-bar.png"));
}

TEST(SpectrumScreenshot, FileHeaderView)
{
    CTestSandbox box;
    CDemoFrameDocument document(1);
    document.SignalInterferogram().GetSourceParameters().Acquisition().Instrument().SetCollectMode(7);
    CInterferogramFileHeaderView view;
    view.SetViewTitle("File Header");
    view.SetDocument(&document);
    view.resize(760, 1080);
    view.show();
    view.OnInitialUpdate();
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_TRUE(SaveArtifact(image, "file-header-view.png"));
}

TEST(SpectrumScreenshot, TruncateDialog)
{
    CTestSandbox box;
    CTruncateFrequencyRangeDialog dialog(700.0, 1300.0, true, 600.0, 4200.0);
    dialog.show();
    // Start 2000 above end 1000 is an inverted range, so accept() refuses it and moves the focus
    // to the end field; the picture shows the dialog in that state.
    dialog.StartEdit()->setText("2000");
    dialog.EndEdit()->setText("1000");
    dialog.accept();
    EXPECT_EQ(dialog.GetFocusedEdit(), dialog.EndEdit());
    EXPECT_TRUE(SaveArtifact(dialog.grab().toImage(), "truncate-dialog.png"));
}
