#pragma once
// What the current results chart draws, apart from drawing: the entries of the displayed
// chemicals with their status classes, the value-axis scale rule, the percent-of-trigger axis
// and the signed axis bottom.

#include <string>
#include <vector>

// Status classes of an entry.
enum EBarStatus : int { kBarNotDetected = 0, kBarBelowWarning = 1, kBarAboveWarning = 2, kBarAboveTrigger = 3 };

struct CBarEntry {
    double trigger = 0.0;
    double warning = 0.0;
    double uncertainty = 0.0;
    std::string name;
    int status = kBarNotDetected;
    double value = 0.0;
    double detectionLimit = 0.0;
    bool notDetected = true;
    bool noData = false;
};

// A result as the chart reads it (display units); missing = no result or no definition.
struct CBarInput {
    std::string name;
    bool missing = false;
    double concentration = 0.0;
    double uncertainty = 0.0;
    double detectionLimit = 0.0;
    double warning = 0.0;
    double trigger = 0.0;
    bool invalid = false;
    bool belowDetectionLimit = false;
};

// One entry per input: a missing result or a hidden low-confidence frame makes a no-data entry.
CBarEntry MakeBarEntry(const CBarInput& input, bool hiddenLowConfidence);
// The status class of a detected value.
int BarStatusClass(double value, double warning, double trigger);

// The axis top from the current top m, the data value x and the step s.
int ApplyScaleRule(int m, double x, int s, bool signedValues);
// floor(value / trigger x 100); 100 for a positive value over a zero trigger, else 0.
double PercentOfTrigger(double value, double trigger);
// The minimum percent scale, or the largest percent rounded up to a multiple of 25.
int PercentAxisTop(double largestPercent, double minimumScale = 150.0);

// The signed-axis bottom: the scale rule over the carried bottom magnitude and the negated data
// minimum (0 when the data minimum is not below 0). The result is what is carried.
int SignedAxisBottom(int carriedBottom, double dataMinimum);

// The labels and bars drawn: at most this many entries; every entry keeps its slot.
constexpr int kMaxDrawnBars = 256;
