/*
 * Draws a table of mean, three-sigma and maximum concentrations per chemical for the averaging
 * windows that are on, or a single message when there is nothing to tabulate. Each drawing reads
 * the averaging engine afresh through the document, measures the column widths from the font, then
 * works down the page with one running y. Values are converted to the view's concentration units
 * as they are written. The same routine serves screen and printer, with gaps and heading adapted
 * to the page, and it ends by reporting the extent it used.
 */
#include "views/averaging/conc_history_view.h"

#include "view-document/data_view_document.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/number_format.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/display_element_colors.h"
#include "reports/averaging/concentration_averager.h"
#include "reports/averaging/mol_sums.h"
#include "reports/lookups/results_lookups.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {
QString Engineering(double value, int digits) { return QString::fromStdString(FormatEngineeringNotation(value, digits)); }
QString HourMinute(const CZonedTime& time) { return QString::fromStdString(time.Format("%H:%M")); }
} // namespace

CConcHistoryView::CConcHistoryView(QWidget* parent) : CConcentrationUnitsFontScrollView(parent) {}

// Looked up at each call, since the document's pointers hold only until its next update notice.
// Null without a document, or when the document is not a data document.
CConcentrationAverager* CConcHistoryView::GetAveraging() const
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetAveraging() : nullptr;
}

void CConcHistoryView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    int g = 3;
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    int top = 0;
    if (printing) {
        // The gap g is the unit of all spacing, so scaling it here scales the whole layout; abs
        // keeps it positive whatever sign the scaled height has.
        g = std::abs(ScaleFontHeightForPrinter(3, painter));
        const QFont heading = GetHeadingFont(painter);
        const QFontMetrics hm(heading, painter.device());
        const QString title = GetViewTitle();
        painter.setFont(heading);
        painter.drawText(painter.device()->width() / 2 - hm.horizontalAdvance(title), hm.ascent(), title);
        top = 3 * hm.height();
    } else {
        painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
        painter.setPen(ToQColor(DisplayColor(4)));
    }
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CConcentrationAverager* averaging = GetAveraging();
    // The message in force, and whether the page can be drawn.
    QString message = kDisabled;
    bool draw = false;
    bool inUse[2] = {false, false};
    // One computed average in a window that is on is enough to count as data. Results of a window
    // that is off are ignored, and with no engine or both windows off the message stays kDisabled.
    if (averaging && (averaging->IsOn(0) || averaging->IsOn(1))) {
        bool anyData = false;
        for (int w = 0; w < 2; ++w) {
            inUse[w] = averaging->IsOn(w);
            for (int c = 0; c < averaging->GetChemicalCount(); ++c)
                anyData = anyData || (inUse[w] && averaging->GetAverages(c).windows[static_cast<size_t>(w)].computed != 0);
        }
        if (!anyData)
            message = kNoData;
        else
            draw = averaging->GetChemicalCount() > 0 && !averaging->GetSums(0).name.empty() && document &&
                   document->GetResults();
    }
    // Past this block, averaging and document are known to be non-null and chemical 0 exists; the
    // table code relies on that without checking again.
    if (!draw) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics sm(system, painter.device());
        const QRect client = GetVisibleClientRect();
        const int previous = SetTextAlign(kAlignLeft);
        // QRect's right() and bottom() are the last pixels inside, so the + 1 puts the message
        // flush with the bottom right corner.
        OutputText(client.right() + 1 - sm.horizontalAdvance(message), client.bottom() + 1 - sm.height(), message, system,
                   painter);
        SetTextAlign(previous);
        m_text = message;
        return;
    }
    // m_text is non-empty only while a message stands in place of the table.
    m_text.clear();
    const CProcessingSourceParameters* source = document->GetProcessingSourceParameters();
    const int units = GetConcentrationUnits();
    // The molecular mass comes from the results header by chemical name. Without processing-source
    // parameters the value is shown unconverted.
    auto convert = [&](double v, const std::string& name) {
        const double mass = GetChemicalMolecularMass(name, document->GetResultHdr());
        return source ? source->Acquisition().ConvertConcentration(v, units, static_cast<float>(mass), name) : v;
    };
    QString unitsText, unitsFormat;
    GetConcentrationUnitsText(units, true, true, false, unitsText, unitsFormat);

    // Columns: the chemical column and three per window in use; the one window in use fills the
    // first set.
    std::vector<int> windows;
    // Maps a column set to its window index. With only the second window on, windows is {1}, so
    // set 0 shows window 1.
    for (int w = 0; w < 2; ++w)
        if (inUse[w]) windows.push_back(w);
    const int chemicals = averaging->GetChemicalCount();
    int nameWidth = fm.horizontalAdvance("Current Processing Interval:  ");
    for (int c = 0; c < chemicals; ++c)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(QString::fromStdString(averaging->GetSums(c).name) + "  "));
    const int unitsWidth = fm.horizontalAdvance(unitsText + "  ");
    // Sample strings stand for the longest expected entries; a column is also never narrower than
    // the units text written below its title.
    const int widths[3] = {std::max(fm.horizontalAdvance("777e-7  "), unitsWidth),
                           std::max(fm.horizontalAdvance("77e-7  "), unitsWidth),
                           std::max(fm.horizontalAdvance("777e-7 @ 11:00"), unitsWidth)};
    const int margin = 5 * g, indent = 8 * g;
    const int row = fm.height() + g;
    const int setWidth = widths[0] + widths[1] + widths[2];
    const int left = margin;
    const int right = left + indent + nameWidth + static_cast<int>(windows.size()) * setWidth;
    // Left edge of a column: column 2 of set 1 lies one setWidth plus widths[0] and widths[1]
    // beyond the start of set 0.
    auto columnX = [&](size_t set, int column) {
        int x = left + indent + nameWidth + static_cast<int>(set) * setWidth;
        for (int k = 0; k < column; ++k) x += widths[k];
        return x;
    };
    // The heading rows describe the windows, not one chemical, and take their durations and
    // periods from chemical 0.
    const CMolAvg& first = averaging->GetAverages(0);
    int y = top + g;
    // Text is drawn from y downwards and y then moves on by the font height plus g, so a rule at y
    // - g falls in the gap between two rows.
    auto headerRow = [&](const QString& label, const std::function<QString(int)>& entry) {
        OutputText(left + indent, y, label, font, painter);
        for (size_t s = 0; s < windows.size(); ++s) OutputText(columnX(s, 0), y, entry(windows[s]), font, painter);
        y += row;
    };
    painter.drawLine(left, y - g, right, y - g);
    headerRow("Averaging Duration:", [&](int w) {
        const CMolAvg::Window& a = first.windows[static_cast<size_t>(w)];
        return QString::asprintf(a.hours ? "%d  Hour Averages" : "%d  Minute Averages", a.averagingTime);
    });
    headerRow("Averaging Type:", [&](int w) {
        return averaging->GetType(w) == 1 ? QString(" Average Continuously") : QString("Average Only at Specified Times");
    });
    // Type 1 takes its interval from the engine's own window times; other types take the active
    // start and end recorded with the first chemical.
    headerRow("Current Processing Interval:", [&](int w) {
        if (averaging->GetType(w) == 1) {
            const CAveragingTimes& times = averaging->GetWindowTimes(w);
            return HourMinute(times.periodStart) + " to " + HourMinute(times.periodEnd);
        }
        return HourMinute(first.GetActiveStartTime(w)) + " to " + HourMinute(first.GetActiveEndTime(w));
    });
    headerRow("Current Data Period:", [&](int w) {
        return HourMinute(first.GetIntervalStartTime(w)) + " to " + HourMinute(first.GetIntervalEndTime(w));
    });
    painter.drawLine(left, y - g, right, y - g);
    // The vertical rules start at this line, below the heading rows, whose long texts run across
    // several columns.
    const int tableTop = y - g;

    OutputText(left + indent, y, "Chemical", font, painter);
    for (size_t s = 0; s < windows.size(); ++s) {
        OutputText(columnX(s, 0), y, "Mean", font, painter);
        OutputFormattedText(columnX(s, 1), y, "3s", " s", font, painter);
        OutputText(columnX(s, 2), y, "Maximum", font, painter);
    }
    y += row;
    painter.drawLine(left, y - g, right, y - g);
    for (size_t s = 0; s < windows.size(); ++s)
        for (int k = 0; k < 3; ++k) OutputText(columnX(s, k), y, unitsText, font, painter);
    y += row;
    painter.drawLine(left, y - g, right, y - g);

    for (int c = 0; c < chemicals; ++c) {
        const CMolAvg& averages = averaging->GetAverages(c);
        const std::string name = averaging->GetSums(c).name;
        OutputText(left + indent, y, QString::fromStdString(name), font, painter);
        for (size_t s = 0; s < windows.size(); ++s) {
            const CMolAvg::Window& a = averages.windows[static_cast<size_t>(windows[s])];
            // Only a computed value of exactly 1 fills the cells; otherwise they stay blank while
            // the chemical keeps its name and row.
            if (a.computed != 1) continue;
            // The "<" marks the mean alone; the sigma and maximum are written without it.
            OutputText(columnX(s, 0), y, (a.belowDetection ? "<" : "") + Engineering(convert(a.mean, name), 3), font,
                       painter);
            OutputText(columnX(s, 1), y, Engineering(convert(a.mean3Sigma, name), 2), font, painter);
            OutputText(columnX(s, 2), y,
                       Engineering(convert(a.maximum, name), 3) + " @ " + HourMinute(averages.GetMaximumTime(windows[s])),
                       font, painter);
        }
        y += row;
        painter.drawLine(left, y - g, right, y - g);
    }
    // Vertical rules of the chemical column and every window column.
    painter.drawLine(left, tableTop, left, y - g);
    painter.drawLine(columnX(0, 0) - g, tableTop, columnX(0, 0) - g, y - g);
    for (size_t s = 0; s < windows.size(); ++s)
        for (int k = 1; k <= 3; ++k) {
            // For k = 3 the rule takes the start of the next set, which is also the end of this
            // one. After the last set that position equals right, so the closing rule stands g to
            // the left of it.
            const int x = (k == 3 ? columnX(s + 1, 0) : columnX(s, k)) - g;
            painter.drawLine(x, tableTop, x, y - g);
        }
    y += g;
    OutputText(left, y, kFootnote, font, painter);
    y += row;
    m_width = right + margin;
    m_height = y + 4 * g;
    // The height is known only now, as it depends on the number of chemicals drawn.
    SetDrawnExtent(QSize(m_width, m_height));
    if (printing) DrawPrintHeader(painter, 3, true, nullptr, true);
}

CKavView* MakeConcHistoryView() { return new CConcHistoryView; }
