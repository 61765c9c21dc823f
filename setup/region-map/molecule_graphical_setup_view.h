#pragma once
// CMoleculeGraphicalSetupView, the window "Chemical Region Info": the CLS setup of a document
// as a map of its analysis regions, one row per displayed chemical (green "C" bars where it is
// quantified, red "I" bars where it is fitted as an interferent) on a wavenumber axis without
// the long stretches no region covers. A click on a bar shows its chemical, type and ends in a
// tip window and highlights it.

#include "plotting/text/chemical_sort_font_scroll_view.h"
#include "setup/region-map/region_map_layout.h"

#include <QPen>
#include <QPointer>

#include "plotting/widgets/data_tip_window.h"


class CMoleculeGraphicalSetupView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "Chemical Region Info";
    static constexpr const char* kNoSetupText = "No chemical setup selected";
    static constexpr unsigned kConcentrationColor = 0x008200; // RGB(0,130,0) as a COLORREF
    static constexpr unsigned kInterferentColor = 0x0000FF;   // RGB(255,0,0) as a COLORREF

    explicit CMoleculeGraphicalSetupView(QWidget* parent = nullptr);
    ~CMoleculeGraphicalSetupView() override;

    void OnInitialUpdate() override;
    // Rebuilds the rows, segments and lanes; a rebuild hides the tip and clears the highlight.
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;

    // The tip of the bar at a point of the client area; false (nothing changes) on no bar.
    bool ShowTipAt(QPoint clientPoint);
    void HideTip();

    const CRegionMapLayout& GetLayout() const { return m_layout; }
    // The highlighted bar as (row, bar), (-1, -1) for none.
    std::pair<int, int> GetHighlight() const { return m_highlight; }
    CDataTipWindow* GetTipWindow() const { return m_tip; }
    // The pens of the last drawing (concentration, interferent).
    QPen GetConcentrationPen() const { return m_concentrationPen; }
    QPen GetInterferentPen() const { return m_interferentPen; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Rebuilds the map; after a sort command the sorted names stay, any other time the
    // view's sort kind is applied anew.
    void Rebuild(bool sorted);

    CRegionMapLayout m_layout;
    QPointer<CDataTipWindow> m_tip;
    std::pair<int, int> m_highlight{-1, -1};
    QPen m_concentrationPen;
    QPen m_interferentPen;
};

CKavView* MakeMoleculeGraphicalSetupView();
