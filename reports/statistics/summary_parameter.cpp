/*
 * Builds the ordered table of summary statistics and supplies the unit text that goes with each
 * row. A row is known only by its index: the order of the table, the split at
 * kChemicalStatisticCount and the case numbers in GetSummaryUnitText all describe the same layout,
 * so inserting or moving a row means changing them together. The caller gets its own copy of the
 * rows, marks the ones it wants as selected, and later reads values through the getter stored in
 * each.
 */
#include "reports/statistics/summary_parameter.h"

#include "reports/lookups/concentration_unit_label.h"

std::array<CSummaryParameter, kSummaryStatisticCount> MakeSummaryParameters()
{
    using C = CChemicalStatistics;
    using W = CWeatherStatistics;
    // Holds literals and member pointers only; each entry fills one getter and leaves the other
    // null, which tells chemical rows from weather rows.
    struct Row {
        const char* longName;
        const char* header1;
        const char* header2;
        CSummaryParameter::ChemicalGetter chemical;
        CSummaryParameter::WeatherGetter weather;
    };
    // The bound is the row count, so a surplus entry does not compile. A missing one does compile
    // and leaves null texts at the end, and assigning those to a std::string below is undefined.
    static const Row kRows[kSummaryStatisticCount] = {
        {"Number of Measurements", "Num Of", "Measures", &C::GetMeasurementCount, nullptr},
        {"Total Number of Detections", "Total", "Detections", &C::GetDetectionCount, nullptr},
        {"Detections below Warning Threshold", "Detects Below", "Warning Threshold", &C::GetBelowWarningCount, nullptr},
        {"Number Of Detections > Warning Threshold", "Number Detects >", "Warning Threshold", &C::GetAboveWarningCount,
         nullptr},
        {"Number Of Detections > Trigger Threshold", "Number Detects >", "Trigger Threshold", &C::GetAboveTriggerCount,
         nullptr},
        {"Mean Concentration", "Mean", "Conc", &C::GetConcentrationMean, nullptr},
        {"Maximum Concentration", "Max", "Conc", &C::GetConcentrationMaximum, nullptr},
        {"Standard Deviation of Concentration", "Std Dev", "Conc", &C::GetConcentrationStandardDeviation, nullptr},
        {"Mean MDL", "Mean", "MDL", &C::GetDetectionLimitMean, nullptr},
        {"Maximum MDL", "Max", "MDL ", &C::GetDetectionLimitMaximum, nullptr},
        {"Standard Deviation of MDL", "Std Dev", "MDL", &C::GetDetectionLimitStandardDeviation, nullptr},
        {"Mean 3 Sigma", "Mean", "3 Sigma", &C::GetUncertaintyMean, nullptr},
        {"Maximum 3 Sigma", "Max", "3 Sigma", &C::GetUncertaintyMaximum, nullptr},
        {"Mean Temperature", "Mean", "Temp", nullptr, &W::GetTemperatureMean},
        {"High Temperature", "High", "Temp", nullptr, &W::GetTemperatureHigh},
        {"Low Temperature", "Low", "Temp", nullptr, &W::GetTemperatureLow},
        {"Mean Humidity", "Mean", "Humidity", nullptr, &W::GetHumidityMean},
        {"High Humidity", "High", "Humidity", nullptr, &W::GetHumidityHigh},
        {"Low Humidity", "Low", "Humidity", nullptr, &W::GetHumidityLow},
        {"Mean Pressure", "Mean", "Pressure", nullptr, &W::GetPressureMean},
        {"High Pressure", "High", "Pressure", nullptr, &W::GetPressureHigh},
        {"Low Pressure", "Low", "Pressure", nullptr, &W::GetPressureLow},
        {"Mean Wind Speed", "Mean", "Wind Speed", nullptr, &W::GetWindSpeedMean},
        {"High Wind Speed", "High", "Wind Speed", nullptr, &W::GetWindSpeedHigh},
        {"Low Wind Speed", "Low", "Wind Speed", nullptr, &W::GetWindSpeedLow},
        {"Mean Wind Direction", "Mean", "Wind Direction", nullptr, &W::GetWindDirectionMean},
        {"Mean Wind Direction Std Dev", "Mean", "Wind Direction Std Dev", nullptr, &W::GetWindDirectionStdDevMean},
    };
    std::array<CSummaryParameter, kSummaryStatisticCount> rows;
    for (int i = 0; i < kSummaryStatisticCount; ++i) {
        rows[i].longName = kRows[i].longName;
        rows[i].header1 = kRows[i].header1;
        rows[i].header2 = kRows[i].header2;
        // One of these two is null in each row. GetValue calls through the pointer without a test,
        // so a caller has to pick the statistics type that suits the row index.
        rows[i].chemicalGetter = kRows[i].chemical;
        rows[i].weatherGetter = kRows[i].weather;
    }
    return rows;
}

std::string GetSummaryConcentrationUnitsLabel(int code)
{
    return GetConcentrationUnitsShortLabel(code);
}

std::string GetSummaryUnitText(int row, int concentrationUnits, int weatherUnits)
{
    // Rows 0 to 4 are counts and carry no unit; rows 5 to 12 (concentration, MDL and 3 sigma)
    // share the concentration unit.
    if (row < 5) return {};
    if (row < kChemicalStatisticCount) return GetSummaryConcentrationUnitsLabel(concentrationUnits);
    // Code 1 is also what CWeatherStatistics::Finish tests before converting to English units, so
    // label and value have to keep using the same code.
    const bool english = weatherUnits == 1;
    switch (row) {
    case 13: case 14: case 15: return english ? "deg. F" : "deg. K";
    case 16: case 17: case 18: return "%";
    case 19: case 20: case 21: return english ? "in. Hg" : "mbar";
    case 22: case 23: case 24: return english ? "mph" : "m/s";
    // Reached by rows 25 and 26, the wind direction and its standard deviation, which are in
    // degrees under either unit system.
    default: return "deg";
    }
}
