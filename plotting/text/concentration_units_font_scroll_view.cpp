/*
 * Holds the display options of concentration and weather views and decides which set applies. One
 * set is shared by the whole program and each view keeps its own; the getters pick between them at
 * every call, so drawing and menu state follow the switch at once. Commands go through
 * HandleCommand to SetOption, which changes the set in force, asks for a redraw and stores the
 * value in the profile. Construction reads the shared set, while a view's own values arrive only
 * with OnInitialUpdate.
 */
#include "plotting/text/concentration_units_font_scroll_view.h"

#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <cstdio>

namespace {
// Built at the first call, so a view may be constructed at any time without depending on the
// initialization order of other static objects.
CGlobalViewOptions& GlobalOptions()
{
    static CGlobalViewOptions options;
    return options;
}

// The views offer the unit codes 0 to 5; a code outside them (a damaged or foreign profile)
// reads as 0, so that no view fails to find its unit label at every paint.
int ValidUnits(int code) { return code >= 0 && code <= 5 ? code : 0; }
} // namespace

const CGlobalViewOptions& CConcentrationUnitsFontScrollView::GetGlobalViewOptions() { return GlobalOptions(); }

void CConcentrationUnitsFontScrollView::ResetGlobalViewOptions() { GlobalOptions() = CGlobalViewOptions(); }

void CConcentrationUnitsFontScrollView::ReadGlobalViewOptions()
{
    // Each value in force is passed as the default for its key, and the reference writes straight
    // into the shared set, so views already open see what was read at their next query.
    CGlobalViewOptions& g = GlobalOptions();
    const std::string section = CGlobalViewOptions::kSection;
    g.useGlobal = GetProfileInt(section, kUseGlobalKey, g.useGlobal ? 1 : 0) != 0;
    g.concentrationUnits = ValidUnits(GetProfileInt(section, kUnitsKey, g.concentrationUnits));
    g.weatherUnits = GetProfileInt(section, kWeatherKey, g.weatherUnits);
    g.displayLowConfidenceData = GetProfileInt(section, kLowConfidenceKey, g.displayLowConfidenceData ? 1 : 0) != 0;
    g.viewStyle = GetProfileInt(section, kStyleKey, g.viewStyle);
}

CConcentrationUnitsFontScrollView::CConcentrationUnitsFontScrollView(QWidget* parent) : CFontScrollView(parent)
{
    ReadGlobalViewOptions();
}

int CConcentrationUnitsFontScrollView::GetConcentrationUnits() const
{
    return GlobalOptions().useGlobal ? GlobalOptions().concentrationUnits : m_concentrationUnits;
}

int CConcentrationUnitsFontScrollView::GetWeatherUnits() const
{
    return GlobalOptions().useGlobal ? GlobalOptions().weatherUnits : m_weatherUnits;
}

int CConcentrationUnitsFontScrollView::GetDisplayLowConfidenceData() const
{
    return (GlobalOptions().useGlobal ? GlobalOptions().displayLowConfidenceData : m_displayLowConfidenceData) ? 1 : 0;
}

int CConcentrationUnitsFontScrollView::GetViewStyle() const
{
    return GlobalOptions().useGlobal ? GlobalOptions().viewStyle : m_viewStyle;
}

QString CConcentrationUnitsFontScrollView::FormatConcentration(double value, int digits) const
{
    // Style 1 ignores the digits argument and keeps three significant digits: 0.012345 gives
    // "0.0123" and 1234567 gives "1.23e+06".
    if (GetViewStyle() == 1) {
        const std::string text = StringPrintf("%.3g", value);
        return QString::fromStdString(text);
    }
    return QString::fromStdString(FormatEngineeringNotation(value, digits));
}

void CConcentrationUnitsFontScrollView::OnInitialUpdate()
{
    // The title names the profile section, so views with the same title start from the same stored
    // values. They are read even while the global set is in force, ready for when the switch goes
    // off.
    const std::string section = GetViewTitle().toStdString();
    m_concentrationUnits = ValidUnits(GetProfileInt(section, kUnitsKey, m_concentrationUnits));
    m_weatherUnits = GetProfileInt(section, kWeatherKey, m_weatherUnits);
    m_displayLowConfidenceData = GetProfileInt(section, kLowConfidenceKey, m_displayLowConfidenceData ? 1 : 0) != 0;
    m_viewStyle = GetProfileInt(section, kStyleKey, m_viewStyle);
    CFontScrollView::OnInitialUpdate();
}

void CConcentrationUnitsFontScrollView::SetOption(EOption option, int value)
{
    // Indexed by EOption: the order here must match the enumerators, or a value is stored under
    // another option's key.
    static constexpr const char* keys[] = {kUnitsKey, kWeatherKey, kLowConfidenceKey, kStyleKey};
    CGlobalViewOptions& g = GlobalOptions();
    // With the switch on, only the shared set changes; the view's own value stays as it was and
    // returns when the switch goes off.
    if (g.useGlobal) {
        switch (option) {
        case kUnitsOption: g.concentrationUnits = value; break;
        case kWeatherOption: g.weatherUnits = value; break;
        case kLowConfidenceOption: g.displayLowConfidenceData = value != 0; break;
        case kStyleOption: g.viewStyle = value; break;
        }
        UpdateAllDocumentViews();
        WriteProfileInt(CGlobalViewOptions::kSection, keys[option], value);
        return;
    }
    switch (option) {
    case kUnitsOption: m_concentrationUnits = value; break;
    case kWeatherOption: m_weatherUnits = value; break;
    case kLowConfidenceOption: m_displayLowConfidenceData = value != 0; break;
    case kStyleOption: m_viewStyle = value; break;
    }
    // An own option affects this view's drawing alone, so the other views are not asked to redraw.
    viewport()->update();
    WriteProfileInt(GetViewTitle().toStdString(), keys[option], value);
}

bool CConcentrationUnitsFontScrollView::HandleCommand(int id, ECommandSource source)
{
    // The position in kIdUnits is the code stored in the profile, so reordering that array would
    // change the meaning of saved settings.
    for (int code = 0; code < 6; ++code) {
        if (id == kIdUnits[code]) {
            SetOption(kUnitsOption, code);
            return true;
        }
    }
    switch (id) {
    case ID_WEATHER_ENGLISH: SetOption(kWeatherOption, 1); return true;
    case ID_WEATHER_METRIC: SetOption(kWeatherOption, 0); return true;
    // Toggles the effective value, the one the user sees, not the view's own, which may differ
    // while the global set is in force.
    case ID_LOW_CONFIDENCE: SetOption(kLowConfidenceOption, GetDisplayLowConfidenceData() != 0 ? 0 : 1); return true;
    case ID_STYLE_STANDARD: SetOption(kStyleOption, 0); return true;
    case ID_STYLE_TO16: SetOption(kStyleOption, 1); return true;
    case ID_USE_GLOBAL_VIEW_OPTIONS: {
        CGlobalViewOptions& g = GlobalOptions();
        g.useGlobal = !g.useGlobal;
        UpdateAllDocumentViews();
        WriteProfileInt(CGlobalViewOptions::kSection, kUseGlobalKey, g.useGlobal ? 1 : 0);
        return true;
    }
    default: return CFontScrollView::HandleCommand(id, source);
    }
}

bool CConcentrationUnitsFontScrollView::UpdateCommandUi(int id, CCommandUi& ui)
{
    // An option that is not offered is shown unchecked as well as disabled, even if its value
    // matches: with weather units not offered and at 0, the metric command has no check mark.
    auto set = [&](bool offered, bool checked) {
        ui.enabled = offered;
        ui.checked = offered && checked;
        return true;
    };
    for (int code = 0; code < 6; ++code)
        if (id == kIdUnits[code]) return set(m_concentrationUnitsOffered, GetConcentrationUnits() == code);
    switch (id) {
    case ID_WEATHER_ENGLISH: return set(m_weatherUnitsOffered, GetWeatherUnits() == 1);
    case ID_WEATHER_METRIC: return set(m_weatherUnitsOffered, GetWeatherUnits() == 0);
    case ID_LOW_CONFIDENCE: return set(m_lowConfidenceOffered, GetDisplayLowConfidenceData() != 0);
    case ID_STYLE_STANDARD: return set(m_viewStyleOffered, GetViewStyle() == 0);
    case ID_STYLE_TO16: return set(m_viewStyleOffered, GetViewStyle() == 1);
    case ID_USE_GLOBAL_VIEW_OPTIONS:
        ui.enabled = true;
        ui.checked = GlobalOptions().useGlobal;
        return true;
    default: return CFontScrollView::UpdateCommandUi(id, ui);
    }
}
