/*
 * Shows the chemical setup summary, a table of regions against chemicals with optional detailed
 * blocks, on screen and in print. The names come from a list the document owns, which OnUpdate has
 * sorted and BuildTable reads anew for each paint. On screen DrawView lays out the whole summary
 * from the scroll position and sets the content size. In print it relies on the page split that
 * GetPrintPageCount stored in m_pages and m_columnsPerSlice, so that must have run first.
 * m_detailed switches the blocks on in both and is kept in the settings.
 */
#include "setup/chemical-setup-views/molecule_setup_view.h"

#include "view-document/kav_application_document.h"
#include "core/spectra/processing_source_parameters.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/text/concentration_units.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "setup/chemical-setup-views/adaptive_background_filtering_setup_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr unsigned kInternalErrorText = 2099;
constexpr int kMaxY = 32767;
// The width of this text sets where the values start in every block, so a longer label in
// DetailedBlockLines would run into its value.
constexpr const char* kValueColumnLabel = "Concentration Path Product:  ";
// Lines the detailed part starts with: "Detailed Chemical Setup Summary" and an empty line.
constexpr int kDetailedHeadingLines = 2;

int LineHeight(const QFont& font, QPainter& painter) { return QFontMetrics(font, painter.device()).height(); }
} // namespace

CMoleculeSetupView::CMoleculeSetupView(QWidget* parent) : CConcentrationUnitsFontLargeScrollView(parent)
{
    SetChemicalSource(kSourceClsParameters);
    // A setup's products and alarm levels are path-integrated: a setup has no path length of its
    // own to divide by, so the view keeps ppm*m whatever unit the other views show.
    SetConcentrationUnitsOffered(false);
    // The loop covers the sort kinds from one end to the other, so a kind added inside that range
    // is switched off here too.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    // The default 1 shows the detailed blocks until OnDetailedChemicalSetup has stored a choice.
    m_detailed = GetProfileInt(kSection, kDetailedKey, 1);
}

void CMoleculeSetupView::OnInitialUpdate()
{
    SetFrameViewName(*this, kViewName);
    CConcentrationUnitsFontLargeScrollView::OnInitialUpdate();
}

void CMoleculeSetupView::OnUpdate(IDocumentObserver*, EUpdateHint)
{
    // The order by selection is given up before sorting, so ApplySortKind runs with the default
    // order instead; without a document of the right class nothing is sorted, only repainted.
    if (GetSortKind() == kSortSelected) SetSortKind(kSortDefaultOrder);
    if (GetDisplayedChemicals()) ApplySortKind();
    viewport()->update();
}

// Gives a pointer into the document, not a copy, so changes through it reach the document's own
// list; it is null when the document is missing or of another class.
std::vector<std::string>* CMoleculeSetupView::GetDisplayedChemicals()
{
    auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    return document ? &document->GetSetupChemicalNames(1) : nullptr;
}

// True means that the document, its source parameters, definitions and CLS parameters are
// non-null. BuildTable, DrawBlock and DrawView dereference them on the strength of that and do not
// test them again.
bool CMoleculeSetupView::HasSetup() const
{
    const auto* document = dynamic_cast<const CKavApplicationDocument*>(GetDocument());
    if (!document || !document->GetProcessingSourceParameters()) return false;
    const CChemicalDefinitions* definitions = document->GetChemicalDefinitions();
    const CClsAlgorithmParameters* parameters = document->GetClsAlgorithmParameters();
    return definitions && definitions->GetCount() > 0 && parameters && parameters->GetChemicalCount() > 0;
}

unsigned CMoleculeSetupView::PrintHeaderLines() const { return SetupViewPrintHeaderLines(GetDocument()); }

CChemicalSetupTable CMoleculeSetupView::BuildTable()
{
    if (!HasSetup()) return {};
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!displayed) return {};
    // displayed points at the document's list, so names that ApplySortKind puts there are seen by
    // the call below.
    if (displayed->empty()) ApplySortKind();
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    return BuildChemicalSetupTable(*document->GetClsAlgorithmParameters(), document->GetChemicalDefinitions(),
                                   *displayed);
}

int CMoleculeSetupView::NameColumnWidth(const CChemicalSetupTable& table, const QFontMetrics& fm) const
{
    int width = 0;
    for (const CChemicalSetupTable::Line& line : table.lines)
        width = std::max(width, fm.horizontalAdvance(QString::fromStdString(line.name)));
    return width;
}

int CMoleculeSetupView::ColumnWidth(const QFontMetrics& fm) const
{
    // A fixed sample number with three trailing spaces gives the width, not the table's contents,
    // so the columns are equally wide and the page split agrees with what DrawTableLines draws.
    return std::max(1, fm.horizontalAdvance(QString::asprintf("%.2f   ", 5555.55)));
}

int CMoleculeSetupView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    const QFont font = GetTextFont(painter);
    return DrawPrintHeader(painter, PrintHeaderLines(), false, &font, false);
}

// Must run before printed pages are drawn, with a painter for the same device: DrawView builds the
// table anew but takes the split from here. With m_detailed off it asks for zero blocks, so the
// count equals the table pages.
int CMoleculeSetupView::GetPrintPageCount(QPainter& painter, CPrintInfo&)
{
    const CChemicalSetupTable table = BuildTable();
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    m_linesPerPage = ChemicalSetupLinesPerPage(GetPrintPageSize().height(), fm.height());
    const int slices = ChemicalSetupSlices(GetPrintPageSize().width() - m_leftMargin, NameColumnWidth(table, fm),
                                           ColumnWidth(fm), static_cast<int>(table.regions.size()), &m_columnsPerSlice);
    m_pages = PaginateChemicalSetup(static_cast<int>(table.lines.size()), m_linesPerPage, slices,
                                    m_detailed ? static_cast<int>(table.detailed.size()) : 0, kDetailedHeadingLines);
    return m_pages.pageCount;
}

int CMoleculeSetupView::DrawTableLines(QPainter& painter, const CChemicalSetupTable& table, int y, int firstLine,
                                       int lineCount, int firstColumn, int columnCount)
{
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int lineHeight = fm.height();
    const int nameWidth = NameColumnWidth(table, fm);
    const int columnWidth = ColumnWidth(fm);
    // The last slice may be narrower: with 23 regions and 10 per slice, the third starts at column
    // 20 and ends before min(23, 30) = 23.
    const int lastColumn = std::min(static_cast<int>(table.regions.size()), firstColumn + columnCount);
    const auto centred = [&](int column, const std::string& text, int atY) {
        const QString value = QString::fromStdString(text);
        // Columns are placed relative to firstColumn, so each slice starts right after the names;
        // a text 40 wide in a column 70 wide is moved in by 15.
        const int left = m_leftMargin + nameWidth + (column - firstColumn) * columnWidth;
        OutputText(left + (columnWidth - fm.horizontalAdvance(value)) / 2, atY, value, font, painter);
    };
    for (int column = firstColumn; column < lastColumn; ++column) centred(column, table.regionStarts[column], y);
    y += lineHeight;
    for (int column = firstColumn; column < lastColumn; ++column) centred(column, table.regionEnds[column], y);
    y += lineHeight;
    const int lastLine = std::min(static_cast<int>(table.lines.size()), firstLine + lineCount);
    for (int l = firstLine; l < lastLine && y + lineHeight <= kMaxY; ++l) {
        const CChemicalSetupTable::Line& line = table.lines[l];
        OutputText(m_leftMargin, y, QString::fromStdString(line.name), font, painter);
        for (int column = firstColumn; column < lastColumn; ++column) centred(column, line.letters[column], y);
        y += lineHeight;
    }
    const int right = m_leftMargin + nameWidth + (lastColumn - firstColumn) * columnWidth;
    // Only the width can grow here; the height passes through unchanged and is set by DrawView on
    // screen.
    SetDrawnContentSize(QSize(std::max(GetDrawnContentSize().width(), right + 10), GetDrawnContentSize().height()));
    return y;
}

int CMoleculeSetupView::DrawBlock(QPainter& painter, const std::string& chemical, int y)
{
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CProcessingSourceParameters* source = document->GetProcessingSourceParameters();
    const CChemicalDefinitions& definitions = *document->GetChemicalDefinitions();
    const int units = kSetupConcentrationUnits;
    QString unitText, format;
    GetConcentrationUnitsText(units, true, false, false, unitText, format);
    const auto convert = [&](double value, const std::string& name) {
        const CChemicalDefinition* definition = definitions.Lookup(name);
        return source->Acquisition().ConvertConcentration(value, units, definition ? definition->molecularMass : 0.0f, name);
    };
    const QFont font = GetTextFont(painter);
    const QFontMetrics fm(font, painter.device());
    const int valueX = m_leftMargin + fm.horizontalAdvance(kValueColumnLabel);
    for (const auto& [label, value] : DetailedBlockLines(chemical, *document->GetClsAlgorithmParameters(), definitions,
                                                         convert, unitText.toStdString())) {
        OutputText(m_leftMargin, y, QString::fromStdString(label), font, painter);
        OutputText(valueX, y, QString::fromStdString(value), font, painter);
        y += fm.height();
    }
    return y;
}

void CMoleculeSetupView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    const QRect client = GetVisibleClientRect();
    if (!printing) {
        painter.fillRect(client, ToQColor(DisplayColor(3)));
        painter.setPen(ToQColor(DisplayColor(4)));
    } else {
        painter.setPen(Qt::black);
    }
    if (!HasSetup()) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics fm(system, painter.device());
        OutputText(client.right() + 1 - fm.horizontalAdvance(kNoChemicalsText), client.bottom() + 1 - fm.height(),
                   kNoChemicalsText, system, painter);
        // On the screen an empty setup says where its chemicals are chosen.
        if (!printing) {
            painter.save();
            painter.setFont(system);
            painter.drawText(client.adjusted(m_leftMargin, m_leftMargin, -m_leftMargin, -(fm.height() + m_leftMargin)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kStartHint);
            painter.restore();
        }
        return;
    }
    if (!GetDisplayedChemicals()) {
        ShowErrorWithLocation(kInternalErrorText, "Molsetvw", __LINE__);
        return;
    }
    const CChemicalSetupTable table = BuildTable();
    const auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const QFont heading = GetHeadingFont(painter);
    const QFont text = GetTextFont(painter);
    const int headingHeight = LineHeight(heading, painter);
    const int textHeight = LineHeight(text, painter);
    const auto drawTitle = [&](int y) {
        y += OutputText(m_leftMargin, y, "Chemical Setup Summary", heading, painter);
        y += headingHeight;
        const QString to16 = QString("Use TO-16 detection limits: ") +
                             (document->GetClsAlgorithmParameters()->GetTo16() ? "Yes" : "No");
        y += OutputText(m_leftMargin, y, to16, text, painter);
        return y + textHeight;
    };

    if (!printing) {
        // Screen y is content y less the scroll position, so at position 300 drawing begins at
        // -290. A last y of 700 then means a content height of 700 + 300 = 1000, which is why the
        // position is added back below.
        int y = 10 - GetPosition().y();
        y = drawTitle(y);
        y = DrawTableLines(painter, table, y, 0, static_cast<int>(table.lines.size()), 0,
                           static_cast<int>(table.regions.size()));
        if (m_detailed) {
            y += 2 * textHeight;
            y += OutputText(m_leftMargin, y, "Detailed Chemical Setup Summary", heading, painter);
            y += textHeight;
            for (const std::string& chemical : table.detailed) y = DrawBlock(painter, chemical, y);
        }
        const int n = static_cast<int>(table.lines.size());
        // An estimate: with 5 lines, heading height 20 and text height 15, the sum 140 + 9 + 15 =
        // 164 is cut to 150, and 10 more make 160. The detailed part adds 2 * (20 + 6 * 15 * 5) =
        // 940. The larger of this and the end of the drawing becomes the height.
        int height = ((2 + n) * headingHeight + 9 + textHeight) / textHeight * textHeight + 10;
        if (m_detailed) height += 2 * (headingHeight + 6 * textHeight * n);
        SetDrawnContentSize(QSize(GetDrawnContentSize().width(), std::max(height, y + GetPosition().y())));
        return;
    }

    const int page = std::max(1, GetCurrentPage());
    if (page <= m_pages.tablePages) {
        // Pages run through the slices of one group of lines before the next group: with 2 slices
        // and 50 lines per page, page 3 has slice 0 of the lines from 50 on and page 4 has slice 1
        // of the same lines.
        const int slice = (page - 1) % m_pages.slices;
        const int firstLine = (page - 1) / m_pages.slices * m_pages.linesPerPage;
        int y = 0;
        if (page == 1) y = drawTitle(y);
        else y += 2 * textHeight;
        DrawTableLines(painter, table, y, firstLine, m_pages.linesPerPage, slice * m_columnsPerSlice, m_columnsPerSlice);
    } else if (m_detailed) {
        int y = 0;
        // The heading needs no step in y, since the split already started the blocks of this page
        // at line kDetailedHeadingLines.
        if (page == m_pages.tablePages + 1) {
            OutputText(m_leftMargin, y, "Detailed Chemical Setup Summary", heading, painter);
        }
        for (std::size_t b = 0; b < m_pages.blocks.size() && b < table.detailed.size(); ++b)
            if (m_pages.blocks[b].first == page)
                DrawBlock(painter, table.detailed[b], y + m_pages.blocks[b].second * textHeight);
    }
    DrawPrintHeader(painter, PrintHeaderLines(), true, &text, true);
}

// The new value is stored at once, so the next view constructed starts with it; a page split made
// earlier does not change until GetPrintPageCount runs again.
void CMoleculeSetupView::OnDetailedChemicalSetup()
{
    m_detailed = m_detailed ? 0 : 1;
    viewport()->update();
    WriteProfileInt(kSection, kDetailedKey, m_detailed);
}

bool CMoleculeSetupView::HandleCommand(int id, ECommandSource source)
{
    if (id == ID_DETAILED_CHEMICAL_SETUP) {
        OnDetailedChemicalSetup();
        return true;
    }
    return CConcentrationUnitsFontLargeScrollView::HandleCommand(id, source);
}

bool CMoleculeSetupView::UpdateCommandUi(int id, CCommandUi& ui)
{
    if (id == ID_DETAILED_CHEMICAL_SETUP) {
        // The command stays enabled without a setup, because the choice is kept apart from the
        // document.
        ui.enabled = true;
        ui.checked = m_detailed != 0;
        return true;
    }
    return CConcentrationUnitsFontLargeScrollView::UpdateCommandUi(id, ui);
}

CKavView* MakeMoleculeSetupView() { return new CMoleculeSetupView; }
