#pragma once
// One averaging window's setup: continuous averaging over one interval, or averaging over up
// to three daily active ranges, each with its units, averaging time and its start and end as
// half hours after midnight (0 to 47; an end below the start runs past midnight).

#include <array>
#include <string>

class CAvgTimeSetup {
public:
    CAvgTimeSetup() = default;
    CAvgTimeSetup(int units, int averagingTime, int start, int end)
        : units(units), averagingTime(averagingTime), start(start), end(end)
    {
    }

    // The averaging time in minutes.
    int GetMinutes() const { return units == 1 ? averagingTime * 60 : averagingTime; }
    // The active duration in minutes: (end - start) half hours, 48 more when end < start.
    int GetActiveMinutes() const { return ((end < start ? 48 : 0) + end - start) * 30; }

    int units = 0;         // 0 minutes, 1 hours
    int averagingTime = 0; // in the units
    int start = 0;         // half-hour index
    int end = 0;
};

class CAvgSetup {
public:
    static constexpr int kMaxIntervals = 3;
    enum Type { kNone = 0, kContinuous = 1, kInterval = 2 };

    int numberOfIntervals = 0;
    int type = kNone;
    int writeToFile = 0;
    std::string fileName;
    // Always three; those past the number in use are zero.
    std::array<CAvgTimeSetup, kMaxIntervals> intervals{};
};
