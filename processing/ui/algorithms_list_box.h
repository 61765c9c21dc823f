#pragma once
// CAlgorithmsListBox: the algorithms of a set with a check box each (checked while selected),
// in index order; hidden algorithms are not listed. Each row remembers its algorithm's index.

#include "plotting/widgets/list_box_of_check_boxes.h"

#include <vector>

class CAlgorithm;
class CSignalProcessingInformation;

class CAlgorithmsListBox : public CListBoxOfCheckBoxes {
    Q_OBJECT
public:
    explicit CAlgorithmsListBox(QWidget* parent = nullptr);

    void Fill(CSignalProcessingInformation* set);
    // The IsSelected of the row's algorithm; 0 for a row without one.
    int GetCheck(int row) const override;
    // The row's algorithm, or null.
    CAlgorithm* GetAlgorithm(int row) const;
    int GetAlgorithmIndex(int row) const;
    // The row of an algorithm index, -1 when it is not listed.
    int FindRow(int algorithmIndex) const;
    // Test hook: rows may be made to point nowhere.
    void SetRowIndex(int row, int algorithmIndex);

private:
    CSignalProcessingInformation* m_set = nullptr;
    std::vector<int> m_indexes;
};
