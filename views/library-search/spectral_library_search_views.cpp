/*
 * Shows the library search results of the document's current frame as a chart and as a sortable,
 * printable table, and their course over the frames as a history graph. The views read results
 * from the document when they need them, so a missing document, frame or results block is an
 * ordinary case that the lookups answer with null or false. Raw scan updates are ignored by all
 * three views. The table's list holds no texts: its model calls back for a cell, and the sorted
 * row order leads from the row to a result, so an update sorts before it sets the row count.
 * Printing first divides columns and rows among pages, and drawing a page depends on those
 * numbers.
 */
#include "views/library-search/spectral_library_search_views.h"

#include "analysis/library-search/spectral_library_search_results.h"
#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/number_format.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"
#include "core/results/concentration_history.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// Gives null both when the view has no document and when its document is of another kind, so
// callers test the pointer before use.
IDataViewDocument* DataDocumentOf(const CKavView& view) { return dynamic_cast<IDataViewDocument*>(view.GetDocument()); }

// The current frame's library search results, when the record holds them.
const CSpectralLibrarySearchResults* LibraryResults(const CResults* record)
{
    // The flag is tested before the block is fetched, so a record without search results gives
    // null here, as does a null record.
    if (!record || !record->IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch)) return nullptr;
    return record->GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
}

QString Eng3(double value) { return QString::fromStdString(FormatEngineeringNotation(value, 3)); }
} // namespace

// --- graphic view ------------------------------------------------------------------------------

CSpectralLibrarySearchGraphicView::CSpectralLibrarySearchGraphicView(QWidget* parent) : CCurrentInterceptsView(parent)
{
    SetSortKind(kSortConcentrationGof);
    EnableSortKind(kSortPercentOfTrigger, false);
    // Bars, three-dimensional bars and error ranges; not the percent-of-trigger chart.
    SetOfferedDisplayTypes((1u << k2dBars) | (1u << k3dBars) | (1u << kErrorRange));
    SetSignedValues(true);
}

CKavView* MakeSpectralLibrarySearchGraphicView() { return new CSpectralLibrarySearchGraphicView; }

// Refills the document's own list of displayed chemicals in place, then repaints. When the frame
// has no search results the list keeps its former names, but the repaint still happens.
void CSpectralLibrarySearchGraphicView::OnUpdate(IDocumentObserver*, EUpdateHint hint)
{
    if (hint == EUpdateHint::kRawScan) return;
    if (std::vector<std::string>* displayed = GetDisplayedChemicals()) FindAvailableChemicals(*displayed);
    viewport()->update();
}

std::vector<std::string>* CSpectralLibrarySearchGraphicView::GetDisplayedChemicals()
{
    IDataViewDocument* document = DataDocumentOf(*this);
    return document ? &document->GetDisplayedChemicals(kLibrarySearchDisplay) : nullptr;
}

// Returns false without touching the names when there is nothing to read, and true once they have
// been replaced. An empty list with true therefore means that the frame was searched and nothing
// was detected.
bool CSpectralLibrarySearchGraphicView::FindAvailableChemicals(std::vector<std::string>& names)
{
    const std::function<double()>& magnitude = Services().librarySearchMagnitude;
    IDataViewDocument* document = DataDocumentOf(*this);
    // The magnitude service is tested first because calling an empty std::function throws.
    if (!magnitude || !document || !document->HasCurrentFrame()) return false;
    CResults* record = document->GetResults();
    if (!LibraryResults(record)) return false;
    // Cleared only after the checks have passed: the caller may have handed in the document's own
    // displayed list, which a failed lookup must not empty.
    names.clear();
    GetDetectedLibraryChemicals(*record, magnitude(), GetDisplayLowConfidenceData() != 0, names);
    return true;
}

void CSpectralLibrarySearchGraphicView::GetAvailableChemicals(std::vector<std::string>& names)
{
    FindAvailableChemicals(names);
}

// Applies the rules for hiding a result in one place: the value, the uncertainty and the detection
// flag of a bar all come through here, so they agree on whether the chemical has anything to show.
const CClsResult* CSpectralLibrarySearchGraphicView::ShownResult(const std::string& name)
{
    IDataViewDocument* document = DataDocumentOf(*this);
    CResults* record = document ? document->GetResults() : nullptr;
    const CSpectralLibrarySearchResults* results = LibraryResults(record);
    if (!results) return nullptr;
    const CClsResult* result = results->FindChemical(name);
    if (!result || result->m_invalid != 0) return nullptr;
    // Low confidence belongs to the whole frame, so with the option off every chemical of such a
    // frame is hidden.
    if (!GetDisplayLowConfidenceData() && IsLowConfidenceFrame(*record)) return nullptr;
    return result;
}

double CSpectralLibrarySearchGraphicView::GetChemicalConcentration(const std::string& name)
{
    const CClsResult* result = ShownResult(name);
    return result ? result->m_concentration : 0.0;
}

double CSpectralLibrarySearchGraphicView::GetChemicalUncertainty(const std::string& name)
{
    const CClsResult* result = ShownResult(name);
    return result ? result->m_uncertainty : 0.0;
}

int CSpectralLibrarySearchGraphicView::GetChemicalBelowDetectionLimit(const std::string& name)
{
    const CClsResult* result = ShownResult(name);
    // A chemical without a shown result counts as below the detection limit, which matches the
    // zero concentration and zero uncertainty given for it.
    return result ? result->m_belowDetectionLimit : 1;
}

bool CSpectralLibrarySearchGraphicView::HasResults()
{
    IDataViewDocument* document = DataDocumentOf(*this);
    return document && LibraryResults(document->GetResults()) != nullptr;
}

// Copies the result into a member and returns its address, so the next successful call overwrites
// what an earlier pointer shows; callers must not keep two results at once. Unlike ShownResult it
// does not hide invalid or low confidence results, but passes the invalid flag on.
const CArbitratedResult* CSpectralLibrarySearchGraphicView::GetChemicalResult(const std::string& name)
{
    IDataViewDocument* document = DataDocumentOf(*this);
    const CSpectralLibrarySearchResults* results = document ? LibraryResults(document->GetResults()) : nullptr;
    const CClsResult* result = results ? results->FindChemical(name) : nullptr;
    if (!result) return nullptr;
    m_result = CArbitratedResult(name, result->m_concentration, result->m_uncertainty, result->m_detectionLimit,
                                 result->m_belowDetectionLimit, result->m_invalid, result->m_saturated);
    return &m_result;
}

// --- history view ------------------------------------------------------------------------------

CSpectralLibrarySearchHistoryGraphicView::CSpectralLibrarySearchHistoryGraphicView(QWidget* parent)
    : CConcentrationHistoryView(parent)
{
    // Both ends of the value axis move, so that negative values can be shown.
    SetValueAxisMode(1);
}

CKavView* MakeSpectralLibrarySearchHistoryGraphicView() { return new CSpectralLibrarySearchHistoryGraphicView; }

std::vector<std::string>* CSpectralLibrarySearchHistoryGraphicView::GetDisplayedChemicals()
{
    IDataViewDocument* document = DataDocumentOf(*this);
    return document ? &document->GetDisplayedChemicals(kLibrarySearchHistoryDisplay) : nullptr;
}

CConcentrationHistory* CSpectralLibrarySearchHistoryGraphicView::GetConcentrationHistory()
{
    IDataViewDocument* document = DataDocumentOf(*this);
    return document ? document->GetLibrarySearchHistory() : nullptr;
}

void CSpectralLibrarySearchHistoryGraphicView::GetAvailableChemicals(std::vector<std::string>& names)
{
    CConcentrationHistory* history = GetConcentrationHistory();
    // Without a history the names are left as they were, not emptied.
    if (!history) return;
    names.clear();
    int position = history->GetFirstChemicalPosition();
    // The position is a cursor that GetNextChemical moves on; zero means the end, so an empty
    // history skips the loop.
    while (position != 0) {
        std::string name;
        CConcentrationHistoryChemicalHistory* chemical = nullptr;
        history->GetNextChemical(position, name, chemical);
        names.push_back(name);
    }
}

// Brings the history up to date before the base class handles the update. A frame without search
// results returns early and leaves the graph as it stands.
void CSpectralLibrarySearchHistoryGraphicView::OnUpdate(IDocumentObserver* sender, EUpdateHint hint)
{
    if (hint == EUpdateHint::kRawScan) return;
    IDataViewDocument* document = DataDocumentOf(*this);
    if (!document || !document->HasCurrentFrame() || !LibraryResults(document->GetResults())) return;
    bool changed = false;
    document->LoadLibrarySearchHistory(changed);
    // The names, their order and the combo box are rebuilt only when the load reports a change.
    // The order matters: the list is refilled from the history, then sorted, and only then is the
    // combo filled.
    if (changed) {
        if (std::vector<std::string>* displayed = GetDisplayedChemicals()) GetAvailableChemicals(*displayed);
        ApplySortKind();
        FillChemicalCombo();
    }
    CConcentrationHistoryView::OnUpdate(sender, hint);
}

// --- text view ---------------------------------------------------------------------------------

void CSpectralLibrarySearchTextViewListControl::DrawOverlay(QPainter& painter)
{
    // The text is for an empty list only; with one row or more the cells are left alone.
    if (model() && model()->rowCount() > 0) return;
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics fm(font());
    const QString text = kNoResultsText;
    // Puts the text in the bottom right corner. QRect's right and bottom are one less than the
    // edge, hence the added ones: in an area 300 wide starting at 0, a text 80 wide starts at 299
    // + 1 - 80 = 220. drawText takes the baseline, so the descent is subtracted to keep the tails
    // of letters visible.
    painter.drawText(area.right() + 1 - fm.horizontalAdvance(text), area.bottom() + 1 - fm.descent(), text);
}

CSpectralLibrarySearchTextView::CSpectralLibrarySearchTextView(QWidget* parent)
    : CConcentrationUnitsFontScrollView(parent),
      m_titles{"Chemical Name", "Detected", "Conc/GOF", "Concentration", "Goodness of Fit"}
{
    m_list = new CSpectralLibrarySearchTextViewListControl(viewport());
    m_list->setObjectName(QStringLiteral("control%1").arg(CSpectralLibrarySearchTextViewListControl::kControlId));
    // A placeholder size; resizeEvent makes the list fill the viewport.
    m_list->setGeometry(0, 0, 10, 10);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->verticalHeader()->hide();
    // The model asks for texts through this callback, so the view needs only to set the row count
    // and repaint when the results change.
    m_list->Model()->SetCellText([this](int row, int column) { return GetCellText(row, column); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CSpectralLibrarySearchTextView::OnColumnClick);
    m_list->show();
}

CKavView* MakeSpectralLibrarySearchTextView() { return new CSpectralLibrarySearchTextView; }

void CSpectralLibrarySearchTextView::resizeEvent(QResizeEvent* event)
{
    CConcentrationUnitsFontScrollView::resizeEvent(event);
    m_list->setGeometry(viewport()->rect());
}

CLogFont CSpectralLibrarySearchTextView::GetDefaultLogFont() const
{
    CLogFont font = CLogFont::FromQFont(m_list ? m_list->font() : QFont());
    // A height of zero gives no usable size to start from, so it is replaced by -12.
    if (font.height == 0) font.height = -12;
    return font;
}

void CSpectralLibrarySearchTextView::OnInitialUpdate()
{
    CConcentrationUnitsFontScrollView::OnInitialUpdate();
    OnFontChanged();
    m_unitsCode = GetConcentrationUnits();
}

void CSpectralLibrarySearchTextView::OnFontChanged()
{
    // Scrolls to the top before the row height changes with the font, then rebuilds the columns,
    // whose widths are measured in the new font.
    m_list->scrollToTop();
    m_list->setFont(GetScreenTextFont());
    m_list->viewport()->update();
    MakeColumns();
}

// Rebuilds titles and widths together, since two titles contain the units and the widths are
// measured from the titles. It must run after a change of font or units; OnBeginPrinting later
// scales the same widths for paper.
void CSpectralLibrarySearchTextView::MakeColumns()
{
    QString units, format;
    GetConcentrationUnitsText(GetConcentrationUnits(), true, true, false, units, format);
    m_titles[3] = "Concentration (" + units + ")";
    m_titles[4] = "Goodness of Fit (" + units + ")";
    const QFontMetrics fm(m_list->font());
    m_widths.assign(5, 0);
    // The name column must also hold the widest expected name, not just its title; the other
    // columns are sized by their titles alone.
    m_widths[0] = std::max(fm.horizontalAdvance(m_titles[0]), fm.horizontalAdvance(kWidestName)) + 13;
    for (int c = 1; c < 5; ++c) m_widths[static_cast<size_t>(c)] = fm.horizontalAdvance(m_titles[c]) + 13;
    // The row count is read before the columns are set and put back afterwards, so that rebuilding
    // the columns does not lose the rows.
    const int rows = m_list->Model()->rowCount();
    m_list->Model()->SetColumns(m_titles);
    m_list->Model()->SetRowCount(rows);
    for (int c = 0; c < 5; ++c) m_list->setColumnWidth(c, m_widths[static_cast<size_t>(c)]);
    // Remembers the units the titles were built for; OnUpdate compares against this to see whether
    // they are out of date.
    m_unitsCode = GetConcentrationUnits();
}

// Gathers everything a cell or a sort needs from the current frame. The members of the frame may
// be used only after true: on false some may be filled and others not.
bool CSpectralLibrarySearchTextView::FindFrame(CFrame& frame) const
{
    frame.document = DataDocumentOf(*this);
    if (!frame.document || !frame.document->HasCurrentFrame()) return false;
    frame.record = frame.document->GetResults();
    frame.results = LibraryResults(frame.record);
    CSpectrum* spectrum = frame.document->GetProcessingSource();
    if (!frame.results || !spectrum) return false;
    frame.source = &spectrum->GetSourceParameters();
    return true;
}

int CSpectralLibrarySearchTextView::TotalEntries(const CSpectralLibrarySearchResults& results) const
{
    int total = 0;
    // The entries of all sets form one flat list of rows: sets of 3, 0 and 5 entries give 8.
    for (int set = 0; set < results.GetSetCount(); ++set) total += results.GetEntryCount(set);
    return total;
}

void CSpectralLibrarySearchTextView::OnUpdate(IDocumentObserver*, EUpdateHint hint)
{
    if (hint == EUpdateHint::kRawScan) return;
    if (GetConcentrationUnits() != m_unitsCode) MakeColumns();
    QPalette palette = m_list->palette();
    const QColor background = ToQColor(DisplayColor(CDisplayElementColors::TextWindowBackground));
    const bool backgroundChanged = palette.color(QPalette::Base) != background;
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, ToQColor(DisplayColor(CDisplayElementColors::TextWindowText)));
    m_list->setPalette(palette);
    if (backgroundChanged) viewport()->update();

    CFrame frame;
    if (!FindFrame(frame)) {
        m_list->Model()->SetRowCount(0);
        return;
    }
    const int oldCount = m_list->Model()->rowCount();
    const int count = TotalEntries(*frame.results);
    const int scroll = m_list->verticalScrollBar()->value();
    // A new frame keeps the column and direction the user chose, and the sort comes before the row
    // count so that the new rows find their order ready.
    const int column = m_sort.GetCurrentColumn();
    m_sort.Sort(column, m_sort.GetDirection(column), *frame.results, frame.record->GetHeader(), frame.source,
                GetConcentrationUnits());
    m_list->Model()->SetRowCount(count);
    // Restores the scroll position when the list had rows before and still has some; the scroll
    // bar limits the value if the list became shorter.
    if (oldCount != 0 && count != 0) m_list->verticalScrollBar()->setValue(scroll);
    m_list->viewport()->update();
}

void CSpectralLibrarySearchTextView::OnColumnClick(int column)
{
    CFrame frame;
    if (!FindFrame(frame)) return;
    int direction = m_sort.GetDirection(column);
    // A click on the current sort column reverses it, 1 to 0 and anything else to 1. A click on
    // another column uses the direction stored for that column.
    if (column == m_sort.GetCurrentColumn()) direction = direction == 1 ? 0 : 1;
    m_sort.Sort(column, direction, *frame.results, frame.record->GetHeader(), frame.source, GetConcentrationUnits());
    m_list->viewport()->update();
}

// Finds the frame anew for each cell, then maps the row through the sorted order to a set and
// entry. Printing uses it too, so paper and screen show the same texts.
QString CSpectralLibrarySearchTextView::GetCellText(int item, int column)
{
    CFrame frame;
    if (!FindFrame(frame)) return "Error";
    // Cells can be asked for before any update has sorted the rows, so the order is made here on
    // first need.
    if (m_sort.GetRows().empty()) {
        const int current = m_sort.GetCurrentColumn();
        m_sort.Sort(current, m_sort.GetDirection(current), *frame.results, frame.record->GetHeader(), frame.source,
                    GetConcentrationUnits());
    }
    const auto& rows = m_sort.GetRows();
    if (item < 0 || item >= static_cast<int>(rows.size())) return "Error";
    const auto [set, entry] = rows[static_cast<size_t>(item)];
    const std::string name = frame.results->GetCellText(set, entry);
    const CClsResult* result = frame.results->GetResult(set, entry);
    if (column == 0) return QString::fromStdString(name);
    if (!result || column < 1 || column > 4) return "Error";
    // The name column has already been answered above, so a hidden or invalid result still shows
    // its chemical's name beside "No data".
    if ((!GetDisplayLowConfidenceData() && IsLowConfidenceFrame(*frame.record)) || result->m_invalid != 0)
        return "No data";
    const int units = GetConcentrationUnits();
    // The conversion of both values depends on the chemical's molecular mass, which is looked up
    // by name with the frame's header.
    const float mass = static_cast<float>(GetChemicalMolecularMass(name, frame.record->GetHeader()));
    const double concentration = frame.source->Acquisition().ConvertConcentration(result->m_concentration, units, mass, name);
    const double gof = frame.source->Acquisition().ConvertConcentration(result->m_uncertainty, units, mass, name);
    switch (column) {
    case 1: return result->m_belowDetectionLimit ? "No" : "Yes";
    // A zero uncertainty would be a zero divisor, so the ratio is shown as N/A. Otherwise a
    // concentration of 12 with an uncertainty of 4, after conversion, gives 3.
    case 2: return result->m_uncertainty == 0.0 ? QString("N/A") : Eng3(concentration / gof);
    case 3: return Eng3(concentration);
    default: return Eng3(gof);
    }
}

bool CSpectralLibrarySearchTextView::HandleCommand(int id, ECommandSource source)
{
    // The list gets each command first; copying the list is not offered.
    if (id == kIdEditCopy) return true;
    return CConcentrationUnitsFontScrollView::HandleCommand(id, source);
}

bool CSpectralLibrarySearchTextView::UpdateCommandUi(int id, CCommandUi& ui)
{
    if (id == kIdEditCopy) {
        ui.enabled = false;
        return true;
    }
    return CConcentrationUnitsFontScrollView::UpdateCommandUi(id, ui);
}

int CSpectralLibrarySearchTextView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    return DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &GetTextFont(painter), false);
}

// Works out the page plan that OnPrepareDC and OnPrint use: columns are gathered into groups that
// fit the paper's width, and each group is printed on its own page for every stretch of rows.
void CSpectralLibrarySearchTextView::OnBeginPrinting(QPainter& painter, CPrintInfo& info)
{
    CConcentrationUnitsFontScrollView::OnBeginPrinting(painter, info);
    QPaintDevice* device = painter.device();
    // Scales screen widths to the printer's resolution with a tenth to spare: from 96 to 600 dots
    // per inch the factor is 1.1 * 600 / 96 = 6.875, so a column of 100 becomes 687.
    const double scale = 1.1 * device->logicalDpiX() / std::max(1, logicalDpiX());
    const int printableWidth = device->width();
    m_paperWidths.clear();
    m_pageGroups.clear();
    int group = 0, x = m_leftMargin;
    for (int width : m_widths) {
        const int paper = static_cast<int>(width * scale);
        // With a margin of 100, a page width of 1000 and columns of 400, 400 and 300, the first
        // two end at 900 and the third would end at 1200, so it opens group 1 at the margin. The
        // first column never opens a new group, even if it is too wide, so no page is left without
        // columns.
        if (!m_paperWidths.empty() && x + paper > printableWidth) {
            ++group;
            x = m_leftMargin;
        }
        m_paperWidths.push_back(paper);
        m_pageGroups.push_back(group);
        x += paper;
    }
    m_pagesAcross = m_pageGroups.empty() ? 1 : m_pageGroups.back() + 1;
    const QFontMetrics fm(GetTextFont(painter), device);
    // The header's height comes off the page before the rows are counted, and one more line goes
    // to the column titles: a height of 3000, a header of 300 and lines of 50 leave 54 - 1 = 53
    // rows.
    const int header = DrawPageHeader(painter, info);
    // A page always holds at least one row.
    m_rowsPerPage = std::max(1, (device->height() - header) / std::max(1, fm.height()) - 1);
    const int items = m_list->Model()->rowCount();
    // Rounds the rows up to whole pages, then multiplies by the pages across: 120 items at 53 rows
    // need 172 / 53 = 3 pages down, and with 2 across 6 in all.
    m_totalPages = items == 0 ? 0 : (items + m_rowsPerPage - 1) / m_rowsPerPage * m_pagesAcross;
    // An empty table still prints one page, with the titles and the header.
    info.maxPage = std::max(1, m_totalPages);
}

void CSpectralLibrarySearchTextView::OnPrepareDC(QPainter& painter, CPrintInfo* info)
{
    // No print info means drawing on the screen, which is left to the base class.
    if (!info) return CConcentrationUnitsFontScrollView::OnPrepareDC(painter, info);
    // Each page is laid out on its own (no scrolling through one long drawing).
    m_printedPage = info->currentPage;
    info->continuePrinting = info->currentPage <= std::max(1, m_totalPages);
}

void CSpectralLibrarySearchTextView::OnPrint(QPainter& painter, CPrintInfo& info)
{
    SetPrintPageSize(QSize(painter.device()->width(), painter.device()->height()));
    const QFont& font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int lineHeight = fm.height();
    const int page = m_printedPage > 0 ? m_printedPage : info.currentPage;
    const int items = m_list->Model()->rowCount();
    // Pages run across the column groups first, then down the rows. With 2 across and 53 rows a
    // page, page 4 has group 3 % 2 = 1 and first row 3 / 2 * 53 = 53; the integer division must
    // come before the multiplication.
    const int group = m_pagesAcross > 0 ? (page - 1) % m_pagesAcross : 0;
    const int firstRow = m_pagesAcross > 0 ? (page - 1) / m_pagesAcross * m_rowsPerPage : 0;
    SetCurrentPage(page);
    QFont underlined = font;
    underlined.setUnderline(true);
    int x = m_leftMargin;
    for (size_t c = 0; c < m_paperWidths.size(); ++c) {
        // Columns of other groups are skipped without moving x, so the group's first column starts
        // at the left margin.
        if (m_pageGroups[c] != group) continue;
        OutputText(x, 0, m_titles[static_cast<int>(c)], underlined, painter);
        for (int r = 0; r < m_rowsPerPage; ++r) {
            const int item = firstRow + r;
            // The last page down may be only partly filled.
            if (item >= items) break;
            OutputText(x, (r + 1) * lineHeight, GetCellText(item, static_cast<int>(c)), font, painter);
        }
        x += m_paperWidths[c];
    }
    DrawPrintHeader(painter, SourceFileLine | BackgroundFileLine, true, &font, true);
}
