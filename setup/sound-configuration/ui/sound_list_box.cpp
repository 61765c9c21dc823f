/*
 * Shows the sound events as a single-selection list whose rows a delegate paints. Whether a row is
 * switched on is kept in its item's data under a role of its own: adding or switching a row writes
 * the flag there, and the delegate reads it back on painting to decide on the loudspeaker.
 */
#include "setup/sound-configuration/ui/sound_list_box.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// The first role after Qt::UserRole, so it cannot clash with Qt's own, such as DisplayRole with
// the name.
constexpr int kEnabledRole = Qt::UserRole + 1;

// A small loudspeaker: the box, the cone and two sound arcs.
void DrawSpeaker(QPainter& p, const QRect& r, const QColor& colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.2));
    p.setBrush(colour);
    const int cy = r.center().y();
    const int x = r.left() + 1;
    QPainterPath cone;
    cone.moveTo(x, cy - 2);
    cone.lineTo(x + 3, cy - 2);
    cone.lineTo(x + 7, cy - 6);
    cone.lineTo(x + 7, cy + 6);
    cone.lineTo(x + 3, cy + 2);
    cone.lineTo(x, cy + 2);
    cone.closeSubpath();
    p.drawPath(cone);
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree from three o'clock: 120 degrees starting at -60
    // open to the right, away from the cone.
    p.drawArc(QRect(x + 5, cy - 4, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRect(x + 5, cy - 7, 10, 14), -60 * 16, 120 * 16);
    p.restore();
}

class CSoundRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        const QColor text = selected ? pal.highlightedText().color() : pal.text().color();
        const QRect mark(option.rect.left(), option.rect.top(), CSoundListBox::kMarkWidth, option.rect.height());
        if (index.data(kEnabledRole).toBool()) DrawSpeaker(*p, mark, text);
        p->setPen(text);
        p->drawText(option.rect.adjusted(CSoundListBox::kMarkWidth + 3, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(option.font);
        // At least 18 pixels (16 + 2), so the 14 pixel outer arc fits with small fonts too.
        const int height = std::max(fm.height() - fm.leading(), CSoundListBox::kMarkWidth + 2);
        return QSize(fm.horizontalAdvance(index.data().toString()) + CSoundListBox::kMarkWidth + 6, height);
    }
};

} // namespace

CSoundListBox::CSoundListBox(QWidget* parent) : QListWidget(parent)
{
    // A view does not own its delegate; the parent given here deletes it.
    setItemDelegate(new CSoundRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CSoundListBox::AddEvent(const QString& name, bool enabled)
{
    auto* item = new QListWidgetItem(name, this);
    item->setData(kEnabledRole, enabled);
}

bool CSoundListBox::IsEnabled(int row) const
{
    // item() is null for a row out of range, such as -1; that counts as off.
    const QListWidgetItem* it = item(row);
    return it && it->data(kEnabledRole).toBool();
}

void CSoundListBox::SetEnabled(int row, bool enabled)
{
    if (QListWidgetItem* it = item(row)) it->setData(kEnabledRole, enabled);
}
