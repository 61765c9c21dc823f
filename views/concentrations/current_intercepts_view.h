#pragma once
// The current frame's result of each displayed chemical as a chart: two- or three-dimensional
// bars, an error range chart, or bars in percent of the trigger level, against the warning and
// trigger levels, with optional numbers. CConcentrationsView is the data document's
// concentrations graphic window; the library search graphic view derives from the base with
// signed values.

#include "views/concentrations/bar_chart_model.h"
#include "views/concentrations/intercepts_chart_layout.h"

#include "plotting/text/chemical_sort_font_scroll_view.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class CArbitratedResult;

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
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    void RefreshView() override;
    // The layout last laid out for the screen (by a frame's update or a paint of the screen).
    const CInterceptsChartLayout* GetScreenLayout() const { return m_screenLayout ? &*m_screenLayout : nullptr; }

private:
    void SetDisplayType(int type);
    void WriteOptions();
    // Builds the entries; false when something needed is missing (the "No Results" case).
    bool BuildEntries();
    // Where everything goes, from the carried scale; the text measured with
    // the painter's device (a paint) or the viewport's (an update).
    CInterceptsChartLayout LayOut(const QFont& font, const QFontMetrics& fm,
                                  const std::function<int(const QString&)>& advance, const QRect& client, int top,
                                  bool printing);
    void KeepScaleOf(const CInterceptsChartLayout& layout);
    // A frame's update: lays the chart out and asks for a paint of what changed only.
    void RepaintChanges();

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
    std::optional<CInterceptsChartLayout> m_screenLayout;
    // A paint of only what changed was asked for and has not yet happened.
    bool m_partialPaintAsked = false;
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
