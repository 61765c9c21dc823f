/*
 * Shows display elements as rows of a colour swatch and a name. Items store just an index; the
 * delegate asks the list for the element behind a row at each paint, so a changed colour or name
 * appears at the next repaint without touching the items. SetElements must have supplied the array
 * before rows can show more than an empty frame.
 */
#include "plotting/widgets/color_list_box.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
class CColorListDelegate : public QStyledItemDelegate {
public:
    explicit CColorListDelegate(CColorListBox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), m_list->ItemHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // right and b lie one past the item, unlike QRect::right() and bottom(), hence the - 1 in
        // the rectangles below.
        const int l = r.left(), t = r.top(), right = r.left() + r.width(), b = r.top() + r.height();
        // The swatch takes about a fifth: for an item from 0 to 100, s is 20 and the name starts
        // at 21.
        const int s = right / 5;
        const QPalette& palette = m_list->palette();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(back);
        painter->drawRect(QRect(QPoint(l, t), QPoint(s - 1, b - 1)));
        painter->fillRect(QRect(QPoint(s + 1, t), QPoint(right - 1, b - 1)), back);
        const QColor window = palette.color(QPalette::Base);
        // The inverse of the background keeps the frame visible on plain light or dark themes: a
        // white base gives a black frame.
        painter->setPen(QColor(255 - window.red(), 255 - window.green(), 255 - window.blue()));
        painter->drawRect(QRect(QPoint(l + 1, t + 1), QPoint(s - 2, b - 2)));
        if (const CDisplayElement* element = m_list->GetElement(index.row())) {
            painter->fillRect(QRect(QPoint(l + 2, t + 2), QPoint(s - 3, b - 3)), ToQColor(element->GetColor()));
            painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
            painter->drawText(QRect(QPoint(s + 1, t), QPoint(right - 1, b - 1)),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              QString::fromStdString(element->GetName()));
        }
        painter->restore();
    }

private:
    CColorListBox* m_list;
};
} // namespace

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent)
{
    // Lets the view measure one item for all; this holds because the height depends only on the
    // list's font.
    setUniformItemSizes(true);
    setItemDelegate(new CColorListDelegate(this));
}

void CColorListBox::AddElement(int elementIndex)
{
    auto* item = new QListWidgetItem;
    // An index stays valid when the vector reallocates, where a pointer would not.
    item->setData(Qt::UserRole, elementIndex);
    addItem(item);
}

CDisplayElement* CColorListBox::GetElement(int row) const
{
    const QListWidgetItem* entry = item(row);
    if (!entry || !m_elements) return nullptr;
    const int index = entry->data(Qt::UserRole).toInt();
    // An index outside the array gives null. The pointer returned leads into the caller's vector,
    // so don't keep it across a change of that vector's size.
    return index >= 0 && index < static_cast<int>(m_elements->size()) ? &(*m_elements)[index] : nullptr;
}

int CColorListBox::ItemHeight() const { return std::max(14, fontMetrics().height()); }
