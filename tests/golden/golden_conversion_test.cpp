// The conversion of a results file to delimited text: a file of six frames with arbitrated
// results, CLS averages and region results, weather, a low-confidence and an invalid frame,
// converted with every section in ppm*m and again in another unit with interferent regions and
// low-confidence data; every line but the first (it names the file and when it was converted)
// is compared with its stored text.

#include "core/time/computer_time_zone.h"
#include "core/time/posix_tz_rule.h"
#include "core/time/zoned_time.h"
#include "reports/conversion/convert_options.h"
#include "reports/conversion/results_converter.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"
#include "tests/reports/support/results_file_builder.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace golden_conversion {

// Builds the zone from a written rule instead of asking the machine, so local times come out the
// same wherever the test runs. A parse failure is recorded with its error text, but the test goes
// on.
CTimeZone Zone()
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule("EST5EDT,M3.2.0,M11.1.0", z, error)) << error;
    return CTimeZone(z);
}

TEST(GoldenConversion, ResultsToDelimitedText)
{
    CTestSandbox box;
    const CTimeZone zone = Zone();
    // Stays in force until the test ends, so it covers both writing the file and all the
    // conversions.
    CScopedComputerTimeZone computer(zone.GetInformation());
    CGoldenCase golden("conversion");
    const std::string results = box.Path("golden.rlt");
    const std::vector<CTestChemical> chemicals = {{"Benzene", 78.11f, 5.0f, 10.0f, 0.5f},
                                                  {"Toluene", 92.14f, 50.0f, 100.0f, 1.0f},
                                                  {"Ammonia", 17.03f, 25.0f, 35.0f, 0.0f}};
    CTestClsSetup cls;
    cls.regions = {{1000.0f, 1100.5f}, {2900.0f, 3100.0f}};
    // One entry per chemical, in the order of `chemicals`, each with one role per region of
    // `cls.regions`.
    cls.roles = {{1, 2}, {2, 1}, {1, 0}};
    {
        CResultsFileBuilder builder(results, MakeTestSource(zone, 250), chemicals, true, &cls);
        // Each chemical of each frame takes one draw, 18 in all; an extra draw or another loop
        // order would shift every later value and so the stored text.
        CGoldenSequence random(77);
        for (int i = 1; i <= 6; ++i) {
            CTestFrame f;
            // Minutes run 47, 54, 61 up to 82, so from frame 3 on they exceed 59 and the run
            // passes 2:00 on the day the rule above moves the clock forward.
            f.time = CZonedTime(2015, 3, 8, 1, 40 + 7 * i, 30, 0, zone).GetTime().ToTimeT();
            f.scanNumber = static_cast<uint16_t>(200 + i);
            for (size_t c = 0; c < chemicals.size(); ++c) {
                // Ranges from -20 up to 20 for the first chemical and from -10 up to 30 for the
                // third, so negative results can occur too.
                const double value = 20.0 * random.Next() + 5.0 * static_cast<double>(c);
                f.results.push_back({value, 0.04 * std::fabs(value) + 0.01, 0.8 + 0.1 * static_cast<double>(c),
                                     static_cast<int16_t>(value < 1.0 ? 1 : 0), 0});
                f.clsAverages.push_back(CClsResultRecord(value, 0.3, 0.1, 0, 1, 0, 0));
                // The factors 1.01 and 0.98 keep the two regions' values apart from each other and
                // from the average, so a swapped column shows in the text.
                f.clsRegions.push_back({CClsResultRecord(value * 1.01, 0.2, 0.1, 0, 1, 0, 0),
                                        CClsResultRecord(value * 0.98, 0.4, 0.1, 0, c == 1 ? 1 : 0, 0, 0)});
            }
            f.weather = CTestWeather{12.0f + i, 40.0f + 2 * i, 3.0f + 0.5f * i, 250.0f + 7 * i, 9.0f + i,
                                     1009.0f + i};
            f.lowConfidence = i == 4;
            if (i == 5) f.results[1].invalid = 1;
            builder.Append(f);
        }
        builder.Close();
    }
    struct Conversion {
        const char* name;
        CConvertResultsToDelimitedAsciiTextOptions options;
    };
    CConvertResultsToDelimitedAsciiTextOptions other;
    other.concentrationUnits = 2;
    other.weatherUnits = 1;
    other.includeInterferentRegions = 1;
    other.includeLowConfidenceData = 1;
    const Conversion conversions[] = {{"every section", CConvertResultsToDelimitedAsciiTextOptions()},
                                      {"document defaults", CConvertResultsToDelimitedAsciiTextOptions::DocumentDefaults()},
                                      {"other units", other}};
    for (const Conversion& c : conversions) {
        // Each conversion reuses this path, so its text is read before the next one starts.
        const std::string text = box.Path("golden.txt");
        ASSERT_TRUE(ConvertResultsToDelimitedText(results, text, c.options, nullptr, CShownReport())) << c.name;
        std::istringstream in(ReadTextFile(text));
        int n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            // `getline` strips only the line feed, so a carriage return before it would otherwise
            // stay in the compared text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (n == 0) continue;
            golden.Text(std::string(c.name) + " line " + std::to_string(n), line);
        }
        // `n` also counts the skipped first line.
        golden.Whole(std::string(c.name) + " lines", n);
    }
    golden.Check();
}

} // namespace golden_conversion
