/*
 * Turns arrow keys typed in a line edit into moves of a separate grid's current cell, and passes
 * other keys on as text. Without a grid the arrows move nothing, but Up and Down still call the
 * row handler.
 */
#include "plotting/widgets/grid_edit.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

CGridEdit::CGridEdit(QWidget* parent) : QLineEdit(parent) {}

bool CGridEdit::MoveTo(int row, int column)
{
    if (m_grid == nullptr || m_grid->rowCount() == 0 || m_grid->columnCount() == 0) return false;
    // In a grid of 4 columns, Right on column 3 asks for 4 and stays at 3.
    row = std::clamp(row, 0, m_grid->rowCount() - 1);
    column = std::clamp(column, 0, m_grid->columnCount() - 1);
    {
        // Blocks only the widget's own signals; its selection model still reports the change, so
        // the view follows.
        const QSignalBlocker hold(m_grid);
        m_grid->setCurrentCell(row, column);
    }
    m_grid->scrollTo(m_grid->model()->index(row, column));
    return true;
}

void CGridEdit::keyPressEvent(QKeyEvent* event)
{
    // With no current cell Qt reports -1, counted here as 0, so the first Down goes to row 1.
    const int row = m_grid ? std::max(m_grid->currentRow(), 0) : 0;
    const int column = m_grid ? std::max(m_grid->currentColumn(), 0) : 0;
    switch (event->key()) {
    case Qt::Key_Left:
        MoveTo(row, column - 1);
        return;
    case Qt::Key_Right:
        MoveTo(row, column + 1);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveTo(event->key() == Qt::Key_Up ? row - 1 : row + 1, column);
        if (m_rowChanged) m_rowChanged();
        return;
    case Qt::Key_Shift:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
