#pragma once
// The page "Colors for Chemicals": which list of chemical colours is in use (optimized,
// original or custom) and, for the custom list, its order and colours. Works on a copy of the
// custom list; the owner takes the group and the list when the sheet closes with OK.

#include "plotting/widgets/color_chooser.h"
#include "plotting/widgets/color_ref.h"
#include "plotting/widgets/help_property_sheet.h"

#include <vector>

class CColorOrderListBox;
class QPushButton;
class QRadioButton;

class CColorsForChemicalDisplaysDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kUseOptimized = 1052;
    static constexpr int kUseOriginal = 1053;
    static constexpr int kUseCustom = 1054;
    static constexpr int kColorList = 1055;
    static constexpr int kEditColor = 1056;
    static constexpr int kSetToOriginal = 1057;
    static constexpr int kSetToOptimized = 1058;
    static constexpr unsigned kHelpTopic = 213;

    explicit CColorsForChemicalDisplaysDialog(QWidget* parent = nullptr);

    // The owner's lists (kept by the owner) and a copy of its custom list.
    void SetColors(int group, const std::vector<COLORREF>* optimized, const std::vector<COLORREF>* firstDefault,
                   const std::vector<COLORREF>& custom);
    int GetGroup() const { return m_group; }
    const std::vector<COLORREF>& GetCustomColors() const { return m_customColors; }

    // Takes the list's order as the custom order when the custom list is shown.
    void SaveData();

    CColorOrderListBox* ColorList() const { return m_list; }

    void OnHelp() override;
    bool OnKillActive() override;

    void OnUseOptimized();
    void OnUseOriginal();
    void OnUseCustom();
    // Asks the chooser (the colour dialog unless the owner sets another).
    void OnEditColor();
    void SetColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
    void OnSetToOptimized();
    void OnSetToOriginal();

protected:
    void OnInitDialog() override;

private:
    void EnableControls();
    void FillList(const std::vector<COLORREF>& colors);

    int m_group = 1;
    const std::vector<COLORREF>* m_optimizedColors = nullptr;
    const std::vector<COLORREF>* m_firstDefaultColors = nullptr;
    std::vector<COLORREF> m_customColors;
    ColorChooser m_colorChooser;
    CColorOrderListBox* m_list;
    QRadioButton* m_useOptimized;
    QRadioButton* m_useOriginal;
    QRadioButton* m_useCustom;
    QPushButton* m_editColor;
    QPushButton* m_setToOriginal;
    QPushButton* m_setToOptimized;
};
