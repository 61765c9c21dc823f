/*
 * Drives a summary analysis from interval set-up to the report file and compares the written lines
 * with literal text. A test sets the interval fields, calls SetPeriodStart and BuildIntervals,
 * selects statistic rows, inserts entries keyed by date, beam path and chemical, and adds samples
 * where values matter. Statistics are finished before the report is written, and the text is then
 * read back from disk. The fixture pins the time zone and the current time, so printed dates do
 * not depend on the machine. The last two tests make the write fail and look at what the user is
 * shown.
 */
#include "reports/statistics/summary_analysis.h"

#include "core/time/computer_time_zone.h"
#include "core/time/posix_tz_rule.h"
#include "core/util/system_utils.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Uses EXPECT_TRUE because the ASSERT macros need a function returning void; a rule that does not
// parse is reported with its error text and the test goes on.
TIME_ZONE_INFORMATION Rule(const char* rule)
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule(rule, z, error)) << error;
    return z;
}

// getline drops the newline, so a final newline adds no extra element, while a blank line inside
// the text stays as an empty string. The line indexes used in the tests count those blanks.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class SummaryReportTest : public ::testing::Test {
protected:
    SummaryReportTest()
        : m_computerZone(Rule("EST5EDT,M3.2.0,M11.1.0")),
          m_now(CTimeStamp(2015, 4, 2, 15, 0, 0, 0)) // 04/02/15 in New York
    {
        // The analysis has a time zone of its own beside the computer's. Both get the same rule
        // here, so the period and the date performed are in the same local time.
        a.SetSummaryTimeZone(CTimeZone(Rule("EST5EDT,M3.2.0,M11.1.0")));
        a.outputFileName = box.Path("report.sum");
        a.concentrationUnits = 0;
        a.weatherUnits = 0;
    }

    // Rows are indexes into a.parameters. Flags are only set, never cleared, so a second call adds
    // to the first; the count is taken after the flags so that it includes them.
    void Select(std::initializer_list<int> rows)
    {
        for (int row : rows) a.parameters[row].selected = true;
        a.CountSelectedStatistics();
    }

    std::vector<std::string> Write()
    {
        EXPECT_TRUE(a.FinishStatistics());
        EXPECT_TRUE(a.WriteReport(report));
        return Lines(ReadTextFile(a.outputFileName));
    }

    // Members are built in this order and destroyed in reverse: the zone and clock overrides are
    // in place before the analysis exists and outlast it, and the sandbox folder goes after all of
    // them.
    CTestSandbox box;
    CUserReport report;
    CScopedComputerTimeZone m_computerZone;
    CScopedCurrentTimeOverride m_now;
    CSummaryAnalysis a;
};

} // namespace

TEST_F(SummaryReportTest, SpreadsheetForm)
{
    a.intervalKind = CSummaryAnalysis::kDaily;
    // Three days are built but only the first gets data. The period line still ends at 01/03/99,
    // and no date heading appears for the two empty days.
    a.numberOfIntervals = 3;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    a.selectedFiles = {"/data/0101A01.rlt", "/data/unreadable.rlt"};
    Select({0, 5, 13});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    a.LookupStatistics("01/01/99", "A", "Benzene")->Add(12, 1, 1, 100, 200, 0);
    // With the call above this makes 12 samples of 12, so both the count and the mean print as
    // 12.000.
    for (int i = 0; i < 11; ++i) a.LookupStatistics("01/01/99", "A", "Benzene")->Add(12, 1, 1, 100, 200, 0);
    a.InsertStatistics("01/01/99", "B", "Benzene");
    a.LookupStatistics("01/01/99", "B", "Benzene")->Add(0.0123, 1, 1, 100, 200, 0);
    // Weather belongs to the date, not to a beam path, so the same block is expected under A and
    // again under B. The 10 degrees Celsius print as 10 + 273 = 283.00.
    a.LookupDate("01/01/99")->GetWeatherStatistics().Add(10, 1000, 50, 10, 90, 5);

    const std::vector<std::string> lines = Write();
    const std::vector<std::string> expected = {
        "SUMMARY REPORT",
        "Date Performed: 04/02/15",
        "Type Of Summary: Daily",
        "Period: 01/01/99 - 01/03/99",
        "Chemical Units: ppm*m",
        "Source Data Files: ",
        "  /data/0101A01.rlt",
        "  /data/unreadable.rlt",
        "",
        "Date: 01/01/99",
        "BeamPath: A",
        " ,Num Of,Mean",
        "\"Chemical\",Measures,Conc",
        ",,ppm*m",
        "\"Benzene\",12.000,12.000",
        "",
        "Weather Data:,Mean",
        " ,Temp",
        " ,deg. K",
        ",283.00",
        "",
        "BeamPath: B",
        " ,Num Of,Mean",
        "\"Chemical\",Measures,Conc",
        ",,ppm*m",
        "\"Benzene\",1.0000,12.300e-3",
        "",
        "Weather Data:,Mean",
        " ,Temp",
        " ,deg. K",
        ",283.00",
        "",
    };
    // Compares the whole vector, so a missing, extra or reordered line fails as well. Values carry
    // five significant digits with exponents in steps of three: 0.0123 becomes 12.300e-3.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(ReadTextFile(a.outputFileName).find('\r'), std::string::npos);
    EXPECT_EQ(ReportStatusLines(report).back(), "Done");
}

TEST_F(SummaryReportTest, TextFormColumns)
{
    a.outputForm = CSummaryAnalysis::kText;
    a.numberOfIntervals = 1;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    a.longestChemicalName = 7;
    Select({0, 5, 22});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    a.LookupStatistics("01/01/99", "A", "Benzene")->Add(12, 1, 1, 100, 200, 0);
    a.InsertStatistics("01/01/99", "A", "Toluene");
    // A value wider than its column still gets a blank before the next one.
    a.LookupStatistics("01/01/99", "A", "Toluene")->Add(-123456, 1, 1, 100, 200, 0);
    a.LookupDate("01/01/99")->GetWeatherStatistics().Add(10, 1000, 50, 10, 90, 5);

    const std::vector<std::string> lines = Write();
    // Stops the test before the indexes below, up to 18, could run past the end. No source files
    // are selected, so the column headings start at index 9, against 11 in the spreadsheet test
    // with its two files.
    ASSERT_GE(lines.size(), 19u);
    // Headings are padded to the full column width of 10, the last one included, while the value
    // lines below end right after their last value.
    EXPECT_EQ(lines[9], "          Num Of    Mean      ");
    EXPECT_EQ(lines[10], "Chemical  Measures  Conc      ");
    EXPECT_EQ(lines[11], "                    ppm*m     ");
    EXPECT_EQ(lines[12], "Benzene   1.0000    12.000");
    EXPECT_EQ(lines[13], "Toluene   1.0000    -123.46e3");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], "Weather Data: Mean        ");
    EXPECT_EQ(lines[16], "              Wind Speed  ");
    EXPECT_EQ(lines[17], "              m/s         ");
    // The sample's wind speed of 10 miles per hour comes out as 10 x 0.44704 m/s in weather units
    // 0.
    EXPECT_EQ(lines[18], "              4.4704");
}

TEST_F(SummaryReportTest, TextFormKeepsABlankBetweenLongValues)
{
    a.outputForm = CSummaryAnalysis::kText;
    a.numberOfIntervals = 1;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    a.longestChemicalName = 7;
    Select({5, 6});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    // "-123.46e-6" fills its column of 10 to the last character.
    a.LookupStatistics("01/01/99", "A", "Benzene")->Add(-0.000123456, 1, 1, 100, 200, 0);
    const std::vector<std::string> lines = Write();
    ASSERT_GE(lines.size(), 13u);
    // The blank is added beyond the full column, so the second value starts at offset 21 instead
    // of 20.
    EXPECT_EQ(lines[12], "Benzene   -123.46e-6 0.0000");
}

TEST_F(SummaryReportTest, IntervalWithoutWeatherShowsNoValues)
{
    a.numberOfIntervals = 1;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    Select({13, 14, 15});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    a.LookupStatistics("01/01/99", "A", "Benzene")->Add(1, 1, 1, 100, 200, 0);
    const std::vector<std::string> lines = Write();
    ASSERT_FALSE(lines.empty());
    // No chemical statistic is selected: no units line.
    EXPECT_EQ(lines[4], "Source Data Files: ");
    // The very last line is the blank that closes the block, hence size minus 2. Each of the three
    // selected weather rows gives one N/A.
    EXPECT_EQ(lines[lines.size() - 2], ",N/A,N/A,N/A");
}

TEST_F(SummaryReportTest, PeriodEndsOnTheLocalDayBeforeItsEnd)
{
    // 8 March 2015 had 23 hours in New York; 24 hours back from 03/09/15 00:00 would name 03/07/15.
    struct Case {
        // The November case crosses a 25-hour day, the opposite of the March one, and the last
        // case has a single day that is both start and end.
        int month, day, count;
        const char* period;
    } cases[] = {{3, 6, 3, "Period: 03/06/15 - 03/08/15"}, {10, 31, 3, "Period: 10/31/15 - 11/02/15"},
                 {3, 9, 1, "Period: 03/09/15 - 03/09/15"}};
    for (const Case& c : cases) {
        // One analysis serves all the cases, so the earlier entries are dropped first. The output
        // path is shared too: lines[3] shows the new period only if each report replaces the one
        // before.
        a.ResetStatistics();
        a.numberOfIntervals = c.count;
        a.SetPeriodStart(2015, c.month, c.day);
        a.BuildIntervals();
        Select({0});
        a.InsertStatistics("x", "A", "Benzene");
        const std::vector<std::string> lines = Write();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[3], c.period);
    }
}

TEST_F(SummaryReportTest, FullDiskWritesNothing)
{
    a.numberOfIntervals = 1;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    Select({0});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    // Called directly instead of through Write, which expects the report to succeed.
    a.FinishStatistics();
    // Stands in for the real disk query, which makes the shortage repeatable: the query itself
    // succeeds but offers only 499999 free bytes.
    const DiskSpaceQuery full = [](const std::string&, uint64_t& freeBytes, uint64_t& total) {
        freeBytes = 499999;
        total = 1u << 30;
        return true;
    };
    EXPECT_FALSE(a.WriteReport(report, full));
    EXPECT_EQ(ReportStatusLines(report).back(), "Insufficient disk space to write concentration averaging data.");
    EXPECT_EQ(ReadTextFile(a.outputFileName), "");
}

TEST_F(SummaryReportTest, UnwritablePathShowsTheFileError)
{
    a.outputFileName = box.Path("missing-file-as-folder/x/../report.sum");
    // A plain file takes the place of a folder in the output path, so the report cannot be opened
    // there, whatever rights the test runs with.
    WriteTextFile(box.Path("missing-file-as-folder"), "a file, not a folder");
    a.numberOfIntervals = 1;
    a.SetPeriodStart(1999, 1, 1);
    a.BuildIntervals();
    Select({0});
    a.InsertStatistics("01/01/99", "A", "Benzene");
    a.FinishStatistics();
    EXPECT_FALSE(a.WriteReport(report));
    ASSERT_EQ(ReportBoxes(report).size(), 1u);
    EXPECT_NE(ReportBoxes(report)[0].find("Error occurred writing file header."), std::string::npos);
}
