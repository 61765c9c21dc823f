/*
 * Scrolls a drawn area of fixed total size and paints the part in view. SetScrollSizes and each
 * resize lead to UpdateScrollBars, which derives the bar ranges; the bar positions then give the
 * offset that OnPrepareDC applies. A paint calls OnPrepareDC before OnDraw, on an off-screen
 * pixmap or directly on the viewport, so OnDraw works in contents coordinates either way.
 */
#include "plotting/text/scroll_window.h"

#include "platform/user_interaction.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>

CScrollWindow::CScrollWindow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollBars();
}

CScrollWindow::~CScrollWindow() = default;

void CScrollWindow::OnDraw(QPainter&) { ShowMessage(kNotOverriddenText, MessageIcon::Exclamation); }

// With the vertical bar at 100, a contents point at y 120 lands at y 20 of the viewport.
void CScrollWindow::OnPrepareDC(QPainter& painter) { painter.translate(-GetScrollPosition()); }

void CScrollWindow::SetScrollSizes(const QSize& total, const QSize& page, const QSize& line)
{
    m_totalSize = total;
    m_pageSize = page;
    m_lineSize = line;
    UpdateScrollBars();
}

QPoint CScrollWindow::GetScrollPosition() const
{
    const int x = horizontalScrollBar()->value() - horizontalScrollBar()->minimum();
    const int y = verticalScrollBar()->value() - verticalScrollBar()->minimum();
    return QPoint(std::max(0, x), std::max(0, y));
}

QRect CScrollWindow::GetVisibleClientRect() const { return viewport()->rect().translated(GetScrollPosition()); }

int CScrollWindow::GetScrollBarExtent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

void CScrollWindow::UpdateScrollBars()
{
    // Showing or hiding a bar resizes the viewport, which comes back here; the ranges depend
    // only on the size without bars, so that pass changes nothing.
    if (m_updating) return;
    m_updating = true;
    const QSize client = maximumViewportSize(); // the client area without bars
    const int reserve = GetScrollBarExtent() - 1;
    int width = client.width();
    int height = client.height();
    int maxX = 0;
    int maxY = 0;
    // Each bar takes room from the other axis. With a client of 200 x 100, contents of 300 x 90
    // and a reserve of 15, maxX is 100 and the height left is 85; that is below 90, so maxY is 5,
    // the width left is 185 and maxX grows to 115.
    if (width < m_totalSize.width()) {
        maxX = m_totalSize.width() - width;
        height -= reserve;
    }
    if (height < m_totalSize.height()) {
        maxY = m_totalSize.height() - height;
        width -= reserve;
        if (width < m_totalSize.width()) maxX = m_totalSize.width() - width;
    }
    horizontalScrollBar()->setRange(0, maxX);
    verticalScrollBar()->setRange(0, maxY);
    horizontalScrollBar()->setSingleStep(m_lineSize.width());
    verticalScrollBar()->setSingleStep(m_lineSize.height());
    horizontalScrollBar()->setPageStep(m_pageSize.width());
    verticalScrollBar()->setPageStep(m_pageSize.height());
    m_updating = false;
}

void CScrollWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CScrollWindow::scrollContentsBy(int dx, int dy)
{
    // The shown part moves; only the uncovered strip is drawn again.
    viewport()->scroll(dx, dy);
}

void CScrollWindow::paintEvent(QPaintEvent* event)
{
    const QRect clip = event->rect();
    QPainter painter(viewport());
    if (IsDoubleBuffered()) {
        if (clip.width() == 0 || clip.height() == 0) return;
        // A bitmap rounded up to the next multiple of 8 above the clip box.
        const QSize size((clip.width() / 8) * 8 + 8, (clip.height() / 8) * 8 + 8);
        QPixmap buffer(size);
        // A pixmap that could not be created is null; control then falls through to drawing
        // straight on the viewport.
        if (!buffer.isNull()) {
            buffer.fill(palette().color(QPalette::Base));
            {
                // The inner block ends this painter before the buffer is drawn from.
                QPainter memory(&buffer);
                // The clip offset adds to the scroll offset: with the clip at (40, 16) and the
                // scroll position at (0, 100), contents point (50, 120) lands at (10, 4) in the
                // buffer.
                memory.translate(-clip.topLeft());
                OnPrepareDC(memory);
                OnDraw(memory);
            }
            painter.drawPixmap(clip.topLeft(), buffer, QRect(QPoint(0, 0), clip.size()));
            return;
        }
    }
    painter.setClipRect(clip);
    OnPrepareDC(painter);
    OnDraw(painter);
}
