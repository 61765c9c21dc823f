#pragma once
// The current frame's result of each displayed chemical as a chart: two- or three-dimensional
// bars, an error range chart, or bars in percent of the trigger level, against the warning and
// trigger levels, with optional numbers. CConcentrationsView is the data document's
// concentrations graphic window; the library search graphic view derives from the base with
// signed values.

#include "views/concentrations/bar_chart_model.h"

#include "plotting/text/chemical_sort_font_scroll_view.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class CArbitratedResult;

// A bar's number: its text, where the chart would write it, whether that is a row above its
// usual place, the bar's slot and the tip that names the chemical with the value.
struct CValueLabel {
    QString text;
    QRect place;
    int raised = 0;
    QRect slot;
    QString tip;
};

// The numbers placed so that none crosses another: each where it was meant, else a row higher
// (or lower when it was raised), else with an empty place (left out; its tip stays).
std::vector<CValueLabel> PlaceValueLabels(std::vector<CValueLabel> labels, int rowHeight);

class CCurrentInterceptsView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kDisplayTypeKey = "DisplayType";
    static constexpr const char* kNumericKey = "NumDisp";
    static constexpr const char* kWasNumericKey = "WasNum";

    enum EDisplayType : int { k2dBars = 0, k3dBars = 1, kErrorRange = 2, kPercentOfTrigger = 3 };

    explicit CCurrentInterceptsView(QWidget* parent = nullptr);

    // --- what derived views answer ---------------------------------------------------------
    virtual bool HasResults() { return false; }
    virtual const CArbitratedResult* GetChemicalResult(const std::string& name) { return nullptr; }

    int GetDisplayType() const { return m_displayType; }
    bool GetNumericDisplay() const { return m_numericDisplay != 0; }
    bool GetWasNumeric() const { return m_wasNumeric != 0; }
    int GetScaleMaximum() const { return m_scaleMaximum; }
    int GetScaleMinimum() const { return m_scaleMinimum; }
    void SetSignedValues(bool on) { m_signedValues = on ? 1 : 0; }
    void SetOfferedDisplayTypes(unsigned bits) { m_offeredTypes = bits; }

    // The entries of the current frame (all displayed chemicals), as the last drawing built them.
    const std::vector<CBarEntry>& GetEntries() const { return m_entries; }
    // The value axis of the last drawing.
    int GetAxisTop() const { return m_axisTop; }
    int GetAxisBottom() const { return m_axisBottom; }

    void OnInitialUpdate() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    void DrawView(QPainter& painter) override;

private:
    void SetDisplayType(int type);
    void WriteOptions();
    // Builds the entries; false when something needed is missing (the "No Results" case).
    bool BuildEntries();

    int m_displayType = k3dBars;
    int m_signedValues = 0;
    unsigned m_offeredTypes = 0xF;
    int m_scaleMaximum = 10;
    int m_numericDisplay = 1;
    int m_wasNumeric = 1;
    int m_scaleMinimum = 0;
    int m_carriedBottom = 0;
    float m_minimumPercentScale = 150.0f;
    std::vector<CBarEntry> m_entries;
    int m_axisTop = 10;
    int m_axisBottom = 0;
};

class CConcentrationsView : public CCurrentInterceptsView {
    Q_OBJECT
public:
    using CCurrentInterceptsView::CCurrentInterceptsView;
    bool HasResults() override;
    const CArbitratedResult* GetChemicalResult(const std::string& name) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
};

// For the window registry.
CKavView* MakeCurrentInterceptsView(QWidget* parent);
CKavView* MakeConcentrationsView(QWidget* parent);
