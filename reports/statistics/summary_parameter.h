#pragma once
// The 27 statistics a summary report can show, in list order: 13 per chemical (rows 0-12)
// and 14 of the weather (rows 13-26), each with its long name (the list text and the profile
// key of its tick), its two header lines and the getter of its value.

#include "reports/statistics/chemical_statistics.h"
#include "reports/statistics/weather_statistics.h"

#include <array>
#include <string>

class CSummaryParameter {
public:
    using ChemicalGetter = double (CChemicalStatistics::*)() const;
    using WeatherGetter = double (CWeatherStatistics::*)() const;

    std::string longName;
    std::string header1;
    std::string header2;
    bool selected = false;
    ChemicalGetter chemicalGetter = nullptr; // rows 0-12
    WeatherGetter weatherGetter = nullptr;   // rows 13-26

    double GetValue(const CChemicalStatistics& statistics) const { return (statistics.*chemicalGetter)(); }
    double GetValue(const CWeatherStatistics& statistics) const { return (statistics.*weatherGetter)(); }
};

constexpr int kChemicalStatisticCount = 13;
constexpr int kWeatherStatisticCount = 14;
constexpr int kSummaryStatisticCount = kChemicalStatisticCount + kWeatherStatisticCount;

// The rows with their texts and getters, none selected.
std::array<CSummaryParameter, kSummaryStatisticCount> MakeSummaryParameters();

// The unit line of a row: empty for rows 0-4, the concentration label for rows 5-12, the
// weather unit for rows 13-26 (weather units 0 metric, 1 English).
std::string GetSummaryUnitText(int row, int concentrationUnits, int weatherUnits);
// Short label of a concentration unit code 0-7 ("ppm*m" ... "mg"; the cubic metre labels end
// in the byte 0xB3); empty for other codes.
std::string GetSummaryConcentrationUnitsLabel(int code);
