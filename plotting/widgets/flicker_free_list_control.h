#pragma once
// A report-style list whose cells are asked for when painted, and over which a derived list
// draws after the rows (DrawOverlay). The header paints itself and is never drawn over.

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <functional>

class QPainter;

// The rows and columns of the list; the cells' texts come from a callback.
class CFlickerFreeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellText = std::function<QString(int row, int column)>;

    explicit CFlickerFreeListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetColumns(const QStringList& headings);
    void SetCellText(CellText cellText);
    // A new row count; every cell is asked again.
    void SetRowCount(int rows);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headings;
    CellText m_cellText;
    int m_rows = 0;
};

class CFlickerFreeListControl : public QTableView {
    Q_OBJECT
public:
    explicit CFlickerFreeListControl(QWidget* parent = nullptr);

    CFlickerFreeListModel* Model() const { return m_model; }

protected:
    // Draws over the painted rows, in the list's client coordinates; nothing here.
    virtual void DrawOverlay(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;

private:
    CFlickerFreeListModel* m_model;
};
