/*
 * Draws the concentration history as a table, on the screen and on printed pages, from the history
 * and the chemical list that the document hands out. Column widths are measured first and kept in
 * the view; drawing then places the headers, cells and rules from them. For print, the page count
 * fixes the rows per page, and drawing turns the current page number back into a group of columns
 * and a range of rows. The screen instead takes its first row from the scroll position and reports
 * the size of the whole table at the end.
 */
#include "views/history/concentration_history_text_view.h"

#include "view-document/data_view_document.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/selected_time_zone.h"
#include "core/time/zoned_time.h"
#include "core/util/number_format.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/display_element_colors.h"
#include "core/results/concentration_history.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The cells and the sample text that sizes the columns share this format, so a change here alters
// both together.
QString Engineering(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 2)); }
} // namespace

CConcentrationHistoryTextView::CConcentrationHistoryTextView(QWidget* parent)
    : CConcentrationUnitsFontLargeScrollView(parent)
{
    // The loop covers every kind numbered between the two ends, so a kind put between them in the
    // enumeration is turned off as well.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    SetViewStyleOffered(true);
}

std::vector<std::string>* CConcentrationHistoryTextView::GetDisplayedChemicals()
{
    // The cast gives null for no document as well as for one of another type; callers test the
    // pointer before they use the list.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? &document->GetDisplayedChemicals(kHistoryTableDisplay) : nullptr;
}

CConcentrationHistory* CConcentrationHistoryTextView::GetConcentrationHistory()
{
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetConcentrationHistory() : nullptr;
}

QString CConcentrationHistoryTextView::CellText(const std::string& name, int frame)
{
    CConcentrationHistory* history = GetConcentrationHistory();
    if (!history) return kNoData;
    const CConcentrationHistoryChemicalInformation* entry = history->GetChemicalFrameInformation(name, frame);
    const CConcentrationHistoryFrameData* data = history->GetFrameData(frame);
    // An excluded entry shows no data whatever the settings are. A frame whose record is missing
    // or not valid is hidden too, unless low confidence data is displayed; then the entry alone
    // decides.
    if (!entry || entry->exclusion || ((!data || !data->valid) && !GetDisplayLowConfidenceData())) return kNoData;
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const int units = GetConcentrationUnits();
    const float mass = history->GetMolecularMass(name);
    // Without source parameters the stored values pass through unchanged.
    auto convert = [&](double v) { return source ? source->Acquisition().ConvertConcentration(v, units, mass, name) : v; };
    const double c = convert(entry->concentration);
    const double d = convert(entry->detectionLimit);
    const double u = convert(entry->uncertainty);
    // The stored values are compared before conversion, so the chosen units cannot change the
    // outcome. A concentration equal to its limit counts as detected.
    const bool below = entry->concentration < entry->detectionLimit;
    // This style writes the value alone, to three significant digits: 0.012345 becomes 0.0123.
    if (GetViewStyle() == 1) return below ? GetNotDetectedText() : QString::asprintf("%.3g", c);
    // Below the limit, the limit stands in for the value: concentration 3, limit 5 and uncertainty
    // 1 give the 5 behind a less-than sign, then the 1. The 3 is not shown.
    return (below ? "<" + Engineering(d) : Engineering(c)) + " ± " + Engineering(u);
}

QString CConcentrationHistoryTextView::ZoneText(const CConcentrationHistory& history) const
{
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    // The zone text is formatted for the time of the first kept frame. Without that frame or the
    // source parameters, blanks fill the header cell.
    const CConcentrationHistoryFrameData* data = history.GetFrameData(history.GetFirstFrame());
    if (!source || !data) return "    ";
    const CTimeZone zone = TimeZoneFor(Services().timeZone, source->Acquisition().GetDataTimeZoneInfo());
    return QString::fromStdString(CZonedTime(data->time, zone).Format("  %z  "));
}

QString CConcentrationHistoryTextView::To16Text(const std::string& name, const CConcentrationHistory& history)
{
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const CConcentrationHistoryChemicalHistory* chemical = history.LookupChemical(name);
    // The limit comes from the chemical's history as a whole, not from one frame, and a chemical
    // the history does not know starts from 0.0.
    double limit = chemical ? chemical->detectionLimit : 0.0;
    if (source) limit = source->Acquisition().ConvertConcentration(limit, GetConcentrationUnits(), history.GetMolecularMass(name), name);
    return QString::asprintf(" TO-16 DL: %.2f ", limit);
}

int CConcentrationHistoryTextView::LineHeight(QPainter& painter) const
{
    // The height is held at 1 or more because the paging and scrolling sums divide by it.
    const QFontMetrics fm(GetTextFont(painter), painter.device());
    return std::max(1, fm.height());
}

// Fills the widths in a fixed order: frame number, time, then one column per displayed chemical,
// so chemical n stands at index n + 2. Page counting and drawing both call it with their own
// painter, since the widths depend on that painter's device.
void CConcentrationHistoryTextView::ComputeColumns(QPainter& painter, const std::vector<std::string>& displayed,
                                                   bool printing)
{
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    CConcentrationHistory* history = GetConcentrationHistory();
    m_columnWidths.clear();
    m_columnWidths.push_back(std::max(fm.horizontalAdvance("Frame"), fm.horizontalAdvance(QString::asprintf(" %10d  ", 32767))));
    // A fixed time in the format of the rows sizes this column, so its width does not depend on
    // the times in the history.
    const QString sampleTime = "  " + QString::fromStdString(CZonedTime(2027, 5, 27, 23, 37, 37, 0, CTimeZone()).Format("%m/%d/%y %H:%M:%S")) + "  ";
    m_columnWidths.push_back(std::max({fm.horizontalAdvance("Time"), fm.horizontalAdvance(history ? ZoneText(*history) : ""),
                                       fm.horizontalAdvance(sampleTime)}));
    QString unitsText, unitsFormat;
    GetConcentrationUnitsText(GetConcentrationUnits(), true, true, false, unitsText, unitsFormat);
    // The widest form of a cell is measured with fixed numbers, limit sign and uncertainty
    // included, so the columns keep their width as new values come in.
    const QString sampleValue = "   <" + Engineering(8.88888888888888e28) + " ± " + Engineering(8.88888888888888e28) + "   ";
    for (const std::string& name : displayed) {
        int w = std::max({fm.horizontalAdvance(sampleValue), fm.horizontalAdvance(kNoData), fm.horizontalAdvance(unitsText),
                          fm.horizontalAdvance(" " + QString::fromStdString(name) + " ")});
        // Only this style has the third header row, so only here may its text widen the column.
        if (GetViewStyle() == 1 && history) w = std::max(w, fm.horizontalAdvance(To16Text(name, *history)));
        m_columnWidths.push_back(w);
    }
    // Column pages: a column that would pass the printable width starts a new page.
    m_columnPage.assign(m_columnWidths.size(), 0);
    // On the screen this stays at one page, and every column keeps page 0.
    m_columnPages = 1;
    if (printing) {
        const int width = painter.device()->width();
        int x = kLeftMargin;
        for (size_t i = 0; i < m_columnWidths.size(); ++i) {
            // With a width of 1000 and columns of 200, 300, 400 and 350, the left edge goes 10,
            // 210, 510, 910; 910 + 350 passes 1000, so the fourth column opens page 2 at 10. The
            // second test keeps a column wider than the paper from leaving an empty page before
            // it.
            if (x + m_columnWidths[i] > width && x > kLeftMargin) {
                ++m_columnPages;
                x = kLeftMargin;
            }
            m_columnPage[i] = m_columnPages - 1;
            x += m_columnWidths[i];
        }
    }
}

int CConcentrationHistoryTextView::DrawPrintHeader(QPainter& painter, unsigned, bool, const QFont*, bool draw)
{
    // The footer of a printed page: the results file path and the page number, in 10 points.
    QFont font = GetTextFont(painter);
    font.setPointSize(10);
    const QFontMetrics fm(font, painter.device());
    const int height = static_cast<int>(1.25 * fm.height());
    // With drawing off only the height is wanted; a font height of 16 gives 20.
    if (!draw || !painter.device()) return height;
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const QString path = document ? QString::fromStdString(document->GetResultsFileName()) : QString();
    const QString page = QString::asprintf("Page %u", static_cast<unsigned>(GetCurrentPage()));
    const int y = painter.device()->height() - height;
    // The caller's font is put back afterwards, because the footer changes the painter's own font.
    const QFont previous = painter.font();
    painter.setFont(font);
    painter.drawText(kLeftMargin, y + fm.ascent(), path);
    painter.drawText(painter.device()->width() - kLeftMargin - fm.horizontalAdvance(page), y + fm.ascent(), page);
    painter.setFont(previous);
    return height;
}

int CConcentrationHistoryTextView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    // Only measures the footer. DrawView paints it at the end of each printed page, so painting
    // here as well would repeat it.
    return DrawPrintHeader(painter, 0, false, nullptr, false);
}

int CConcentrationHistoryTextView::GetPrintPageCount(QPainter& painter, CPrintInfo&)
{
    CConcentrationHistory* history = GetConcentrationHistory();
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    // One page is still needed for the message that no history is available.
    if (!history || !displayed) return 1;
    // The sort has to run before the columns are measured, because the measuring reads this list.
    if (displayed->empty()) ApplySortKind();
    ComputeColumns(painter, *displayed, true);
    const int line = LineHeight(painter);
    // Two lines for the title and the header rows come off the page: a height of 1000, lines of 20
    // and two header rows leave (1000 - 40) / 20 - 2 = 46 rows.
    const int pageHeight = GetPrintPageSize().height();
    // A font too large for a page still prints one row on each.
    m_rowsPerPage = std::max(1, (pageHeight - 2 * line) / line - GetHeaderRowCount());
    const int frames = history->GetFrameSlotCount();
    // Rounds up: 100 frames at 46 rows give 145 / 46 = 3 pages. No frames would give 0, so one
    // page is kept for the headers.
    const int rowPages = std::max(1, (frames + m_rowsPerPage - 1) / m_rowsPerPage);
    return rowPages * m_columnPages;
}

void CConcentrationHistoryTextView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    CConcentrationHistory* history = GetConcentrationHistory();
    std::vector<std::string>* displayedList = GetDisplayedChemicals();
    // Only the screen gets the background and text colours of the display; a printed page keeps
    // the painter's own.
    if (!printing) {
        painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
        painter.setPen(ToQColor(DisplayColor(4)));
    }
    if (!history || history->GetNames().empty() || !displayedList) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics fm(system, painter.device());
        const QRect client = GetVisibleClientRect();
        // The alignment is a state of the view that outlives this call, so the former one is put
        // back after the text.
        const int previous = SetTextAlign(kAlignLeft);
        OutputText(client.right() + 1 - fm.horizontalAdvance(kNoHistory), client.bottom() + 1 - fm.height(), kNoHistory,
                   system, painter);
        SetTextAlign(previous);
        return;
    }
    if (displayedList->empty()) ApplySortKind();
    // Copied after the sort, so that the names and the measured columns keep the same order
    // through the whole drawing.
    const std::vector<std::string> displayed = *displayedList;
    ComputeColumns(painter, displayed, printing);
    const QFont font = GetTextFont(painter);
    const int line = LineHeight(painter);
    const int headerRows = GetHeaderRowCount();
    const int frames = history->GetFrameSlotCount();
    const int firstKept = history->GetFirstFrame();

    // Which rows and columns: on the screen all columns from the vertical position's row; on a
    // page its column page and its rows.
    int columnPage = -1, firstRow = 0, rowCount = frames;
    int y = 0;
    if (printing) {
        // Pages count from 1, and all column pages of one row range come before the next range.
        // With two column pages and 46 rows, page 4 has index 3: column page 3 % 2 = 1 and first
        // row 3 / 2 * 46 = 46.
        const int page = std::max(1, GetCurrentPage()) - 1;
        columnPage = page % m_columnPages;
        // The count is 0 until the pages have been counted, and a page drawn before that still
        // gets one row.
        m_rowsPerPage = std::max(1, m_rowsPerPage);
        firstRow = (page / m_columnPages) * m_rowsPerPage;
        // The last range may be short: from row 92 of 100 only 8 rows are left.
        rowCount = std::min(m_rowsPerPage, frames - firstRow);
        const QFont heading = GetHeadingFont(painter);
        const QFontMetrics hm(heading, painter.device());
        painter.setFont(heading);
        painter.drawText(kLeftMargin, 10 + hm.ascent(), kTitle);
        // These are the same two lines that the page count takes off for the title.
        y = 2 * line;
    } else {
        // Scrolling down moves by whole rows: position 130 with lines of 20 starts at row 6. The
        // header is drawn at the top of the window for any vertical position.
        firstRow = std::min(frames, GetPosition().y() / line);
        rowCount = frames - firstRow;
    }

    std::vector<int> lefts;
    std::vector<size_t> columns;
    int x = kLeftMargin;
    for (size_t i = 0; i < m_columnWidths.size(); ++i) {
        if (columnPage >= 0 && m_columnPage[i] != columnPage) continue;
        if (columnPage >= 0 && lefts.empty()) x = kLeftMargin;
        lefts.push_back(x);
        columns.push_back(i);
        x += m_columnWidths[i];
    }
    const int right = x;
    // Horizontal scrolling shifts the painter instead, so the column positions stay in contents
    // coordinates and can be compared with the scroll position.
    const int shiftX = printing ? 0 : -GetPosition().x();
    painter.save();
    painter.translate(shiftX, 0);

    // On the screen only the columns inside the visible width are written (a month's table is
    // far wider than a window); the rules are drawn for all of them.
    const int visibleLeft = printing ? std::numeric_limits<int>::min() : GetPosition().x();
    const int visibleRight = printing ? std::numeric_limits<int>::max() : visibleLeft + GetVisibleClientRect().width();
    auto shown = [&](size_t c) {
        return lefts[c] + m_columnWidths[columns[c]] >= visibleLeft && lefts[c] <= visibleRight;
    };
    auto centred = [&](size_t c, int rowY, const QString& text) {
        const int previous = SetTextAlign(kAlignCenter);
        OutputText(lefts[c] + m_columnWidths[columns[c]] / 2, rowY, text, font, painter);
        SetTextAlign(previous);
    };
    QString unitsText, unitsFormat;
    GetConcentrationUnitsText(GetConcentrationUnits(), true, true, false, unitsText, unitsFormat);
    const int headerTop = y;
    painter.drawLine(kLeftMargin, y, right, y);
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!shown(c)) continue;
        const size_t i = columns[c];
        if (i == 0) {
            centred(c, y, "Frame");
        } else if (i == 1) {
            centred(c, y, "Time");
            centred(c, y + line, ZoneText(*history));
        } else {
            // The first two columns are the frame and the time, so the chemicals start at index 2.
            const std::string& name = displayed[i - 2];
            centred(c, y, QString::fromStdString(name));
            centred(c, y + line, unitsText);
            if (headerRows == 3) centred(c, y + 2 * line, To16Text(name, *history));
        }
    }
    y += headerRows * line;
    painter.drawLine(kLeftMargin, y, right, y);

    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document ? document->GetProcessingSourceParameters() : nullptr;
    const CTimeZone zone = source ? TimeZoneFor(Services().timeZone, source->Acquisition().GetDataTimeZoneInfo()) : CTimeZone();
    const int visibleBottom = printing ? painter.device()->height() : GetVisibleClientRect().height();
    int drawnRows = 0;
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        // Rows stop before the vertical coordinate passes 32767, and on the screen also below the
        // window, so a long history costs only its visible rows.
        if (y + line > 32767 || (!printing && y > visibleBottom)) break;
        // Rows count from 0 but frames from the first one kept: with 500 kept first, row 3 is
        // frame 503.
        const int frame = firstKept + row;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!shown(c)) continue;
            const size_t i = columns[c];
            QString text;
            if (i == 0) {
                text = QString::asprintf("%10d", frame);
            } else if (i == 1) {
                const CConcentrationHistoryFrameData* data = history->GetFrameData(frame);
                // A frame without a record keeps its row and number, with the time left blank.
                text = data ? QString::fromStdString(CZonedTime(data->time, zone).Format("%m/%d/%y %H:%M:%S")) : QString();
            } else {
                text = CellText(displayed[i - 2], frame);
            }
            centred(c, y, text);
        }
        y += line;
        ++drawnRows;
    }
    // The closing rule is drawn only under the last kept frame; a table that goes on below or on
    // another page stays open.
    const bool lastKept = firstRow + drawnRows >= frames;
    if (lastKept) painter.drawLine(kLeftMargin, y, right, y);
    for (size_t c = 0; c < columns.size(); ++c) {
        const int edge = lefts[c] + m_columnWidths[columns[c]];
        painter.drawLine(edge, headerTop, edge, y);
    }
    painter.drawLine(kLeftMargin, headerTop, kLeftMargin, y);
    painter.restore();

    if (printing) {
        DrawPrintHeader(painter, 0, false, nullptr, true);
    } else {
        // Rounds the content height to whole lines: lines of 20, two header rows and 100 frames
        // give (103 * 20 + 9) / 20, floored to 103, so 2070 with the margin. All frames count, not
        // only the rows drawn, so the scroll range covers the whole table.
        const int total = line * static_cast<int>(std::floor(((headerRows + frames + 1) * line + 9.0) / line)) + 10;
        SetDrawnContentSize(QSize(right + 10, total));
    }
}

CKavView* MakeConcentrationHistoryTextView() { return new CConcentrationHistoryTextView; }
