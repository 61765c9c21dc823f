/*
 * Scrolls content by a pixel position of its own, with the scroll bars serving only as a display
 * and an input in thumb units. Bar actions reach ScrollBy, which moves the position and then puts
 * the thumbs back in step with it. Each screen drawing measures the content: DrawContents clears
 * the drawn size, runs DrawView and passes the result to SetContentSize, which recomputes bars,
 * limits and steps. m_settingBars keeps changes made to the bars by code from coming back as user
 * actions, and m_drawing holds off bar changes while drawing runs. Printing uses the same drawing
 * path but leaves the content size alone.
 */
#include "plotting/text/concentration_units_font_large_scroll_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

CConcentrationUnitsFontLargeScrollView::CConcentrationUnitsFontLargeScrollView(QWidget* parent)
    : CChemicalSortFontScrollView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The action is used rather than the bar's value because it tells a line step from a page
    // step, so the position can move by exact pixels instead of rounded thumb units.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnBarAction(Qt::Vertical, action); });
    CConcentrationUnitsFontLargeScrollView::UpdateScrollBars();
}

void CConcentrationUnitsFontLargeScrollView::SetContentSize(int cx, int cy, int hPage, int vPage, int hLine, int vLine)
{
    // At least one pixel each way, so a view that drew nothing still has a valid size.
    m_contentSize = QSize(std::max(cx, 1), std::max(cy, 1));
    // Only the size of a step counts, not its sign; a step of 0 asks UpdateScrollBars to choose
    // one.
    m_pageStep = QSize(std::abs(hPage), std::abs(vPage));
    m_lineStep = QSize(std::abs(hLine), std::abs(vLine));
    UpdateScrollBars();
}

void CConcentrationUnitsFontLargeScrollView::UpdateScrollBars()
{
    if (m_settingBars) return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize client = maximumViewportSize(); // the client area without bars
    int width = client.width();
    int height = client.height();
    bool horizontal = false;
    if (width < m_contentSize.width()) {
        horizontal = true;
        height -= extent;
    }
    // A vertical bar takes width, which can make a horizontal bar necessary after all. With a
    // client of 400 by 300, bars 16 wide and content of 390 by 500, the width fits at first; the
    // vertical bar leaves 384, so a horizontal bar follows and leaves 284 in height. The largest
    // position is then 6 by 216.
    if (height < m_contentSize.height()) {
        width -= extent;
        if (!horizontal && width < m_contentSize.width()) {
            horizontal = true;
            height -= extent;
        }
    }
    m_maximumPosition = QSize(std::max(0, m_contentSize.width() - width), std::max(0, m_contentSize.height() - height));
    const QPoint before = m_position;
    // Content that shrank or a window that grew can leave the old position past the new limit; a
    // repaint is requested only if the position really moved.
    m_position.setX(std::clamp(m_position.x(), 0, m_maximumPosition.width()));
    m_position.setY(std::clamp(m_position.y(), 0, m_maximumPosition.height()));
    if (m_position != before) viewport()->update();

    // Missing steps are derived from the scrollable distance: for 2000 pixels a line is 20 and a
    // page 200. The line step comes first because the page step may not be smaller than it.
    if (m_lineStep.height() <= 0) m_lineStep.setHeight(std::max(1, m_maximumPosition.height() / 100));
    if (m_pageStep.height() <= 0)
        m_pageStep.setHeight(std::max(m_lineStep.height(), m_maximumPosition.height() / 10));
    if (m_lineStep.width() <= 0) m_lineStep.setWidth(std::max(1, m_maximumPosition.width() / 100));
    if (m_pageStep.width() <= 0) m_pageStep.setWidth(std::max(m_lineStep.width(), m_maximumPosition.width() / 10));

    // Changing the bars can resize the viewport, which must not happen in the middle of drawing.
    // The position and limits above are already up to date by then.
    if (m_drawing) return;
    // Showing or hiding a bar resizes the viewport and comes back here; the ranges depend on
    // the size without bars only, so that pass would change nothing.
    m_settingBars = true;
    // An empty range makes a bar that is shown as needed disappear.
    horizontalScrollBar()->setRange(0, m_maximumPosition.width() > 0 ? m_scrollRange.width() : 0);
    verticalScrollBar()->setRange(0, m_maximumPosition.height() > 0 ? m_scrollRange.height() : 0);
    // The wheel and the keys of the bars move by the steps, in thumb units.
    auto thumbs = [](int pixels, int maximum, int range) {
        // At least 1, so that a small step in long content does not round down to no movement.
        // With a range of 1000 over 2000 pixels, a step of 20 pixels becomes 10 thumb units.
        return maximum > 0 ? std::max(1, static_cast<int>(static_cast<double>(range) * pixels / maximum)) : 1;
    };
    horizontalScrollBar()->setSingleStep(thumbs(m_lineStep.width(), m_maximumPosition.width(), m_scrollRange.width()));
    horizontalScrollBar()->setPageStep(thumbs(m_pageStep.width(), m_maximumPosition.width(), m_scrollRange.width()));
    verticalScrollBar()->setSingleStep(thumbs(m_lineStep.height(), m_maximumPosition.height(), m_scrollRange.height()));
    verticalScrollBar()->setPageStep(thumbs(m_pageStep.height(), m_maximumPosition.height(), m_scrollRange.height()));
    SetThumbs();
    m_settingBars = false;
}

void CConcentrationUnitsFontLargeScrollView::SetThumbs()
{
    auto thumb = [](int position, int maximum, int range) {
        return maximum > 0 ? static_cast<int>(static_cast<double>(range) * position / maximum + 0.5) : 0;
    };
    const int x = thumb(m_position.x(), m_maximumPosition.width(), m_scrollRange.width());
    const int y = thumb(m_position.y(), m_maximumPosition.height(), m_scrollRange.height());
    // The earlier state is restored rather than cleared, because UpdateScrollBars calls this with
    // the guard already set.
    const bool setting = m_settingBars;
    m_settingBars = true;
    if (horizontalScrollBar()->value() != x) horizontalScrollBar()->setValue(x);
    if (verticalScrollBar()->value() != y) verticalScrollBar()->setValue(y);
    // Qt takes over the slider position as the value once an actionTriggered handler returns, so
    // setting it here replaces the bar's own idea of the step. The call can itself raise a move
    // action, which the guard makes OnBarAction ignore.
    horizontalScrollBar()->setSliderPosition(x);
    verticalScrollBar()->setSliderPosition(y);
    m_settingBars = setting;
}

void CConcentrationUnitsFontLargeScrollView::ScrollBy(Qt::Orientation orientation, QAbstractSlider::SliderAction action,
                                                      int thumb)
{
    const bool horizontal = orientation == Qt::Horizontal;
    const int p = horizontal ? m_position.x() : m_position.y();
    const int m = horizontal ? m_maximumPosition.width() : m_maximumPosition.height();
    const int l = horizontal ? m_lineStep.width() : m_lineStep.height();
    const int s = horizontal ? m_pageStep.width() : m_pageStep.height();
    const int range = horizontal ? m_scrollRange.width() : m_scrollRange.height();
    int change = 0;
    switch (action) {
    // Steps are cut to the distance left, so the position stays between 0 and the maximum: at
    // position 5 a line step of 20 back moves by 5.
    case QAbstractSlider::SliderSingleStepSub: change = p <= 0 ? 0 : -std::min(l, p); break;
    case QAbstractSlider::SliderSingleStepAdd: change = p >= m ? 0 : std::min(l, m - p); break;
    case QAbstractSlider::SliderPageStepSub: change = p <= 0 ? 0 : -std::min(s, p); break;
    case QAbstractSlider::SliderPageStepAdd: change = p >= m ? 0 : std::min(s, m - p); break;
    case QAbstractSlider::SliderMove: {
        const auto t = static_cast<unsigned>(std::max(thumb, 0));
        // The thumb is scaled to pixels and rounded: with a range of 1000 and a maximum of 500,
        // thumb 250 means position 125. The result is turned into a difference from the present
        // position, like the other actions.
        change = static_cast<int>(static_cast<double>(t) / range * m + 0.5) - p;
        break;
    }
    default: break;
    }
    if (change != 0) {
        if (horizontal)
            m_position.rx() += change;
        else
            m_position.ry() += change;
        viewport()->update();
    }
    // Done even without a change, since the bar may already have moved its slider for an action
    // that had no effect here.
    SetThumbs();
}

void CConcentrationUnitsFontLargeScrollView::OnBarAction(Qt::Orientation orientation, int action)
{
    if (m_settingBars) return;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    ScrollBy(orientation, static_cast<QAbstractSlider::SliderAction>(action), bar->sliderPosition());
}

void CConcentrationUnitsFontLargeScrollView::scrollContentsBy(int, int)
{
    // The bars show the position; drawing follows the position, not the bars.
    viewport()->update();
}

QRect CConcentrationUnitsFontLargeScrollView::GetVisibleClientRect() const
{
    // Only the horizontal position shifts the rectangle; its top stays at the viewport's top.
    return viewport()->rect().translated(m_position.x(), 0);
}

bool CConcentrationUnitsFontLargeScrollView::IsOnCurrentPage(int y) const { return y <= GetPrintPageSize().height() - 1; }

void CConcentrationUnitsFontLargeScrollView::DrawContents(QPainter& painter)
{
    m_drawnContentSize = QSize(0, 0);
    m_drawing = true;
    DrawView(painter);
    m_drawing = false;
    // Page drawing measures in printer pixels, which must not become the screen's scroll size. The
    // present steps are passed on so that they survive the update.
    if (!IsPrinting(painter))
        SetContentSize(m_drawnContentSize.width(), m_drawnContentSize.height(), m_pageStep.width(),
                       m_pageStep.height(), m_lineStep.width(), m_lineStep.height());
}

void CConcentrationUnitsFontLargeScrollView::OnInitialUpdate()
{
    CChemicalSortFontScrollView::OnInitialUpdate();
    // The view's own position and bars serve; the base's pixel scroll range plays no part.
    SetScrollSizes(QSize(1, 1));
}

void CConcentrationUnitsFontLargeScrollView::OnPreparePrinting(CPrintInfo& info)
{
    // The page count is known once the printer fonts are made.
    info.maxPage = CPrintInfo::kUnknownMaxPage;
}

void CConcentrationUnitsFontLargeScrollView::OnBeginPrinting(QPainter& painter, CPrintInfo& info)
{
    // The base goes first, since the text font measured below is the one it prepares for the
    // printer. The page size is set before the page count is asked for, so a count based on it
    // sees this printer's size. With 1000 pixels of height, a header of 100 and lines of 20, 45
    // lines would fit and 44 are used, giving a page height of 880.
    CChemicalSortFontScrollView::OnBeginPrinting(painter, info);
    const QFontMetrics fm(GetTextFont(painter), painter.device());
    const int cx = std::max(1, fm.maxWidth());
    const int cy = std::max(1, fm.height() + fm.leading());
    const int header = DrawPageHeader(painter, info);
    const int pageHeight = painter.device() ? painter.device()->height() : 0;
    const int pageWidth = painter.device() ? painter.device()->width() : 0;
    // At least one line on a page, as in the font scroll view.
    SetPrintPageSize(QSize(cx * std::max(1, pageWidth / cx - 1), cy * std::max(1, (pageHeight - header) / cy - 1)));
    info.maxPage = GetPrintPageCount(painter, info);
}

void CConcentrationUnitsFontLargeScrollView::OnPrepareDC(QPainter&, CPrintInfo* info)
{
    // The derived view places the rows of the current page itself; no origin is set.
    if (info) info->continuePrinting = true;
}

void CConcentrationUnitsFontLargeScrollView::OnPrint(QPainter& painter, CPrintInfo& info)
{
    // DrawContents receives no print information, so the preview flag and the page number must be
    // set before it runs.
    m_printPreview = info.preview;
    SetCurrentPage(info.currentPage);
    DrawContents(painter);
}

bool CConcentrationUnitsFontLargeScrollView::HandleCommand(int id, ECommandSource source)
{
    switch (id) {
    // These commands move by a page step, not a line, and count as handled even at the end of the
    // content.
    case ID_SCROLL_DOWN: ScrollBy(Qt::Vertical, QAbstractSlider::SliderPageStepAdd); return true;
    case ID_SCROLL_UP: ScrollBy(Qt::Vertical, QAbstractSlider::SliderPageStepSub); return true;
    default: return CChemicalSortFontScrollView::HandleCommand(id, source);
    }
}
