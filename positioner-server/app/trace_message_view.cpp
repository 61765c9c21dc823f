/*
 * Draws the trace messages as rows of equal height and scrolls them by pixels. Nothing is cached:
 * the range calculation and the painting each take the text afresh from Lines, so they agree as
 * long as OnUpdate runs after each change of the messages.
 */
#include "positioner-server/app/trace_message_view.h"

#include "positioner-server/app/tovadrex_document.h"

#include <QPainter>
#include <QScrollBar>

CTraceMessageView::CTraceMessageView(CTovadrexDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(document)
{
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

int CTraceMessageView::LineHeight() const
{
    return QFontMetrics(font()).height();
}

QStringList CTraceMessageView::Lines() const
{
    // The heading and the blank row are ordinary rows that scroll along, so message 0 is row 2.
    QStringList lines{"Trace Messages:", QString()};
    if (m_document)
        for (const std::string& m : m_document->GetTraceBuffer().Messages()) lines << QString::fromStdString(m);
    return lines;
}

void CTraceMessageView::UpdateScrollRange()
{
    const QStringList lines = Lines();
    const QFontMetrics fm(font());
    int width = 1;
    for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
    const int height = std::max(1, static_cast<int>(lines.size()) * LineHeight());
    // The range is the part that does not fit: 12 rows of 15 px are 180 px, which in a viewport of
    // 100 px gives 0 to 80. Content that fits gives 0.
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(LineHeight());
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void CTraceMessageView::OnUpdate()
{
    QScrollBar* bar = verticalScrollBar();
    // Must be read before the range grows. At 100 of 100, a new 15 px row moves the view to 115;
    // at 40 it stays at 40. A maximum of 0 means that everything fitted, which counts as the
    // bottom.
    const bool atBottom = bar->maximum() == 0 || bar->value() >= bar->maximum() - 1;
    UpdateScrollRange();
    if (atBottom) bar->setValue(bar->maximum());
    viewport()->update();
}

void CTraceMessageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CTraceMessageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int h = LineHeight();
    const int a = QFontMetrics(font()).ascent();
    const int dx = -horizontalScrollBar()->value();
    const int dy = -verticalScrollBar()->value();
    const QStringList lines = Lines();
    for (int i = 0; i < lines.size(); ++i) {
        const int y = i * h + dy;
        // Rows partly in view are still drawn: scrolled by 80 px, row 5 of 15 px starts at -5 and
        // shows its lower 10 px.
        if (y + h < 0 || y > viewport()->height()) continue;
        painter.drawText(dx, y + a, lines[i]);
    }
}
