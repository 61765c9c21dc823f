/*
 * Lets list items be dragged within and between lists of one running program, as text with one
 * item per CR LF separated line. The list turns mouse presses and moves into a drag in StartDrag,
 * which publishes its permissions and screen rectangle in g_drag and waits for the result.
 * Meanwhile the list under the pointer passes its drag events to its drop target, which picks copy
 * or move, scrolls near the edges, shows the indicator bar and inserts the items. The accepted
 * action travels back to StartDrag, which removes the source items after a move.
 */
#include "plotting/widgets/drag_and_drop_list_box.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// The drag under way; one list at a time can be dragged from.
struct SharedDragState {
    bool dragging = false;
    bool allowCopy = true;
    bool allowMove = true;
    bool allowDropOntoItself = true;
    // Kept in global coordinates, so that a point in another list can be compared with it too.
    QRect sourceRect;
};
SharedDragState g_drag;


QByteArray ProcessTag() { return QByteArray::number(QCoreApplication::applicationPid()); }

bool IsDragOfThisProgram(const QMimeData* data)
{
    // The format alone would also match a drag from a second running instance; the process number
    // in the data tells them apart.
    return g_drag.dragging && data && data->data(CDragAndDropListBox::DragFormat()) == ProcessTag();
}

qint64 MonotonicTicks()
{
    // Counts milliseconds from the first call, so changes of the system time do not disturb the
    // scroll delay.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

bool InsideSourceRefused(CDragAndDropListBox* list, QPoint point)
{
    const QPoint global = list->viewport()->mapToGlobal(point);
    return g_drag.sourceRect.contains(global) && !g_drag.allowDropOntoItself;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Indicator

CDropPositionIndicatorWindow::CDropPositionIndicatorWindow()
{
    // Drags over the bar reach the list under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar is a window of its own above the list, so it accepts drops and forwards them to the
    // list's target.
    setAcceptDrops(true);
    hide();
}

bool CDropPositionIndicatorWindow::Create(CDragAndDropListBox* list, CDragAndDropListBoxDropTarget* listTarget)
{
    if (!list || !listTarget) return false;
    m_list = list;
    m_listTarget = listTarget;
    // As a child of the viewport the bar is positioned in viewport coordinates, is deleted with
    // the viewport, and mapToParent is enough to turn its points into list points.
    setParent(list->viewport());
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

void CDropPositionIndicatorWindow::Show(int x, int y, int width)
{
    // A width of 0 or less stands for the full width of the viewport.
    if (width <= 0 && m_list) width = m_list->viewport()->width();
    setGeometry(x, y, width, 2);
    show();
    raise();
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void CDropPositionIndicatorWindow::Hide() { hide(); }

void CDropPositionIndicatorWindow::paintEvent(QPaintEvent*)
{
    QImage pattern(8, 8, QImage::Format_RGB32);
    const QRgb zero = palette().color(QPalette::Highlight).rgb();
    const QRgb one = palette().color(QPalette::Light).rgb();
    for (int row = 0; row < 8; ++row) {
        // The two bit patterns are shifted by one pixel, which gives a checkerboard: row 0 starts
        // with the light colour, row 1 with the highlight colour. The bar is two pixels high and
        // so shows both rows.
        const int bits = row % 2 == 0 ? 0xAA : 0x55;
        for (int col = 0; col < 8; ++col) pattern.setPixel(col, row, (bits >> (7 - col)) & 1 ? one : zero);
    }
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(pattern));
}

QPoint CDropPositionIndicatorWindow::ToList(const QPointF& point) const
{
    return mapToParent(point.toPoint());
}

void CDropPositionIndicatorWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_listTarget) return event->ignore();
    m_listTarget->DragEnterEvent(m_list, event, ToList(event->position()));
}

void CDropPositionIndicatorWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_listTarget) return event->ignore();
    m_listTarget->DragMoveEvent(m_list, event, ToList(event->position()));
}

void CDropPositionIndicatorWindow::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_listTarget) m_listTarget->OnDragLeave(m_list);
}

void CDropPositionIndicatorWindow::dropEvent(QDropEvent* event)
{
    if (!m_listTarget) return event->ignore();
    m_listTarget->DropEvent(m_list, event, ToList(event->position()));
}

// ---------------------------------------------------------------------------------------------
// Drop target

CDragAndDropListBoxDropTarget::CDragAndDropListBoxDropTarget(CDragAndDropListBox* list)
    : QObject(list), m_list(list), m_ticks(MonotonicTicks), m_lastScrollTick(MonotonicTicks())
{
    m_scrollTimer.setInterval(50);
    connect(&m_scrollTimer, &QTimer::timeout, this, &CDragAndDropListBoxDropTarget::OnScrollTimer);
}

void CDragAndDropListBoxDropTarget::SetTickSource(std::function<qint64()> ticks)
{
    // An empty function brings back the built-in clock. The last scroll time is taken anew because
    // two sources may count from different starting points.
    m_ticks = ticks ? std::move(ticks) : std::function<qint64()>(MonotonicTicks);
    m_lastScrollTick = m_ticks();
}

Qt::DropAction CDragAndDropListBoxDropTarget::OnDragEnter(QWidget* window, const QMimeData* data,
                                                          Qt::KeyboardModifiers modifiers, QPoint point)
{
    const Qt::DropAction action = OnDragOver(window, data, modifiers, point);
    // The timer repeats the scroll step with the remembered point, so the list goes on scrolling
    // while the pointer rests near an edge. A refused drag does not start it.
    if (action != Qt::IgnoreAction) {
        m_lastPoint = point;
        m_lastModifiers = modifiers;
        m_scrollTimer.start();
    }
    return action;
}

Qt::DropAction CDragAndDropListBoxDropTarget::OnDragOver(QWidget* window, const QMimeData* data,
                                                         Qt::KeyboardModifiers modifiers, QPoint point)
{
    // Decides the action without changing any state, so it is called again for enter, move and
    // drop. Ctrl prefers copy and its absence prefers move; if the preferred action is not
    // allowed, the other one is taken. With copy switched off, for instance, Ctrl still gives a
    // move.
    auto* list = qobject_cast<CDragAndDropListBox*>(window);
    if (!list || !IsDragOfThisProgram(data)) return Qt::IgnoreAction;
    if (InsideSourceRefused(list, point)) return Qt::IgnoreAction;
    if (modifiers & Qt::ControlModifier) {
        if (g_drag.allowCopy) return Qt::CopyAction;
        return g_drag.allowMove ? Qt::MoveAction : Qt::IgnoreAction;
    }
    if (g_drag.allowMove) return Qt::MoveAction;
    return g_drag.allowCopy ? Qt::CopyAction : Qt::IgnoreAction;
}

int CDragAndDropListBoxDropTarget::GetInsertIndex(int x, int y, CDragAndDropListBox* list)
{
    const int count = list->count();
    int index = count;
    if (list->IsSingleColumnFixedHeight()) {
        const int height = std::max(1, list->ItemHeight());
        // Rounds to the nearest gap between items. With a height of 20 and top item 3, y = 9 gives
        // 19 / 20 + 3 = 3, before that item, and y = 10 gives 20 / 20 + 3 = 4, after it.
        index = (y + height / 2) / height + list->TopIndex();
    } else {
        const QRect client = list->viewport()->rect();
        // Points on the border are moved two pixels inside, so that they can still hit an item.
        if (x <= client.left() + 1) x = client.left() + 2;
        if (x >= client.right() - 1) x = client.right() - 2;
        if (y <= client.top() + 1) y = client.top() + 2;
        if (y >= client.bottom() - 1) y = client.bottom() - 2;
        const QModelIndex under = list->indexAt(QPoint(x, y));
        if (under.isValid()) {
            index = under.row();
            const QRect item = list->ItemRect(index);
            // The lower half of an item means the gap after it: for an item at 40 with height 20,
            // y = 49 keeps the index and y = 50 adds one. Where no item lies under the point, the
            // index stays at count and the drop appends.
            if (y >= item.top() + item.height() / 2) ++index;
        }
    }
    // Far below the last item the rounding can exceed count, and insertion needs 0 to count.
    return std::clamp(index, 0, count);
}

Qt::DropAction CDragAndDropListBoxDropTarget::OnDragScroll(QWidget* window, Qt::KeyboardModifiers modifiers,
                                                           QPoint point)
{
    // Scrolls if due and then places the bar. It returns IgnoreAction on every path; DragMoveEvent
    // gets the real action from OnDragOver.
    auto* list = qobject_cast<CDragAndDropListBox*>(window);
    if (!list) return Qt::IgnoreAction;
    m_lastPoint = point;
    m_lastModifiers = modifiers;
    const QRect client = list->viewport()->rect();
    if (!client.contains(point)) return Qt::IgnoreAction;

    const qint64 now = m_ticks();
    // Move events and the timer both come here, so the elapsed time, not the number of calls, sets
    // the scrolling speed.
    if (now - m_lastScrollTick >= kScrollDelayMs) {
        // The scroll zone is 30 percent of an item: with a height of 20 it is 6 pixels, so in a
        // client area 100 high y below 6 scrolls back and y from 94 scrolls forward.
        const int margin = static_cast<int>(0.3 * list->ItemHeight());
        const int top = list->TopIndex();
        if (list->IsSingleColumnFixedHeight()) {
            if (point.y() < client.top() + margin) {
                list->SetTopIndex(top - 1);
                m_lastScrollTick = now;
            } else if (point.y() >= client.top() + client.height() - margin) {
                list->SetTopIndex(top + 1);
                m_lastScrollTick = now;
            }
        } else {
            // Several columns: the left edge steps back, the right edge forward, one item at a
            // time until the first visible item changes.
            const int width = list->ItemRect(0).width();
            // In an empty list ItemRect(0) is a null rectangle, the margin becomes 0 and no step
            // is made.
            const int sideMargin = static_cast<int>(0.3 * width);
            int step = 0;
            if (point.x() < client.left() + sideMargin) step = -1;
            else if (point.x() >= client.left() + client.width() - sideMargin) step = 1;
            if (step != 0) {
                for (int index = top + step; index >= 0 && index < list->count(); index += step) {
                    list->SetTopIndex(index);
                    // Items of the same column can leave the view unchanged, so the loop goes on
                    // to the next index until the scrolling shows.
                    if (list->TopIndex() != top) break;
                }
                m_lastScrollTick = now;
            }
        }
    }

    if (!list->GetAcceptDrops() || InsideSourceRefused(list, point)) return Qt::IgnoreAction;

    if (!m_indicator) {
        auto* indicator = new CDropPositionIndicatorWindow;
        // Until Create succeeds the bar has no parent, so it is deleted here on failure.
        if (!indicator->Create(list, this)) {
            delete indicator;
            return Qt::IgnoreAction;
        }
        m_indicator = indicator;
    }
    const int count = list->count();
    if (list->IsSingleColumnFixedHeight()) {
        const int height = std::max(1, list->ItemHeight());
        // The bar goes no lower than the end of the last item: with 5 items, top item 3, height 20
        // and y = 90, the row is min(100 / 20, 5 - 3) = 2 and the bar is drawn at 40.
        const int row = std::min((point.y() + height / 2) / height, count - list->TopIndex());
        m_indicator->Show(0, row * height, 0);
    } else {
        const int index = GetInsertIndex(point.x(), point.y(), list);
        QRect item;
        if (index < count) {
            item = list->ItemRect(index);
        } else if (count > 0) {
            item = list->ItemRect(count - 1);
            // There is no item at index count, so the place just below the last one is used.
            item.translate(0, item.height());
        }
        // One extra pixel above and below lets a bar right at the edge keep its width.
        const QRect area = client.adjusted(0, -1, 0, 1);
        const QRect shown = QRect(item.left(), item.top(), item.width(), 1).intersected(area);
        // At least 1, because Show would take 0 as the full width.
        m_indicator->Show(item.left(), item.top(), std::max(1, shown.width()));
    }
    return Qt::IgnoreAction;
}

bool CDragAndDropListBoxDropTarget::OnDrop(QWidget* window, const QMimeData* data, QPoint point)
{
    // Comes before the checks, so the timer and the bar are also ended when the data is refused.
    m_scrollTimer.stop();
    if (m_indicator) m_indicator->Hide();
    auto* list = qobject_cast<CDragAndDropListBox*>(window);
    if (!list || !data || !data->hasText()) return false;
    QString text = data->text();
    int index = GetInsertIndex(point.x(), point.y(), list);
    while (!text.isEmpty()) {
        QString item;
        const qsizetype cr = text.indexOf('\r');
        if (cr < 0) {
            item = text;
            text.clear();
        } else {
            item = text.left(cr);
            // Skips the CR and the LF after it. "A\r\nB" gives "A" with cr = 1, then mid(3) leaves
            // "B"; a separator at the very end adds no empty item.
            text = text.mid(cr + 2);
        }
        if (!list->InsertDraggedItem(index, item)) return false;
        // The next item goes behind the one just inserted, which keeps the dragged order.
        ++index;
    }
    return true;
}

void CDragAndDropListBoxDropTarget::OnDragLeave(QWidget*)
{
    m_scrollTimer.stop();
    if (m_indicator) m_indicator->Hide();
}

void CDragAndDropListBoxDropTarget::DragEnterEvent(CDragAndDropListBox* list, QDragEnterEvent* event, QPoint point)
{
    const Qt::DropAction action = OnDragEnter(list, event->mimeData(), event->modifiers(), point);
    if (action == Qt::IgnoreAction) return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void CDragAndDropListBoxDropTarget::DragMoveEvent(CDragAndDropListBox* list, QDragMoveEvent* event, QPoint point)
{
    // Scrolling comes first, so the action is decided for the list as it now stands.
    OnDragScroll(list, event->modifiers(), point);
    const Qt::DropAction action = OnDragOver(list, event->mimeData(), event->modifiers(), point);
    if (action == Qt::IgnoreAction) return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void CDragAndDropListBoxDropTarget::DropEvent(CDragAndDropListBox* list, QDropEvent* event, QPoint point)
{
    // Decided afresh, since Ctrl may have changed since the last move. The action set on the event
    // is what the drag returns to the source, which deletes its items on a move; a failed
    // insertion must therefore end in ignore.
    const Qt::DropAction action = OnDragOver(list, event->mimeData(), event->modifiers(), point);
    if (action != Qt::IgnoreAction && OnDrop(list, event->mimeData(), point)) {
        event->setDropAction(action);
        event->accept();
        return;
    }
    // OnDrop may not have run, so the timer and the bar are ended here.
    OnDragLeave(list);
    event->ignore();
}

void CDragAndDropListBoxDropTarget::OnScrollTimer()
{
    // Ends the timer when the drag finished without a leave or drop event reaching this target.
    if (!g_drag.dragging) {
        m_scrollTimer.stop();
        return;
    }
    OnDragScroll(m_list, m_lastModifiers, m_lastPoint);
}

// ---------------------------------------------------------------------------------------------
// List

QString CDragAndDropListBox::DragFormat() { return QStringLiteral("application/x-sorvane-list-items"); }

void CDragAndDropListBox::SetDropTarget(CDragAndDropListBoxDropTarget* target)
{
    // A null target is turned away because the drag event handlers use m_dropTarget without a
    // check. Passing the present target again must not delete it.
    if (!target || target == m_dropTarget)
        return;
    CDragAndDropListBoxDropTarget* old = m_dropTarget;
    m_dropTarget = target;
    target->setParent(this);
    delete old;
}

CDragAndDropListBox::CDragAndDropListBox(QWidget* parent)
    : QListWidget(parent), m_dropTarget(new CDragAndDropListBoxDropTarget(this))
{
    // Switches off Qt's own drag and drop, which also clears acceptDrops; RegisterDropTarget
    // therefore has to come afterwards.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Uniform sizes together with scrolling per item make the scroll bar value a row number, on
    // which TopIndex and SetTopIndex rely.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    RegisterDropTarget();
}

CDragAndDropListBox::~CDragAndDropListBox() = default;

void CDragAndDropListBox::RegisterDropTarget()
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void CDragAndDropListBox::SetAllowCopy(bool allow)
{
    m_bAllowCopy = allow;
    // Keeps at least one action possible, as a list that allows neither could not be dragged from.
    if (!allow) m_bAllowMove = true;
}

QRect CDragAndDropListBox::GetDragSourceRect() const { return g_drag.sourceRect; }

void CDragAndDropListBox::StoreDragSourceRect() { g_drag.sourceRect = QRect(mapToGlobal(QPoint(0, 0)), size()); }

bool CDragAndDropListBox::IsDragging() { return g_drag.dragging; }


bool CDragAndDropListBox::IsSingleColumnFixedHeight() const
{
    return flow() == QListView::TopToBottom && !isWrapping() && uniformItemSizes();
}

int CDragAndDropListBox::ItemHeight() const
{
    if (count() > 0) return visualItemRect(item(0)).height();
    // An empty list has no item to measure, yet a drop target still needs a height to work with.
    return fontMetrics().height();
}

int CDragAndDropListBox::TopIndex() const
{
    if (IsSingleColumnFixedHeight()) return verticalScrollBar()->value();
    // With several columns the scroll bar does not count rows, so the item in the top left corner
    // is looked up; 0 if there is none.
    const QModelIndex first = indexAt(QPoint(1, 1));
    return first.isValid() ? first.row() : 0;
}

void CDragAndDropListBox::SetTopIndex(int index)
{
    if (IsSingleColumnFixedHeight()) {
        // The scroll bar limits the value to its range, so a request for -1 at the top stays at 0.
        verticalScrollBar()->setValue(index);
        return;
    }
    if (index >= 0 && index < count()) scrollTo(model()->index(index, 0), QAbstractItemView::PositionAtTop);
}

QRect CDragAndDropListBox::ItemRect(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? visualItemRect(entry) : QRect();
}

bool CDragAndDropListBox::InsertDraggedItem(int index, const QString& text)
{
    if (m_bHasStrings) {
        insertItem(index, text);
        return true;
    }
    // Without strings an item is a number held under UserRole, and DragText writes it in decimal.
    // Text that is no number or does not fit 64 bits is refused.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) return false;
    auto* entry = new QListWidgetItem;
    entry->setData(Qt::UserRole, value);
    insertItem(index, entry);
    return true;
}

QString CDragAndDropListBox::DragText() const
{
    std::vector<int> rows;
    if (selectionMode() == QAbstractItemView::SingleSelection || selectionMode() == QAbstractItemView::NoSelection) {
        if (currentRow() >= 0) rows.push_back(currentRow());
    } else {
        for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
        // The selection model does not promise row order, and the items should arrive in the order
        // in which the list shows them.
        std::sort(rows.begin(), rows.end());
        if (rows.size() > kMaxDragItems) rows.resize(kMaxDragItems);
    }
    QStringList texts;
    for (int row : rows) {
        const QListWidgetItem* entry = item(row);
        texts << (m_bHasStrings ? entry->text() : QString::number(entry->data(Qt::UserRole).toLongLong()));
    }
    return texts.join("\r\n");
}

bool CDragAndDropListBox::IsOnSelectedItem(QPoint point) const
{
    const QListWidgetItem* entry = itemAt(point);
    if (!entry) return false;
    // In single selection DragText takes the current row, so the item under the pointer has to be
    // that one.
    if (selectionMode() == QAbstractItemView::SingleSelection) return entry == currentItem() && entry->isSelected();
    return entry->isSelected();
}

void CDragAndDropListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    m_DragStart = event->position().toPoint();
    // A press starts with a count of 2, and mouseMoveEvent considers a drag while the count is
    // above 0.
    m_nButtonCount = 2;
    if (IsOnSelectedItem(m_DragStart)) {
        // The selection stays as it is, so that all of it can be dragged.
        setFocus(Qt::MouseFocusReason);
    } else {
        // The press and its release together make the usual selection at once.
        QListWidget::mousePressEvent(event);
        QMouseEvent up(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                       Qt::NoButton, event->modifiers());
        // The made-up release goes straight to QListWidget and bypasses the override that counts
        // releases, so it is counted here: 2 becomes 1, and the real release brings it to 0.
        --m_nButtonCount;
        QListWidget::mouseReleaseEvent(&up);
    }
}

void CDragAndDropListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListWidget::mouseDoubleClickEvent(event);
    // The second press of a double click: its release is still to come, and the item under
    // the pointer reports the double click whether or not it was selected before.
    m_DragStart = event->position().toPoint();
    m_nButtonCount = 1;
    const QModelIndex index = indexAt(m_DragStart);
    if (index.isValid()) emit doubleClicked(index);
}

void CDragAndDropListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListWidget::mouseReleaseEvent(event);
    // The release of a press was handled with the press.
    if (m_nButtonCount > 0) --m_nButtonCount;
}

void CDragAndDropListBox::mouseMoveEvent(QMouseEvent* event)
{
    // While a press is being counted, moves do not reach QListWidget, so dragging does not extend
    // the selection.
    if (m_nButtonCount <= 0) return QListWidget::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    // Small jitter is ignored: 2 pixels in both directions do nothing, 3 in either one can start a
    // drag.
    if (std::abs(point.x() - m_DragStart.x()) <= 2 && std::abs(point.y() - m_DragStart.y()) <= 2) return;
    // Tests where the press began, because the pointer may have left that item by now.
    if (!IsOnSelectedItem(m_DragStart)) return;
    StartDrag();
}

void CDragAndDropListBox::StartDrag()
{
    const QString text = DragText();
    // An item with empty text also gives an empty string, so the drag is given up only if nothing
    // is selected either.
    if (text.isEmpty() && selectedItems().isEmpty()) return;

    auto* data = new QMimeData;
    data->setText(text);
    data->setData(DragFormat(), ProcessTag());
    // The QDrag may be gone once the drag has ended; the QPointer shows that before deleteLater is
    // called.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);

    // The drop targets read g_drag while the call below is still running, so it must be complete
    // before the drag starts, and the flag is cleared as soon as the call returns.
    g_drag.dragging = true;
    StoreDragSourceRect();
    g_drag.allowCopy = m_bAllowCopy;
    g_drag.allowMove = m_bAllowMove;
    g_drag.allowDropOntoItself = m_bAllowDropOntoItself;
    // A runner, if set, stands in for the blocking exec and supplies the resulting action.
    const Qt::DropAction result =
        m_dragRunner ? m_dragRunner(*drag) : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    g_drag.dragging = false;
    if (drag) drag->deleteLater();

    if (result == Qt::MoveAction) {
        const int top = TopIndex();
        if (selectionMode() == QAbstractItemView::SingleSelection || selectionMode() == QAbstractItemView::NoSelection) {
            // Read after the drop, because an insertion into this same list shifts the source: row
            // 1 dropped at index 0 is now row 2, and Qt's current index has followed it.
            const int current = currentRow();
            clearSelection();
            delete takeItem(current);
        } else {
            std::vector<int> rows;
            // The selection also follows insertions, so these are the source rows as they stand
            // now. They are copied before clearSelection empties it.
            for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
            std::sort(rows.begin(), rows.end());
            clearSelection();
            // Each removal moves the later rows up by one, which k makes up for: rows 1, 3 and 4
            // are taken at 1, 2 and 2. takeItem hands over ownership, hence the delete.
            for (size_t k = 0; k < rows.size(); ++k) delete takeItem(rows[k] - static_cast<int>(k));
        }
        // Removing rows can shift the view, so the earlier top item is restored, limited to what
        // is left.
        SetTopIndex(std::min(top, count()));
    }
    if (parentWidget()) parentWidget()->setFocus();
    // The release that ends a drag usually goes to the drag and not to this list, so the count is
    // reset here; otherwise the next move could start another drag.
    m_nButtonCount = 0;
}

void CDragAndDropListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Drag events arrive through the viewport, so the position is already in the coordinates the
    // target expects.
    m_dropTarget->DragEnterEvent(this, event, event->position().toPoint());
}

void CDragAndDropListBox::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget->DragMoveEvent(this, event, event->position().toPoint());
}

void CDragAndDropListBox::dragLeaveEvent(QDragLeaveEvent*) { m_dropTarget->OnDragLeave(this); }

void CDragAndDropListBox::dropEvent(QDropEvent* event)
{
    m_dropTarget->DropEvent(this, event, event->position().toPoint());
}
