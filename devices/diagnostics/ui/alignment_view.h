#pragma once
// The "Alignment" window of a collection document: for the last collected interferogram the
// ZPD peak-to-peak amplitude in volts and the ZPD amplitude in percent of the digitiser's full
// scale, each as a number and as a level meter with a peak marker, and, when the signal single
// beam holds data, its average amplitude in three regions as three vertical meters. The ZPD
// meter holds its peak for as long as the view lives.

#include "plotting/text/font_scroll_view.h"
#include "plotting/widgets/peak_hold_meter.h"

#include <QFont>
#include <QRect>

#include <array>

class CAlignmentView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Alignment";
    static constexpr const char* kNoDataText = "No alignment data available";
    // Shown while the document's run waits for the FTIR another document holds.
    static constexpr const char* kWaitingText = "Waiting for the FTIR";

    explicit CAlignmentView(QWidget* parent = nullptr);
    ~CAlignmentView() override;

    CLogFont GetDefaultLogFont() const override;
    bool CreateScreenFonts(const CLogFont& font) override;
    void DrawView(QPainter& painter) override;

    // The ZPD meter's held peak (volts).
    float GetZpdPeak() const { return m_zpdMeter.GetPeak(); }
    // The numbers of the last drawing ("" while no scan has come: no reading yet).
    const std::array<QString, 2>& GetShownValues() const { return m_shownValues; }
    // The regional meters' rectangles and full scale of the last screen drawing (empty when the
    // block was left out).
    const std::array<QRect, 3>& GetRegionalMeters() const { return m_regionalMeters; }
    float GetRegionalFullScale() const { return m_regionalFullScale; }
    // The two labels as the last drawing wrote them, their lines apart by '\n' (a word is
    // shortened only in a window too narrow for it alone).
    const std::array<QString, 2>& GetDrawnLabels() const { return m_drawnLabels; }
    // The full scale of the regional meters: the largest of the three averages, the first taken
    // as 0 when negative.
    static float RegionalFullScale(const std::array<double, 3>& averages);

private:
    std::array<QString, 2> m_labels{"ZPD P-P: ", "% Full Scale: "};
    std::array<QString, 2> m_drawnLabels;
    CPeakHoldMeter m_percentMeter;
    CPeakHoldMeter m_zpdMeter;
    CPeakHoldMeter m_regionMeter;
    QFont m_smallScreenFont;
    std::array<QRect, 3> m_regionalMeters{};
    float m_regionalFullScale = 0.0f;
    std::array<QString, 2> m_shownValues;
    // A scan or a kept frame has been seen: from then on the header holds a reading.
    bool m_hasReading = false;
};
