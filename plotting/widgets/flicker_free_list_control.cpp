/*
 * Feeds a table view from a callback, and repaints its viewport in layers. The model holds just
 * headings, a row count and the callback, so cell text is fetched when the view asks through
 * data(). Each setter resets the model, which makes attached views drop their selection and
 * current cell and ask for everything again.
 */
#include "plotting/widgets/flicker_free_list_control.h"

#include "plotting/widgets/skip_erase_background.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>

void CFlickerFreeListModel::SetColumns(const QStringList& headings)
{
    beginResetModel();
    m_headings = headings;
    endResetModel();
}

void CFlickerFreeListModel::SetCellText(CellText cellText)
{
    beginResetModel();
    m_cellText = std::move(cellText);
    endResetModel();
}

void CFlickerFreeListModel::SetRowCount(int rows)
{
    beginResetModel();
    m_rows = rows < 0 ? 0 : rows;
    endResetModel();
}

QVariant CFlickerFreeListModel::data(const QModelIndex& index, int role) const
{
    // Other roles (font, alignment, colour) get an empty value, so the view uses its defaults; so
    // do cells before a callback is set.
    if (role != Qt::DisplayRole || !index.isValid() || !m_cellText) return {};
    return m_cellText(index.row(), index.column());
}

QVariant CFlickerFreeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_headings[section];
}

CFlickerFreeListControl::CFlickerFreeListControl(QWidget* parent)
    : QTableView(parent), m_model(new CFlickerFreeListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    verticalHeader()->hide();
    SkipEraseBackground(viewport());
}

void CFlickerFreeListControl::DrawOverlay(QPainter&) {}

void CFlickerFreeListControl::paintEvent(QPaintEvent* event)
{
    // The viewport is painted whole (background, then the rows) before the overlay; the
    // header is a window of its own.
    {
        // The inner scope ends this painter before the base class opens its own; Qt allows only
        // one active painter on a widget.
        QPainter background(viewport());
        background.fillRect(event->rect(), palette().color(QPalette::Base));
    }
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    DrawOverlay(painter);
}
