#pragma once
// CAdaptiveBackgroundFilteringSetupView, the "Adaptive Background Filtering Setup" view: the
// chemicals that adaptive background filtering subtracts and its upwind direction sector.

#include "plotting/text/font_scroll_view.h"

class CAdaptiveBackgroundFilteringSetupView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Adaptive Background Filtering Setup";
    static constexpr const char* kNotEnabledText = "Adaptive background filtering not enabled";
    static constexpr const char* kLabel = "Chemicals to subtract:  ";

    explicit CAdaptiveBackgroundFilteringSetupView(QWidget* parent = nullptr);
    void OnInitialUpdate() override;
    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
};

CKavView* MakeAdaptiveBackgroundFilteringSetupView();

// The print header lines of a document: the document file line for a chemical setup document,
// the source and background lines for a data document.
unsigned SetupViewPrintHeaderLines(const IViewDocument* document);
// Names the window of a view as its first update does: the frame that holds it (or the view
// itself outside a frame) takes the view name.
void SetFrameViewName(CKavView& view, const char* viewName);
