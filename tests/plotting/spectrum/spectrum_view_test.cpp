/*
 * Checks the spectrum and interferogram views and the truncate dialog: when data is shown, titles
 * and labels, zoom and Y scaling, truncation, and which updates redraw the plot. Most tests attach
 * a view to a shared demo document, set the document's state, draw, and then read the view's
 * window, range or command state. Tests that change the length or values of a spectrum build their
 * own document, because the shared one does not get its data restored. Dialogs are answered by a
 * runner installed on the view, and message boxes are read from the sandbox's recorder.
 */
#include "plotting/graph/line_scale_dlg.h"
#include "plotting/spectrum/interferogram_view.h"
#include "plotting/spectrum/spectrum_view.h"
#include "plotting/spectrum/spectrum_views.h"
#include "plotting/spectrum/truncate_frequency_range_dialog.h"

#include "tests/plotting/spectrum/spectrum_test_support.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include "core/interferogram/interferogram.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "platform/settings_store.h"

#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The tests share one synthesised frame; each takes a fresh copy of the document state.
CDemoFrameDocument& Demo()
{
    // Built on first use and kept until the process ends. Each call resets the state, frame,
    // record count, save choices and modified flag, but not spectrum data, axes, stop scans or
    // scan headers, so a test that changes those has to put them back.
    static CDemoFrameDocument* document = new CDemoFrameDocument(1);
    document->state = CFakeDataDocument::CState{};
    document->SetCurrentFrame(1);
    document->GetResultHdr()->SetRecordCount(1);
    document->DataToSave() = CDataToSave();
    document->modified = false;
    return *document;
}

// Installs a dialog runner for one scope. The view must outlive the script, so it is declared
// first. The destructor clears the runner and does not bring back an earlier one.
struct CDialogScript {
    CSpectrumView& view;
    CDialogScript(CSpectrumView& v, std::function<int(QDialog&)> r) : view(v) { view.SetDialogRunner(std::move(r)); }
    ~CDialogScript() { view.SetDialogRunner(nullptr); }
};

} // namespace

TEST(SpectrumView, TheDemoFrameFillsEverySlot)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    // Any message box raised while the demo frame was being processed is reported with its text;
    // this catches them only if this test is the first to build the document.
    for (const auto& text : box.recorder.BoxTexts()) ADD_FAILURE() << text;
    ASSERT_TRUE(d.IsProcessed());
    for (int slot = 0; slot < 5; ++slot) {
        ASSERT_NE(d.GetKindSpectrum(slot), nullptr) << slot;
        EXPECT_TRUE(d.GetKindSpectrum(slot)->IsComputed()) << slot;
    }
    EXPECT_GT(d.Absorbance().GetPointCount(), 1000);
    EXPECT_TRUE(d.Arbitrary().IsComputed());
}

// Data presence of the absorbance view by the document's state.
TEST(SpectrumView, DataPresenceFollowsTheDocument)
{
    CTestSandbox box;
    struct Case {
        const char* name;
        int kind;
        bool playback, remote, remoteResultsOnly, saved, processingRun, openedFromFile;
        int frame, records, stopScan;
        bool expected;
    };
    // Each row changes the conditions that decide the answer. Saved results count up to the stop
    // scan: with 3, frame 2 shows and frame 4 does not, although there are 5 records. Unsaved
    // results of a processing run show only on the last record, so 5 of 5 shows and 4 of 5 does
    // not. The remote option hides data in a processing document but not in a collection document.
    const Case cases[] = {
        {"kind 0 shows", kBackgroundDocument, true, false, true, false, false, true, 1, 1, 0, true},
        {"kind 2 live shows", kProcessingDocument, false, false, true, false, true, false, 1, 1, 0, true},
        {"remote results only hides", kProcessingDocument, false, true, true, false, false, false, 1, 1, 0, false},
        {"remote with full update shows", kProcessingDocument, false, true, false, false, false, false, 1, 1, 0, true},
        {"remote kind 1 shows", kCollectionDocument, false, true, true, false, false, false, 1, 1, 0, true},
        {"playback, saved and in file", kProcessingDocument, true, false, true, true, false, true, 2, 5, 3, true},
        {"playback, saved but past its frames", kProcessingDocument, true, false, true, true, false, true, 4, 5, 3, false},
        {"playback of a run, last processed frame", kProcessingDocument, true, false, true, false, true, false, 5, 5, 0, true},
        {"playback of a run, earlier frame", kProcessingDocument, true, false, true, false, true, false, 4, 5, 0, false},
        {"playback of a results file", kProcessingDocument, true, false, true, false, false, true, 5, 5, 0, false},
    };
    for (const Case& c : cases) {
        // Calling Demo() inside the loop gives each row a clean state, so no flag carries over
        // from the row before.
        CDemoFrameDocument& d = Demo();
        d.state.kind = c.kind;
        d.state.playback = c.playback;
        d.state.remoteViewer = c.remote;
        d.state.processingRun = c.processingRun;
        d.state.openedFromFile = c.openedFromFile;
        // This option is read from the settings, which Demo() does not touch, so it is written for
        // every row in either state.
        WriteProfileInt("Options", "RemoteUpdateOfResultsOnly", c.remoteResultsOnly ? 1 : 0);
        // A spectrum counts as saved here when it is both available and selected, so both flags
        // follow the same column.
        d.DataToSave().SetAvailable(kSaveAbsorbance, c.saved);
        d.DataToSave().SetSelected(kSaveAbsorbance, c.saved);
        d.DataToSave().SetSavePolicy(kSavePolicyAll);
        d.SetCurrentFrame(c.frame);
        d.GetResultHdr()->SetRecordCount(c.records);
        // The stop scan belongs to the spectrum's own parameters and survives Demo(); it is set
        // for each row and returned to 0 after the loop.
        d.Absorbance().GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(c.stopScan));
        CAbsorbanceSpectrumView view;
        view.SetDocument(&d);
        EXPECT_EQ(view.HasData(), c.expected) << c.name;
        // The view draws before the command state is asked for, so the two are compared for the
        // same frame: where the notice is drawn, the plot commands are disabled.
        DrawView(view);
        CCommandUi ui;
        view.UpdateCommandUi(ID_SCALE_VERTICALLY, ui);
        EXPECT_EQ(ui.enabled, c.expected) << c.name << ": plot commands follow the notice";
    }
    Demo().Absorbance().GetSourceParameters().Acquisition().SetStopScan(0);
}

TEST(SpectrumView, MissingDataDrawsTheNoticeOnly)
{
    CTestSandbox box;
    CFakeDataDocument empty;
    CAbsorbanceSpectrumView absorbance;
    absorbance.SetDocument(&empty);
    EXPECT_EQ(absorbance.GetNoDataText(), "No Absorbance Data Available");
    CSpectrumView base;
    // The doubled space marks where a derived view's data name goes; the base view has none to put
    // there.
    EXPECT_EQ(base.GetNoDataText(), "No  Data Available");
    const QImage image = DrawView(absorbance);
    // The notice sits at the bottom right: ink there, none in the top left quarter.
    const QColor background = image.pixelColor(5, 5);
    // At 600 by 400 the notice must leave ink right of x 300 and below y 300, while the area left
    // of 300 and above 200 stays bare. Ink elsewhere is not judged. The background colour is
    // sampled at (5, 5), inside the area that must be bare.
    bool inkBottomRight = false, inkTopLeft = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                if (x > image.width() / 2 && y > image.height() * 3 / 4) inkBottomRight = true;
                if (x < image.width() / 2 && y < image.height() / 2) inkTopLeft = true;
            }
    EXPECT_TRUE(inkBottomRight);
    EXPECT_FALSE(inkTopLeft);
    CCommandUi ui;
    absorbance.UpdateCommandUi(ID_UNZOOM, ui);
    EXPECT_FALSE(ui.enabled);
}

TEST(SpectrumView, TitlesAndLabelsPerView)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    d.state.playback = false; // a live processing document shows every slot
    struct Case {
        const char* className;
        const char* yTitle;
        const char* graphTitle;
        const char* dataName;
        CSpectrum* spectrum;
    };
    // The last column holds addresses, so the test proves that a view reads the very spectrum of
    // its slot and not one with equal values. A graph title of one space is a blank title, used by
    // the views that name only their Y axis.
    const Case cases[] = {
        {"CAbsorbanceSpectrumView", "Absorbance", "Absorbance", "Absorbance", &d.Absorbance()},
        {"CTransmittanceSpectrumView", "Transmittance(%)", " ", "Transmittance", &d.Transmittance()},
        {"CSingleBeamSpectrumView", "Signal Level", " ", "Signal Single Beam", &d.SignalSingleBeam()},
        {"CSingleBeamBackSpectrumView", "Signal Level", " ", "Background Single Beam", &d.BackgroundSingleBeam()},
        {"CArbitrarySpectrumView", "Signal Level", " ", "Arbitrary Spectrum", &d.Arbitrary()},
        {"CInterferogramView", "Signal (volts)", "Signal Interferogram", "Signal Interferogram", &d.SignalInterferogram()},
        {"CInterferogramBackView", "Signal (volts)", "Background Interferogram", "Background Interferogram",
         &d.BackgroundInterferogram()},
    };
    for (const Case& c : cases) {
        auto made = CreateSpectrumFolderView(c.className);
        auto* view = dynamic_cast<CSpectrumView*>(made.get());
        ASSERT_NE(view, nullptr) << c.className;
        view->SetDocument(&d);
        EXPECT_EQ(view->GetYAxisTitle(), c.yTitle) << c.className;
        EXPECT_EQ(view->GetGraphTitle(), c.graphTitle) << c.className;
        EXPECT_EQ(view->GetDataName(), c.dataName) << c.className;
        EXPECT_EQ(view->GetSpectrum(0), c.spectrum) << c.className;
        EXPECT_TRUE(view->HasData()) << c.className;
        // Interferogram views label samples by number instead of wavenumber, which has its own
        // test below.
        if (!dynamic_cast<CInterferogramView*>(view)) {
            EXPECT_EQ(view->GetXAxisTitle(), "Wavenumber");
            char expected[64];
            // The width 5 is passed through the asterisk, so the label is the wavenumber in %g
            // form, padded on the left to at least five characters.
            std::snprintf(expected, sizeof expected, "%*g", 5, c.spectrum->GetSourceParameters().Axis().IndexToFrequency(10));
            EXPECT_EQ(view->FormatXLabel(10, 5), expected);
            // Going from index to X and back must return the same index, or zoom coordinates would
            // land on the wrong point.
            EXPECT_EQ(view->XToIndex(view->GetX(10)), 10);
        }
    }
    EXPECT_EQ(CreateSpectrumFolderView("CNoSuchView"), nullptr);
    EXPECT_NE(CreateSpectrumFolderView("CInterferogramFileHeaderView"), nullptr);
    EXPECT_EQ(SpectrumFolderViewClassNames().size(), 9);
}

TEST(SpectrumView, AutoScaleOnFrameChangeRescalesOncePerNewFrame)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    d.state.playback = false;
    CAbsorbanceSpectrumView view;
    view.SetDocument(&d);
    // The switch is static and so shared by all views; the test turns it off again at the end so
    // that later tests start with it off.
    EXPECT_FALSE(CSpectrumView::IsAutoScaleOnFrameChange());
    CCommandUi ui;
    view.UpdateCommandUi(ID_AUTO_SCALE_ON_FRAME_CHANGE, ui);
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(ui.checked);
    view.HandleCommand(ID_AUTO_SCALE_ON_FRAME_CHANGE);
    view.UpdateCommandUi(ID_AUTO_SCALE_ON_FRAME_CHANGE, ui);
    EXPECT_TRUE(ui.checked);
    // The default of -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(GetProfileInt(CSpectrumView::kOptionsSection, CSpectrumView::kAutoScaleKey, -1), 1);

    d.SetCurrentFrame(5);
    d.GetResultHdr()->SetRecordCount(5);
    DrawView(view);
    // The count is taken after frame 5 has been drawn, so scans made by earlier steps do not
    // matter and only the differences are compared.
    const int afterFive = view.GetYRangeScanCount();
    d.SetCurrentFrame(6);
    d.GetResultHdr()->SetRecordCount(6);
    DrawView(view);
    // Frame 6 costs exactly one scan of the Y range; drawing the same frame again below must not
    // add another.
    EXPECT_EQ(view.GetYRangeScanCount(), afterFive + 1);
    EXPECT_EQ(view.GetLastFrameSeen(), 6);
    DrawView(view);
    EXPECT_EQ(view.GetYRangeScanCount(), afterFive + 1);

    view.HandleCommand(ID_AUTO_SCALE_ON_FRAME_CHANGE);
    EXPECT_FALSE(CSpectrumView::IsAutoScaleOnFrameChange());
    EXPECT_EQ(GetProfileInt(CSpectrumView::kOptionsSection, CSpectrumView::kAutoScaleKey, -1), 0);
}

TEST(SpectrumView, ZoomKeptOrResetByThePointCount)
{
    CTestSandbox box;
    struct Case {
        const char* name;
        int newCount; // relative to the frame's point count
        bool kept;
    };
    const Case cases[] = {{"same length", 0, true}, {"longer", 100, true}, {"shorter than the window reaches", -1000, false}};
    for (const Case& c : cases) {
        // Each row needs its own document, because AllocateData changes the length of the spectrum
        // and Demo() would not undo that.
        CDemoFrameDocument document(1);
        document.state.playback = false;
        const int n = document.Absorbance().GetPointCount();
        CAbsorbanceSpectrumView view;
        view.SetDocument(&document);
        DrawView(view);
        ASSERT_EQ(view.GetVisibleCount(), static_cast<unsigned>(n));
        // The window covers indices n - 800 to n - 301. It still fits after 100 points are added,
        // but with 1000 removed the last index is n - 1001, so even its start is gone and the view
        // goes back to showing everything.
        view.SetWindow(static_cast<unsigned>(n) - 800u, 500u);
        // SetWindow is paired with this flag here and in the other tests, so the view holds the
        // window as a chosen one and not as its default full range.
        view.SetWindowSet(true);
        ASSERT_TRUE(document.Absorbance().AllocateData(n + c.newCount));
        document.Absorbance().Fill(0.25);
        DrawView(view);
        if (c.kept) {
            EXPECT_EQ(view.GetFirstPoint(), static_cast<unsigned>(n) - 800u) << c.name;
            EXPECT_EQ(view.GetVisibleCount(), 500u) << c.name;
        } else {
            EXPECT_EQ(view.GetFirstPoint(), 0u) << c.name;
            EXPECT_EQ(view.GetVisibleCount(), static_cast<unsigned>(n + c.newCount)) << c.name;
        }
    }
}

TEST(SpectrumView, ZoomDialogListsTheClsRegions)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    // The document returns these parameters as const, but the test has to add a region to them for
    // the dialog to list.
    CClsAlgorithmParameters* cls = const_cast<CClsAlgorithmParameters*>(d.GetClsAlgorithmParameters());
    cls->SetRegionParameters(0, CClsRegionAlgorithmParameters(980.25f, 1100.0f));
    CAbsorbanceSpectrumView view;
    view.SetDocument(&d);
    // Starting at -1 tells a runner that was never called apart from a list with no regions.
    int regions = -1;
    CDialogScript script(view, [&](QDialog& dialog) {
        auto& zoom = dynamic_cast<CLineScaleDlg&>(dialog);
        regions = zoom.RegionList()->count();
        return int(QDialog::Rejected);
    });
    double start = 0, end = 0;
    EXPECT_FALSE(view.AskZoomCoordinates(&start, &end));
    EXPECT_EQ(regions, 1);
    // The CLS parameters belong to the shared document and are not reset by Demo(), so the added
    // region is removed here.
    cls->RemoveAll();
}

// Alt+Z: the dialog opens at the range on show; the zoomed plot fits its values to the new
// range and keeps the cursor (and its readout) inside it.
TEST(SpectrumView, ZoomOpensAtTheShownRangeFitsTheValuesAndKeepsTheCursor)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    d.state.playback = false;
    CAbsorbanceSpectrumView view;
    view.SetDocument(&d);
    DrawView(view, 800, 500);
    // The windows used below reach index 1199, so the spectrum has to be longer than that.
    ASSERT_GT(d.Absorbance().GetPointCount(), 1300);
    // The window starts at index 200 and holds 1000 points, so its last index is 1199; these are
    // the two ends the dialog must open with.
    view.SetWindow(200, 1000);
    view.SetWindowSet(true);
    view.SetYRange(4.0, -4.0); // a range far wider than the data
    DrawView(view, 800, 500);
    // The cursor near the left end of the shown window, above the curve.
    const CPlotLayout& layout = view.GetLayout();
    // Five pixels from the left edge lies close to index 200, well before the coming window of 600
    // to 800. The zoom therefore has to move the cursor to keep it inside.
    view.SetCursorAtPixel(QPoint(layout.x0 + 5, layout.Top() + 5));
    ASSERT_TRUE(view.IsCursorShown());
    ASSERT_LT(view.GetCursorX(), 600.0);

    QString openedStart, openedEnd;
    // Both ends are inclusive, so the zoomed window must hold 800 - 600 + 1 = 201 points.
    const unsigned first = 600, last = 800;
    CDialogScript script(view, [&](QDialog& dialog) {
        auto& zoom = dynamic_cast<CLineScaleDlg&>(dialog);
        openedStart = zoom.StartEdit()->text();
        openedEnd = zoom.EndEdit()->text();
        // The coordinates are entered as the dialog itself would format them, so rounding in the
        // text must still lead back to indices 600 and 800.
        zoom.StartEdit()->setText(CLineScaleDlg::FormatCoordinate(view.GetX(first)));
        zoom.EndEdit()->setText(CLineScaleDlg::FormatCoordinate(view.GetX(last)));
        zoom.accept();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(view.HandleCommand(ID_ZOOM_TO_COORDINATES));
    EXPECT_EQ(openedStart, CLineScaleDlg::FormatCoordinate(view.GetX(200)));
    EXPECT_EQ(openedEnd, CLineScaleDlg::FormatCoordinate(view.GetX(1199)));
    ASSERT_EQ(view.GetFirstPoint(), first);
    ASSERT_EQ(view.GetVisibleCount(), last - first + 1);

    // The expected range is worked out from the points of the new window alone, starting from
    // values that any sample replaces.
    double top = -1e300, bottom = 1e300;
    for (unsigned i = first; i <= last; ++i) {
        top = std::max(top, view.GetY(static_cast<int>(i), 0));
        bottom = std::min(bottom, view.GetY(static_cast<int>(i), 0));
    }
    // The fitted range is equal to the extremes, with no margin added above or below.
    EXPECT_DOUBLE_EQ(view.GetTop(), top);
    EXPECT_DOUBLE_EQ(view.GetBottom(), bottom);
    EXPECT_LT(top - bottom, 1.0) << "the demo absorbance spans far less than the range before";

    EXPECT_TRUE(view.IsCursorShown());
    // The cursor's X counts points from one, so indices 600 to 800 correspond to 601 to 801.
    EXPECT_GE(view.GetCursorX(), first + 1.0);
    EXPECT_LE(view.GetCursorX(), last + 1.0);
    EXPECT_GE(view.GetCursorY(), bottom);
    EXPECT_LE(view.GetCursorY(), top);
    // The cursor stood left of the new window, so it is moved to the window's first point and the
    // readout must show that point's label.
    EXPECT_TRUE(view.GetCursorReadout().startsWith("X= " + view.FormatXLabel(static_cast<int>(first), 5)))
        << view.GetCursorReadout().toStdString();
    const QImage image = DrawView(view, 800, 500);
    EXPECT_TRUE(SaveArtifact(image, "spectrum-zoomed-to-coordinates.png"));

    // Cancel leaves the window as it is.
    CDialogScript cancel(view, [](QDialog&) { return int(QDialog::Rejected); });
    // The second runner has replaced the first, which is still in scope, so this command gets a
    // cancelled dialog and must change neither window nor range.
    view.HandleCommand(ID_ZOOM_TO_COORDINATES);
    EXPECT_EQ(view.GetFirstPoint(), first);
    EXPECT_DOUBLE_EQ(view.GetTop(), top);
}

TEST(InterferogramView, SampleNumbersFromOne)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    d.state.playback = false;
    CInterferogramView view;
    view.SetDocument(&d);
    // The view takes its number of samples from the axis, so the axis is set to 16384 points
    // before any check.
    d.SignalInterferogram().GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 16384.0, 16384, 0.0, 1);
    EXPECT_EQ(view.GetPointCount(0), 16384);
    // Labels are the index plus one: index 0 reads 1 and index 16383 reads 16384. XToIndex goes
    // the other way, so sample 100 is index 99.
    EXPECT_EQ(view.FormatXLabel(0, 5), "1");
    EXPECT_EQ(view.FormatXLabel(16383, 5), "16384");
    EXPECT_EQ(view.XToIndex(100), 99);
    EXPECT_EQ(view.XToIndex(200), 199);
    DrawView(view);
    ASSERT_EQ(view.GetVisibleCount(), 16384u);
    // The left edge of the plot is the first sample. The space after the 1 in the expected text
    // keeps readouts such as 10 or 16 from passing.
    view.SetCursorAtPixel(QPoint(view.GetLayout().x0, view.GetLayout().y0 - 5));
    EXPECT_TRUE(view.GetCursorReadout().startsWith("X= 1 ")) << view.GetCursorReadout().toStdString();
    // The curve is selected first because GetY reads from the selected data; its index counts from
    // zero, like the collection buffer's.
    view.SelectCurveData(0);
    EXPECT_DOUBLE_EQ(view.GetY(5, 0), d.SignalInterferogram().GetCollectionBuffer().GetData()[5]);
    // Zoom to sample numbers 100 to 200: indices 99 to 199.
    CDialogScript script(view, [](QDialog& dialog) {
        auto& zoom = dynamic_cast<CLineScaleDlg&>(dialog);
        zoom.StartEdit()->setText("100");
        zoom.EndEdit()->setText("200");
        zoom.accept();
        return dialog.result();
    });
    view.HandleCommand(ID_ZOOM_TO_COORDINATES);
    EXPECT_EQ(view.GetFirstPoint(), 99u);
    EXPECT_EQ(view.GetFirstPoint() + view.GetVisibleCount() - 1, 199u);
    // Restore the demo's own scan size.
    d.SignalInterferogram().GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 32768.0, 28671, 0.0, 1);
}

TEST(InterferogramView, ReadsNoFurtherThanTheCollectionBuffer)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    CInterferogramView view;
    view.SetDocument(&d);
    // The axis claims 60000 samples, more than the collection buffer holds, so the view must limit
    // its count to the buffer size or it would read past the end.
    d.SignalInterferogram().GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 65536.0, 60000, 0.0, 1);
    EXPECT_EQ(view.GetPointCount(0), CInterferogram::kBufferSize);
    DrawView(view);
    EXPECT_EQ(view.GetVisibleCount(), static_cast<unsigned>(CInterferogram::kBufferSize));
    // The shared document's axis goes back to its own size, as Demo() does not reset it.
    d.SignalInterferogram().GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 32768.0, 28671, 0.0, 1);
}

TEST(InterferogramView, DataPresence)
{
    CTestSandbox box;
    struct Case {
        const char* name;
        bool live, playback, sourceAvailable, processingRun;
        int frame, records, coAdded;
        bool expected;
    };
    // A live first frame has data only once a scan has been co-added, while a live second frame
    // shows even with a count of 0. With the source file available, any frame shows, such as 3 of
    // 5. Without it, a processing run shows only the last record, so 5 of 5 passes and 4 of 5 does
    // not.
    const Case cases[] = {
        {"live, first frame, nothing co-added", true, false, true, true, 1, 1, 0, false},
        {"live, first frame, a scan co-added", true, false, true, true, 1, 1, 1, true},
        {"live, second frame", true, false, true, true, 2, 2, 0, true},
        {"file opened for viewing", false, true, true, false, 3, 5, 0, true},
        {"run from a missing file, last frame", false, true, false, true, 5, 5, 0, true},
        {"run from a missing file, earlier frame", false, true, false, true, 4, 5, 0, false},
    };
    for (const Case& c : cases) {
        CDemoFrameDocument& d = Demo();
        d.SetLive(c.live);
        d.state.playback = c.playback;
        d.state.sourceAvailable = c.sourceAvailable;
        d.state.processingRun = c.processingRun;
        d.SetCurrentFrame(c.frame);
        d.GetResultHdr()->SetRecordCount(c.records);
        // The scan header is not reset by Demo(), so the count is set for each row and put back to
        // 16 after the loop.
        d.SignalInterferogram().GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(c.coAdded));
        CInterferogramView view;
        view.SetDocument(&d);
        EXPECT_EQ(view.HasData(), c.expected) << c.name;
    }
    Demo().SignalInterferogram().GetScanHeader().SetScansCoAdded(16);
}

TEST(InterferogramView, TruncateIsRefusedWithItsMessage)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    CInterferogramBackView view;
    view.SetDocument(&d);
    CCommandUi ui;
    view.UpdateCommandUi(ID_TRUNCATE, ui);
    // The command stays enabled for interferograms; the refusal comes only when it is run, as a
    // message box.
    EXPECT_TRUE(ui.enabled);
    const int before = d.BackgroundInterferogram().GetSourceParameters().Axis().GetPointCount();
    view.HandleCommand(ID_TRUNCATE);
    // Comparing the whole list proves that exactly one box appeared.
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Truncation of interferograms is not supported"});
    EXPECT_EQ(d.BackgroundInterferogram().GetSourceParameters().Axis().GetPointCount(), before);
    EXPECT_FALSE(d.modified);
}

TEST(SpectrumView, TruncateEnabledInPlaybackOnlyAndRefusesMultipleSpectra)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    CAbsorbanceSpectrumView view;
    view.SetDocument(&d);
    CCommandUi ui;
    // Both playback states are set explicitly, so the result does not depend on the document's
    // default.
    d.state.playback = false;
    view.UpdateCommandUi(ID_TRUNCATE, ui);
    EXPECT_FALSE(ui.enabled);
    d.state.playback = true;
    view.UpdateCommandUi(ID_TRUNCATE, ui);
    EXPECT_TRUE(ui.enabled);
    // A stop scan of 2 makes the document count as holding several spectra, which the command must
    // refuse before it opens any dialog.
    d.Absorbance().GetSourceParameters().Acquisition().SetStopScan(2);
    // The runner only notes that it was called, so the test can tell a refusal up front from a
    // dialog that was cancelled.
    bool dialogShown = false;
    CDialogScript script(view, [&](QDialog&) {
        dialogShown = true;
        return int(QDialog::Rejected);
    });
    view.HandleCommand(ID_TRUNCATE);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{CSpectrumView::kMultipleSpectraText});
    d.Absorbance().GetSourceParameters().Acquisition().SetStopScan(0);
}

TEST(SpectrumView, TruncateToTheDisplayedRangeResetsTheWindowAndMarksTheDocument)
{
    CTestSandbox box;
    // Truncation removes points for good, so this test works on its own document.
    CDemoFrameDocument document(1);
    CAbsorbanceSpectrumView view;
    view.SetDocument(&document);
    DrawView(view);
    view.SetWindow(1000, 2001);
    view.SetWindowSet(true);
    const CProcessingSourceParameters& p = document.Absorbance().GetSourceParameters();
    // The limits are read before the command runs, because p refers to the document's own
    // parameters, which the truncation rewrites. A window of 2001 points from index 1000 ends at
    // index 3000.
    const double lo = p.Axis().IndexToFrequency(1000), hi = p.Axis().IndexToFrequency(3000);
    CDialogScript script(view, [&](QDialog& dialog) {
        auto& truncate = dynamic_cast<CTruncateFrequencyRangeDialog&>(dialog);
        // No range has been stored in the settings yet, so the start field opens at 0.
        EXPECT_EQ(truncate.StartEdit()->text(), "0");
        // There is no accept() here: the button alone has to take over the displayed range and
        // close the dialog with a result that lets the truncation go ahead.
        truncate.DisplayedRangeButton()->click();
        return dialog.result();
    });
    view.HandleCommand(ID_TRUNCATE);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(document.Absorbance().GetPointCount(), 2001);
    EXPECT_NEAR(document.Absorbance().GetSourceParameters().Axis().GetFirstWavenumber(), lo, 1e-6);
    EXPECT_NEAR(document.Absorbance().GetSourceParameters().Axis().GetLastWavenumber(), hi, 1e-3);
    // After the cut, old index 1000 is the new index 0, so a window kept at 1000 would point at
    // the wrong samples; the view must start again at 0 with all 2001 points.
    EXPECT_EQ(view.GetFirstPoint(), 0u);
    EXPECT_EQ(view.GetVisibleCount(), 2001u);
    char text[64];
    // The settings hold the frequency as text with six decimals, so the expected value is
    // formatted the same way instead of being compared as a number.
    std::snprintf(text, sizeof text, "%lf", lo);
    EXPECT_EQ(GetProfileString(CTruncateFrequencyRangeDialog::kSection, "StartFrequency"), text);
}

TEST(TruncateFrequencyRangeDialog, RefusesBadRangesWithFocusOnTheField)
{
    CTestSandbox box;
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        int focus; // 243 or 245, 0 when accepted
    };
    // Equal ends are refused like inverted ones. A range above the data, 5000 to 6000, puts the
    // focus on the start field, and one below it, 100 to 500, on the end field, so it lands on the
    // value that has to move. In the fifth row only 9000 breaks the limits. The accepted row comes
    // last because its values are checked after the loop.
    const Case cases[] = {
        {"2000", "1000", CTruncateFrequencyRangeDialog::kInvertedText, 245},
        {"1000", "1000", CTruncateFrequencyRangeDialog::kInvertedText, 245},
        {"5000", "6000", CTruncateFrequencyRangeDialog::kNoIntersectionText, 243},
        {"100", "500", CTruncateFrequencyRangeDialog::kNoIntersectionText, 245},
        {"700", "9000", "Please enter a number between 0 and 8000.", 245},
        {"1000", "2000", nullptr, 0},
    };
    for (const Case& c : cases) {
        // One recorder serves all rows, so it is emptied before each dialog.
        box.recorder.Clear();
        CTruncateFrequencyRangeDialog dialog(650.0, 4000.0, true, 600.0, 4200.0);
        dialog.show();
        dialog.StartEdit()->setText(c.start);
        dialog.EndEdit()->setText(c.end);
        dialog.accept();
        if (!c.message) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.start;
            EXPECT_TRUE(box.recorder.BoxTexts().empty());
            continue;
        }
        // A refused accept() must leave the dialog open with the wrong field focused and its text
        // selected, so that typing replaces it.
        EXPECT_TRUE(dialog.isVisible()) << c.start << ": the dialog stays open";
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.message}) << c.start;
        QLineEdit* expected = c.focus == 243 ? dialog.StartEdit() : dialog.EndEdit();
        EXPECT_EQ(dialog.GetFocusedEdit(), expected) << c.start;
        EXPECT_EQ(dialog.focusWidget(), expected) << c.start;
        EXPECT_EQ(expected->selectedText(), expected->text()) << c.start;
    }
    // The accepted values are the next opening's.
    CTruncateFrequencyRangeDialog again(0, 0, true, 600.0, 4200.0);
    // The field shows the stored value without trailing zeros, while the settings keep six
    // decimals.
    EXPECT_EQ(again.StartEdit()->text(), "1000");
    EXPECT_EQ(GetProfileString(CTruncateFrequencyRangeDialog::kSection, "EndFrequency"), "2000.000000");
}

// A window chosen in X (Alt+Z) keeps its points and fits Y to each new frame's values; once
// the user set Y himself (Ctrl+Up), new frames leave his range alone.
TEST(SpectrumView, AZoomInXRefitsYOnEachNewFrameUnlessYWasSetByHand)
{
    CTestSandbox box;
    // The test multiplies the absorbance in place, so it uses its own document.
    CDemoFrameDocument document(1);
    document.state.playback = false;
    CAbsorbanceSpectrumView view;
    view.SetDocument(&document);
    DrawView(view, 800, 500);
    const unsigned first = 600, last = 800;
    CDialogScript script(view, [&](QDialog& dialog) {
        auto& zoom = dynamic_cast<CLineScaleDlg&>(dialog);
        zoom.StartEdit()->setText(CLineScaleDlg::FormatCoordinate(view.GetX(first)));
        zoom.EndEdit()->setText(CLineScaleDlg::FormatCoordinate(view.GetX(last)));
        zoom.accept();
        return int(QDialog::Accepted);
    });
    // The key event is sent straight to the view and handled before sendEvent returns, so the
    // checks can follow at once and the view needs no focus.
    const auto key = [&](int k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(&view, &event);
    };
    // Reads the values through the view on each call, so the expected range, maximum first and
    // minimum second, follows the data as it is now.
    const auto extremes = [&] {
        std::pair<double, double> range{-1e300, 1e300};
        for (unsigned i = first; i <= last; ++i) {
            range.first = std::max(range.first, view.GetY(static_cast<int>(i), 0));
            range.second = std::min(range.second, view.GetY(static_cast<int>(i), 0));
        }
        return range;
    };
    // The factors build up on the same data: 3.0, then 0.5, then 2.0 give 3, 1.5 and 3 times the
    // original. The fitted range therefore has to shrink as well as grow.
    const auto newFrame = [&](int frame, double factor) {
        document.SetCurrentFrame(frame);
        document.GetResultHdr()->SetRecordCount(frame);
        document.Absorbance().Scale(factor);
        DrawView(view, 800, 500);
    };
    key(Qt::Key_Z, Qt::AltModifier);
    ASSERT_EQ(view.GetFirstPoint(), first);
    // The Y fit made by the zoom itself must not count as set by hand, or the next frame would not
    // be fitted.
    ASSERT_FALSE(view.IsYRangeSetByHand());

    newFrame(2, 3.0);
    EXPECT_EQ(view.GetFirstPoint(), first) << "the X window stays";
    EXPECT_EQ(view.GetVisibleCount(), last - first + 1);
    EXPECT_DOUBLE_EQ(view.GetTop(), extremes().first);
    EXPECT_DOUBLE_EQ(view.GetBottom(), extremes().second);
    newFrame(3, 0.5);
    EXPECT_DOUBLE_EQ(view.GetTop(), extremes().first);
    EXPECT_DOUBLE_EQ(view.GetBottom(), extremes().second);

    // Y set by hand: kept through the next frame.
    key(Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(view.IsYRangeSetByHand());
    // The range is noted after the key press and before frame 4 doubles the values, so a refit
    // would show as a difference.
    const double top = view.GetTop(), bottom = view.GetBottom();
    newFrame(4, 2.0);
    EXPECT_DOUBLE_EQ(view.GetTop(), top);
    EXPECT_DOUBLE_EQ(view.GetBottom(), bottom);
    EXPECT_EQ(view.GetFirstPoint(), first);
}

// A raw scan adds to the signal interferogram alone: only its view draws its plot again; every
// other hint may change what any view shows.
TEST(SpectrumView, ARawScanRedrawsTheSignalInterferogramOnly)
{
    CTestSandbox box;
    CDemoFrameDocument& d = Demo();
    const struct {
        const char* className;
        bool drawsRawScans;
    } views[] = {
        {"CAbsorbanceSpectrumView", false},  {"CTransmittanceSpectrumView", false},
        {"CSingleBeamSpectrumView", false},  {"CSingleBeamBackSpectrumView", false},
        {"CArbitrarySpectrumView", false},   {"CInterferogramView", true},
        {"CInterferogramBackView", false},
    };
    for (const auto& v : views) {
        auto view = CreateSpectrumFolderView(v.className);
        auto* plot = dynamic_cast<CSpectrumView*>(view.get());
        ASSERT_NE(plot, nullptr) << v.className;
        plot->SetDocument(&d);
        plot->resize(600, 400);
        plot->show();
        // The first paint renders the plot once, so the differences counted below come from the
        // hints alone.
        plot->viewport()->grab();
        const struct {
            EUpdateHint hint;
            bool drawn;
        } hints[] = {{EUpdateHint::kRawScan, v.drawsRawScans},
                     {EUpdateHint::kFrameProcessed, true},
                     {EUpdateHint::kFullRefresh, true},
                     {EUpdateHint::kDisplay, true}};
        for (const auto& h : hints) {
            // The count is taken anew for each hint, so one render does not affect the next check.
            const int renders = plot->GetPlotRenderCount();
            plot->OnUpdate(nullptr, h.hint);
            // The grab paints the view in any case. An unchanged count therefore means that the
            // plot itself was not rendered again, and a difference of 2 would be a failure too.
            plot->viewport()->grab();
            EXPECT_EQ(plot->GetPlotRenderCount() - renders, h.drawn ? 1 : 0)
                << v.className << " hint " << static_cast<int>(h.hint);
        }
    }
}
