#pragma once
// How a data document averages its concentrations, in sentences: each averaging window's
// intervals and, when its averages are saved, their file.

#include "plotting/text/font_scroll_view.h"

class CConcentrationAverager;

class CConcentrationAveragingSetupView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kNoAveraging = "No concentration averaging has been specified";
    static constexpr const char* kTitle = "Concentration Averaging Setup Information";

    explicit CConcentrationAveragingSetupView(QWidget* parent = nullptr);

    // "%02d:%02d" of a half-hour index; "??:??" above 47.
    static QString IndexTime(int index);
    virtual CConcentrationAverager* GetAveraging() const;
    void DrawView(QPainter& painter) override;
};

CKavView* MakeConcentrationAveragingSetupView();
