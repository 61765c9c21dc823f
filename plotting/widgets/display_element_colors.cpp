/*
 * Loads the element colours from the profile at construction and serves them by index from memory.
 * A configuration runs from CreateConfigurationPage, which gives a page copies of the elements, to
 * EndConfiguration, which takes the colours back on IDOK and passes them to ApplyColors for memory
 * and profile. The page pointer is a QPointer, so it turns null by itself when the page is deleted
 * elsewhere.
 */
#include "plotting/widgets/display_element_colors.h"

#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/display_element_color_dialog.h"

#include "platform/settings_store.h"

#include <stdexcept>

namespace {
struct ElementDefault {
    const char* name;
    COLORREF color;
};
// The order must match the enum Element, since its values index this table. The names are also the
// stems of the profile keys, so renaming one loses the stored colour.
constexpr ElementDefault kDefaults[CDisplayElementColors::ElementCount] = {
    {"PlotWindowBackground", MakeColorRef(128, 255, 255)},
    {"PlotWindowText", MakeColorRef(0, 0, 0)},
    {"PlotWindowTrace", MakeColorRef(255, 0, 0)},
    {"TextWindowBackground", MakeColorRef(255, 255, 255)},
    {"TextWindowText", MakeColorRef(0, 0, 0)},
};

void CheckIndex(int index)
{
    // ElementCount is itself refused: 0 to 4 pass, -1 and 5 throw.
    if (index < 0 || index >= CDisplayElementColors::ElementCount)
        throw std::out_of_range("display element index " + std::to_string(index));
}
} // namespace

CDisplayElementColors::CDisplayElementColors()
{
    // The default is applied per component: if just the red value is stored, green and blue still
    // come from the table.
    for (int i = 0; i < ElementCount; ++i) {
        const std::string name = kDefaults[i].name;
        const COLORREF d = kDefaults[i].color;
        // Only the low byte of each stored component counts.
        const int red = GetProfileInt(kSection, name + "RValue", ColorRefRed(d));
        const int green = GetProfileInt(kSection, name + "GValue", ColorRefGreen(d));
        const int blue = GetProfileInt(kSection, name + "BValue", ColorRefBlue(d));
        m_elements[i] = CDisplayElement(name, MakeColorRef(red, green, blue));
    }
}

CDisplayElementColors::~CDisplayElementColors()
{
    delete m_page;
}

CPlotAndTextWindowDisplayElementColorDialog* CDisplayElementColors::CreateConfigurationPage()
{
    delete m_page;
    auto* page = new CPlotAndTextWindowDisplayElementColorDialog;
    page->SetElements(std::vector<CDisplayElement>(m_elements.begin(), m_elements.end()));
    m_page = page;
    return page;
}

void CDisplayElementColors::EndConfiguration(int result)
{
    if (!m_page) return;
    if (result == IDOK) {
        std::array<COLORREF, ElementCount> colors;
        // Filled with the present colours first, so that a slot the page does not supply keeps its
        // colour.
        for (int i = 0; i < ElementCount; ++i) colors[i] = m_elements[i].GetColor();
        m_page->CopyColorsTo(colors);
        ApplyColors(colors);
    }
    // This also clears the QPointer, so a second call returns at the top.
    delete m_page;
}

COLORREF CDisplayElementColors::GetColor(int index) const
{
    CheckIndex(index);
    return m_elements[index].GetColor();
}

const CDisplayElement& CDisplayElementColors::GetElement(int index) const
{
    CheckIndex(index);
    return m_elements[index];
}

COLORREF CDisplayElementColors::GetDefaultColor(int index)
{
    CheckIndex(index);
    return kDefaults[index].color;
}

void CDisplayElementColors::ApplyColors(const std::array<COLORREF, ElementCount>& colors)
{
    for (int i = 0; i < ElementCount; ++i) m_elements[i].SetColor(colors[i]);
    for (const CDisplayElement& e : m_elements) {
        WriteProfileInt(kSection, e.GetName() + "RValue", ColorRefRed(e.GetColor()));
        WriteProfileInt(kSection, e.GetName() + "GValue", ColorRefGreen(e.GetColor()));
        WriteProfileInt(kSection, e.GetName() + "BValue", ColorRefBlue(e.GetColor()));
    }
}
