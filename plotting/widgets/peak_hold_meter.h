#pragma once
// A level meter drawn into any painter: a framed, sunken bar area in which a bar shows the
// value as a share of the full scale, a second bar behind it the highest value seen, and the
// percentage written across the middle. The meter owns no window.

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

class CPeakHoldMeter {
public:
    static constexpr int kMinimumSize = 15;

    CPeakHoldMeter();
    virtual ~CPeakHoldMeter();

    // Raises the held peak to the value when higher, then draws with both; returns the outer
    // rectangle.
    QRect Update(QPainter& painter, bool vertical, int x, int y, int width, int height, float value,
                 float fullScale, const QColor& valueColor, const QColor& peakColor,
                 const QColor& backgroundColor, bool invertedText, const QColor& textColor,
                 const QFont* font = nullptr);
    QRect Draw(QPainter& painter, bool vertical, int x, int y, int width, int height, float value,
               float peak, float fullScale, const QColor& valueColor, const QColor& peakColor,
               const QColor& backgroundColor, bool invertedText, const QColor& textColor,
               const QFont* font = nullptr) const;

    float GetPeak() const { return m_peak; }
    // Off: the bars alone, without the percentage (a meter that has no reading yet).
    void SetTextShown(bool shown) { m_textShown = shown; }

    // Geometry and text, for the owner and the tests.
    static QRect OuterRect(int x, int y, int width, int height);
    static QRect InsideRect(const QRect& outer);
    // The bar of a level within the inside (limited to 0..full scale).
    static QRect BarRect(const QRect& inside, bool vertical, float level, float fullScale);
    static int Percent(float value, float fullScale);

private:
    QFont m_font;
    float m_peak = 0.0f;
    bool m_textShown = true;
};
