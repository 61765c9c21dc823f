/*
 * Draws the grid of a peak amplitude search as shaded cells with axis labels, and lets the user
 * select a cell and set the low threshold of the shading. DrawView works out the grid's frame,
 * cell size and shading range and stores them; CellRect, CellColor and the mouse handling use
 * these stored values, so they depend on an earlier paint. Mouse and arrow keys both end in
 * SelectCell, which updates the status bar. The tool bar reaches the view through its frame, and
 * the view finds both bars by climbing its parents to that frame.
 */
#include "devices/diagnostics/ui/peak_amplitude_search_view.h"

#include "view-document/data_view_document.h"
#include "devices/diagnostics/ui/diagnostic_text.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/display_element_colors.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMarginInches = 0.104166664;   // inches
constexpr double kGap = 0.083333336;
constexpr double kTick = 0.052083332;
constexpr double kSmallestCell = 0.0625;
constexpr double kLargestCell = 0.8333333;

// Truncates instead of rounding: at 96 dpi kGap gives 8 pixels, while kMarginInches comes to just
// under 10 and gives 9.
int Inches(double inches, int dpi) { return static_cast<int>(inches * dpi); }

} // namespace

// --- status bar ------------------------------------------------------------------------------------

CFtirPeakAmplitudeSearchStatusBar::CFtirPeakAmplitudeSearchStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("FtirPeakAmplitudeSearchStatusBar");
    setSizeGripEnabled(false);
    const char* labels[] = {"Azimuth:", "Elevation:", "Amplitude:"};
    const char* formats[] = {"%.3f", "%.3f", "%.2f"};
    const double samples[] = {-168.888, -28.888, 10.0};
    const QFontMetrics metrics(font());
    for (int k = 0; k < 3; ++k) {
        m_panes[k] = new QLabel(this);
        m_panes[k]->setObjectName(QStringLiteral("pane%1").arg(kAzimuthPane + k));
        // Sized for a long sample reading, such as "Azimuth: -168.888", plus 8 pixels, so the
        // panes keep their width while the values change.
        m_panes[k]->setMinimumWidth(
            metrics.horizontalAdvance(QString(labels[k]) + " " + QString::asprintf(formats[k], samples[k])) + 8);
        addPermanentWidget(m_panes[k]);
    }
}

QLabel* CFtirPeakAmplitudeSearchStatusBar::Pane(int pane) const
{
    // Pane ids count up from kAzimuthPane; an id outside the three gives null, which GetPaneText
    // turns into an empty string.
    const int index = pane - kAzimuthPane;
    return index >= 0 && index < 3 ? m_panes[index] : nullptr;
}

QString CFtirPeakAmplitudeSearchStatusBar::GetPaneText(int pane) const
{
    const QLabel* label = Pane(pane);
    return label ? label->text() : QString();
}

void CFtirPeakAmplitudeSearchStatusBar::SetAzimuth(float value, bool updateNow)
{
    m_panes[0]->setText("Azimuth: " + QString::asprintf("%.3f", value));
    // repaint draws the label at once, while setText alone leaves it to the event loop.
    if (updateNow) m_panes[0]->repaint();
}

void CFtirPeakAmplitudeSearchStatusBar::SetElevation(float value, bool updateNow)
{
    m_panes[1]->setText("Elevation: " + QString::asprintf("%.3f", value));
    if (updateNow) m_panes[1]->repaint();
}

void CFtirPeakAmplitudeSearchStatusBar::SetAmplitude(float value, bool updateNow)
{
    m_panes[2]->setText("Amplitude: " + QString::asprintf("%.2f", value));
    if (updateNow) m_panes[2]->repaint();
}

void CFtirPeakAmplitudeSearchStatusBar::Clear()
{
    for (QLabel* pane : m_panes)
        pane->clear();
}

// --- tool bar --------------------------------------------------------------------------------------

CFtirPeakAmplitudeSearchToolBar::CFtirPeakAmplitudeSearchToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName("FtirPeakAmplitudeSearchToolBar");
    setWindowTitle("FTIR Peak Amplitude Search");
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QString::number(kThresholdSlider));
    m_slider->setRange(0, 100);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(10);
    m_slider->setFixedWidth(200);
    m_slider->setToolTip("Low threshold percentage");
    m_slider->setStatusTip("Low threshold percentage");
    addWidget(m_slider);
    m_manual = addAction("Manual");
    m_manual->setObjectName(QString::number(kManualThreshold));
    m_manual->setCheckable(true);
    m_manual->setToolTip("Use manual low threshold percentage");
    m_manual->setStatusTip("Use manual low threshold percentage");
}

void RegisterPeakAmplitudeSearchBars()
{
    // The initialiser of a local static runs once, so calling this function again does not
    // register the bars twice.
    static const bool registered = [] {
        CKavFrame::RegisterBarMaker(CFtirPeakAmplitudeSearchView::kViewName, [](CKavFrame& frame) {
            auto* bar = new CFtirPeakAmplitudeSearchToolBar(&frame);
            frame.AddTopBar(bar);
            frame.AddBottomBar(new CFtirPeakAmplitudeSearchStatusBar(&frame));
            // The frame is the context object, so Qt drops the connection when the frame is
            // destroyed. The view is looked up at each signal, and the cast gives null when the
            // frame holds none or one of another class.
            QObject::connect(bar->GetSlider(), &QSlider::valueChanged, &frame, [&frame](int position) {
                if (auto* view = qobject_cast<CFtirPeakAmplitudeSearchView*>(frame.GetKavView()))
                    view->OnThresholdSlider(position);
            });
            // Gives the keyboard back to the view after a drag, so that the arrow keys move the
            // selection and not the slider.
            QObject::connect(bar->GetSlider(), &QSlider::sliderReleased, &frame, [&frame] {
                if (CKavView* view = frame.GetKavView()) view->setFocus();
            });
            // triggered comes from the user's activation and not from setChecked, so the view can
            // set the check mark without toggling the threshold mode again.
            QObject::connect(bar->GetManualAction(), &QAction::triggered, &frame, [&frame] {
                if (auto* view = qobject_cast<CFtirPeakAmplitudeSearchView*>(frame.GetKavView()))
                    view->HandleCommand(CFtirPeakAmplitudeSearchToolBar::kManualThreshold, ECommandSource::ToolBar);
            });
        });
        return true;
    }();
    (void)registered;
}

// --- view ------------------------------------------------------------------------------------------

CFtirPeakAmplitudeSearchView::CFtirPeakAmplitudeSearchView(QWidget* parent) : CFontScrollView(parent)
{
    // Takes the focus by click and by Tab, which the arrow keys of keyPressEvent need.
    setFocusPolicy(Qt::StrongFocus);
    SetViewTitle(kViewName);
}

CFtirPeakAmplitudeSearchView::~CFtirPeakAmplitudeSearchView() { KillAutoscroll(); }

CLogFont CFtirPeakAmplitudeSearchView::GetDefaultLogFont() const { return BoldArialLogFont(-11); }

CFtirPeakAmplitudeSearchData* CFtirPeakAmplitudeSearchView::GetSearch() const
{
    // The cast gives null both for no document and for one that is no data view document, so
    // callers have to test the result.
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    return document ? document->GetPeakAmplitudeSearch() : nullptr;
}

CFtirPeakAmplitudeSearchStatusBar* CFtirPeakAmplitudeSearchView::StatusBar() const
{
    // Climbs to the nearest enclosing frame and searches its children. The result is null outside
    // a frame or in one without this bar, so callers test it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->findChild<CFtirPeakAmplitudeSearchStatusBar*>();
    return nullptr;
}

CFtirPeakAmplitudeSearchToolBar* CFtirPeakAmplitudeSearchView::ToolBar() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CKavFrame*>(w)) return frame->findChild<CFtirPeakAmplitudeSearchToolBar*>();
    return nullptr;
}

QRect CFtirPeakAmplitudeSearchView::CellRect(int row, int column) const
{
    // Row 0 is the bottom row, so elevation grows upwards. QRect::bottom is top + height - 1,
    // hence the + 1: with a frame from 100 to 159 and cells 20 high, row 0 starts at 140 and row 2
    // at 100.
    return QRect(m_gridFrame.left() + column * m_cellWidth, m_gridFrame.bottom() + 1 - (row + 1) * m_cellHeight,
                 m_cellWidth, m_cellHeight);
}

QColor CFtirPeakAmplitudeSearchView::CellColor(int row, int column) const
{
    const CFtirPeakAmplitudeSearchData* search = GetSearch();
    // A cell outside the grid gives an invalid colour.
    if (!search || !search->GetGrid().Contains(row, column)) return {};
    const int k = SearchCellShade(search->GetGrid().At(row, column).amplitude, m_low, m_range);
    // The shade sets green and blue alike: 255 would be white and 0 full red. It rests on m_low
    // and m_range, which DrawView must have set for the present grid.
    return QColor(255, k, k);
}

void CFtirPeakAmplitudeSearchView::DrawView(QPainter& painter)
{
    // The same layout serves screen and page, since the distances come from the painter's device.
    // The order matters: the shading range and the cell size are set before the cells are drawn,
    // and the selection comes last so that nothing covers it.
    const bool printing = IsPrinting(painter);
    const QColor textColor = ToQColor(DisplayColor(4));
    if (!printing) painter.fillRect(GetVisibleClientRect(), ToQColor(DisplayColor(3)));
    painter.setPen(QPen(printing ? QColor(Qt::black) : textColor, 1));
    const CFtirPeakAmplitudeSearchData* search = GetSearch();
    auto* document = dynamic_cast<IDataViewDocument*>(GetDocument());
    const int n = search ? search->GetGrid().GetRows() : 0;
    // The document needs no null test of its own: a search that is not null was obtained through
    // the same cast, and the tests before it end the evaluation otherwise.
    if (!search || n < 1 || search->GetGrid().GetColumns() < 1 || !document->GetSignalInterferogram()) {
        const QFont system = QApplication::font();
        const QPoint at = LowerRightTextOrigin(painter, viewport()->size(), GetScrollPosition(), kNoDataText, system);
        OutputText(at.x(), at.y(), kNoDataText, system, painter);
        // An empty frame keeps HandleMove from finding a cell where an earlier paint had a grid.
        m_gridFrame = QRect();
        return;
    }
    const QFont& font = GetTextFont(painter);
    const QFontMetrics metrics(font, painter.device());
    const int dpiX = painter.device()->logicalDpiX();
    const int dpiY = painter.device()->logicalDpiY();
    const int w = Inches(kMarginInches, dpiX);
    const int g = Inches(kGap, dpiX);
    const int tick = Inches(kTick, dpiX);
    const int t = metrics.height();
    const auto widthOf = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const int columns = search->GetGrid().GetColumns();

    // Search criteria and the position of the largest amplitude.
    SetTextAlign(kAlignLeft);
    OutputText(w, w, "Search criteria:", font, painter);
    int x1 = widthOf("Search criteria:") + g + w;
    int x2 = x1 + std::max(widthOf("Azimuth:"), widthOf("Elevation:")) + g;
    const QString step = QString::asprintf("%.3f", search->GetSearchStep());
    OutputText(x1, w, "Azimuth:", font, painter);
    OutputText(x2, w,
               "from " + QString::asprintf("%.3f", search->GetColumnAzimuth(0)) + " to " +
                   QString::asprintf("%.3f", search->GetColumnAzimuth(columns - 1)) + " in " + step + " degree steps.",
               font, painter);
    OutputText(x1, w + t, "Elevation:", font, painter);
    OutputText(x2, w + t,
               "from " + QString::asprintf("%.3f", search->GetRowElevation(0)) + " to " +
                   QString::asprintf("%.3f", search->GetRowElevation(n - 1)) + " in " + step + " degree steps.",
               font, painter);
    OutputText(w, w + 3 * t, "FTIR peak amplitude position:", font, painter);
    x1 = widthOf("FTIR peak amplitude position:") + g + w;
    x2 = x1 + std::max(widthOf("Azimuth:"), widthOf("Elevation:")) + g;
    const CPeakToPeakAmplitudeInformation largest = search->GetMaximum();
    OutputText(x1, w + 3 * t, "Azimuth:", font, painter);
    OutputText(x2, w + 3 * t, QString::asprintf("%.3f", largest.azimuth), font, painter);
    OutputText(x1, w + 4 * t, "Elevation:", font, painter);
    OutputText(x2, w + 4 * t, QString::asprintf("%.3f", largest.elevation), font, painter);

    // Shading.
    m_low = SearchLowThreshold(*search, m_automatic, m_thresholdFraction);
    // The span from the low threshold up to the largest amplitude. CellColor uses both values, so
    // they are set before the cell loop.
    m_range = largest.amplitude - m_low;
    // Width and height both divide by the number of rows, so the grid's width follows the number
    // of columns. With a text height of 14, 21 rows give cells of 224 / 21 = 10 by 210 / 21 = 10
    // pixels; at 96 dpi, 100 rows would give 2 and are raised to the minimum of 6.
    m_cellWidth = std::clamp(t * 16 / n, Inches(kSmallestCell, dpiX), Inches(kLargestCell, dpiX));
    m_cellHeight = std::clamp(t * 15 / n, Inches(kSmallestCell, dpiY), Inches(kLargestCell, dpiY));
    // Leaves room at the left for the upright axis name, one text height wide, and for a long
    // elevation label, with a gap after each.
    const int left = w + metrics.height() + g + widthOf(QString::asprintf("%.3f", -29.888)) + g;
    const int top = w + 6 * t;
    m_gridFrame = QRect(left, top, m_cellWidth * columns, m_cellHeight * n);
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : QRect();
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < n; ++r) {
            const QRect cell = CellRect(r, c);
            // Skips cells outside the area being repainted. Without clipping the rectangle is
            // empty and the whole grid is drawn.
            if (!clip.isEmpty() && !clip.intersects(cell)) continue;
            painter.fillRect(cell, CellColor(r, c));
        }
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one pixel outline reaches a pixel beyond the rectangle's width and height, so it is drawn
    // one smaller to stay on the grid.
    painter.drawRect(m_gridFrame.adjusted(0, 0, -1, -1));
    painter.restore();
    GrowDrawnExtent(m_gridFrame.right() + 1, m_gridFrame.bottom() + 1, QSize(w, w));

    // Elevation labels along the left edge, and the axis name running upwards.
    const int valueRight = left - g;
    // Labels only as many rows as fit without overlap. With text 14 high and cells 6 high the step
    // is 14 / 6 + 1 = 3 rows, or 18 pixels; cells higher than the text get a label each.
    const int rowStep = t / m_cellHeight + 1;
    SetTextAlign(kAlignRight);
    for (int r = 0; r < n; r += rowStep) {
        const QRect cell = CellRect(r, 0);
        const int centre = cell.top() + cell.height() / 2;
        OutputText(valueRight, centre - t / 2, QString::asprintf("%.3f", search->GetRowElevation(r)), font, painter);
        painter.drawLine(left, centre, left - tick, centre);
    }
    const QString elevationName = "Elevation (degrees)";
    painter.save();
    painter.setFont(font);
    // After the turn by -90 degrees the text runs upwards from this point, so it starts half its
    // length below the grid's middle. The ascent places the baseline so that the letters begin at
    // the margin. save and restore keep the turn from affecting what is drawn next.
    painter.translate(w + metrics.ascent(), top + m_gridFrame.height() / 2 + widthOf(elevationName) / 2);
    painter.rotate(-90);
    painter.drawText(0, 0, elevationName);
    painter.restore();

    // Azimuth labels under the grid, and the axis name.
    const int columnStep = (widthOf(QString::asprintf("%.3f", -168.888)) + g) / m_cellWidth + 1;
    SetTextAlign(kAlignCenter);
    const int labelTop = m_gridFrame.bottom() + 1 + tick;
    for (int c = 0; c < columns; c += columnStep) {
        const QRect cell = CellRect(0, c);
        const int centre = cell.left() + cell.width() / 2;
        OutputText(centre, labelTop, QString::asprintf("%.3f", search->GetColumnAzimuth(c)), font, painter);
        painter.drawLine(centre, m_gridFrame.bottom() + 1, centre, m_gridFrame.bottom() + 1 + tick);
    }
    const int nameTop = labelTop + t;
    const int height = OutputText(m_gridFrame.left() + m_gridFrame.width() / 2, nameTop, "Azimuth (degrees)", font, painter);
    // Puts the alignment back to left; the no-data branch sets none itself and works with a top
    // left position.
    SetTextAlign(kAlignLeft);
    GrowDrawnExtent(0, nameTop + height, QSize(0, w));

    // The selection.
    if (search->GetGrid().Contains(m_selectedRow, m_selectedColumn)) {
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        const QRect cell = CellRect(m_selectedRow, m_selectedColumn);
        // Two nested outlines make a border two pixels wide that stays inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.drawRect(cell.adjusted(1, 1, -2, -2));
        painter.restore();
    }
}

// Row and column -1 stand for no selection. The grid is repainted only when the selection changes,
// but the status bar is written at every call, so it takes the cell's present values even if the
// same cell is selected again.
void CFtirPeakAmplitudeSearchView::SelectCell(int row, int column)
{
    const CFtirPeakAmplitudeSearchData* search = GetSearch();
    if (!GetDocument()) return;
    const bool changed = row != m_selectedRow || column != m_selectedColumn;
    m_selectedRow = row;
    m_selectedColumn = column;
    if (changed) viewport()->update();
    CFtirPeakAmplitudeSearchStatusBar* bar = StatusBar();
    if (search && search->GetGrid().Contains(row, column)) {
        const CPeakToPeakAmplitudeInformation& cell = search->GetGrid().At(row, column);
        if (bar) {
            bar->SetAzimuth(cell.azimuth, false);
            bar->SetElevation(cell.elevation, false);
            // Only this last value asks for an immediate repaint; the two labels before it wait
            // for the event loop.
            bar->SetAmplitude(cell.amplitude, true);
        }
    } else if (bar) {
        bar->Clear();
    }
}

void CFtirPeakAmplitudeSearchView::OnThresholdSlider(int position)
{
    // Moving the slider switches to the manual threshold, and the button is checked to match.
    m_automatic = false;
    // Position 35 gives 0.35; position 100 is capped at 0.9999, so the fraction stays below 1.
    m_thresholdFraction = std::min(static_cast<float>(position) / 100.0f, 0.9999f);
    if (CFtirPeakAmplitudeSearchToolBar* bar = ToolBar()) bar->GetManualAction()->setChecked(true);
    viewport()->update();
}

void CFtirPeakAmplitudeSearchView::ToggleAutomaticThreshold()
{
    // m_thresholdFraction is left alone, so going back to manual takes up the last slider value
    // again.
    m_automatic = !m_automatic;
    // Sets the button from the view's state, so both agree also when the command did not come from
    // a click on the button.
    if (CFtirPeakAmplitudeSearchToolBar* bar = ToolBar()) bar->GetManualAction()->setChecked(!m_automatic);
    viewport()->update();
}

bool CFtirPeakAmplitudeSearchView::HandleCommand(int id, ECommandSource source)
{
    if (id == CFtirPeakAmplitudeSearchToolBar::kManualThreshold) {
        ToggleAutomaticThreshold();
        return true;
    }
    return CFontScrollView::HandleCommand(id, source);
}

bool CFtirPeakAmplitudeSearchView::UpdateCommandUi(int id, CCommandUi& ui)
{
    if (id == CFtirPeakAmplitudeSearchToolBar::kManualThreshold) {
        ui.enabled = true;
        // The button means manual, the member automatic, hence the negation.
        ui.checked = !m_automatic;
        return true;
    }
    return CFontScrollView::UpdateCommandUi(id, ui);
}

void CFtirPeakAmplitudeSearchView::keyPressEvent(QKeyEvent* event)
{
    ESearchKey key;
    switch (event->key()) {
    case Qt::Key_Up: key = ESearchKey::Up; break;
    case Qt::Key_Down: key = ESearchKey::Down; break;
    case Qt::Key_Left: key = ESearchKey::Left; break;
    case Qt::Key_Right: key = ESearchKey::Right; break;
    default: CFontScrollView::keyPressEvent(event); return;
    }
    // The arrow keys are used up here even when the selection cannot move, so they never scroll
    // the view.
    event->accept();
    const CFtirPeakAmplitudeSearchData* search = GetSearch();
    // While the mouse button is held or an autoscroll is pending, the mouse decides the selection
    // and the keys are ignored.
    if (m_captured || m_autoscrollTimer != 0 || !search) return;
    // The move is tried on copies. Changing the members directly would make SelectCell see no
    // difference and skip the repaint.
    int row = m_selectedRow, column = m_selectedColumn;
    if (MoveSearchSelection(search->GetGrid(), key, row, column)) SelectCell(row, column);
}

void CFtirPeakAmplitudeSearchView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return CFontScrollView::mousePressEvent(event);
    // Set before HandleMove and kept until the release, so that moves and timer ticks go on
    // selecting.
    m_captured = true;
    HandleMove(event->position().toPoint());
}

void CFtirPeakAmplitudeSearchView::mouseMoveEvent(QMouseEvent* event)
{
    // While the timer runs, moves are ignored; its tick reads the pointer itself, which keeps the
    // scroll speed independent of how many move events arrive.
    if (m_captured && m_autoscrollTimer == 0) HandleMove(event->position().toPoint());
}

void CFtirPeakAmplitudeSearchView::mouseReleaseEvent(QMouseEvent* event)
{
    // Stops the timer with the drag, or a pending tick would keep the arrow keys blocked until it
    // fired.
    KillAutoscroll();
    m_captured = false;
    CFontScrollView::mouseReleaseEvent(event);
}

void CFtirPeakAmplitudeSearchView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_autoscrollTimer) return CFontScrollView::timerEvent(event);
    // Each timer serves for one tick. It is stopped first, and HandleMove starts another if the
    // pointer is still near the edge.
    KillAutoscroll();
    // A timer event carries no position, so the cursor's is asked for and mapped to the viewport.
    if (m_captured) HandleMove(viewport()->mapFromGlobal(QCursor::pos()));
}

void CFtirPeakAmplitudeSearchView::KillAutoscroll()
{
    if (m_autoscrollTimer != 0) killTimer(m_autoscrollTimer);
    // Zero means that no timer runs, which the key and mouse handlers test.
    m_autoscrollTimer = 0;
}

// Scrolls when the pointer is near the viewport's edge, then selects the cell under it. A pointer
// over no cell, or over one that is not valid, clears the selection.
void CFtirPeakAmplitudeSearchView::HandleMove(const QPoint& point)
{
    const int edge = std::max(1, logicalDpiX() / 32);
    const QRect client = viewport()->rect();
    // The scrolling band lies on both sides of the edge. At 96 dpi it is 3 pixels each way: in a
    // viewport 400 wide, x from 397 to 402 scrolls right, and a pointer further out does not
    // scroll.
    const QRect outer = client.adjusted(-edge, -edge, edge, edge);
    const QRect inner = client.adjusted(edge, edge, -edge, -edge);
    if (outer.contains(point) && !inner.contains(point) && m_cellWidth > 0 && m_cellHeight > 0) {
        int dx = 0, dy = 0;
        // A quarter of a cell per tick. Each direction is decided on its own, so a corner scrolls
        // both ways.
        if (point.x() < inner.left()) dx = -m_cellWidth / 4;
        else if (point.x() > inner.right()) dx = m_cellWidth / 4;
        if (point.y() < inner.top()) dy = -m_cellHeight / 4;
        else if (point.y() > inner.bottom()) dy = m_cellHeight / 4;
        horizontalScrollBar()->setValue(std::max(0, horizontalScrollBar()->value() + dx));
        verticalScrollBar()->setValue(std::max(0, verticalScrollBar()->value() + dy));
        m_autoscrollTimer = startTimer(kAutoscrollMs);
    }
    // Taken after the scrolling, so the point already includes the new scroll position and matches
    // the grid's coordinates.
    const QPoint contents = point + GetScrollPosition();
    const CFtirPeakAmplitudeSearchData* search = GetSearch();
    int row = -1, column = -1;
    if (search && m_gridFrame.contains(contents) && m_cellWidth > 0 && m_cellHeight > 0) {
        // Counts rows up from the bottom, the reverse of CellRect: with the bottom at 159 and
        // cells 20 high, y = 159 gives row 0 and y = 139 gives row 1.
        row = (m_gridFrame.bottom() - contents.y()) / m_cellHeight;
        column = (contents.x() - m_gridFrame.left()) / m_cellWidth;
        if (!search->GetGrid().Contains(row, column) || !search->GetGrid().At(row, column).valid) row = column = -1;
    }
    SelectCell(row, column);
}
