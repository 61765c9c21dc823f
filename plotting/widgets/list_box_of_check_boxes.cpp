/*
 * Paints each row as a box image beside its text and turns clicks on the box into state changes.
 * The delegate installed by the constructor asks the list for the row height, the two images and,
 * through the virtual GetCheck, the state. A left click goes the other way: mousePressEvent works
 * out the row from the scroll position, stores the new state with SetCheck, signals it and
 * repaints the box. States sit in a map by row number, apart from the items.
 */
#include "plotting/widgets/list_box_of_check_boxes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int kBoxSize = 13;

class CCheckBoxItemDelegate : public QStyledItemDelegate {
public:
    explicit CCheckBoxItemDelegate(CListBoxOfCheckBoxes* list) : QStyledItemDelegate(list), m_list(list) {}

    // The height must come from RowHeight: mousePressEvent divides by the same number to find the
    // clicked row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), m_list->RowHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect item = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = m_list->palette();
        const QImage& box = m_list->CheckBitmap();
        // The selection colour covers the text part alone. With the 13-pixel box and an item
        // starting at 0, the text starts at 16.
        const QRect text(item.left() + box.width() + 3, item.top(), item.width() - box.width() - 3, item.height());
        painter->save();
        painter->fillRect(text, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        const bool checked = m_list->GetCheck(index.row()) != 0;
        const QImage& bitmap = checked ? m_list->CheckBitmap() : m_list->NoCheckBitmap();
        CListBoxOfCheckBoxes::DrawBitmap(*painter, bitmap, item.left(),
                                         item.top() + (item.height() - bitmap.height()) / 2,
                                         checked ? CListBoxOfCheckBoxes::kCheckTransparent
                                                 : CListBoxOfCheckBoxes::kNoCheckTransparent);
        painter->restore();
    }

private:
    CListBoxOfCheckBoxes* m_list;
};
} // namespace

QImage CListBoxOfCheckBoxes::MakeCheckBitmap()
{
    QImage image(kBoxSize, kBoxSize, QImage::Format_RGB32);
    image.fill(kCheckTransparent);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // drawRect with a one-pixel pen reaches one pixel past the given size: 10 covers pixels 1 to
    // 11 and leaves a border at 0 and 12.
    painter.drawRect(1, 1, kBoxSize - 3, kBoxSize - 3);
    // The tick.
    for (int i = 0; i < 3; ++i) {
        // Each pass draws the same hook one pixel lower, which thickens the tick to three pixels.
        painter.drawLine(3, 5 + i, 5, 7 + i);
        painter.drawLine(5, 7 + i, 9, 3 + i);
    }
    return image;
}

QImage CListBoxOfCheckBoxes::MakeNoCheckBitmap()
{
    QImage image(kBoxSize, kBoxSize, QImage::Format_RGB32);
    // Red marks the transparent border because the white inside of this box has to be painted.
    image.fill(kNoCheckTransparent);
    QPainter painter(&image);
    // An empty box within a transparent border.
    painter.fillRect(2, 2, kBoxSize - 4, kBoxSize - 4, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(1, 1, kBoxSize - 3, kBoxSize - 3);
    return image;
}

CListBoxOfCheckBoxes::CListBoxOfCheckBoxes(QWidget* parent)
    : QListWidget(parent), m_checkBitmap(MakeCheckBitmap()), m_noCheckBitmap(MakeNoCheckBitmap())
{
    setUniformItemSizes(true);
    // One scroll step is one row, so the scroll bar's value is the index of the top row;
    // mousePressEvent counts on that.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new CCheckBoxItemDelegate(this));
}

int CListBoxOfCheckBoxes::GetCheck(int index) const
{
    const auto found = m_checks.find(index);
    return found == m_checks.end() ? 0 : found->second;
}

void CListBoxOfCheckBoxes::SetCheck(int index, int state) { m_checks[index] = state; }

void CListBoxOfCheckBoxes::DrawBitmap(QPainter& painter, const QImage& bitmap, int x, int y, QRgb transparent)
{
    // Works on a converted copy, so the caller's image stays as it is. Alpha is forced to opaque
    // on both sides of the comparison, so the colour alone decides.
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col)
            if ((line[col] | 0xFF000000) == (transparent | 0xFF000000)) line[col] = 0;
    }
    painter.drawImage(x, y, masked);
}

int CListBoxOfCheckBoxes::RowHeight() const
{
    return std::max(fontMetrics().height(), m_checkBitmap.height());
}

void CListBoxOfCheckBoxes::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const int rowHeight = std::max(RowHeight(), m_checkBitmap.height());
    // With the list scrolled to row 5 and rows 16 pixels high, a click at y = 40 gives 5 + 2 = row
    // 7.
    const int index = verticalScrollBar()->value() + point.y() / rowHeight;
    if (point.x() < 0 || point.x() > m_checkBitmap.width() - 1 || point.y() < 0 || index >= count()) return;
    SetCheck(index, GetCheck(index) ? 0 : 1);
    emit CheckToggled(index);
    // The scroll position is read again because a slot of the signal may have scrolled the list.
    const int row = index - verticalScrollBar()->value();
    viewport()->update(0, row * rowHeight, m_checkBitmap.width() + 1, rowHeight);
}
