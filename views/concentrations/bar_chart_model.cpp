/*
 * Works out what a concentration bar chart shows, without drawing: the state and figures of each
 * bar, and axis limits that stay put while the data change little.
 */
#include "views/concentrations/bar_chart_model.h"

#include <cmath>

int BarStatusClass(double value, double warning, double trigger)
{
    // The trigger is tested first, so it wins when both limits are reached. With warning 5 and
    // trigger 10, a value of 10 is above trigger.
    if (trigger <= value) return kBarAboveTrigger;
    if (value >= warning) return kBarAboveWarning;
    return kBarBelowWarning;
}

CBarEntry MakeBarEntry(const CBarInput& in, bool hiddenLowConfidence)
{
    CBarEntry e;
    e.name = in.name.substr(0, 31);
    if (in.missing) {
        // A chemical without a result or definition is shown as having no data.
        e.noData = true;
        return e;
    }
    e.trigger = in.trigger;
    e.warning = in.warning;
    const bool excluded = in.invalid || hiddenLowConfidence;
    e.noData = excluded;
    if (!excluded) {
        e.value = in.concentration;
        e.uncertainty = in.uncertainty;
        e.detectionLimit = in.detectionLimit;
    }
    e.status = (in.belowDetectionLimit || excluded) ? kBarNotDetected : BarStatusClass(e.value, e.warning, e.trigger);
    e.notDetected = e.status == kBarNotDetected;
    return e;
}

int ApplyScaleRule(int m, double x, int s, bool signedValues)
{
    const double r = x / m;
    if (std::isnan(r)) return m;
    const double low = signedValues ? 0.7 : 0.5;
    const double factor = signedValues ? 1.2 : 1.3;
    // Keeps the present scale while the data fill it reasonably. Otherwise, with m 100, x 90 and s
    // 5, n is 117, raised to 120; k goes from 24 to 40 and the result is 200.
    if (low < r && r < 0.85) return m;
    long long n = std::llround(x * factor);
    if (n < 10) n = 10;
    if (n % s) n += s - n % s;
    long long k = n / s;
    auto up = [](long long v, long long multiple) { return (v + multiple - 1) / multiple * multiple; };
    if (n > 10000) k = up(k, 2000);
    else if (n > 1000) k = up(k, 200);
    else if (n > 100) k = up(k, 20);
    else if (n > 10) k = up(k, 2);
    return static_cast<int>(k * s);
}

double PercentOfTrigger(double value, double trigger)
{
    if (trigger > 0.0) return std::floor(value / trigger * 100.0);
    return value > 0.0 ? 100.0 : 0.0;
}

int PercentAxisTop(double largest, double minimumScale)
{
    if (largest <= minimumScale) return static_cast<int>(minimumScale);
    // Rounds up to the next 25: 130 gives 150.
    return static_cast<int>(std::ceil(largest / 25.0) * 25.0);
}

int SignedAxisBottom(int carriedBottom, double dataMinimum)
{
    if (!(dataMinimum < 0.0)) return 0;
    // The rule works on positive sizes, so the sign is removed and put back: a minimum of -12 with
    // no carried bottom gives -20.
    const int magnitude = ApplyScaleRule(carriedBottom < 0 ? -carriedBottom : 10, -dataMinimum, 5, true);
    return magnitude > 0 ? -magnitude : 0;
}
