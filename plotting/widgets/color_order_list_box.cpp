/*
 * Lays out colours in columns, each as a swatch with a numbered label. Fill puts each colour into
 * its item's data, and the delegate reads it back through ItemColor when painting. The label comes
 * from the row and the colour from the item, so after a reorder the numbers still run in sequence
 * while the colours have moved.
 */
#include "plotting/widgets/color_order_list_box.h"

#include "plotting/widgets/color_ref.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
const QColor kLightGrey(192, 192, 192);

class CColorOrderDelegate : public QStyledItemDelegate {
public:
    explicit CColorOrderDelegate(CColorOrderListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_list->ColumnWidth(), m_list->ItemHeightFromFont());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const int l = r.left(), t = r.top(), right = r.left() + r.width(), b = r.top() + r.height();
        // Measured from the item's own left edge, since items in later columns don't start at 0:
        // for an item from 100 to 200, s is 120 and the label starts at 122.
        const int s = l + (right - l) / 5;
        const QPalette& palette = m_list->palette();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? palette.color(QPalette::Highlight) : kLightGrey;
        const QColor own = ToQColor(m_list->ItemColor(index.row()));
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(back);
        painter->drawRect(QRect(QPoint(l, t), QPoint(s, b - 1)));
        painter->fillRect(QRect(QPoint(s + 2, t), QPoint(right - 1, b - 1)), back);
        painter->setPen(QColor(63, 63, 63));
        painter->drawRect(QRect(QPoint(l + 1, t + 1), QPoint(s - 1, b - 2)));
        painter->fillRect(QRect(QPoint(l + 2, t + 2), QPoint(s - 2, b - 3)), own);
        // An unselected label is written in its own colour on light grey, which previews it as
        // text; a selected one takes the highlight's text colour to stay legible.
        painter->setPen(selected ? palette.color(QPalette::HighlightedText) : own);
        painter->drawText(QRect(QPoint(s + 2, t), QPoint(right - 1, b - 1)),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QString("Color %1").arg(index.row() + 1));
        painter->restore();
    }

private:
    CColorOrderListBox* m_list;
};
} // namespace

CColorOrderListBox::CColorOrderListBox(QWidget* parent) : CDragAndDropListBox(parent)
{
    SetHasStrings(false);
    setFlow(QListView::TopToBottom);
    // Together with the top-to-bottom flow this fills one column downwards before starting the
    // next.
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new CColorOrderDelegate(this));
}

void CColorOrderListBox::Fill(const std::vector<unsigned>& colors)
{
    // Deletes the old items too, so pointers to them must not be kept across a call.
    clear();
    for (unsigned color : colors) {
        auto* entry = new QListWidgetItem;
        // The signed 64-bit type holds any 32-bit unsigned value, so the colour comes back from
        // ItemColor unchanged.
        entry->setData(Qt::UserRole, static_cast<qlonglong>(color));
        addItem(entry);
    }
}

unsigned CColorOrderListBox::ItemColor(int row) const
{
    const QListWidgetItem* entry = item(row);
    // A row without an item yields 0, which is also the value of black, so the result can't tell
    // the two apart.
    return entry ? static_cast<unsigned>(entry->data(Qt::UserRole).toLongLong()) : 0;
}

int CColorOrderListBox::ItemHeightFromFont() const { return std::max(14, fontMetrics().height()); }

// Integer division rounds down so that the columns fit: a viewport of 403 gives 100 each. The
// minimum of 1 keeps the size hint from being empty in a very narrow window.
int CColorOrderListBox::ColumnWidth() const { return std::max(1, viewport()->width() / kColumns); }

void CColorOrderListBox::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; the new layout is then only scheduled, and asks
    // sizeHint for the new column width when it runs.
    CDragAndDropListBox::resizeEvent(event);
    // The column width follows the client width.
    scheduleDelayedItemsLayout();
}
