#pragma once
// The "Concentration Averages" page of a data document: for each averaging window in use how it
// averages, the interval being processed and the data period the figures cover, and per
// chemical the mean, the 3-sigma value and the maximum with its time over the last period.

#include "plotting/text/concentration_units_font_scroll_view.h"

class CConcentrationAverager;

class CConcHistoryView : public CConcentrationUnitsFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kDisabled = "Averaging Disabled";
    static constexpr const char* kNoData = "No Data Available";
    static constexpr const char* kFootnote = "\"<\" Symbol indicates that >10% of data is Below Detection Limits";

    explicit CConcHistoryView(QWidget* parent = nullptr);
    virtual CConcentrationAverager* GetAveraging() const;
    void DrawView(QPainter& painter) override;

private:
    QString m_text;
    int m_width = 0;
    int m_height = 0;
};

CKavView* MakeConcHistoryView();
