#pragma once
// The list of display elements on the display colour page: each item a swatch of the
// element's colour and its name. Items refer to the elements of the page's working copy.

#include "plotting/widgets/display_element_colors.h"

#include <QListWidget>

#include <vector>

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CColorListBox(QWidget* parent = nullptr);

    // The array the items refer to (not owned).
    void SetElements(std::vector<CDisplayElement>* elements) { m_elements = elements; }
    // Adds an item for the element of that index.
    void AddElement(int elementIndex);
    // The element of the item, or null.
    CDisplayElement* GetElement(int row) const;
    // max(14, the font's height).
    int ItemHeight() const;

private:
    std::vector<CDisplayElement>* m_elements = nullptr;
};
