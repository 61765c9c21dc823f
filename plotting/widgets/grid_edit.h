#pragma once
// The edit through which a role grid takes its keys: the owner keeps the focus in this edit
// and reads what is typed (the characters stay in the edit as text). Left and Right move the
// grid's current column one step, Up and Down its current row, never past the grid's first or
// last cell, and scroll the grid until that cell shows; after Up or Down the owner's row
// handler runs. Shift, Page Up and Page Down are swallowed. The moves themselves tell the
// grid's own listeners nothing (their signals are held while the cell changes).

#include <QLineEdit>

#include <functional>

class QTableWidget;

class CGridEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CGridEdit(QWidget* parent = nullptr);

    void SetGrid(QTableWidget* grid) { m_grid = grid; }
    QTableWidget* GetGrid() const { return m_grid; }
    // Runs after Up or Down (the owner follows the grid's current row).
    void SetRowChangedHandler(std::function<void()> handler) { m_rowChanged = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Makes row, column the grid's current cell; false when the grid has no cells.
    bool MoveTo(int row, int column);

    QTableWidget* m_grid = nullptr;
    std::function<void()> m_rowChanged;
};
