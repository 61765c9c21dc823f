/*
 * Draws the NEA noise results as a plot and as a table. The plot's GetSpectrum asks the document's
 * algorithm for its absorbance on each call and keeps no copy. The table's DrawView fetches the
 * results through FindResults, derives the column widths from the font, then works down the page
 * with a running y: title, headings, frame rows, statistics, vertical rules, closing line. Each
 * part starts where the one before ended, so their order matters. Screen and printer share this
 * path and differ in fonts, visible range and clipping.
 */
#include "analysis/nea/ui/nea_noise_view.h"

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/number_format.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "platform/user_report.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/spi/signal_processing_information.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// A font of the log font's face |h| + 4 high, without underline.
QFont TitleFontOf(const CLogFont& font, int height)
{
    CLogFont title = font;
    title.height = height;
    title.underline = 0;
    return title.ToQFont();
}

QString Engineering(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 3)); }
} // namespace

// --- the absorbance plot -----------------------------------------------------------------------

CSpectrum* CNeaNoiseAbsorbanceView::GetSpectrum(int)
{
    // A missing document, execution or algorithm each gives no spectrum, without a report; the
    // report is shown only once the algorithm has been asked.
    IDataViewDocument* document = DataDocument();
    CAlgorithmsExecution* execution = document ? document->GetAlgorithmsExecution() : nullptr;
    if (!execution) return nullptr;
    auto* nea = dynamic_cast<CNeaNoiseAlgorithm*>(execution->GetSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex));
    if (!nea) return nullptr;
    CUserReport report;
    const CAbsorbance* absorbance = nea->GetFrameToFrameAbsorbance(report);
    ShowUserReport(report);
    // The plot only reads the spectrum; the plotting interface takes it non-const.
    return const_cast<CAbsorbance*>(absorbance);
}

CKavView* MakeNeaNoiseAbsorbanceView(QWidget* parent) { return new CNeaNoiseAbsorbanceView(parent); }

// --- the table ---------------------------------------------------------------------------------

CNeaNoiseView::CNeaNoiseView(QWidget* parent) : CFontScrollView(parent)
{
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // title font has to be made here. The qualified name spells out that no further override is
    // called.
    CNeaNoiseView::CreateScreenFonts(GetLogFont());
}

CKavView* MakeNeaNoiseView(QWidget* parent) { return new CNeaNoiseView(parent); }

bool CNeaNoiseView::CreateScreenFonts(const CLogFont& font)
{
    if (!CFontScrollView::CreateScreenFonts(font)) return false;
    // The sign of the height is dropped before the 4 is added and then set to minus, so heights of
    // 12 and -12 both give -16.
    m_screenTitleFont = TitleFontOf(font, -(std::abs(font.height) + 4));
    return true;
}

bool CNeaNoiseView::CreatePrinterFonts(const CLogFont& font, QPainter& printer)
{
    if (!CFontScrollView::CreatePrinterFonts(font, printer)) return false;
    m_printerTitleFont = TitleFontOf(font, ScaleFontHeightForPrinter(-(std::abs(font.height) + 4), printer));
    // The 4 units are added before scaling, so the title keeps its proportion to the text on
    // paper.
    m_printerTitleFontMade = true;
    return true;
}

void CNeaNoiseView::DeleteScreenFonts()
{
    CFontScrollView::DeleteScreenFonts();
    m_screenTitleFont = QFont();
}

void CNeaNoiseView::DeletePrinterFonts()
{
    CFontScrollView::DeletePrinterFonts();
    m_printerTitleFont = QFont();
    m_printerTitleFontMade = false;
}

const QFont& CNeaNoiseView::GetTitleFont(const QPainter& painter) const
{
    // Falls back to the screen font when printing starts without a printer title font. The flag is
    // needed because a default QFont is a usable font and does not show that none was made.
    return IsPrinting(painter) && m_printerTitleFontMade ? m_printerTitleFont : m_screenTitleFont;
}

int CNeaNoiseView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    return DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, false, &GetTextFont(painter), false);
}

// Looks the results up anew on each call, so the view holds no pointer that could outlive them.
// Frames are shown from index 1, so a highest index below 1 counts as no results; past this check
// DrawView has at least one row.
const CNeaNoiseResults* CNeaNoiseView::FindResults() const
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    if (!document || !document->GetProcessingSource()) return nullptr;
    const CResults* record = document->GetResults();
    if (!record) return nullptr;
    const CNeaNoiseResults* results = GetNeaNoiseResults(*record);
    if (!results || results->GetHighestFrameIndex() < 1) return nullptr;
    return results;
}

void CNeaNoiseView::DrawView(QPainter& painter)
{
    const bool printing = IsPrinting(painter);
    const QPen oldPen = painter.pen();
    if (!printing) PaintTextWindowBackground(painter);
    // Reset before the early return below, so a drawing without results does not leave the
    // previous table's geometry behind. It also sets lastRowDrawn to -1, which the row loop relies
    // on.
    m_layout = CLayout();
    const QFont& font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());

    const CNeaNoiseResults* results = FindResults();
    if (!results) {
        const QFont system = QFont();
        const QFontMetrics sm(system, painter.device());
        const QRect client = printing ? QRect(0, 0, painter.device()->width(), painter.device()->height())
                                      : viewport()->rect();
        const QString text = kNoResultsText;
        OutputText(client.width() - sm.horizontalAdvance(text), client.height() - sm.height(), text, system, painter);
        painter.setPen(oldPen);
        return;
    }

    const CNeaNoiseAlgorithmParameters& regions = results->GetRegions();
    const int regionCount = regions.GetRegionCount();
    const int rowCount = results->GetHighestFrameIndex();
    // Width of a text with one blank on either side, in the table font.
    const auto blanked = [&](const QString& text) { return fm.horizontalAdvance(" " + text + " "); };

    // Column widths.
    int w0 = 0;
    for (const char* text : {"Frame", "Min", "Max", "Mean", "Std Dev"}) w0 = std::max(w0, blanked(text));
    // The sample number is negative with a negative exponent, to stand for a wide value; the loop
    // below widens the column further if a heading or unit needs more.
    int wd = fm.horizontalAdvance("  " + Engineering(-8.88888888e-23) + "  ");
    for (const char* text : {"Noise", "Bias", "Slope", "(mAU)", "(mAU/cm-1)"}) wd = std::max(wd, blanked(text));
    const int left = 5;
    // With w0 60, wd 90 and 2 regions the groups start at 65 and 335 and the table ends at 605,
    // which is also groupLeft(regionCount).
    const int tableRight = left + w0 + 3 * wd * regionCount;
    const int h = fm.height();
    // The 4 extra units are split by the y + 2 used for the texts: two above and two below.
    const int rowHeight = h + 4;
    m_layout.firstColumnWidth = w0;
    m_layout.dataColumnWidth = wd;
    m_layout.columnCount = 1 + 3 * regionCount;
    m_layout.rowCount = rowCount;
    m_layout.tableRight = tableRight;
    const auto groupLeft = [&](int i) { return left + w0 + 3 * wd * i; };
    const auto centred = [&](int columnLeft, int width, int y, const QString& text) {
        OutputText(columnLeft + (width - fm.horizontalAdvance(text)) / 2, y, text, font, painter);
    };
    const auto rule = [&](int y) { DrawLine(y, y, left, tableRight, painter); };

    // Title and region titles.
    const QFont& titleFont = GetTitleFont(painter);
    const int titleHeight = OutputText(5, 0, kTitle, titleFont, painter);
    const int top = titleHeight + h;
    for (int i = 0; i < regionCount; ++i) {
        const CNeaNoiseRegion* region = regions.GetRegion(i);
        // The casts drop any fraction instead of rounding, so a limit of 2199.9 is shown as 2199.
        const QString text = QString::asprintf("Region %d: %4d to %4d cm-1", i + 1, static_cast<int>(region->GetStart()),
                                               static_cast<int>(region->GetEnd()));
        centred(groupLeft(i), 3 * wd, top + 2, text);
    }
    int y = top + rowHeight;
    rule(y);

    // Headings and units.
    centred(left, w0, y + 2, "Frame");
    for (int i = 0; i < regionCount; ++i) {
        centred(groupLeft(i), wd, y + 2, "Noise");
        centred(groupLeft(i) + wd, wd, y + 2, "Bias");
        centred(groupLeft(i) + 2 * wd, wd, y + 2, "Slope");
    }
    y += rowHeight;
    struct CUnit {
        const char* text;
        const char* format;
    };
    static const CUnit units[3] = {{"(mAU)", " m   "}, {"(mAU)", "     "}, {"(mAU/cm-1)", " m        "}};
    for (int i = 0; i < regionCount; ++i)
        for (int c = 0; c < 3; ++c) {
            // Measured with the same text, format and font as the output below, so the centring
            // fits what is drawn.
            QSize size;
            MeasureFormattedText(size, units[c].text, units[c].format, font, painter);
            OutputFormattedText(groupLeft(i) + c * wd + (wd - size.width()) / 2, y + 2, units[c].text, units[c].format,
                                font, painter);
        }
    y += rowHeight;
    rule(y);

    // Frame rows: only those inside the visible area or the page are drawn.
    const int rowsTop = y;
    int visibleTop, visibleBottom;
    if (printing) {
        visibleTop = GetPageTop();
        visibleBottom = GetPageTop() + GetPrintPageSize().height();
    } else {
        const QRect visible = GetVisibleClientRect();
        visibleTop = visible.top();
        // QRect::bottom() is the last row of pixels inside the rectangle; adding 1 makes the limit
        // exclusive, like the one for printing.
        visibleBottom = visible.bottom() + 1;
    }
    // One row of margin is kept at each end, for rows cut by the edge. With rowsTop 100, rowHeight
    // 20 and a visible range of 500 to 900, firstRow is 400 / 20 - 1 = 19 and endRow is 800 / 20 +
    // 1 = 41, so rows 19 to 40 are drawn. The clamp gives an empty loop when the view lies well
    // below the rows.
    const int firstRow = std::clamp((visibleTop - rowsTop) / rowHeight - 1, 0, rowCount);
    const int endRow = std::clamp((visibleBottom - rowsTop) / rowHeight + 1, 0, rowCount);
    // Draws the three values of each region on one line; valueOf gives the triple of region i, and
    // null leaves its cells blank. Frame rows and statistics share it, which keeps them in the
    // same columns.
    const auto drawTriples = [&](int rowY, const auto& valueOf) {
        for (int i = 0; i < regionCount; ++i) {
            const CNeaNoiseRegionOutput* value = valueOf(i);
            if (!value) continue;
            centred(groupLeft(i), wd, rowY + 2, Engineering(value->noise));
            centred(groupLeft(i) + wd, wd, rowY + 2, Engineering(value->bias));
            centred(groupLeft(i) + 2 * wd, wd, rowY + 2, Engineering(value->slope));
        }
    };
    for (int row = firstRow; row < endRow; ++row) {
        // Rows count from 0 and frames from 1. A frame without an output still gets its number and
        // its rule.
        const int k = row + 1;
        const int rowY = rowsTop + row * rowHeight;
        centred(left, w0, rowY + 2, QString::asprintf("%4d", k));
        if (const CNeaNoiseOutput* output = results->GetFrameOutput(k))
            drawTriples(rowY, [&](int i) { return output->GetRegionOutput(i); });
        rule(rowY + rowHeight);
        // lastRowDrawn is still -1 only in the first pass, so this must stay ahead of the
        // assignment below.
        if (m_layout.lastRowDrawn < 0) m_layout.firstRowDrawn = row;
        m_layout.lastRowDrawn = row;
    }
    // Taken from the row count, not from the last row drawn, or the statistics would shift with
    // scrolling: 1000 rows of 20 from 100 end at 20100. The extent passed on is a strip one text
    // line high whose bottom is that position.
    y = rowsTop + rowCount * rowHeight;
    GrowDrawnExtent(left, y - h, QSize(tableRight - left, h));

    // Statistics, when some frame has an output.
    bool anyOutput = false;
    // Stops at the first output found; only a run without any is scanned to its end.
    for (int k = 1; k <= rowCount && !anyOutput; ++k) anyOutput = results->GetFrameOutput(k) != nullptr;
    if (anyOutput) {
        using Getter = const CNeaNoiseRegionOutput* (CNeaNoiseResults::*)(int) const;
        // Pointers to member functions let the four statistics share one loop; their order here is
        // the order of the rows.
        const std::pair<const char*, Getter> statistics[4] = {{"Min", &CNeaNoiseResults::GetMinimum},
                                                              {"Max", &CNeaNoiseResults::GetMaximum},
                                                              {"Mean", &CNeaNoiseResults::GetMean},
                                                              {"Std Dev", &CNeaNoiseResults::GetStandardDeviation}};
        for (const auto& [label, getter] : statistics) {
            centred(left, w0, y + 2, label);
            // The init-capture copies getter because a structured binding cannot be captured
            // directly before C++20.
            drawTriples(y, [&, getter = getter](int i) { return (results->*getter)(i); });
            y += rowHeight;
            rule(y);
        }
    }

    // Vertical rules from the region title line to the last rule: at the left edge of each group,
    // between its columns and at the table's right edge.
    const auto vertical = [&](int x, int from) {
        // y is captured by reference and now lies at the last rule, so the vertical rules have to
        // be drawn after the statistics and before y is changed again.
        int to = y;
        if (printing) {
            from = std::max(from, GetPageTop());
            to = std::min(to, GetPageTop() + GetPrintPageSize().height() - 1);
            if (from > to) return;
        } else {
            // Clips the rule to the visible part with one unit to spare at each end, so a table of
            // many thousand rows does not need lines of its full height; a rule wholly outside is
            // skipped.
            from = std::max(from, visibleTop - 1);
            to = std::min(to, visibleBottom + 1);
            if (from > to) return;
        }
        painter.drawLine(x, from, x, to);
    };
    // The column borders inside a group start under its region title.
    for (int i = 0; i < regionCount; ++i)
        for (int c = 0; c < 3; ++c) vertical(groupLeft(i) + c * wd, c == 0 ? top : top + rowHeight);
    // The loop draws only left edges of columns, so the right border of the last group is still to
    // be drawn; without regions this is the sole vertical rule.
    vertical(tableRight, top);

    // The frames the statistics cover.
    OutputText(left, y + h, QString::asprintf("The statistics values are for frames 1 through %d.", results->GetCurrentFrame()),
               font, painter);

    if (printing)
        DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, false, &font, true);
    else
        painter.setPen(oldPen);
}
