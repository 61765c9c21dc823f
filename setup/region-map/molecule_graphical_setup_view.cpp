/*
 * Shows the regions of the CLS setup as a map and answers clicks on its bars. Rebuild fills
 * m_layout from the document's parameters and displayed names, in wavenumbers only. DrawView then
 * measures the fonts, has m_layout.Place turn the wavenumbers into pixels and paints the result.
 * ShowTipAt tests a click against the positions the last Place left, so a bar can be found only
 * after a drawing. ShowTipAt, HideTip and the tip's Hidden signal set m_highlight, and the next
 * drawing reads it.
 */
#include "setup/region-map/molecule_graphical_setup_view.h"

#include "view-document/kav_application_document.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {
QColor Rgb(unsigned colorRef) { return ToQColor(colorRef); }
} // namespace

CMoleculeGraphicalSetupView::CMoleculeGraphicalSetupView(QWidget* parent) : CChemicalSortFontScrollView(parent)
{
    SetChemicalSource(kSourceClsParameters);
    // The map holds names and regions but no result values, so the kinds from kSortConcentration
    // to kSortConcentrationGof, both included, are switched off.
    for (int kind = kSortConcentration; kind <= kSortConcentrationGof; ++kind) EnableSortKind(kind, false);
    m_tip = new CDataTipWindow;
    m_tip->Create(this, "Chemical Set-up Data", false, true, 0x000000, 0xE1FFFF);
    // The tip can also disappear without HideTip being called; the highlight must go with it, or a
    // bar would stay framed with no tip.
    connect(m_tip, &CDataTipWindow::Hidden, this, [this] {
        m_highlight = {-1, -1};
        viewport()->update();
    });
}

// m_tip is a QPointer: if the window has already been destroyed it reads as null, and deleting
// null does nothing.
CMoleculeGraphicalSetupView::~CMoleculeGraphicalSetupView() { delete m_tip; }

void CMoleculeGraphicalSetupView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    // A placeholder size; the first screen drawing that has bars sets the real one.
    SetScrollSizes(QSize(100, 100));
}

// Gives the address of the list the document returns by reference, so a change made through the
// pointer changes that list. Null when the document is of another type, which Rebuild treats as
// nothing to show.
std::vector<std::string>* CMoleculeGraphicalSetupView::GetDisplayedChemicals()
{
    auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    return document ? &document->GetSetupChemicalNames(0) : nullptr;
}

// Sender and hint are ignored: every notice rebuilds the whole map.
void CMoleculeGraphicalSetupView::OnUpdate(IDocumentObserver*, EUpdateHint) { Rebuild(false); }

void CMoleculeGraphicalSetupView::Rebuild(bool sorted)
{
    // The rows the highlight named are gone: nothing stays highlighted and the tip goes.
    HideTip();
    // Cleared before the checks, so that an early return leaves an empty layout and DrawView shows
    // kNoSetupText instead of the old map.
    m_layout.Clear();
    auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    const CClsAlgorithmParameters* parameters = document ? document->GetClsAlgorithmParameters() : nullptr;
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!document || !parameters || parameters->GetChemicalCount() < 1 || !displayed) {
        viewport()->update();
        return;
    }
    // An empty list takes this path even after a sort command. kSortSelected gives way to the
    // default order here, so that selection holds only for the rebuild its own command starts.
    if (!sorted || displayed->empty()) {
        if (GetSortKind() == kSortSelected) SetSortKind(kSortDefaultOrder);
        ApplySortKind();
    }
    // Build makes the rows in the order of the list, so it has to follow the sorting.
    m_layout.Build(*parameters, *displayed);
    viewport()->update();
}

bool CMoleculeGraphicalSetupView::HandleCommand(int id, ECommandSource source)
{
    // For these three kinds the base class acts first, then the rows are rebuilt from the list as
    // it stands; Rebuild(false) would apply the sort kind a second time. Other commands go
    // straight to the base class.
    for (int kind : {kSortAlphabetical, kSortDefaultOrder, kSortSelected}) {
        if (id != kIdSortKind[kind]) continue;
        CChemicalSortFontScrollView::HandleCommand(id, source);
        Rebuild(true);
        return true;
    }
    return CChemicalSortFontScrollView::HandleCommand(id, source);
}

int CMoleculeGraphicalSetupView::DrawPageHeader(QPainter& painter, CPrintInfo&)
{
    const QFont font = GetTextFont(painter);
    return DrawPrintHeader(painter, DocumentFileLine, true, &font, false);
}

void CMoleculeGraphicalSetupView::DrawView(QPainter& painter)
{
    const bool printing = IsPrintingPage(painter);
    const QRect client = GetVisibleClientRect();
    QFont font = GetTextFont(painter);
    int drawingWidth = client.width();
    if (printing) {
        drawingWidth = painter.device()->width();
        m_concentrationPen = QPen(Rgb(kConcentrationColor), 2);
        m_interferentPen = QPen(Rgb(kInterferentColor), 2);
        // With three colours or fewer, green and red can't be told apart on paper, so the line
        // style does it: solid for concentration, dotted for interferent.
        if (painter.device()->colorCount() <= 3) {
            m_concentrationPen = QPen(Qt::black, 1);
            m_interferentPen = QPen(Qt::black, 1, Qt::DotLine);
        }
    } else {
        painter.fillRect(client, ToQColor(DisplayColor(0)));
        painter.setPen(ToQColor(DisplayColor(1)));
        m_concentrationPen = QPen(Rgb(kConcentrationColor), 2);
        m_interferentPen = QPen(Rgb(kInterferentColor), 2);
    }
    const QPen textPen = printing ? QPen(Qt::black) : QPen(ToQColor(DisplayColor(1)));
    painter.setPen(textPen);

    // Rows without any segment mean that no displayed chemical has a bar. The text goes to the
    // bottom right corner; the + 1 is needed because QRect::right() and bottom() name the last
    // pixel inside.
    if (m_layout.GetRows().empty() || m_layout.GetSegmentCount() == 0) {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QFontMetrics fm(system, painter.device());
        OutputText(client.right() + 1 - fm.horizontalAdvance(kNoSetupText), client.bottom() + 1 - fm.height(),
                   kNoSetupText, system, painter);
        return;
    }

    const QFontMetrics fm(font, painter.device());
    const int c = std::max(1, fm.averageCharWidth());
    const int h = std::max(1, fm.height());
    int nameWidth = 1;
    for (const CMolRegionInfoWorker& row : m_layout.GetRows())
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(QString::fromStdString(row.name)));
    int top = h;
    if (printing) {
        const QFont heading = GetHeadingFont(painter);
        const QFontMetrics hm(heading, painter.device());
        const QString title = GetViewTitle();
        OutputText(drawingWidth / 2 - hm.horizontalAdvance(title), 0, title, heading, painter);
        top += hm.height();
    } else if (client.width() - nameWidth < 25 * c) {
        drawingWidth = client.width() + 25 * c;
    }
    // Everything below reads positions that Place computes. It runs at each drawing because the
    // font, the window width or the device may have changed since the last one.
    m_layout.Place(c, h, nameWidth, drawingWidth, top);

    const QPen highlightWhite(Qt::white, 3);
    const QPen highlightDotted(Qt::black, 1, Qt::DotLine);
    const auto& rows = m_layout.GetRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CMolRegionInfoWorker& row = rows[r];
        painter.setPen(textPen);
        const QString name = QString::fromStdString(row.name);
        OutputText(m_layout.GetAxisX() - c / 2 - fm.horizontalAdvance(name), row.top, name, font, painter);
        // A scale of 0 means there is no room for the chart: the names are still drawn, the bars
        // are not.
        if (m_layout.GetScale() <= 0.0) continue;
        for (std::size_t b = 0; b < row.bars.size(); ++b) {
            const CMolRegionRgnDesc& bar = row.bars[b];
            painter.setPen(bar.role == kRoleAnalyte ? m_concentrationPen : m_interferentPen);
            painter.drawLine(bar.x1, bar.y, bar.x2, bar.y);
            painter.drawLine(bar.x1, bar.y - h / 4, bar.x1, bar.y + h / 4);
            painter.drawLine(bar.x2, bar.y - h / 4, bar.x2, bar.y + h / 4);
            if (bar.showsLetter) {
                const QString letter = bar.role == kRoleAnalyte ? "C" : "I";
                painter.setFont(font);
                painter.drawText(QRect(bar.x1, bar.y - h, bar.x2 - bar.x1, h), Qt::AlignHCenter | Qt::AlignBottom,
                                 letter);
            }
            // The frame lies 3 pixels outside the clickable area. The wide white line under the
            // dotted black one keeps it visible on dark and light backgrounds.
            if (m_highlight == std::pair<int, int>(static_cast<int>(r), static_cast<int>(b))) {
                const QRect around(QPoint(bar.hitLeft - 3, bar.hitTop - 3), QPoint(bar.hitRight + 3, bar.hitBottom + 3));
                painter.setBrush(Qt::NoBrush);
                painter.setPen(highlightWhite);
                painter.drawRect(around);
                painter.setPen(highlightDotted);
                painter.drawRect(around);
            }
        }
    }

    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(m_layout.GetAxisX(), top, m_layout.GetAxisX(), m_layout.GetLowestBarY());
    painter.drawLine(m_layout.GetAxisX(), m_layout.GetAxisY(), drawingWidth, m_layout.GetAxisY());
    const QPen dashed(Qt::black, 1, Qt::DashLine);
    for (const CRegionMapLabel& label : m_layout.GetLabels()) {
        if (label.separator) {
            painter.setPen(dashed);
            painter.drawLine(label.x, top, label.x, m_layout.GetFirstLabelY());
        }
        painter.setPen(textPen);
        const QString text = QString::number(label.value);
        const int y = label.line == 0 ? m_layout.GetFirstLabelY() : m_layout.GetSecondLabelY();
        OutputText(label.line == 0 ? label.x : label.x - fm.horizontalAdvance(text), y, text, font, painter);
    }
    if (printing) {
        const QFont printFont = GetTextFont(painter);
        DrawPrintHeader(painter, DocumentFileLine, true, &printFont, true);
    } else {
        // The second label line lies 2 * h below the first and is h high, hence 3 * h. Printing
        // must not change the window's scroll range.
        SetScrollSizes(QSize(drawingWidth, m_layout.GetFirstLabelY() + 3 * h));
    }
}

bool CMoleculeGraphicalSetupView::ShowTipAt(QPoint clientPoint)
{
    // The layout counts from the top of the whole drawing, the mouse from the visible part: a
    // click at (40, 30) with the view scrolled down by 100 is tested at (40, 130).
    const QPoint point = clientPoint + GetScrollPosition();
    int row = -1, bar = -1;
    if (!m_layout.HitTest(point.x(), point.y(), row, bar)) return false;
    const CMolRegionInfoWorker& hit = m_layout.GetRows()[row];
    const CRegionMapTip tip = MakeRegionMapTip(hit.name, hit.bars[bar]);
    m_highlight = {row, bar};
    // Uses the unscrolled point, as mapToGlobal expects viewport coordinates; 9 pixels lower, the
    // tip leaves the clicked spot visible.
    const QPoint global = viewport()->mapToGlobal(clientPoint + QPoint(0, 9));
    if (m_tip) m_tip->Show(global.x(), global.y(), QString::fromStdString(tip.labels), QString::fromStdString(tip.values));
    viewport()->update();
    return true;
}

// Resets the highlight itself, so this also works when the tip is not visible. It requests no
// repaint; Rebuild and focusOutEvent do that after the call.
void CMoleculeGraphicalSetupView::HideTip()
{
    m_highlight = {-1, -1};
    if (m_tip && m_tip->isVisible()) m_tip->Hide(false);
}

void CMoleculeGraphicalSetupView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) ShowTipAt(event->position().toPoint());
    CChemicalSortFontScrollView::mousePressEvent(event);
}

// Qt sends this event in place of the second press of a fast pair, so without it the second click
// would show no tip.
void CMoleculeGraphicalSetupView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) ShowTipAt(event->position().toPoint());
    CChemicalSortFontScrollView::mouseDoubleClickEvent(event);
}

void CMoleculeGraphicalSetupView::focusOutEvent(QFocusEvent* event)
{
    QWidget* next = QApplication::focusWidget();
    // Focus moving to the tip, a child or an enclosing widget keeps the tip open; without the
    // m_tip test, a tip that takes the focus would close itself. When no widget of the application
    // has the focus, next is null and the tip goes.
    const bool ours = next && (next == this || isAncestorOf(next) || next == m_tip || next->isAncestorOf(this));
    if (!ours) {
        HideTip();
        viewport()->update();
    }
    CChemicalSortFontScrollView::focusOutEvent(event);
}

CKavView* MakeMoleculeGraphicalSetupView() { return new CMoleculeGraphicalSetupView; }
