/*
 * Lists the visible algorithms of a set and translates between list rows and algorithm indexes.
 * Fill builds the rows together with a parallel index table, and the lookups go through that
 * table, so they reflect the last Fill and any SetRowIndex since.
 */
#include "processing/ui/algorithms_list_box.h"

#include "processing/spi/signal_processing_information.h"

CAlgorithmsListBox::CAlgorithmsListBox(QWidget* parent) : CListBoxOfCheckBoxes(parent) {}

void CAlgorithmsListBox::Fill(CSignalProcessingInformation* set)
{
    m_set = set;
    clear();
    m_indexes.clear();
    if (!set) return;
    for (int index = 0; index < set->GetAlgorithmCount(); ++index) {
        const CAlgorithm* algorithm = set->GetAlgorithm(index);
        // A skipped algorithm still uses up its index: with 0, 1 and 2 in the set and 1 hidden,
        // rows 0 and 1 stand for 0 and 2.
        if (!algorithm || algorithm->IsHidden()) continue;
        addItem(QString::fromStdString(algorithm->GetName()));
        // Must stay paired with addItem, since row n is looked up as entry n.
        m_indexes.push_back(index);
    }
}

CAlgorithm* CAlgorithmsListBox::GetAlgorithm(int row) const
{
    const int index = GetAlgorithmIndex(row);
    return m_set && index >= 0 ? m_set->GetAlgorithm(index) : nullptr;
}

int CAlgorithmsListBox::GetAlgorithmIndex(int row) const
{
    return row >= 0 && row < static_cast<int>(m_indexes.size()) ? m_indexes[static_cast<std::size_t>(row)] : -1;
}

int CAlgorithmsListBox::GetCheck(int row) const
{
    const CAlgorithm* algorithm = GetAlgorithm(row);
    return algorithm && algorithm->IsSelected() ? 1 : 0;
}

int CAlgorithmsListBox::FindRow(int algorithmIndex) const
{
    for (std::size_t row = 0; row < m_indexes.size(); ++row)
        if (m_indexes[row] == algorithmIndex) return static_cast<int>(row);
    return -1;
}

void CAlgorithmsListBox::SetRowIndex(int row, int algorithmIndex)
{
    if (row >= 0 && row < static_cast<int>(m_indexes.size())) m_indexes[static_cast<std::size_t>(row)] = algorithmIndex;
}
