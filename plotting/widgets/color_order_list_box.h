#pragma once
// The list of the 32 chemical colours on the "Colors for Chemicals" page, in several columns:
// each item a swatch of its colour (the item data, a COLORREF) and "Color n". In the custom
// group the user reorders the colours by dragging them.

#include "plotting/widgets/drag_and_drop_list_box.h"

class CColorOrderListBox : public CDragAndDropListBox {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;

    explicit CColorOrderListBox(QWidget* parent = nullptr);

    // Replaces the items by one per colour.
    void Fill(const std::vector<unsigned>& colors);
    unsigned ItemColor(int row) const;
    // max(14, the font's height).
    int ItemHeightFromFont() const;
    // A quarter of the client width.
    int ColumnWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
