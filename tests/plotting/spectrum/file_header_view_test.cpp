/*
 * Checks the text that the file header view formats and draws, and which file line each of two
 * interferogram views prints. FormatValues is tested on bare parameters, one indexed line at a
 * time. The drawing tests give a view its document, call OnInitialUpdate, draw it and then read
 * the recorded pieces, which come in the order title, label and value line by line, footnotes. The
 * index arithmetic relies on that order. The print test overrides DrawPrintHeader to catch the
 * arguments that reach it through DrawPageHeader.
 */
#include "plotting/spectrum/interferogram_file_header_view.h"
#include "plotting/spectrum/interferogram_view.h"

#include "tests/plotting/spectrum/spectrum_test_support.h"
#include "tests/plotting/text/text_layout_checks.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include "core/spectra/processing_source_parameters.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {
class CRecordedHeaderView : public CInterferogramFileHeaderView {
public:
    // Recording is switched on at construction, before a test draws anything, so the first drawing
    // is already captured; the title set here is the one expected after the file's path in the
    // first recorded piece.
    CRecordedHeaderView()
    {
        SetViewTitle("File Header");
        SetRecordTextOutput(true);
    }
};

// The value text of a line (index into the 45) as the view formats it.
QString ValueOf(CProcessingSourceParameters& p, int line) { return CInterferogramFileHeaderView::FormatValues(p)[line]; }
} // namespace

TEST(InterferogramFileHeaderView, CodesByNameAndOutOfRange)
{
    // One parameter set serves every case, so settings pile up from case to case. That does no
    // harm because a case sets its own value just before its own line is read.
    CProcessingSourceParameters p;
    struct Case {
        const char* name;
        std::function<void(CProcessingSourceParameters&)> set;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"collect mode 0", [](auto& q) { q.Acquisition().Instrument().SetCollectMode(0); }, 11, "Laboratory"},
        {"collect mode 4", [](auto& q) { q.Acquisition().Instrument().SetCollectMode(4); }, 11, "Air mobile"},
        {"collect mode 7", [](auto& q) { q.Acquisition().Instrument().SetCollectMode(7); }, 11, "7 (Unrecognized value)"},
        {"collect mode -1", [](auto& q) { q.Acquisition().Instrument().SetCollectMode(-1); }, 11, "-1 (Unrecognized value)"},
        {"integer type 3", [](auto& q) { q.Acquisition().Instrument().SetIntegerType(3); }, 12, "64 bit"},
        {"integer type 4", [](auto& q) { q.Acquisition().Instrument().SetIntegerType(4); }, 12, "4 (Unrecognized value)"},
        {"passive", [](auto& q) { q.Acquisition().Instrument().SetFtirMode(0); }, 25, "Passive"},
        {"FTIR mode 2", [](auto& q) { q.Acquisition().Instrument().SetFtirMode(2); }, 25, "2 (Unrecognized value)"},
        {"heavy snow", [](auto& q) { q.Acquisition().Weather().SetPrecipitation(9); }, 32, "Heavy snow"},
        {"precipitation 10", [](auto& q) { q.Acquisition().Weather().SetPrecipitation(10); }, 32, "10 (Unrecognized value)"},
        {"units PPB", [](auto& q) { q.Acquisition().CalibrationGas().SetCalibrationGasUnits(1); }, 39, "PPB"},
        {"units 3", [](auto& q) { q.Acquisition().CalibrationGas().SetCalibrationGasUnits(3); }, 39, "3 (Unrecognized value)"},
        {"weather entered by hand", [](auto& q) { q.Acquisition().Weather().SetUseManualWeather(1); }, 35, "False"},
        {"weather from the station", [](auto& q) { q.Acquisition().Weather().SetUseManualWeather(0); }, 35, "True"},
        {"positioner", [](auto& q) { q.Acquisition().Instrument().SetUsePositioner(1); }, 40, "True"},
        {"resolution", [](auto& q) { q.Axis().SetResolution(0.964); }, 14, "0.964000"},
        {"data interval", [](auto& q) { q.Acquisition().Instrument().SetDataInterval(120); }, 23, "120"},
        {"full scale voltage", [](auto& q) { q.Acquisition().Instrument().SetFullScaleVoltage(2.5f); }, 34, "2.500000"},
    };
    for (const Case& c : cases) {
        c.set(p);
        EXPECT_EQ(ValueOf(p, c.line).toStdString(), c.expected) << c.name;
    }
    EXPECT_EQ(CInterferogramFileHeaderView::FormatValues(p).size(), CInterferogramFileHeaderView::kLineCount);
}

TEST(InterferogramFileHeaderView, ListsEveryLineOnceInColumns)
{
    CTestSandbox box;
    CDemoFrameDocument document(1);
    CRecordedHeaderView view;
    view.SetDocument(&document);
    view.resize(700, 1400);
    view.OnInitialUpdate();
    DrawView(view, 700, 1400);
    const auto& out = view.GetRecordedText();
    const QStringList& labels = view.GetLabels();
    ASSERT_EQ(labels.size(), 45);
    EXPECT_EQ(labels[0], "File name: ");
    EXPECT_EQ(labels[44], "Original time zone: ");
    // Title, 45 labels with 44 values and 4 memo lines, 3 footnotes.
    ASSERT_EQ(out.size(), 1u + 45u + 44u + 4u + 3u);
    EXPECT_EQ(out[0].text, "/data/demo/demo0001.dat File Header");
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[0].y, 0);
    // The expected positions are computed from the view's own text font, so the test doesn't
    // depend on the metrics of a particular font.
    const QFontMetrics fm(view.GetScreenTextFont());
    int widest = 0;
    for (const QString& label : labels) widest = std::max(widest, fm.horizontalAdvance(label));
    // k walks through the recorded pieces, starting after the title at index 0. Each header line
    // moves it past one label and its values, so after the loop it stands at the first footnote: 1
    // + 45 + 44 + 4 = 94.
    size_t k = 1;
    int previousY = out[0].y;
    for (int line = 0; line < 45; ++line) {
        ASSERT_LT(k, out.size());
        EXPECT_EQ(out[k].text, labels[line]) << line;
        EXPECT_EQ(out[k].x, 10);
        // previousY is the height of the last value drawn, so the line after the memo has to start
        // below the memo's fourth line and not just below its label.
        EXPECT_GT(out[k].y, previousY) << line;
        const int y = out[k].y;
        ++k;
        const int values = line == 43 ? 4 : 1;
        for (int v = 0; v < values; ++v, ++k) {
            EXPECT_EQ(out[k].x, widest + 10) << line;
            EXPECT_EQ(out[k].y, y + v * fm.height()) << line;
        }
        previousY = out[k - 1].y;
    }
    EXPECT_EQ(out[1 + 2 * 11 + 1].text, "Ground stationary"); // collect mode of the demo header
    EXPECT_EQ(out[k - 3].text, "Made by the scene synthesiser"); // the memo's fourth line
    // One empty line, then the footnotes at x = 10.
    EXPECT_EQ(out[k].y, previousY + 2 * fm.height());
    EXPECT_EQ(out[k].text, "* These header components are populated for backward compatibility");
    EXPECT_EQ(out[k + 2].text, "   handled by Sorvane.");
    EXPECT_TRUE(view.GetNoticeText().isEmpty());
}

// After Options > Font... the value column moves to fit the labels in the new font.
TEST(InterferogramFileHeaderView, TheLabelColumnFitsTheFontChosen)
{
    CTestSandbox box;
    struct Case {
        const char* what;
        int height, weight, italic;
        const char* face;
    };
    // Heights are negative because they give the size in pixels: -24 has to come out as a pixel
    // size of 24.
    const Case cases[] = {
        {"large bold sans", -24, 700, 0, "DejaVu Sans"},
        {"serif italic", -18, 400, 1, "DejaVu Serif"},
        {"small mono", -9, 400, 0, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDemoFrameDocument document(1);
        CRecordedHeaderView view;
        view.SetDocument(&document);
        view.OnInitialUpdate();
        // The first drawing uses the font from before the command, so the second one has to move a
        // column that was already laid out.
        DrawView(view, 900, 2000);
        // The chooser stands in for the font dialog, and returning true accepts the font. It
        // captures the case by reference, so it must not be called after this iteration.
        view.SetFontChooser([&](CLogFont& font, QWidget*) {
            font.height = c.height;
            font.weight = c.weight;
            font.italic = c.italic;
            font.SetFaceName(c.face);
            return true;
        });
        ASSERT_TRUE(view.HandleCommand(ID_FONT));
        view.SetFontChooser(nullptr);
        // Without this the pieces of the first drawing would stay in front, and the indexes below
        // would read positions in the old font.
        view.ClearRecordedText();
        const QImage image = DrawView(view, 900, 2000);
        const auto& out = view.GetRecordedText();
        ASSERT_GT(out.size(), 45u);
        // Piece 1 is the first label and piece 2 its value, as the title takes index 0.
        EXPECT_EQ(out[1].font.pixelSize(), std::abs(c.height));
        const QFontMetrics fm(view.GetScreenTextFont());
        int widest = 0;
        for (const QString& label : view.GetLabels()) widest = std::max(widest, fm.horizontalAdvance(label));
        EXPECT_EQ(out[2].x, widest + 10) << "the first value stands right of the widest label";
        ExpectNoPiecesOverlapOnALine(out);
        if (c.height == -24) {
            EXPECT_TRUE(SaveArtifact(image.copy(0, 0, 900, 500), "file-header-large-font.png"));
        }
    }
}

TEST(InterferogramFileHeaderView, WithoutASourceOnlyTheNotice)
{
    CTestSandbox box;
    CFakeDataDocument empty;
    CRecordedHeaderView view;
    view.SetDocument(&empty);
    view.resize(500, 300);
    view.OnInitialUpdate();
    DrawView(view, 500, 300);
    EXPECT_TRUE(view.GetRecordedText().empty());
    EXPECT_EQ(view.GetNoticeText(), "No processing source file header available");
    // The notice is measured in the widget's own font, not in the screen text font used for the
    // header lines, and sits in the bottom right corner of the viewport.
    const QFontMetrics fm(view.font());
    const QRect client = view.viewport()->rect();
    EXPECT_EQ(view.GetNoticePosition(),
              QPoint(client.width() - fm.horizontalAdvance(view.GetNoticeText()), client.height() - fm.height()));
}

namespace {
// Records what DrawPrintHeader is given and paints nothing. The fields start at 0 and false, so
// the test also fails if the header is never asked for.
class CPrintBandView : public CInterferogramBackView {
public:
    int DrawPrintHeader(QPainter&, unsigned lines, bool withFrameNumber, const QFont*, bool draw) override
    {
        printedLines = lines;
        frameNumber = withFrameNumber;
        drawn = draw;
        return 0;
    }
    unsigned printedLines = 0;
    bool frameNumber = false;
    bool drawn = false;
};
class CSignalPrintBandView : public CInterferogramView {
public:
    int DrawPrintHeader(QPainter&, unsigned lines, bool, const QFont*, bool) override
    {
        printedLines = lines;
        return 0;
    }
    unsigned printedLines = 0;
};
} // namespace

// Both views are handed the two file line flags together, and each must pass on just its own: the
// background view BackgroundFileLine, the signal view SourceFileLine. The comparison is for
// equality, so a further flag left in the mask would fail too.
TEST(InterferogramView, ThePrintBandHoldsOneFileLine)
{
    TestApplication();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CPrintBandView background;
    background.DrawPageHeader(painter, CKavView::SourceFileLine | CKavView::BackgroundFileLine, true);
    EXPECT_EQ(background.printedLines, static_cast<unsigned>(CKavView::BackgroundFileLine));
    EXPECT_TRUE(background.frameNumber);
    EXPECT_TRUE(background.drawn);
    CSignalPrintBandView signal;
    signal.DrawPageHeader(painter, CKavView::SourceFileLine | CKavView::BackgroundFileLine, true);
    EXPECT_EQ(signal.printedLines, static_cast<unsigned>(CKavView::SourceFileLine));
}
