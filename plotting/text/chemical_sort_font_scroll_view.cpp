/*
 * Keeps the list of displayed chemicals in the chosen sort kind and handles the sort commands.
 * ApplySortKind rewrites the list in place: it reloads the names from the chemical source, gathers
 * each name's values from the current results and lets a rule order them. Menu commands arrive in
 * HandleCommand, which sends the selection to the editor and the other kinds to OnSortCommand;
 * both store the kind in the profile under the view's title, and OnInitialUpdate reads it back.
 * The list belongs to the derived view or its document, so the code checks for null before using
 * it.
 */
#include "plotting/text/chemical_sort_font_scroll_view.h"

#include "view-document/data_view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/system_utils.h"
#include "platform/settings_store.h"
#include "core/results/concentration_history.h"

CChemicalSortFontScrollView::CChemicalSortFontScrollView(QWidget* parent) : CConcentrationUnitsFontScrollView(parent) {}

const QStringList& CChemicalSortFontScrollView::GetSortKindTitles()
{
    // Indexed by EChemicalSortKind, so the order here must follow the enumeration.
    static const QStringList titles{"Chemical Name",      "Default Order",     "Selected Chemicals",
                                    "Concentration",      "Alarm Class",       "Percent of Trigger",
                                    "Concentration/GOF", "Client Defined"};
    return titles;
}

// A kind out of range is ignored, and the kind is returned unchanged either way. The flag takes
// effect through UpdateCommandUi, which disables the menu entry.
int CChemicalSortFontScrollView::EnableSortKind(int kind, bool offered)
{
    if (kind >= 0 && kind < kSortKindCount) m_sortKindOffered[static_cast<size_t>(kind)] = offered;
    return kind;
}

bool CChemicalSortFontScrollView::IsSortKindOffered(int kind) const
{
    return kind >= 0 && kind < kSortKindCount && m_sortKindOffered[static_cast<size_t>(kind)];
}

void CChemicalSortFontScrollView::GetAvailableChemicals(std::vector<std::string>& names)
{
    // Cleared first, so a missing document, a missing history or an unknown source gives an empty
    // list rather than the old names.
    names.clear();
    auto* document = dynamic_cast<CKavApplicationDocument*>(GetDocument());
    if (!document) return;
    if (m_chemicalSource == kSourceConcentrationHistory) {
        auto* data = dynamic_cast<IDataViewDocument*>(document);
        const CConcentrationHistory* history = data ? data->GetConcentrationHistory() : nullptr;
        if (history) names = history->GetNames();
    } else if (m_chemicalSource == kSourceClsParameters) {
        names = document->GetClsChemicalNames();
    }
}

const CArbitratedResult* CChemicalSortFontScrollView::FindCountingResult(const std::string& name)
{
    auto* data = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CResults* results = data ? data->GetResults() : nullptr;
    if (!results) return nullptr;
    const int index = results->FindArbitratedChemical(name);
    // The index is checked at both ends because it is used directly on the vector.
    if (index < 0 || index >= static_cast<int>(results->GetArbitratedResults().size())) return nullptr;
    const CArbitratedResult& result = results->GetArbitratedResults()[static_cast<size_t>(index)];
    if (result.invalid != 0) return nullptr;
    // data cannot be null here, since results came from it.
    if (!GetDisplayLowConfidenceData() && data->IsResultsFrameOfLowConfidence()) return nullptr;
    return &result;
}

double CChemicalSortFontScrollView::GetChemicalConcentration(const std::string& name)
{
    const CArbitratedResult* result = FindCountingResult(name);
    return result ? result->concentration : 0.0;
}

double CChemicalSortFontScrollView::GetChemicalUncertainty(const std::string& name)
{
    const CArbitratedResult* result = FindCountingResult(name);
    return result ? result->uncertainty : 0.0;
}

// The default of 1 makes a chemical without a counting result rank as not detected, in line with
// its concentration of 0.
int CChemicalSortFontScrollView::GetChemicalBelowDetectionLimit(const std::string& name)
{
    const CArbitratedResult* result = FindCountingResult(name);
    return result ? result->belowDetectionLimit : 1;
}

double CChemicalSortFontScrollView::GetWarningThreshold(const std::string& name)
{
    auto* data = dynamic_cast<IDataViewDocument*>(GetDocument());
    return data ? data->GetChemicalAlarmLevels(name).warning : 0.0;
}

double CChemicalSortFontScrollView::GetTriggerThreshold(const std::string& name)
{
    auto* data = dynamic_cast<IDataViewDocument*>(GetDocument());
    return data ? data->GetChemicalAlarmLevels(name).trigger : 0.0;
}

double CChemicalSortFontScrollView::ConvertConcentration(double value, int units, const std::string& name)
{
    auto* data = dynamic_cast<IDataViewDocument*>(GetDocument());
    const CResults* results = data ? data->GetResults() : nullptr;
    const CProcessingSourceParameters* parameters = data ? data->GetProcessingSourceParameters() : nullptr;
    // Without results or parameters the value stays in ppm*m, whatever unit was asked for.
    if (!results || !parameters) return value;
    const auto mass = static_cast<float>(data->GetResultsMolecularMass(name));
    return parameters->Acquisition().ConvertConcentration(value, units, mass, name);
}

CChemicalSortValues CChemicalSortFontScrollView::ValuesOf(const std::string& name)
{
    CChemicalSortValues v;
    v.name = name;
    // The raw concentration is kept beside the converted one because the alarm rules compare it
    // with thresholds that are not converted. Concentration and uncertainty are converted with the
    // same unit code, so that their ratio compares like with like.
    v.concentration = GetChemicalConcentration(name);
    const int units = GetConcentrationUnits();
    v.convertedConcentration = ConvertConcentration(v.concentration, units, name);
    v.convertedUncertainty = ConvertConcentration(GetChemicalUncertainty(name), units, name);
    v.belowDetectionLimit = GetChemicalBelowDetectionLimit(name);
    v.warning = GetWarningThreshold(name);
    v.trigger = GetTriggerThreshold(name);
    return v;
}

void CChemicalSortFontScrollView::ApplySortKind()
{
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!displayed) return;
    // An empty list is filled for every kind, so even the kinds that keep the list start with all
    // available chemicals.
    if (displayed->empty()) GetAvailableChemicals(*displayed);
    ChemicalSortRule rule;
    switch (m_sortKind) {
    case kSortAlphabetical:
        GetAvailableChemicals(*displayed);
        SortStringArray(*displayed);
        return;
    case kSortDefaultOrder: GetAvailableChemicals(*displayed); return;
    case kSortConcentration: rule = ConcentrationRule; break;
    case kSortAlarmClass: rule = AlarmClassRule; break;
    case kSortPercentOfTrigger: rule = PercentOfTriggerRule; break;
    case kSortConcentrationGof: rule = ConcentrationGofRule; break;
    default: return; // the selection, the derived view's order and unknown kinds keep the list
    }
    // The sort starts from the source order again, not from the previous sort, because names that
    // a rule does not separate keep the order they come in. With concentrations 2, 5, 3 in the
    // source, the concentration rule gives 5, 3, 2.
    GetAvailableChemicals(*displayed);
    std::vector<CChemicalSortValues> values;
    values.reserve(displayed->size());
    // The values are collected once before sorting; the displayed list is cleared only after they
    // hold copies of the names.
    for (const std::string& name : *displayed) values.push_back(ValuesOf(name));
    SortWithRule(values, rule);
    displayed->clear();
    for (const CChemicalSortValues& v : values) displayed->push_back(v.name);
}

void CChemicalSortFontScrollView::OnSortCommand(int kind)
{
    if (!GetDisplayedChemicals()) return;
    // Must be set before ApplySortKind, which reads the member. Without a displayed list nothing
    // is changed or stored.
    m_sortKind = kind;
    ApplySortKind();
    viewport()->update();
    WriteProfileInt(GetViewTitle().toStdString(), kSortKindKey, kind);
}

void CChemicalSortFontScrollView::OnSelectedChemicals()
{
    // Reset before the early returns, so the flag is true only when the latest call ended with an
    // accepted selection.
    m_selectionChanged = false;
    std::vector<std::string>* displayed = GetDisplayedChemicals();
    if (!displayed) return;
    const ChemicalSelectionEditor& editor = Services().selectionEditor;
    if (!editor) return;
    std::vector<std::string> available;
    GetAvailableChemicals(available);
    // The editor works on a copy, so a cancelled selection leaves the displayed list as it was.
    std::vector<std::string> chosen = *displayed;
    if (!editor(available, chosen)) return;
    *displayed = std::move(chosen);
    viewport()->update();
    m_sortKind = kSortSelected;
    // This stores the kind alone, not the chosen names.
    WriteProfileInt(GetViewTitle().toStdString(), kSortKindKey, kSortSelected);
    m_selectionChanged = true;
}

void CChemicalSortFontScrollView::OnInitialUpdate()
{
    // The current kind is the default, so one set earlier by a derived view holds until the user's
    // choice has been stored. The list is sorted only after the base has done its own initial
    // update.
    m_sortKind = GetProfileInt(GetViewTitle().toStdString(), kSortKindKey, m_sortKind);
    CConcentrationUnitsFontScrollView::OnInitialUpdate();
    ApplySortKind();
}

bool CChemicalSortFontScrollView::HandleCommand(int id, ECommandSource source)
{
    // Covers the kinds that have a command id; the client-defined kind has none. A matching id
    // counts as handled even when the view has no list and nothing happens.
    for (int kind = 0; kind < 7; ++kind) {
        if (id != kIdSortKind[kind]) continue;
        if (kind == kSortSelected)
            OnSelectedChemicals();
        else
            OnSortCommand(kind);
        return true;
    }
    return CConcentrationUnitsFontScrollView::HandleCommand(id, source);
}

bool CChemicalSortFontScrollView::UpdateCommandUi(int id, CCommandUi& ui)
{
    for (int kind = 0; kind < 7; ++kind) {
        if (id != kIdSortKind[kind]) continue;
        const std::vector<std::string>* displayed = GetDisplayedChemicals();
        // An empty list disables the sort entries, and a disabled entry is never checked.
        ui.enabled = displayed && IsSortKindOffered(kind) && !displayed->empty();
        ui.checked = ui.enabled && m_sortKind == kind;
        return true;
    }
    return CConcentrationUnitsFontScrollView::UpdateCommandUi(id, ui);
}
