// The NEA noise table (titles, columns, a row per frame with empty cells for frames without an
// output, the statistics, only the visible rows drawn, printing) and the absorbance plot.
#include "analysis/nea/ui/nea_noise_view.h"

#include "analysis/nea/nea_noise_algorithm.h"
#include "core/interferogram/single_beam.h"
#include "core/util/double_vector.h"
#include "core/util/number_format.h"
#include "processing/spi/signal_processing_information.h"

#include "tests/analysis/analysis_view_document.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"
#include "tests/views/view_test_support.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Expected cells go through the same engineering-notation formatter with three digits, so the
// tests compare text with text and need no tolerance.
QString Eng(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 3)); }

class NeaNoiseViewTest : public ::testing::Test {
protected:
    // Recording is switched on before the view is shown, so the first drawing is already in the
    // record. The caller owns the view, which works on the fixture's document and so must be gone
    // before the fixture is.
    std::unique_ptr<CNeaNoiseView> Draw(int width = 1100, int height = 700)
    {
        auto view = std::make_unique<CNeaNoiseView>();
        view->SetViewTitle("NEA Noise");
        view->SetDocument(&document);
        view->SetRecordTextOutput(true);
        view->resize(width, height);
        view->show();
        view->OnInitialUpdate();
        image = view->RenderToImage();
        return view;
    }
    // The texts drawn on the row whose frame column reads the frame number.
    QStringList RowTexts(const CNeaNoiseView& view, int frame)
    {
        // The number is padded to four characters, as it is drawn: frame 7 is looked up as "   7",
        // frame 3000 as "3000".
        const CTextOutputRecord* label = FindRecord(view, QString::asprintf("%4d", frame));
        QStringList texts;
        // A marker text stands for a missing row, so that it cannot be mistaken for a row with
        // empty cells, which gives an empty list.
        if (!label) return {"<no row>"};
        // Texts belong to the row when they share the label's y. The strict comparison on x leaves
        // out the frame number itself.
        for (const CTextOutputRecord& r : view.GetRecordedText())
            if (r.y == label->y && r.x > label->x) texts << r.text;
        return texts;
    }

    CTestSandbox box;
    CAnalysisViewDocument document;
    QImage image;
};
} // namespace

TEST_F(NeaNoiseViewTest, WithoutNeaEntriesOnlyTheNoResultsTextIsDrawn)
{
    // Results and a source, but no NEA frame in the record.
    document.SetNeaRegions();
    auto view = Draw();
    EXPECT_EQ(RecordedTexts(*view), QStringList{CNeaNoiseView::kNoResultsText});
    // Its right and bottom edges at the client area's.
    const CTextOutputRecord& r = view->GetRecordedText().front();
    // The metrics come from the font recorded with the text, so the edges are computed for the
    // font it was drawn in.
    const QFontMetrics fm(r.font);
    EXPECT_EQ(r.x + fm.horizontalAdvance(r.text), view->viewport()->width());
    EXPECT_EQ(r.y + fm.height(), view->viewport()->height());

    // Frames but no processing source.
    document.AddNeaFrames(3);
    document.DropSpectrum();
    // Cleared so that the single text compared below comes from the new drawing and not from the
    // one before.
    view->ClearRecordedText();
    view->RenderToImage();
    EXPECT_EQ(RecordedTexts(*view), QStringList{CNeaNoiseView::kNoResultsText});
}

TEST_F(NeaNoiseViewTest, TwentyFramesOfThreeRegionsMakeTenColumnsARowPerFrameAndTheStatistics)
{
    document.SetNeaRegions();
    document.AddNeaFrames(20);
    // Rows outside the window are not drawn. The taller window lets the titles, all 20 rows and
    // the statistics be checked in one drawing.
    auto view = Draw(1100, 1200);
    const QStringList texts = RecordedTexts(*view);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.front(), CNeaNoiseView::kTitle);
    // The limits are padded to four characters, hence the two spaces in front of 968.
    EXPECT_TRUE(texts.contains("Region 1:  968 to 1008 cm-1"));
    EXPECT_TRUE(texts.contains("Region 2: 2480 to 2520 cm-1"));
    EXPECT_TRUE(texts.contains("Region 3: 4380 to 4420 cm-1"));
    // One frame column and three values for each of three regions: 1 + 3 * 3 = 10.
    EXPECT_EQ(view->GetLayout().columnCount, 10);
    EXPECT_EQ(texts.count("Noise"), 3);
    EXPECT_EQ(texts.count("Slope"), 3);
    // Units: µ in front of the noise and slope units only.
    int micro = 0;
    for (const CTextOutputRecord& r : view->GetRecordedText())
        if (r.text == QString(QChar(u'µ'))) ++micro;
    // Two units with the sign in each of three regions give 2 * 3 = 6.
    EXPECT_EQ(micro, 6);

    // The first, a middle and the last frame. Each must show nine texts in the order noise, bias,
    // slope, region after region, so a swapped column fails too.
    for (int k : {1, 7, 20}) {
        QStringList expected;
        for (int region = 0; region < 3; ++region) {
            const CNeaNoiseRegionOutput o = CAnalysisViewDocument::NeaOutput(k, region);
            expected << Eng(o.noise) << Eng(o.bias) << Eng(o.slope);
        }
        EXPECT_EQ(RowTexts(*view, k), expected) << k;
    }
    // The mean is taken from the results object and not worked out again: this checks what is
    // displayed, not the arithmetic.
    const CNeaNoiseResults* results = GetNeaNoiseResults(document.Record());
    QStringList mean;
    for (int region = 0; region < 3; ++region)
        mean << Eng(results->GetMean(region)->noise) << Eng(results->GetMean(region)->bias)
             << Eng(results->GetMean(region)->slope);
    EXPECT_EQ(ValueRightOf(*view, "Mean"), mean.front());
    // Starting at -1 also catches a missing label: indexOf then returns -1, which is not greater
    // than the last position.
    int last = -1;
    for (const QString& label : QStringList{"Min", "Max", "Mean", "Std Dev"}) {
        const int at = texts.indexOf(label);
        EXPECT_GT(at, last) << label.toStdString();
        last = at;
    }
    EXPECT_EQ(texts.back(), "The statistics values are for frames 1 through 20.");
    ASSERT_TRUE(SaveArtifact(image, "nea_noise_view.png"));
}

TEST_F(NeaNoiseViewTest, AFrameWithoutOutputShowsItsNumberAndEmptyCells)
{
    document.SetNeaRegions();
    document.AddNeaFrames(20, [](int k) { return k == 5 || k == 6; });
    auto view = Draw(1100, 1200);
    // An empty list, as opposed to the "<no row>" marker, shows that the row is there with its
    // frame number.
    EXPECT_EQ(RowTexts(*view, 5), QStringList());
    EXPECT_EQ(RowTexts(*view, 6), QStringList());
    EXPECT_EQ(RowTexts(*view, 7).size(), 9);
}

TEST_F(NeaNoiseViewTest, OnlyTheVisibleRowsAreDrawnAndTheExtentCoversEveryRow)
{
    document.SetNeaRegions();
    document.AddNeaFrames(3000);
    auto view = Draw(1100, 400);
    const CNeaNoiseView::CLayout layout = view->GetLayout();
    EXPECT_EQ(layout.rowCount, 3000);
    EXPECT_EQ(layout.firstRowDrawn, 0);
    EXPECT_LT(layout.lastRowDrawn, 40);
    EXPECT_FALSE(RecordedTexts(*view).contains("2999"));
    // The whole table scrolls: the extent holds every row and the statistics line.
    const int rowHeight = FindRecord(*view, "   2")->y - FindRecord(*view, "   1")->y;
    // The y of frame 1 plus 3000 row heights is the lower edge of the last row. The extent may be
    // larger, since the statistics need room as well.
    EXPECT_GE(view->GetDrawnExtent().height(), FindRecord(*view, "   1")->y + 3000 * rowHeight);
    // This line is recorded although the window stands at the top of the table, so the limit to
    // visible rows does not hold it back.
    EXPECT_TRUE(RecordedTexts(*view).contains("The statistics values are for frames 1 through 3000."));

    // Scrolled to the end: the last rows and the statistics are drawn, the first rows are not.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // Without this the first rows from the earlier drawing could still be found, and the check
    // that they are absent would mean nothing.
    view->ClearRecordedText();
    view->RenderToImage();
    EXPECT_TRUE(RecordedTexts(*view).contains("3000"));
    EXPECT_TRUE(RecordedTexts(*view).contains("Std Dev"));
    EXPECT_FALSE(RecordedTexts(*view).contains("   1"));
}

TEST_F(NeaNoiseViewTest, PrintingPutsEveryFrameOnSomePage)
{
    document.SetNeaRegions();
    document.AddNeaFrames(150);
    auto view = Draw();
    // Draw has already recorded the screen drawing. It is dropped so that the set below holds
    // printed texts alone.
    view->ClearRecordedText();
    const int pages = PrintedPdfPages(*view, box.Path("nea.pdf"));
    EXPECT_GT(pages, 1);
    QSet<QString> printed;
    int lastPage = 0;
    for (const CTextOutputRecord& r : view->GetRecordedText()) {
        printed.insert(r.text);
        lastPage = std::max(lastPage, r.page);
    }
    // Membership in the set is enough here: neither the page a frame lands on nor a text repeated
    // on several pages matters.
    for (int k = 1; k <= 150; ++k) EXPECT_TRUE(printed.contains(QString::asprintf("%4d", k))) << k;
    EXPECT_TRUE(printed.contains("The statistics values are for frames 1 through 150."));
    // Page numbers in the record count from one, so the highest one equals the page count when the
    // last page carries text.
    EXPECT_EQ(lastPage, pages);
}

// --- the absorbance plot ---------------------------------------------------------------------

namespace {
// Builds a beam with a ripple of 0.1 percent around the level. Two beams of different level share
// the ripple, so their ratio is the same at each point, 1.01 for the levels 1.01 and 1.0.
CSingleBeam Beam(double level)
{
    CSingleBeam s;
    const int n = 9001;
    s.GetSourceParameters().Axis().SetFrequencyAxis(1.0, n, 500.0, 2);
    s.GetSourceParameters().Acquisition().SetDataKind(2);
    s.AllocateData(n);
    for (int i = 0; i < n; ++i) (*s.GetData())[static_cast<uint32_t>(i)] = level * (1.0 + 0.001 * std::sin(i * 0.37));
    s.GetScanHeader().SetScansCoAdded(32);
    s.SetComputed(1);
    return s;
}
} // namespace

TEST_F(NeaNoiseViewTest, TheAbsorbancePlotHasNothingBeforeTheSecondProcessedFrame)
{
    CNeaNoiseAbsorbanceView view;
    view.SetDocument(&document);
    EXPECT_EQ(view.GetGraphTitle(), "Nea Noise Absorbance");
    EXPECT_EQ(view.GetDataName(), "Nea Noise Absorbance");
    EXPECT_EQ(view.GetSpectrum(0), nullptr);

    // The view draws on the algorithm held by the document's execution, so the frames have to be
    // fed to that very instance. The cast gives null if another algorithm sits at the index.
    auto* nea = dynamic_cast<CNeaNoiseAlgorithm*>(
        document.Execution().GetSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex));
    ASSERT_NE(nea, nullptr);
    CSingleBeam first = Beam(1.0), second = Beam(1.01);
    // The first beam has no predecessor to be compared with, so it is kept for the next frame and
    // the view still has nothing to plot.
    nea->RunConcentrationDetermination(&first, nullptr, &first, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(view.GetSpectrum(0), nullptr);
    nea->RunConcentrationDetermination(&second, nullptr, &second, nullptr, nullptr, nullptr, nullptr);
    CSpectrum* absorbance = view.GetSpectrum(0);
    ASSERT_NE(absorbance, nullptr);
    // Compared by address: the view passes on the algorithm's own absorbance, not a copy of it.
    EXPECT_EQ(absorbance, nea->GetFrameToFrameAbsorbance(CShownReport()));

    view.resize(800, 500);
    view.show();
    view.OnInitialUpdate();
    ASSERT_TRUE(SaveArtifact(view.RenderToImage(), "nea_noise_absorbance_view.png"));
}
