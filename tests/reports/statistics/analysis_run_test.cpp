/*
 * Runs CSummaryAnalysis over small results files written on the spot and checks the statistics,
 * status lines and report text that come out. The usual path is to write files into the sandbox,
 * set the selection, units and interval settings on the analysis, call BuildIntervals, then
 * ProcessFiles, and look up counts by date, beam path and chemical. Means and converted weather
 * are read after FinishStatistics, while plain counts are also read without it. The fixture shares
 * one analysis, report and zone among its helpers. The last test instead settles a summary zone
 * from several files.
 */
#include "reports/statistics/summary_analysis.h"
#include "reports/statistics/summary_time_zone.h"
#include "tests/support/given_time_zone.h"

#include "core/time/computer_time_zone.h"
#include "core/time/posix_tz_rule.h"
#include "core/util/callback.h"
#include "tests/reports/support/results_file_builder.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A rule that fails to parse marks the test as failed but does not stop it, so the zone returned
// may then be built from an incomplete structure.
CTimeZone Zone(const char* rule)
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule(rule, z, error)) << error;
    return CTimeZone(z);
}

const std::vector<CTestChemical> kRunChemicals = {{"Benzene", 78.11f, 5.0f, 10.0f, 0.5f},
                                               {"Toluene", 92.14f, 50.0f, 100.0f, 1.0f}};

int64_t LocalTime(const CTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    return CZonedTime(year, month, day, hour, minute, 0, 0, zone).GetTime().ToTimeT();
}

// Frames every `step` seconds from `from` (inclusive) to `to` (exclusive).
void WriteSeries(const std::string& path, const CTimeZone& zone, int64_t from, int64_t to, int64_t step,
                 bool weather = true)
{
    CResultsFileBuilder builder(path, MakeTestSource(zone), kRunChemicals);
    for (int64_t t = from; t < to; t += step) {
        CTestFrame frame;
        frame.time = t;
        // The fourth number flags a result as no detection and the fifth marks it invalid. Toluene
        // is therefore measured here but not detected, while Benzene counts as both.
        frame.results = {{1.0, 0.3, 0.2, 0, 0}, {20.0, 2.0, 1.0, 1, 0}};
        if (weather) frame.weather = CTestWeather{};
        builder.Append(frame);
    }
    builder.Close();
}

class AnalysisRunTest : public ::testing::Test {
protected:
    // Units are set explicitly so that the expected numbers do not hang on the defaults of the
    // analysis. Tests that need other units overwrite them before ProcessFiles.
    AnalysisRunTest() : zone(Zone("EST5EDT,M3.2.0,M11.1.0")), m_computer(zone.GetInformation())
    {
        a.SetSummaryTimeZone(zone);
        a.concentrationUnits = 0;
        a.weatherUnits = 0;
    }

    // Walks the dates in table order, with GetNextDate moving p on until it becomes 0, so a
    // comparison with the result checks the order of the dates as well as the counts.
    std::vector<std::pair<std::string, double>> Measurements(const std::string& beamPath, const std::string& chemical)
    {
        std::vector<std::pair<std::string, double>> counts;
        for (int p = a.GetFirstDatePosition(); p != 0;) {
            std::string date;
            CBeamPathArray* paths = nullptr;
            a.GetNextDate(p, date, paths);
            const CChemicalStatistics* s = a.LookupStatistics(date, beamPath, chemical);
            // A date without this beam path or chemical gives -1, which keeps a missing entry
            // apart from one that holds 0 measurements.
            counts.emplace_back(date, s ? s->GetMeasurementCount() : -1);
        }
        return counts;
    }

    // The status lines the run gave, in order.
    std::vector<std::string> Statuses() const { return ReportStatusLines(report); }
    // Compares whole lines, so a search for "Frame 2,..." is not satisfied by "Frame 27,...".
    bool HasStatus(const std::string& text) const
    {
        const auto s = Statuses();
        return std::find(s.begin(), s.end(), text) != s.end();
    }

    CTestSandbox box;
    // Must stay declared before m_computer, which is initialized from it: members are constructed
    // in the order of declaration.
    CTimeZone zone;
    CScopedComputerTimeZone m_computer;
    CSummaryAnalysis a;
    CUserReport report;
};

} // namespace

// With a frame every 30 minutes a normal day holds 48. 8 March 2015 has 23 hours in this zone and
// gives 82800 / 1800 = 46, and 1 November has 25 hours and gives 50. Days cut at fixed steps of
// 86400 seconds would give 48 throughout.
TEST_F(AnalysisRunTest, DailySummaryAcrossTheChangesOfDaylightTime)
{
    struct Case {
        int month, day;
        std::vector<std::pair<std::string, double>> expected;
        const char* period;
    } cases[] = {
        {3, 6, {{"03/06/15", 48}, {"03/07/15", 48}, {"03/08/15", 46}}, "Period: 03/06/15 - 03/08/15"},
        {10, 31, {{"10/31/15", 48}, {"11/01/15", 50}, {"11/02/15", 48}}, "Period: 10/31/15 - 11/02/15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // Both cases share the analysis of the fixture. Without the reset the March dates would
        // still be in the table when the autumn case compares its list.
        a.ResetStatistics();
        // The beam path "A" is taken from the letter in the file name. The autumn case uses the
        // same name, so the leading digits do not decide the dates.
        const std::string path = box.Path("0306A01.rlt");
        // A day of frames on either side of the period too.
        WriteSeries(path, zone, LocalTime(zone, 2015, c.month, c.day) - 86400,
                    LocalTime(zone, 2015, c.month, c.day) + 5 * 86400, 1800);
        a.selectedFiles = {path};
        a.numberOfIntervals = 3;
        a.SetPeriodStart(2015, c.month, c.day);
        a.BuildIntervals();
        EXPECT_TRUE(a.ProcessFiles(nullptr, report));
        EXPECT_EQ(Measurements("A", "Benzene"), c.expected);
        EXPECT_TRUE(a.FinishStatistics());

        a.parameters[0].selected = true;
        a.CountSelectedStatistics();
        a.outputFileName = box.Path("out.sum");
        ASSERT_TRUE(a.WriteReport(report));
        // The period is printed with the day of its last interval, 03/08/15, and not with the
        // exclusive end at midnight of 03/09/15. The newline makes sure nothing follows that date
        // on the line.
        EXPECT_NE(ReadTextFile(a.outputFileName).find(std::string(c.period) + "\n"), std::string::npos);
    }
}

TEST_F(AnalysisRunTest, ValuesUnitsThresholdsAndWeather)
{
    const std::string path = box.Path("0101B01.rlt");
    {
        // The path length of 200 turns path-integrated values into averages: 400 ppm*m becomes 400
        // / 200 = 2 ppm.
        CResultsFileBuilder builder(path, MakeTestSource(zone, 200), kRunChemicals);
        CTestFrame frame;
        frame.time = LocalTime(zone, 2015, 1, 1, 1);
        frame.results = {{400.0, 40.0, 20.0, 0, 0}, {20.0, 2.0, 1.0, 0, 1}};
        frame.weather = CTestWeather{-10.0f, 40.0f, 10.0f, 350.0f, 4.0f, 990.0f};
        builder.Append(frame);
        frame.time += 3600;
        frame.results = {{2000.0, 60.0, 40.0, 0, 0}, {20.0, 2.0, 1.0, 1, 0}};
        frame.weather = CTestWeather{-4.0f, 60.0f, 20.0f, 10.0f, 6.0f, 1010.0f};
        // The analysis keeps its default for includeLowConfidence here, and the counts of 2 below
        // expect this frame to be included.
        frame.lowConfidence = true;
        builder.Append(frame);
        builder.Close();
    }
    a.selectedFiles = {path};
    a.numberOfIntervals = 1;
    a.concentrationUnits = 2; // ppm over the 200 m path
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    ASSERT_TRUE(a.FinishStatistics());
    const CChemicalStatistics* benzene = a.LookupStatistics("01/01/15", "B", "Benzene");
    ASSERT_NE(benzene, nullptr);
    EXPECT_EQ(benzene->GetMeasurementCount(), 2);
    EXPECT_DOUBLE_EQ(benzene->GetConcentrationMean(), (2.0 + 10.0) / 2);
    EXPECT_DOUBLE_EQ(benzene->GetConcentrationMaximum(), 10.0);
    // The second number of each result is the uncertainty: (40 + 60) / 2 / 200 = 0.25.
    EXPECT_DOUBLE_EQ(benzene->GetUncertaintyMean(), 0.25);
    // Thresholds 5 and 10 ppm*m are 0.025 and 0.05 ppm: both detections are above the trigger.
    EXPECT_EQ(benzene->GetAboveTriggerCount(), 2);
    // Toluene: the invalid result is left out, the flagged one counted without a detection.
    const CChemicalStatistics* toluene = a.LookupStatistics("01/01/15", "B", "Toluene");
    ASSERT_NE(toluene, nullptr);
    EXPECT_EQ(toluene->GetMeasurementCount(), 1);
    EXPECT_EQ(toluene->GetDetectionCount(), 0);
    EXPECT_EQ(a.longestChemicalName, 7);

    const CWeatherStatistics& w = a.LookupDate("01/01/15")->GetWeatherStatistics();
    EXPECT_EQ(w.GetCount(), 2);
    // Temperatures go in as Celsius and come out as kelvin with a whole offset of 273: -4 gives
    // 269 and -10 gives 263.
    EXPECT_NEAR(w.GetTemperatureHigh(), 269, 0.01);
    EXPECT_NEAR(w.GetTemperatureLow(), 263, 0.01);
    EXPECT_NEAR(w.GetPressureMean(), 1000, 0.05);
    // The wind speed of 20 miles per hour is converted to metres per second.
    EXPECT_NEAR(w.GetWindSpeedHigh(), 20 * 0.44704, 1e-3);
    const double d = w.GetWindDirectionMean();
    // Directions of 350 and 10 degrees must average to north, not to the arithmetic 180. Rounding
    // may leave the mean just on either side of north, so both ends of the circle are accepted.
    EXPECT_TRUE(d < 0.01 || d > 359.99) << d;
}

TEST_F(AnalysisRunTest, LowConfidenceFramesLeaveTheirResultsButKeepTheirWeather)
{
    const std::string path = box.Path("0101A01.rlt");
    {
        CResultsFileBuilder builder(path, MakeTestSource(zone), kRunChemicals);
        for (int i = 0; i < 4; ++i) {
            CTestFrame frame;
            frame.time = LocalTime(zone, 2015, 1, 1, 1 + i);
            frame.results = {{1.0 + i, 0.3, 0.2, 0, 0}, {1.0, 0.3, 0.2, 0, 0}};
            // Frames 1 and 3 of 0 to 3 are marked, so two results remain for Benzene while the
            // weather count stays at 4.
            frame.lowConfidence = i % 2 == 1;
            frame.weather = CTestWeather{};
            builder.Append(frame);
        }
        builder.Close();
    }
    a.selectedFiles = {path};
    a.numberOfIntervals = 1;
    a.includeLowConfidence = false;
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    EXPECT_EQ(a.LookupStatistics("01/01/15", "A", "Benzene")->GetMeasurementCount(), 2);
    EXPECT_EQ(a.LookupDate("01/01/15")->GetWeatherStatistics().GetCount(), 4);
}

TEST_F(AnalysisRunTest, BeamPathsFromNamesOrAllTogether)
{
    const int64_t start = LocalTime(zone, 2015, 1, 1, 1);
    // The end is exclusive, so 3600 / 1800 gives 2 frames for path A and 5400 / 1800 gives 3 for
    // path C. Summed together they make the 5 expected under "All".
    WriteSeries(box.Path("0101A01.rlt"), zone, start, start + 3600, 1800);
    WriteSeries(box.Path("0101C01.rlt"), zone, start, start + 5400, 1800);
    a.selectedFiles = {box.Path("0101A01.rlt"), box.Path("0101C01.rlt")};
    a.numberOfIntervals = 1;
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    EXPECT_EQ(a.LookupDate("01/01/15")->GetNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(a.LookupStatistics("01/01/15", "C", "Toluene")->GetMeasurementCount(), 3);

    // The first run has to be cleared, or "A" and "C" would remain beside "All". The selected
    // files, the interval count and the period start are not set again, so the second run relies
    // on them outlasting the reset.
    a.ResetStatistics();
    a.sumAllBeamPaths = true;
    a.BuildIntervals();
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    EXPECT_EQ(a.LookupDate("01/01/15")->GetNames(), (std::vector<std::string>{"All"}));
    EXPECT_EQ(a.LookupStatistics("01/01/15", "All", "Toluene")->GetMeasurementCount(), 5);
}

TEST_F(AnalysisRunTest, FileFailuresAreLoggedAndTheRunGoesOn)
{
    const int64_t start = LocalTime(zone, 2015, 1, 1, 1);
    WriteTextFile(box.Path("0101D01.rlt"), std::string(100, 'x'));
    WriteSeries(box.Path("0101E01.rlt"), zone, start + 10 * 86400, start + 11 * 86400, 3600);
    {
        CResultsFileBuilder noDefinitions(box.Path("0101F01.rlt"), MakeTestSource(zone), kRunChemicals, false);
        CTestFrame frame;
        frame.time = start;
        noDefinitions.Append(frame);
        noDefinitions.Close();
    }
    {
        CResultsFileBuilder empty(box.Path("0101G01.rlt"), MakeTestSource(zone), kRunChemicals);
        empty.Close();
    }
    WriteSeries(box.Path("0101A01.rlt"), zone, start, start + 3600, 1800);
    // The first name is never written to disk. The good file comes last, so its measurements show
    // that none of the earlier failures ended the run.
    a.selectedFiles = {box.Path("0101M01.rlt"), box.Path("0101D01.rlt"), box.Path("0101E01.rlt"),
                       box.Path("0101F01.rlt"), box.Path("0101G01.rlt"), box.Path("0101A01.rlt")};
    a.numberOfIntervals = 1;
    a.concentrationUnits = 4;
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    // Success here means that the run reached its end, not that each file could be used.
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    EXPECT_TRUE(HasStatus("Could not open file: 0101M01.rlt"));
    EXPECT_TRUE(HasStatus("Could not read header from file: 0101D01.rlt"));
    EXPECT_TRUE(HasStatus("File 0101E01.rlt not in specified processing dates"));
    EXPECT_TRUE(HasStatus("File 0101F01.rlt has no molecular mass from info"));
    EXPECT_TRUE(HasStatus("Could not process file: 0101G01.rlt"));
    EXPECT_TRUE(HasStatus("Processing File: 0101A01.rlt"));
    ASSERT_NE(a.LookupStatistics("01/01/15", "A", "Benzene"), nullptr);
    EXPECT_EQ(a.LookupStatistics("01/01/15", "A", "Benzene")->GetMeasurementCount(), 2);
}

// Frames are numbered from 1 within the file. Frames 1 and 2 are 22:00 and 23:00 of the day
// before, frames 3 to 26 are the 24 hours of the day, and frame 27 falls on midnight at the
// exclusive end. Frames 28 and 29 exist but must not be reported.
TEST_F(AnalysisRunTest, FramesOutsideThePeriod)
{
    const std::string path = box.Path("0101A01.rlt");
    // 22:00 the day before to 02:00 after the single day, hourly.
    WriteSeries(path, zone, LocalTime(zone, 2014, 12, 31, 22), LocalTime(zone, 2015, 1, 2, 3), 3600);
    a.selectedFiles = {path};
    a.numberOfIntervals = 1;
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    ASSERT_TRUE(a.ProcessFiles(nullptr, report));
    EXPECT_TRUE(HasStatus("Frame 1,file 0101A01.rlt,not in specified dates"));
    EXPECT_TRUE(HasStatus("Frame 2,file 0101A01.rlt,not in specified dates"));
    // The frame at the period end is reported and ends the file.
    EXPECT_TRUE(HasStatus("Frame 27,file 0101A01.rlt,not in specified dates"));
    EXPECT_FALSE(HasStatus("Frame 28,file 0101A01.rlt,not in specified dates"));
    EXPECT_EQ(a.LookupStatistics("01/01/15", "A", "Benzene")->GetMeasurementCount(), 24);
}

TEST_F(AnalysisRunTest, StopFromTheCallback)
{
    class CStopAfter : public CCallback {
    public:
        // Calls 1 to 4 return true and the fifth returns false, which asks the run to stop.
        bool Progress(uint32_t, uint32_t) override { return ++calls < 5; }
        int calls = 0;
    } stop;
    const std::string path = box.Path("0101A01.rlt");
    const int64_t start = LocalTime(zone, 2015, 1, 1, 1);
    WriteSeries(path, zone, start, start + 20 * 1800, 1800);
    // The file is listed twice so that a stop which only left the current file would show up as
    // further calls and measurements.
    a.selectedFiles = {path, path};
    a.numberOfIntervals = 1;
    a.SetPeriodStart(2015, 1, 1);
    a.BuildIntervals();
    EXPECT_FALSE(a.ProcessFiles(&stop, report));
    EXPECT_EQ(stop.calls, 5);
    // The frame whose callback asked for the stop is already counted, and what was gathered so far
    // is kept.
    EXPECT_EQ(a.LookupStatistics("01/01/15", "A", "Benzene")->GetMeasurementCount(), 5);
}

TEST_F(AnalysisRunTest, ZoneOfTheSummary)
{
    const int64_t start = LocalTime(zone, 2015, 1, 1, 1);
    const CTimeZone berlin = Zone("CET-1CEST,M3.5.0,M10.5.0/3");
    WriteSeries(box.Path("a.rlt"), zone, start, start + 1800, 1800);
    WriteSeries(box.Path("b.rlt"), zone, start, start + 1800, 1800);
    WriteSeries(box.Path("c.rlt"), berlin, start, start + 1800, 1800);

    const CSummaryTimeZoneSettlement same =
        SettleSummaryTimeZone({box.Path("a.rlt"), box.Path("missing.rlt"), box.Path("b.rlt")}, nullptr, report);
    EXPECT_FALSE(same.ambiguous);
    EXPECT_TRUE(same.zone == zone);
    ASSERT_EQ(same.files.size(), 2u);
    // The file that could not be opened leaves no gap: b.rlt moves up to index 1.
    EXPECT_EQ(same.files[1].filePath, box.Path("b.rlt"));
    ASSERT_EQ(ReportBoxes(report).size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(ReportBoxes(report)[0].rfind("Error opening " + box.Path("missing.rlt") + ", \n\n", 0), 0u);

    const CSummaryTimeZoneSettlement mixed = SettleSummaryTimeZone({box.Path("a.rlt"), box.Path("c.rlt")}, nullptr, report);
    EXPECT_TRUE(mixed.ambiguous);
    ASSERT_EQ(mixed.files.size(), 2u);
    // Display names of the computer's zone list (or the standard names when none matches).
    EXPECT_FALSE(mixed.files[0].timeZoneName.empty());
    EXPECT_NE(mixed.files[0].timeZoneName, mixed.files[1].timeZoneName);

    // The zone given shows every file: their own zones no longer disagree.
    const auto given = SelectionShowing(GivenTestZone());
    const CSummaryTimeZoneSettlement chosen =
        SettleSummaryTimeZone({box.Path("a.rlt"), box.Path("c.rlt")}, given.get(), report);
    EXPECT_FALSE(chosen.ambiguous);
    EXPECT_TRUE(chosen.zone == GivenTestZone());
}
