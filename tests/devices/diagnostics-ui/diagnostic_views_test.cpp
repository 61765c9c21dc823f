// The search, alignment and baseline distortion views on a data document: what they draw with
// and without data, the search grid's shading, selection by keys and mouse with the status bar,
// the threshold controls, the alignment meters and the baseline font setting.

#include "devices/diagnostics/ui/alignment_view.h"
#include "devices/diagnostics/ui/baseline_distortion_view.h"
#include "devices/diagnostics/ui/peak_amplitude_search_view.h"

#include "platform/settings_store.h"
#include "plotting/frame/kav_frame.h"
#include "tests/support-qt/fake_data_document.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Paints the diagnostic views offscreen over a fake data document and checks the texts they
// record, the colours they draw and the state they keep. A fixture first hands the document its
// spectra and the view its document; a paint through the viewport's grab then fills the records
// and the geometry that the checks read, so reading before painting would test nothing. The search
// fixture hosts its view in a frame, because the tool bar and status bar are found there, while
// the alignment and baseline fixtures show theirs alone. Document and spectra are fixture members
// and outlive the views pointing at them.
class CSearchDocument : public CFakeDataDocument {
public:
    // The override has to be const yet hands out a writable pointer, which is why the member
    // behind it is mutable. Tests fill that member directly and the view sees the same object.
    CFtirPeakAmplitudeSearchData* GetPeakAmplitudeSearch() const override { return &search; }
    mutable CFtirPeakAmplitudeSearchData search;
};

// Keeps the screen's texts, which are recorded as page 0, in the order they were drawn; printed
// pages count from 1 and are left out. Some tests compare the leading entries, so the order
// matters.
QStringList Texts(const std::vector<CTextOutputRecord>& records)
{
    QStringList texts;
    for (const auto& r : records)
        if (r.page == 0) texts << r.text;
    return texts;
}

// Does nothing unless the build defines the artifact directory. The result of the save is not
// checked, so a picture that cannot be written does not fail a test.
void SaveArtifact(QWidget& widget, const char* name)
{
#ifdef SORVANE_ARTIFACTS_DIR
    QDir().mkpath(SORVANE_ARTIFACTS_DIR);
    widget.grab().save(QString(SORVANE_ARTIFACTS_DIR) + "/" + name);
#endif
}

// A 3 x 3 search around (-98, 0.5), column by column 1 to 8 V, cell (1, 1) not measured.
void FillSearch(CFtirPeakAmplitudeSearchData& search)
{
    CPeakAmplitudeSearchSettings settings;
    settings.extent = 0.5f;
    // Arming comes first, since it lays out the positions that NextPosition then steps through.
    // The step keeps its default of 0.5, so an extent of 0.5 either side of the centre gives three
    // positions per axis.
    search.Arm(settings);
    float amplitude = 0.0f;
    while (search.NextPosition()) {
        // A negative row marks a position that belongs to no cell. The skip comes before the
        // amplitude is raised, so the recorded values run from 1 to 8 without a gap: column 0
        // holds 1, 2, 3, column 1 holds 4 and 5 in rows 0 and 2, and column 2 holds 6, 7, 8.
        if (search.GetCurrentRow() < 0 || (search.GetCurrentRow() == 1 && search.GetCurrentColumn() == 1)) continue;
        amplitude += 1.0f;
        search.RecordAmplitude(amplitude);
    }
}

// Builds the frame, its bars and the view as one window. Tests reach the bars through the frame's
// children, so those lookups hold only after CreateBars has run.
class SearchViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bars must be registered and the frame given the view's name before CreateBars, which
        // has only these to tell it what to create.
        RegisterPeakAmplitudeSearchBars();
        frame = new CKavFrame;
        frame->SetViewName(CFtirPeakAmplitudeSearchView::kViewName);
        view = new CFtirPeakAmplitudeSearchView;
        view->SetDocument(&document);
        frame->SetView(view);
        frame->CreateBars();
        frame->resize(700, 600);
        frame->show();
        view->OnInitialUpdate();
        view->SetRecordTextOutput(true);
        document.spectra.signalInterferogram = &interferogram;
        FillSearch(document.search);
    }
    // Deleting the frame takes the view with it, so the view is not deleted separately. This runs
    // before the fixture's members are destroyed, so the document is still there while the view
    // goes.
    void TearDown() override { delete frame; }
    // Grabbing renders at once, without waiting for the event loop, so the records and the cell
    // sizes are ready on return.
    void Paint() { view->viewport()->grab(); }
    CFtirPeakAmplitudeSearchStatusBar* StatusBar() const { return frame->findChild<CFtirPeakAmplitudeSearchStatusBar*>(); }
    CFtirPeakAmplitudeSearchToolBar* ToolBar() const { return frame->findChild<CFtirPeakAmplitudeSearchToolBar*>(); }

    CTestSandbox box;
    CSearchDocument document;
    CInterferogram interferogram;
    CKavFrame* frame = nullptr;
    CFtirPeakAmplitudeSearchView* view = nullptr;
};

TEST_F(SearchViewTest, WithoutTheSignalInterferogramOnlyTheNoDataText)
{
    document.spectra.signalInterferogram = nullptr;
    Paint();
    const auto& records = view->GetRecordedText();
    // Asserted rather than expected, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, CFtirPeakAmplitudeSearchView::kNoDataText);
    const QFontMetrics metrics(QApplication::font());
    // The text sits in the bottom right corner: its left edge is the viewport's width less the
    // text's advance, its top the height less one line. The metrics must come from the application
    // font, or the sums would not match.
    EXPECT_EQ(records[0].x, view->viewport()->width() - metrics.horizontalAdvance(records[0].text));
    EXPECT_EQ(records[0].y, view->viewport()->height() - metrics.height());
}

TEST_F(SearchViewTest, CriteriaLargestPositionAndShading)
{
    Paint();
    const QStringList texts = Texts(view->GetRecordedText());
    // The azimuth range is -98 less and plus 0.5, the elevation range 0.5 less and plus 0.5.
    EXPECT_TRUE(texts.contains("from -98.500 to -97.500 in 0.500 degree steps."));
    EXPECT_TRUE(texts.contains("from 0.000 to 1.000 in 0.500 degree steps."));
    EXPECT_TRUE(texts.contains("FTIR peak amplitude position:"));
    EXPECT_TRUE(texts.contains("-97.500")); // the largest (8 V) is column 2 row 2
    EXPECT_TRUE(texts.contains("Azimuth (degrees)"));
    // Automatic threshold: mean 4.5 - sd 2.449 of 1..8.
    EXPECT_EQ(view->CellColor(2, 2), QColor(255, 0, 0));
    // White has two causes here. Cell (0, 0) holds 1 V, below the threshold of about 2.051, and
    // cell (1, 1) has no reading to shade. The deviation is the sample one: the squares add up to
    // 42, and 42 / 7 has the root 2.449.
    EXPECT_EQ(view->CellColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(view->CellColor(1, 1), QColor(255, 255, 255));
    const QImage image = view->viewport()->grab().toImage();
    const QRect frameRect = view->GetGridFrame();
    ASSERT_FALSE(frameRect.isEmpty());
    // Row 0 is drawn at the bottom, so the top right cell is row 2, column 2, the 8 V one. Half a
    // cell inwards lands on its middle, away from the grid lines.
    const QPoint topRight(frameRect.right() - view->GetCellWidth() / 2, frameRect.top() + view->GetCellHeight() / 2);
    // The grid frame is in the scrolled content's coordinates and the image in the viewport's,
    // hence the scroll position taken off.
    EXPECT_EQ(image.pixelColor(topRight - view->GetScrollPosition()), QColor(255, 0, 0));
    SaveArtifact(*frame, "peak_amplitude_search_view.png");
}

TEST_F(SearchViewTest, ManualThresholdFromTheSliderAndTheButton)
{
    Paint();
    EXPECT_TRUE(view->IsAutomaticThreshold());
    // Moving the slider is enough to leave automatic mode; the view, the fraction and the button's
    // check mark have to follow together.
    ToolBar()->GetSlider()->setValue(50);
    EXPECT_FALSE(view->IsAutomaticThreshold());
    EXPECT_FLOAT_EQ(view->GetThresholdFraction(), 0.5f);
    EXPECT_TRUE(ToolBar()->GetManualAction()->isChecked());
    Paint();
    // Low = 1 + 7 x 0.5 = 4.5, range 3.5: 4 V white, 6 V 255 - trunc(109.3), 7 V 255 - trunc(182.1).
    EXPECT_EQ(view->CellColor(0, 1), QColor(255, 255, 255));
    // The drop in green and blue is the share of the range above the low end: for 6 V, 1.5 / 3.5 x
    // 255 = 109.3, cut to 109, leaves 146.
    EXPECT_EQ(view->CellColor(0, 2), QColor(255, 146, 146));
    EXPECT_EQ(view->CellColor(1, 2), QColor(255, 73, 73));
    ToolBar()->GetSlider()->setValue(100);
    // The top of the slider stops just short of 1. At exactly 1 the low end would equal the
    // largest value and the range to divide by would be 0; at 0.9999 it is still 7 x 0.0001 =
    // 0.0007 V.
    EXPECT_FLOAT_EQ(view->GetThresholdFraction(), 0.9999f);
    ToolBar()->GetManualAction()->trigger();
    EXPECT_TRUE(view->IsAutomaticThreshold());
    EXPECT_FALSE(ToolBar()->GetManualAction()->isChecked());
}

TEST_F(SearchViewTest, ArrowKeysSelectValidCellsAndFillTheStatusBar)
{
    Paint();
    view->setFocus();
    // With nothing selected yet, the first key lands on cell (0, 0), whose 1 V the amplitude pane
    // then shows.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->GetSelectedRow(), 0);
    EXPECT_EQ(view->GetSelectedColumn(), 0);
    EXPECT_EQ(StatusBar()->GetPaneText(CFtirPeakAmplitudeSearchStatusBar::kAzimuthPane), "Azimuth: -98.500");
    EXPECT_EQ(StatusBar()->GetPaneText(CFtirPeakAmplitudeSearchStatusBar::kElevationPane), "Elevation: 0.000");
    EXPECT_EQ(StatusBar()->GetPaneText(CFtirPeakAmplitudeSearchStatusBar::kAmplitudePane), "Amplitude: 1.00");
    QTest::keyClick(view, Qt::Key_Down); // below row 0: the top row of the next column
    EXPECT_EQ(view->GetSelectedRow(), 2);
    EXPECT_EQ(view->GetSelectedColumn(), 1);
    QTest::keyClick(view, Qt::Key_Up); // past the top: row 0 of the previous column
    EXPECT_EQ(view->GetSelectedColumn(), 0);
    QTest::keyClick(view, Qt::Key_Right); // (0, 1)
    QTest::keyClick(view, Qt::Key_Up);    // (1, 1) is not measured: (2, 1)
    EXPECT_EQ(view->GetSelectedRow(), 2);
    EXPECT_EQ(view->GetSelectedColumn(), 1);
    // A row and column of -1 mean no selection, and the pane must be emptied rather than keep the
    // last cell's value.
    view->SelectCell(-1, -1);
    EXPECT_TRUE(StatusBar()->GetPaneText(CFtirPeakAmplitudeSearchStatusBar::kAmplitudePane).isEmpty());
}

TEST_F(SearchViewTest, ClickingACellSelectsIt)
{
    Paint();
    const QRect grid = view->GetGridFrame();
    // Two pixels in from the cell's lower left corner, so the point stays off the border. Columns
    // count from the left edge and rows from the bottom.
    const QPoint cell(grid.left() + view->GetCellWidth() * 2 + 2, grid.bottom() - 2); // column 2, row 0
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell - view->GetScrollPosition());
    EXPECT_EQ(view->GetSelectedRow(), 0);
    EXPECT_EQ(view->GetSelectedColumn(), 2);
    const QPoint unmeasured(grid.left() + view->GetCellWidth() + 2, grid.bottom() - view->GetCellHeight() - 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, unmeasured - view->GetScrollPosition());
    // A click on the unmeasured cell (1, 1) does not leave the earlier cell selected: the
    // selection is dropped.
    EXPECT_EQ(view->GetSelectedRow(), -1);
}

// Runs the view as a window of its own over one interferogram, whose header the tests rewrite
// between paints to stand for new scans.
class AlignmentViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.spectra.signalInterferogram = &interferogram;
        interferogram.GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(10.0f);
        SetAmplitude(2048, 40.0f);
        Open();
    }
    void TearDown() override { delete view; }
    // Replaces the view by a fresh one, so what it held, such as the peak, is gone. The first call
    // deletes a null pointer, which is harmless. The document must be set before the initial
    // update, and recording starts anew on the new view.
    void Open()
    {
        delete view;
        view = new CAlignmentView;
        view->SetDocument(&document);
        view->resize(700, 400);
        view->show();
        view->OnInitialUpdate();
        view->SetRecordTextOutput(true);
    }
    // The reading of a collection's scan.
    void SetAmplitude(uint16_t counts, float percent)
    {
        interferogram.GetScanHeader().SetZpdPeakToPeakRaw(counts);
        interferogram.GetScanHeader().SetPercentFullScale(percent);
        // One scan added is what makes the header count as a reading during a first collection;
        // with 0 the view would show no numbers there.
        interferogram.GetScanHeader().SetScansCoAdded(1);
    }
    void Paint() { view->viewport()->grab(); }

    CTestSandbox box;
    CFakeDataDocument document;
    CInterferogram interferogram;
    CAlignmentView* view = nullptr;
};

TEST_F(AlignmentViewTest, ValuesAndTheHeldZpdPeak)
{
    Paint();
    const QStringList texts = Texts(view->GetRecordedText());
    // The two lines are drawn first, label before value. The numbers are padded on the left, so
    // 40.0 has one leading space and 0.0, in a later test, has two.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"ZPD P-P: ", " 4.000 V", "% Full Scale: ", " 40.0"}));
    EXPECT_TRUE(texts.contains(" - Current Value"));
    EXPECT_FLOAT_EQ(view->GetZpdPeak(), 4.0f);
    // The two settings agree with the 10 V full scale: 40 % of it is 4 V and 10 % is 1 V. The
    // lower reading replaces the shown value but not the peak.
    SetAmplitude(512, 10.0f);
    Paint();
    EXPECT_TRUE(Texts(view->GetRecordedText()).contains(" 1.000 V"));
    EXPECT_FLOAT_EQ(view->GetZpdPeak(), 4.0f); // held while the view lives
    Open();
    Paint();
    EXPECT_FLOAT_EQ(view->GetZpdPeak(), 1.0f); // a new view starts anew
    SaveArtifact(*view, "alignment_view.png");
}

// Tiled narrow, the window keeps both values whole inside it: the labels give up their room.
TEST_F(AlignmentViewTest, ANarrowWindowKeepsTheValuesWholeAndShortensTheLabels)
{
    for (const int width : {700, 320, 220}) {
        view->resize(width, 400);
        // Records of the previous width must go first, or a value drawn there could pass for one
        // drawn at this width.
        view->ClearRecordedText();
        Paint();
        const int room = view->viewport()->width();
        // Keyed by text for the lookups below; emplace keeps the first record if the same text is
        // drawn twice.
        std::map<QString, CTextOutputRecord> drawn;
        for (const CTextOutputRecord& r : view->GetRecordedText())
            if (r.page == 0) drawn.emplace(r.text, r);
        for (const QString& value : {QString(" 4.000 V"), QString(" 40.0")}) {
            // Stops the test here if the value is absent, since the lookup on the next line would
            // otherwise throw.
            ASSERT_TRUE(drawn.count(value)) << width << ": " << value.toStdString();
            const CTextOutputRecord& r = drawn.at(value);
            EXPECT_LE(r.left + r.width, room) << width << ": " << value.toStdString() << " is cut";
            EXPECT_GE(r.left, 10) << width;
        }
        // Whole labels while they fit, else shortened with an ellipsis.
        const bool whole = drawn.count("ZPD P-P: ") && drawn.count("% Full Scale: ");
        // Only the two ends are pinned down. At 320 pixels either form of the labels passes, while
        // the values must still be whole.
        if (width == 700) { EXPECT_TRUE(whole); }
        if (width == 220) { EXPECT_FALSE(whole); }
    }
    SaveArtifact(*view, "alignment_view_narrow.png");
}

TEST_F(AlignmentViewTest, RegionalBlockOnlyWithSingleBeamData)
{
    CSingleBeam empty;
    // The pointer is set but the single beam holds no data, so the view has to look at the
    // contents and not just at the pointer. Null rectangles mean that no meter was laid out.
    document.spectra.signalSingleBeam = &empty;
    Paint();
    for (const QRect& meter : view->GetRegionalMeters())
        EXPECT_TRUE(meter.isNull());
    EXPECT_FALSE(Texts(view->GetRecordedText()).contains("Average Amplitudes"));
}

TEST_F(AlignmentViewTest, RegionalFullScaleIsTheLargestAverage)
{
    EXPECT_FLOAT_EQ(CAlignmentView::RegionalFullScale({0.2, 0.7, 0.4}), 0.7f);
    EXPECT_FLOAT_EQ(CAlignmentView::RegionalFullScale({-0.5, -0.1, -0.2}), 0.0f); // the first counts as 0
    // The scale can therefore be 0, and code that divides by it has to allow for that.
    EXPECT_FLOAT_EQ(CAlignmentView::RegionalFullScale({0.0, 0.0, 0.0}), 0.0f);
}

// Before the first scan of a run the header's zeros are no reading: no number (not 0.000 V, 0 %),
// and a document waiting for the FTIR says so. A kept frame's reading stays while the next
// collection starts over (its scans counted anew).
TEST_F(AlignmentViewTest, NoNumberBeforeTheFirstScanAndTheWaitForTheFtirSaid)
{
    struct Case {
        const char* name;
        int frame;
        bool busy;
        int scans;
        bool waiting;
        bool numbers;
    };
    // The expected numbers fit one rule: a scan has been added, or a finished frame exists. Taking
    // the frame under collection off the count gives 0, 0, 0, 1 and 1 finished frames, and the
    // third case shows numbers through its one scan.
    const Case cases[] = {
        {"a new run waiting for the FTIR", 0, false, 0, true, false},
        {"its first collection before a scan", 1, true, 0, false, false},
        {"its first scan", 1, true, 1, false, true},
        {"a frame kept, the next collection before its scan", 2, true, 0, false, true},
        {"a file's frame", 1, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reading is zero in every case, so the same header must give either 0.000 V or no
        // number, depending only on the frame, the scans and the document's state.
        interferogram.GetScanHeader().SetZpdPeakToPeakRaw(0);
        interferogram.GetScanHeader().SetPercentFullScale(0.0f);
        interferogram.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(c.scans));
        document.SetCurrentFrame(c.frame);
        document.state.busy = c.busy;
        document.state.waitingForFtir = c.waiting;
        // A new view for each case is needed, because a view that has shown a reading goes on
        // showing it and would carry that into the next case.
        Open();
        Paint();
        const QStringList texts = Texts(view->GetRecordedText());
        EXPECT_EQ(texts.contains(" 0.000 V"), c.numbers) << texts.join('|').toStdString();
        EXPECT_EQ(texts.contains("  0.0"), c.numbers) << texts.join('|').toStdString();
        EXPECT_EQ(!view->GetShownValues()[0].isEmpty(), c.numbers);
        EXPECT_EQ(texts.contains(CAlignmentView::kWaitingText), c.waiting) << texts.join('|').toStdString();
    }
    // A view that has shown a reading keeps showing it through the next collection's start.
    document.SetCurrentFrame(1);
    document.state.busy = true;
    document.state.waitingForFtir = false;
    interferogram.GetScanHeader().SetScansCoAdded(1);
    Open();
    Paint();
    // The state is now that of the second case, frame 1, busy and no scan, where a fresh view
    // shows no number. Clearing the records makes sure the text found comes from the paint that
    // follows.
    interferogram.GetScanHeader().SetScansCoAdded(0);
    view->ClearRecordedText();
    Paint();
    EXPECT_TRUE(Texts(view->GetRecordedText()).contains(" 0.000 V"));
}

TEST_F(AlignmentViewTest, WithoutInterferogramOnlyTheNoDataText)
{
    document.spectra.signalInterferogram = nullptr;
    Paint();
    EXPECT_EQ(Texts(view->GetRecordedText()), QStringList{CAlignmentView::kNoDataText});
}

TEST_F(AlignmentViewTest, PrintingShowsTheTwoLinesOnly)
{
    const std::string pdf = box.Path("alignment.pdf");
    ASSERT_TRUE(view->PrintToPdf(pdf));
    QStringList printed;
    // Printed records carry page numbers above 0. The exact comparison also shows that other
    // screen texts, such as the current value's legend, stay off the page.
    for (const auto& r : view->GetRecordedText())
        if (r.page > 0) printed << r.text;
    EXPECT_EQ(printed, (QStringList{"ZPD P-P: ", " 4.000 V", "% Full Scale: ", " 40.0"}));
}

// The setting is thirteen comma-separated numbers and then the face name, which may contain
// spaces. The height is the first number and the weight the fifth.
TEST(BaselineDistortionFont, SettingNeedsThirteenNumbersAndAName)
{
    const CLogFont fallback = CBaselineDistortionView::DefaultLogFont();
    const struct {
        const char* value;
        bool parsed;
        int height, weight;
        const char* face;
    } cases[] = {
        {"-16,0,0,0,400,0,0,0,0,0,0,0,0,Times New Roman", true, -16, 400, "Times New Roman"},
        {"-16,0,0,0,400,0,0,0,0,0,0,0,0,", false, -12, 700, "Arial"},
        {"-16,0,0,0,400", false, -12, 700, "Arial"},
        {"-16,0,0,0,heavy,0,0,0,0,0,0,0,0,Courier", false, -12, 700, "Arial"},
        {"", false, -12, 700, "Arial"},
    };
    for (const auto& c : cases) {
        // Every case starts from the default, so a refused setting must leave the font wholly
        // untouched. In the case with "heavy" the height -16 is readable before the fault, yet -12
        // has to remain.
        CLogFont font = fallback;
        EXPECT_EQ(CBaselineDistortionView::ParseFontSetting(c.value, font), c.parsed) << c.value;
        EXPECT_EQ(font.height, c.height) << c.value;
        EXPECT_EQ(font.weight, c.weight) << c.value;
        EXPECT_EQ(font.faceName, c.face) << c.value;
    }
}

// The initial update is left to the tests, because the font setting has to be written before it.
// The view is declared last and so is destroyed before the document it points to.
class BaselineViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.SetChemicals({});
        document.spectra.signalInterferogram = &interferogram;
        view.SetDocument(&document);
        view.resize(600, 300);
        view.show();
    }
    void Paint() { view.viewport()->grab(); }
    QStringList Texts() const
    {
        QStringList texts;
        for (const CDiagnosticText& d : view.GetDrawnText()) texts << d.text;
        return texts;
    }
    CTestSandbox box;
    CFakeDataDocument document;
    CInterferogram interferogram;
    CBaselineDistortionView view;
};

TEST_F(BaselineViewTest, EmptyResultListShowsOnlyTheNoDataText)
{
    view.OnInitialUpdate();
    Paint();
    // An interferogram is present here, so it is the empty result list alone that brings up the
    // text.
    EXPECT_EQ(Texts(), QStringList{CBaselineDistortionView::kNoDataText});
}

TEST_F(BaselineViewTest, VerdictOnGreenOrRed)
{
    WriteProfileString("Baseline Distortion", "Font", "-16,0,0,0,400,0,0,0,0,0,0,0,0,DejaVu Sans");
    view.OnInitialUpdate();
    // The default height is -12, so -16 shows that the initial update has read the setting.
    EXPECT_EQ(view.GetLogFont().height, -16);
    CBaselineDistortionResults& block = document.GetResults()->GetBaselineDistortionResults();
    // One entry is enough to end the no data state; the verdict itself comes from the limits flag
    // set in the loop.
    block.AddEntry({1});
    const struct {
        bool withinLimits;
        const char* text;
        QColor colour;
    } cases[] = {{true, CBaselineDistortionView::kWithinLimitsText, QColor(0, 255, 0)},
                 {false, CBaselineDistortionView::kOutsideLimitsText, QColor(255, 0, 0)}};
    for (const auto& c : cases) {
        block.SetWithinLimits(c.withinLimits);
        const QImage image = view.viewport()->grab().toImage();
        // Comparing the whole list also requires that the drawn texts are those of the latest
        // paint, or the second case would still hold the first verdict.
        EXPECT_EQ(Texts(), (QStringList{"Baseline Distortion Results", c.text}));
        const QRect box = view.GetVerdictBox();
        ASSERT_FALSE(box.isEmpty());
        // Sampled close to the box's top left corner, where the background shows and not the
        // lettering.
        EXPECT_EQ(image.pixelColor(box.left() + 2, box.top() + 1), c.colour) << c.text;
    }
    SaveArtifact(view, "baseline_distortion_view.png");
}

} // namespace
