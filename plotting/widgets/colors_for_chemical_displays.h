#pragma once
// Colours of the chemicals in the history graphs: two built-in lists of 32 colours (the first
// default list and the optimized one), a custom list and which of the three is in use. Chemical
// i is drawn in colour i mod 32 of the list in use. Kept in the per-user profile section
// "ColorsForChemicalDisplays": "ColorGroup" (0 first default, 1 optimized, 2 custom) and
// "CustomColor0".."CustomColor31" (COLORREF as int).

#include "plotting/widgets/color_ref.h"

#include <QPointer>

#include <string>
#include <vector>

class CColorsForChemicalDisplaysDialog;

class CColorsForChemicalDisplays {
public:
    enum Group { FirstDefaultGroup = 0, OptimizedGroup = 1, CustomGroup = 2 };
    static constexpr int kColorCount = 32;
    static constexpr const char* kSection = "ColorsForChemicalDisplays";
    static constexpr const char* kGroupKey = "ColorGroup";
    static constexpr const char* kCustomKeyPrefix = "CustomColor";

    // Group and custom colours from the profile; an unknown group keeps the optimized list in use.
    CColorsForChemicalDisplays();
    virtual ~CColorsForChemicalDisplays();

    int GetGroup() const { return m_group; }
    const std::vector<COLORREF>& GetFirstDefaultColors() const { return m_firstDefaultColors; }
    const std::vector<COLORREF>& GetOptimizedColors() const { return m_optimizedColors; }
    const std::vector<COLORREF>& GetCustomColors() const { return m_customColors; }
    const std::vector<COLORREF>& GetCurrentColors() const { return m_currentColors; }

    // Copies the colours in use into the caller's vector; returns their count.
    int CopyCurrentColors(std::vector<COLORREF>& colors) const;

    // The end of a confirmed configuration with the page's group and custom list: the list in
    // use follows the group (an unknown group shows "Unrecognized color group: %d" and keeps the
    // list); the group is written to the profile, and with the custom group every custom colour.
    void ApplyConfiguration(int group, const std::vector<COLORREF>& customColors);

    // A page on the group and a copy of the custom list (an earlier page is deleted); the
    // object keeps it.
    virtual CColorsForChemicalDisplaysDialog* CreateConfigurationPage();
    // With a page and IDOK the page's group and custom list are taken and stored; the page is
    // deleted in every case.
    virtual void EndConfiguration(int result);

private:
    QPointer<CColorsForChemicalDisplaysDialog> m_page;
    std::vector<COLORREF> m_firstDefaultColors;
    std::vector<COLORREF> m_optimizedColors;
    std::vector<COLORREF> m_customColors;
    int m_group = OptimizedGroup;
    std::vector<COLORREF> m_currentColors;
};
