#pragma once
// The printable report of the latest frame's emission rates: the site and the frame's weather,
// the share of the plume the open path captures, a table of every emission chemical's measured
// concentration and emission rate, and a table of the plume model's concentration at every
// receptor.
//
// Rates are stored in g/s; the rate column reads "(µg/sec)" and shows them multiplied by
// 1,000,000. The receptor values are point concentrations (g/m³), shown through
// ConvertReceptorConcentration: the receptor columns read µg/m³ where the view's unit is a
// path-integrated or a mass unit.

#include "plotting/text/concentration_units_font_scroll_view.h"

class CEmissionRateView : public CConcentrationUnitsFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kNoResultsText = "No Emission Rate results available";
    static constexpr const char* kTitle = "Emission Rate Results";
    static constexpr const char* kNoData = "No data";
    static constexpr const char* kRateUnits = "(µg/sec)";

    explicit CEmissionRateView(QWidget* parent = nullptr);

    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    // n + 1 vertical lines from top to bottom at x, x + spacing, ..., x + n spacing.
    virtual void DrawVerticalRules(int n, int spacing, int x, int top, int bottom, QPainter& painter);

    // The column widths of the last drawing (W and Wr).
    int GetChemicalColumnWidth() const { return m_width; }
    int GetReceptorColumnWidth() const { return m_receptorWidth; }

private:
    int m_width = 0;
    int m_receptorWidth = 0;
};

// For the window registry.
CKavView* MakeEmissionRateView(QWidget* parent);
