/*
 * Keeps the colour lists for chemicals and carries the choice between them from the profile to a
 * settings page and back. The constructor loads group and custom colours and derives the list in
 * use from them. Configuration goes through CreateConfigurationPage, then EndConfiguration, which
 * on IDOK passes the page's state to ApplyConfiguration for use and storage. m_page links these
 * calls and is a QPointer, so it reads null once the page is gone, whoever deleted it.
 */
#include "plotting/widgets/colors_for_chemical_displays.h"

#include "plotting/widgets/colors_for_chemical_displays_dialog.h"
#include "plotting/widgets/dialog_ids.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <cstdio>

namespace {
// The first index picks the list: 0 first default, 1 optimized. Both hold the same 32 colours in
// different order; {127, 0, 0}, for example, is entry 7 of the first and entry 31 of the second.
constexpr int kRgb[2][32][3] = {
    {{255, 0, 0},     {0, 128, 0},     {0, 0, 255},     {255, 255, 0},   {191, 0, 255},
     {191, 127, 0},   {255, 255, 191}, {127, 0, 0},     {0, 127, 127},   {0, 0, 127},
     {191, 255, 127}, {128, 0, 128},   {0, 191, 0},     {0, 127, 191},   {127, 0, 255},
     {127, 127, 0},   {255, 0, 191},   {127, 255, 0},   {127, 255, 191}, {127, 255, 255},
     {191, 0, 127},   {0, 127, 255},   {191, 0, 0},     {127, 127, 127}, {255, 0, 255},
     {255, 127, 0},   {0, 191, 255},   {0, 191, 191},   {255, 191, 0},   {255, 191, 191},
     {255, 191, 255}, {255, 255, 255}},
    {{255, 0, 0},     {0, 128, 0},     {0, 0, 255},     {255, 255, 0},   {191, 0, 255},
     {191, 127, 0},   {255, 255, 255}, {255, 127, 0},   {127, 255, 255}, {0, 0, 127},
     {191, 255, 127}, {255, 0, 191},   {0, 191, 0},     {0, 127, 191},   {255, 191, 255},
     {127, 127, 0},   {128, 0, 128},   {255, 255, 191}, {127, 0, 255},   {0, 127, 255},
     {127, 255, 0},   {191, 0, 127},   {0, 127, 127},   {191, 0, 0},     {127, 127, 127},
     {255, 0, 255},   {127, 255, 191}, {0, 191, 255},   {0, 191, 191},   {255, 191, 0},
     {255, 191, 191}, {127, 0, 0}},
};

std::vector<COLORREF> List(int which)
{
    std::vector<COLORREF> colors;
    for (const auto& c : kRgb[which]) colors.push_back(MakeColorRef(c[0], c[1], c[2]));
    return colors;
}

// Index 5 gives "CustomColor5". Loading and storing both build their keys here, so they cannot
// drift apart.
std::string CustomKey(int index)
{
    return CColorsForChemicalDisplays::kCustomKeyPrefix + std::to_string(index);
}
} // namespace

// The custom and current lists start as copies of the optimized one, which works because
// m_optimizedColors is declared before them and so is initialized first.
CColorsForChemicalDisplays::CColorsForChemicalDisplays()
    : m_firstDefaultColors(List(0)), m_optimizedColors(List(1)), m_customColors(m_optimizedColors),
      m_currentColors(m_optimizedColors)
{
    m_group = GetProfileInt(kSection, kGroupKey, OptimizedGroup);
    // The optimized colour at the same index is the default, so a profile with a few custom
    // entries yields a full list of 32.
    for (int i = 0; i < kColorCount; ++i)
        m_customColors[i] = static_cast<COLORREF>(
            GetProfileInt(kSection, CustomKey(i), static_cast<int>(m_customColors[i])));
    if (m_group == FirstDefaultGroup)
        m_currentColors = m_firstDefaultColors;
    else if (m_group == CustomGroup)
        m_currentColors = m_customColors;
    // Any other group keeps the optimized list in use.
}

CColorsForChemicalDisplays::~CColorsForChemicalDisplays() { delete m_page; }

// The page gets pointers to the two built-in lists, so this object must outlive it. The custom
// list is handed over for copying, which keeps edits away from this object until OK.
CColorsForChemicalDisplaysDialog* CColorsForChemicalDisplays::CreateConfigurationPage()
{
    delete m_page;
    auto* page = new CColorsForChemicalDisplaysDialog;
    page->SetColors(m_group, &m_optimizedColors, &m_firstDefaultColors, m_customColors);
    m_page = page;
    return page;
}

void CColorsForChemicalDisplays::EndConfiguration(int result)
{
    if (!m_page) return;
    if (result == IDOK) ApplyConfiguration(m_page->GetGroup(), m_page->GetCustomColors());
    // Clears the QPointer too, so a second call returns at the check above.
    delete m_page;
}

int CColorsForChemicalDisplays::CopyCurrentColors(std::vector<COLORREF>& colors) const
{
    colors = m_currentColors;
    return static_cast<int>(colors.size());
}

void CColorsForChemicalDisplays::ApplyConfiguration(int group, const std::vector<COLORREF>& customColors)
{
    m_group = group;
    if (group == FirstDefaultGroup) {
        m_currentColors = m_firstDefaultColors;
    } else if (group == OptimizedGroup) {
        m_currentColors = m_optimizedColors;
    } else if (group == CustomGroup) {
        // The page's custom list is taken with the custom group alone; with a built-in group the
        // argument is ignored and the earlier custom list stays.
        m_customColors = customColors;
        // Pads a shorter list with black (0) and cuts a longer one, so the storing loop below can
        // index up to 31.
        m_customColors.resize(kColorCount, 0);
        m_currentColors = m_customColors;
    } else {
        const std::string text = StringPrintf("Unrecognized color group: %d", group);
        ShowMessage(text, MessageIcon::Exclamation);
    }
    WriteProfileInt(kSection, kGroupKey, group);
    if (group == CustomGroup)
        for (int i = 0; i < kColorCount; ++i)
            WriteProfileInt(kSection, CustomKey(i), static_cast<int>(m_customColors[i]));
}
