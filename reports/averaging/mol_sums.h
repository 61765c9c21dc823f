#pragma once
// The running sums of one chemical in both averaging windows (CMolSumData) and the averages
// of the last period each window closed (CMolAvg), with the times the averages view shows.

#include "core/time/zoned_time.h"

#include <array>
#include <string>

struct CAveragingTimes {
    CZonedTime activeStart;
    CZonedTime activeEnd;
    CZonedTime periodStart;
    CZonedTime periodEnd;
};

class CMolSumData {
public:
    struct Window {
        CAveragingTimes times;
        double sum = 0.0;
        double uncertaintySum = 0.0;
        int count = 0;            // valid frames n
        double maximum = -1.0;
        CZonedTime maximumTime;
        int belowCount = 0;       // valid frames below the detection limit b
        double detectionLimitSum = 0.0;
    };

    std::string name;
    std::array<Window, 2> windows;

    CZonedTime GetActiveStartTime(int w) const { return windows.at(w).times.activeStart; }
    CZonedTime GetActiveEndTime(int w) const { return windows.at(w).times.activeEnd; }
    CZonedTime GetIntervalStartTime(int w) const { return windows.at(w).times.periodStart; }
    CZonedTime GetIntervalEndTime(int w) const { return windows.at(w).times.periodEnd; }
    CZonedTime GetMaximumTime(int w) const { return windows.at(w).maximumTime; }
};

class CMolAvg {
public:
    struct Window {
        CAveragingTimes times;
        int computed = 0;
        double mean = 0.0;
        double mean3Sigma = 0.0;
        int belowDetection = 0;
        double maximum = 0.0;
        CZonedTime maximumTime;
        int averagingTime = 0;
        int hours = 0;
        // Valid frames of the closed period; 0 means the chemical had no value in it.
        int count = 0;
    };

    std::string name;
    std::array<Window, 2> windows;

    CZonedTime GetActiveStartTime(int w) const { return windows.at(w).times.activeStart; }
    CZonedTime GetActiveEndTime(int w) const { return windows.at(w).times.activeEnd; }
    CZonedTime GetIntervalStartTime(int w) const { return windows.at(w).times.periodStart; }
    CZonedTime GetIntervalEndTime(int w) const { return windows.at(w).times.periodEnd; }
    CZonedTime GetMaximumTime(int w) const { return windows.at(w).maximumTime; }
};

// The mean of a period: 0 for no valid frame or only values below the detection limit; the
// sum over the frames when at most half (integer) are below it; otherwise half the mean
// detection limit.
double ComputeAveragingMean(double sum, int count, int belowCount, double detectionLimitSum);
// Marked "<" when more than a tenth of the frames were below the detection limit.
bool IsMostlyBelowDetection(int count, int belowCount);
