#pragma once
// The base of every view that lists the chemicals of a document one after the other. It keeps
// the list the view shows (supplied by the derived view, for data documents a list the
// document owns) in one of eight sort kinds, remembered per view kind under "SortKind":
// alphabetical, the source order, a subset in the user's order, by concentration, by alarm
// class, by percent of trigger, by concentration/GOF, or the derived view's own order.

#include "plotting/text/chemical_sort.h"
#include "plotting/text/concentration_units_font_scroll_view.h"

#include <QStringList>

#include <array>
#include <functional>
#include <string>
#include <vector>

class CArbitratedResult;

enum EChemicalSortKind : int {
    kSortAlphabetical = 0,
    kSortDefaultOrder = 1,
    kSortSelected = 2,
    kSortConcentration = 3,
    kSortAlarmClass = 4,
    kSortPercentOfTrigger = 5,
    kSortConcentrationGof = 6,
    kSortClientDefined = 7,
    kSortKindCount = 8,
};

class CChemicalSortFontScrollView : public CConcentrationUnitsFontScrollView {
    Q_OBJECT
public:
    // Command ids of kinds 0 ... 6 (kind 7 has none).
    static constexpr int kIdSortKind[7] = {ID_SORT_ALPHABETICAL,          ID_SORT_DEFAULT_ORDER,
                                           ID_SORT_SELECTED_CHEMICALS,    ID_SORT_BY_CONCENTRATION,
                                           ID_SORT_BY_ALARM_CLASS,        ID_SORT_BY_PERCENT_OF_TRIGGER,
                                           ID_SORT_BY_CONCENTRATION_AND_GOF};
    static constexpr const char* kSortKindKey = "SortKind";
    // Chemical sources.
    static constexpr int kSourceConcentrationHistory = 0;
    static constexpr int kSourceClsParameters = 1;

    // Selected Chemicals asks the selection editor of the view's services (Services()); without
    // one the command does nothing.

    explicit CChemicalSortFontScrollView(QWidget* parent = nullptr);

    // The titles of the kinds ("Chemical Name", "Default Order", ...).
    static const QStringList& GetSortKindTitles();

    // --- what derived views supply ------------------------------------------------------------
    // The list the view shows; none here, and without one the sort commands do nothing.
    virtual std::vector<std::string>* GetDisplayedChemicals() { return nullptr; }
    // The chemicals that can be shown, from the chemical source, in the source's order.
    virtual void GetAvailableChemicals(std::vector<std::string>& names);
    // The chemical's value in the current frame's results; 0, 0 and 1 when the frame has no
    // result for it that counts (missing, invalid, or of a low-confidence frame while such
    // data is hidden).
    virtual double GetChemicalConcentration(const std::string& name);
    virtual double GetChemicalUncertainty(const std::string& name);
    virtual int GetChemicalBelowDetectionLimit(const std::string& name);
    // The thresholds of the chemical's definition in the results header; 0 without one.
    virtual double GetWarningThreshold(const std::string& name);
    virtual double GetTriggerThreshold(const std::string& name);

    // --- operations ---------------------------------------------------------------------------
    int EnableSortKind(int kind, bool offered);
    bool IsSortKindOffered(int kind) const;
    void ApplySortKind();
    // A value (ppm*m) in a unit code, by the document's processing-source parameters and the
    // chemical's molecular mass; unchanged without a document, current results or parameters.
    double ConvertConcentration(double value, int units, const std::string& name);

    int GetSortKind() const { return m_sortKind; }
    void SetSortKind(int kind) { m_sortKind = kind; }
    int GetChemicalSource() const { return m_chemicalSource; }
    void SetChemicalSource(int source) { m_chemicalSource = source; }
    bool IsSelectionChanged() const { return m_selectionChanged; }

    void OnSortCommand(int kind);
    void OnSelectedChemicals();

    void OnInitialUpdate() override;
    // These views show processed frames, histories or a setup: a raw scan changes none of them.
    bool IsConcernedBy(EUpdateHint hint) const override { return ChangesProcessedResults(hint); }
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

private:
    // The arbitrated result of the chemical in the current frame when it counts, else null.
    const CArbitratedResult* FindCountingResult(const std::string& name);
    CChemicalSortValues ValuesOf(const std::string& name);

    int m_chemicalSource = kSourceConcentrationHistory;
    int m_sortKind = kSortSelected;
    bool m_selectionChanged = false;
    std::array<bool, kSortKindCount> m_sortKindOffered{true, true, true, true, true, true, true, true};
};
