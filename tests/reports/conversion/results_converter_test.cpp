/*
 * Checks the conversion of a results file into comma-delimited text by running it on small files
 * built for the purpose and reading the text back. A test first writes frames with known values
 * through CResultsFileBuilder, then converts the file and compares lines, cells, status texts or
 * progress calls. The fixture holds the paths, the zone and the CLS setup that both steps share,
 * and the results file has to be closed before it is converted. Cell positions follow from the
 * selected sections: frame and time come first, then the columns of the sections in order. One
 * test checks the column-paging arithmetic without a file.
 */
#include "reports/conversion/convert_options.h"
#include "reports/conversion/results_converter.h"

#include "core/time/computer_time_zone.h"
#include "core/time/posix_tz_rule.h"
#include "core/time/zoned_time.h"
#include "core/util/callback.h"
#include "tests/reports/support/results_file_builder.h"
#include "tests/support/given_time_zone.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

namespace {

// The rule moves to daylight time on the second Sunday of March, which is 8 March in 2015. The
// test frames are dated 2 March 2015, so they fall in standard time and the expected texts say
// EST.
CTimeZone Zone()
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule("EST5EDT,M3.2.0,M11.1.0", z, error)) << error;
    return CTimeZone(z);
}

// Splits at "\r\n" only, so a lone "\n" stays inside its line. A blank line in the middle gives an
// empty string, while the terminator of the last line adds nothing: "a\r\n\r\nb\r\n" gives "a", ""
// and "b". The line counts in the tests rely on this.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Takes a comma as the end of a cell, not as a separator, because the table lines end with a
// comma: "1,2," gives two cells. Text after the last comma is dropped, and quotes are not
// interpreted, so this suits only lines whose labels hold no comma.
std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    size_t at = 0;
    for (size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
        cells.push_back(line.substr(at, comma - at));
    return cells;
}

// The value a cell shows agrees with the record's value to the digits written.
void ExpectDigits(const std::string& cell, double value, int digits)
{
    char* end = nullptr;
    const double shown = std::strtod(cell.c_str(), &end);
    // A cell such as "No data" stops strtod at its first letter and fails here. The assertion
    // leaves only this helper, so the calling test goes on with its next cell.
    ASSERT_EQ(*end, '\0') << cell;
    // The weight of the last digit written. For 12.345678 at 5 digits the logarithm's floor is 1,
    // so the scale is 10^(1-5+1) = 0.001. Zero has no logarithm and takes a scale of 1.
    const double scale = value == 0 ? 1 : std::pow(10.0, std::floor(std::log10(std::abs(value))) - digits + 1);
    // Half a unit of the last digit is the most that rounding can move a value. The factor 1.0001
    // leaves room for a value exactly halfway: 0.125 written with 2 digits as 0.12 is off by the
    // full 0.005, and floating-point error must not fail it.
    EXPECT_LE(std::abs(shown - value), 0.5 * scale * 1.0001) << cell << " for " << value;
}

// The order here is the order of the results in Frame and of the chemical columns in the main
// table. The number after the name is the molar mass, which the mass-unit test uses again in its
// expected value.
const std::vector<CTestChemical> kChemicals = {{"Benzene", 78.11f, 5.0f, 10.0f, 0.5f}, {"Toluene", 92.14f, 50.0f, 100.0f, 1.0f}};

// The members are initialised in the order they are declared, and that order matters: m_computer
// is built from zone, and both paths are built from box. Moving box below the paths or zone below
// m_computer would read an object that does not exist yet.
class ResultsConverterTest : public ::testing::Test {
protected:
    ResultsConverterTest() : zone(Zone()), m_computer(zone.GetInformation())
    {
        // The upper bound 1100.5 shows that a fraction is kept in the header while whole bounds
        // are written without decimals, as in "1000 - 1100.5 cm-1".
        cls.regions = {{1000.0f, 1100.5f}, {2900.0f, 3100.0f}};
        // Role 1 appears in the region headers as "(C)" and role 2 as "(I)". Benzene is thus (C)
        // in region 1 and (I) in region 2, and Toluene the other way round.
        cls.roles = {{1, 2}, {2, 1}};
    }

    // Builds the frame from its number alone, so a test can call it again to get the values a row
    // should hold instead of reading them from the file. Frame 1 is at 10:16:30, frame 2 at
    // 10:17:30, and scan numbers run from 101.
    CTestFrame Frame(int i) const
    {
        CTestFrame f;
        f.time = CZonedTime(2015, 3, 2, 10, 15 + i, 30, 0, zone).GetTime().ToTimeT();
        f.scanNumber = static_cast<uint16_t>(100 + i);
        // The values differ in size and sign to exercise the number format. For frame 1 the row
        // shows 12.346, 12e-3 and 990e-3 for Benzene and -3.2500 for Toluene: five significant
        // digits for a concentration and two for the figures beside it.
        f.results = {{12.345678 * i, 0.0123456, 0.98765, 0, 0}, {-3.25 * i, 1.5, 2.5, 1, 0}};
        // Given in other units than the text shows: 15 degrees Celsius is written as 288 K, and a
        // wind of 10 miles per hour as 4.47 m/sec.
        f.weather = CTestWeather{15.0f, 40.0f, 10.0f, 270.0f, 12.0f, 1013.0f};
        f.clsAverages = {CClsResultRecord(12.345678 * i, 0.25, 0.1, 0, 1, 0, 0),
                         CClsResultRecord(7.5, 0.5, 0.1, 0, 3, 0, 0)};
        // The outer list runs over the chemicals and the inner one over the regions. The fifth
        // argument is the role found for the frame: Benzene's region 2 has 3 and is written as
        // zeros, and Toluene's region 1 has 0 and gets columns only when interferent regions are
        // included.
        f.clsRegions = {{CClsResultRecord(11.0 * i, 0.125, 0.1, 0, 1, 0, 0), CClsResultRecord(4.0, 0.5, 0.1, 0, 3, 0, 0)},
                        {CClsResultRecord(2.0, 0.3, 0.1, 0, 0, 0, 0), CClsResultRecord(3.5 * i, 0.75, 0.1, 0, 1, 0, 0)}};
        return f;
    }

    // Frames are numbered from 1, and two of them are special when enough are written: frame 2 is
    // of low confidence and frame 3 has an invalid Benzene result. A test that needs only plain
    // values writes a single frame. Without definitions the file lacks the molecular masses.
    void Write(int frames, bool definitions = true)
    {
        CResultsFileBuilder builder(resultsPath, MakeTestSource(zone, 250), kChemicals, definitions, &cls);
        for (int i = 1; i <= frames; ++i) {
            CTestFrame f = Frame(i);
            f.lowConfidence = i == 2;
            if (i == 3) f.results[0].invalid = 1;
            builder.Append(f);
        }
        // The converter opens the same path next, so the file has to be complete and closed by
        // then.
        builder.Close();
    }

    // Leaves out the emission rate and library search sections, which the files from Write have no
    // data for, and keeps the other sections at their defaults. The default units code 0 means
    // ppm*m, where values appear without division by the path length.
    bool Convert(bool interferent = false, bool lowConfidence = false, int units = 0, CCallback* callback = nullptr)
    {
        return ConvertResultsToDelimitedText(resultsPath, textPath,
                                             {.emissionRateResults = false,
                                              .librarySearchAverageResults = false,
                                              .librarySearchRegionResults = false,
                                              .concentrationUnits = units,
                                              .includeLowConfidenceData = lowConfidence,
                                              .includeInterferentRegions = interferent},
                                             callback, CShownReport());
    }

    CTestSandbox box;
    CTimeZone zone;
    CScopedComputerTimeZone m_computer;
    CTestClsSetup cls;
    std::string resultsPath = box.Path("0302A01.rlt");
    std::string textPath = box.Path("0302A01.txt");
};

} // namespace

TEST_F(ResultsConverterTest, HeaderLinesOfEverySection)
{
    Write(3);
    ASSERT_TRUE(Convert());
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    // Seven header lines and three frames: title, source file, blank line, section titles,
    // chemical names, region bounds and column labels, then one row per frame.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].rfind("\"Sorvane Results: " + resultsPath + " @ ", 0), 0u);
    // The creation time in the station's date form, whatever the machine's locale.
    const std::string created = lines[0].substr(std::min(lines[0].size(), ("\"Sorvane Results: " + resultsPath + " @ ").size()));
    EXPECT_TRUE(std::regex_match(created, std::regex(R"([01]\d/[0-3]\d/\d\d [0-2]\d:[0-5]\d:[0-5]\d [^"]*")"))) << created;
    EXPECT_EQ(lines[1], "\"Source Data File: /data/0306A01i.dat @ 03/02/15 10:16:30 EST\"");
    EXPECT_EQ(lines[2], "");
    // A section title stands over its first column and blank cells fill the rest of its width.
    // "Frame Parameters" is followed by seven commas because it spans seven columns.
    EXPECT_EQ(lines[3], "\"Frame\",\"Time\",\"Frame Parameters\",,,,,,,\"Weather Data\",,,,,,"
                        "\"Arbitrated Results\",,,,,,\"CLS Average Results\",,,,\"CLS Region Results\",,,,,,");
    // Toluene's region 1 is absent because its record has role 0 and interferent regions are off.
    // Benzene's region 2 is listed although it is marked (I), as its record has role 3.
    EXPECT_EQ(lines[4], ",,,,,,,,,,,,,,,\"Benzene\",,,\"Toluene\",,,\"Benzene\",,\"Toluene\",,"
                        "\"Benzene region 1 (C)\",,\"Benzene region 2 (I)\",,\"Toluene region 2 (C)\",,");
    EXPECT_EQ(lines[5], ",,,,,,,,,,,,,,,,,,,,,,,,,\"1000 - 1100.5 cm-1\",,\"2900 - 3100 cm-1\",,\"2900 - 3100 cm-1\",,");
    EXPECT_EQ(lines[6],
              ",,\"Scan Number\",\"ZPD Position\",\"Gain\",\"Scans Coadded\",\"Scans Discarded\","
              "\"ZPD P-P Amplitude (volts)\",\"ZPD % Full Scale\",Temp (deg. K),Humidity (%),Pressure (mbar),"
              "Wind Speed (m/sec),Wind Dir (deg),Wind Dir Std Dev (deg),"
              "\"Concentration (ppm*m)\",\"3 Sigma (ppm*m)\",\"MDL (ppm*m)\",\"Concentration (ppm*m)\",\"3 Sigma (ppm*m)\","
              "\"MDL (ppm*m)\",\"Concentration (ppm*m)\",\"GOF (ppm*m)\",\"Concentration (ppm*m)\",\"GOF (ppm*m)\","
              "\"Concentration (ppm*m)\",\"GOF (ppm*m)\",\"Concentration (ppm*m)\",\"GOF (ppm*m)\","
              "\"Concentration (ppm*m)\",\"GOF (ppm*m)\",");
    EXPECT_EQ(lines[7], "1,10:16:30,101,100,2,16,1,1.5,40,288,40,1013,4.47,270,12,"
                        "12.346,12e-3,990e-3,-3.2500,1.5,2.5,12.346,250e-3,7.5000,500e-3,"
                        "11.000,120e-3,0,0,3.5000,750e-3,");
    // Frame 2 is of low confidence: no concentrations, but its frame parameters and weather.
    EXPECT_EQ(lines[8], "2,10:17:30,102,100,2,16,1,1.5,40,288,40,1013,4.47,270,12,"
                        "No data,No data,No data,No data,No data,No data,No data,No data,No data,No data,"
                        "No data,No data,No data,No data,No data,No data,");
    // Cell 15 is Benzene's concentration, after 2 cells for frame and time, 7 frame parameters and
    // 6 weather values. Frame 3 marks this result invalid, so the number is withheld though the
    // frame itself is of normal confidence.
    EXPECT_EQ(Cells(lines[9])[15], "No data");
    EXPECT_EQ(box.recorder.LastStatus(), "Conversion complete");
}

// The times are written in the zone the options carry, not in the saved choice (the data's own
// zone, EST).
TEST_F(ResultsConverterTest, TimesInTheZoneGiven)
{
    Write(1);
    // The options hold only a raw pointer to this selection, so it has to stay alive until the
    // conversion has returned.
    const auto given = SelectionShowing(GivenTestZone());
    CConvertResultsToDelimitedAsciiTextOptions options;
    options.timeZone = given.get();
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath, options, nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    ASSERT_GE(lines.size(), 8u);
    // Frame 1 at 10:16:30 EST is 15:16:30 UTC, and the given zone shows it as 21:01:30, which is 5
    // hours 45 minutes ahead of UTC. An offset that is not a whole hour also shows that minutes
    // are converted.
    EXPECT_EQ(lines[1], "\"Source Data File: /data/0306A01i.dat @ 03/02/15 21:01:30 GIVEN\"");
    EXPECT_EQ(lines[7].rfind("1,21:01:30,", 0), 0u) << lines[7];
}

TEST_F(ResultsConverterTest, ParsedBackEveryRowFitsTheHeaderAndHoldsTheValues)
{
    Write(3);
    // Includes interferent regions and low-confidence frames and asks for units code 2, ppm. Frame
    // 2 therefore has numbers to compare here instead of "No data".
    ASSERT_TRUE(Convert(true, true, 2));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    ASSERT_EQ(lines.size(), 10u);
    // The section title line sets the width, and the later header lines and rows have to match it.
    // A section that wrote one cell too few would shift the columns after it without any other
    // sign.
    const size_t cells = Cells(lines[3]).size();
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(Cells(lines[i]).size(), cells) << i;

    // Interferent regions included: Toluene's role-0 entry of region 1 is listed with "I".
    EXPECT_NE(lines[4].find("\"Toluene region 1 (I)\""), std::string::npos);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // Seven header lines come first, so frame 1 is at index 7.
        const std::vector<std::string> row = Cells(lines[6 + frame]);
        EXPECT_EQ(row[0], std::to_string(frame));
        const double l = 250.0; // ppm over the results' own path length
        const CTestFrame f = Frame(frame);
        // Frame 3 has an invalid Benzene result, whose three cells hold no number to compare.
        // Toluene's cells in the same row are still checked.
        if (frame != 3) {
            ExpectDigits(row[15], f.results[0].concentration / l, 5);
            ExpectDigits(row[16], f.results[0].uncertainty / l, 2);
            ExpectDigits(row[17], f.results[0].detectionLimit / l, 2);
        }
        ExpectDigits(row[18], f.results[1].concentration / l, 5);
        ExpectDigits(row[21], 12.345678 * frame / l, 5);
        ExpectDigits(row[22], 0.25 / l, 2);
        ExpectDigits(row[25], 11.0 * frame / l, 5);
        // The cells from 25 on are pairs of concentration and GOF in the order Benzene region 1,
        // Benzene region 2, Toluene region 1, Toluene region 2. Cells 27 and 28 are zero although
        // the record holds 4.0 and 0.5.
        EXPECT_EQ(row[27], "0"); // role 3
        EXPECT_EQ(row[28], "0");
        ExpectDigits(row[29], 2.0 / l, 5); // role 0, included
        ExpectDigits(row[31], 3.5 * frame / l, 5);
    }
}

TEST_F(ResultsConverterTest, MassUnitsGivenPathLengthAndTheCubicMetreLabel)
{
    Write(1);
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                              {.frameParameters = false,
                                               .weatherData = false,
                                               .clsAverageResults = false,
                                               .clsRegionResults = false,
                                               .emissionRateResults = false,
                                               .librarySearchAverageResults = false,
                                               .librarySearchRegionResults = false,
                                               .concentrationUnits = 4,
                                               .includeInterferentRegions = false,
                                               .givenPathLength = 10},
                                              nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    // One header line fewer than in the full table: with no region or emission columns there is no
    // line for bounds or receptors. The labels are at index 5 and the only row at index 6.
    ASSERT_EQ(lines.size(), 7u);
    // The length 34 counts the cube sign as the single byte 0xB3. Written as UTF-8 it would take
    // two bytes, and both this prefix and the comparison would fail.
    EXPECT_EQ(lines[5].substr(0, 34), ",,\"Concentration (ug/m\xB3)\",\"3 Sigma");
    // Micrograms per cubic metre over the given 10 m instead of the results' 250 m.
    ExpectDigits(Cells(lines[6])[2], 12.345678 * 41.171 * 78.11f / 10, 5);
}

TEST_F(ResultsConverterTest, EveryUnitsCodeLabelsItsColumns)
{
    Write(1);
    const struct {
        int code;
        const char* label;
    } cases[] = {{0, "ppm*m"}, {1, "ppb*m"}, {2, "ppm"},  {3, "ppb"},
                 {4, "ug/m\xB3"}, {5, "mg/m\xB3"}, {6, "ug"}, {7, "mg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                                  {.frameParameters = false,
                                                   .weatherData = false,
                                                   .clsAverageResults = false,
                                                   .clsRegionResults = false,
                                                   .emissionRateResults = false,
                                                   .librarySearchAverageResults = false,
                                                   .librarySearchRegionResults = false,
                                                   .concentrationUnits = c.code,
                                                   .includeInterferentRegions = false,
                                                   .givenPathLength = 10},
                                                  nullptr, CShownReport()));
        const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
        // The conversions share one text path, so the constant count of 7 also shows that a later
        // conversion replaces the text of the earlier one and does not append to it.
        ASSERT_EQ(lines.size(), 7u);
        const std::string label = c.label;
        const std::string chemical =
            "\"Concentration (" + label + ")\",\"3 Sigma (" + label + ")\",\"MDL (" + label + ")\",";
        EXPECT_EQ(lines[5], ",," + chemical + chemical) << "both chemicals";
    }
}

// With every section off the call succeeds without doing anything: text that was already there
// keeps its content and no status is shown. The interferent option selects no section of its own.
TEST_F(ResultsConverterTest, NothingSelectedTouchesNoFile)
{
    Write(1);
    WriteTextFile(textPath, "keep me");
    EXPECT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                              {.frameParameters = false,
                                               .weatherData = false,
                                               .arbitratedResults = false,
                                               .clsAverageResults = false,
                                               .clsRegionResults = false,
                                               .emissionRateResults = false,
                                               .librarySearchAverageResults = false,
                                               .librarySearchRegionResults = false,
                                               .includeInterferentRegions = false},
                                              nullptr, CShownReport()));
    EXPECT_EQ(ReadTextFile(textPath), "keep me");
    EXPECT_TRUE(box.recorder.StatusTexts().empty());
}

TEST_F(ResultsConverterTest, FailuresAfterTheTextFileWasCreated)
{
    Write(1, false);
    // Units code 5, mg/m³, needs the molar mass of the chemicals, and the results file was written
    // without definitions, so the conversion stops with its own message.
    EXPECT_FALSE(Convert(false, true, 5));
    EXPECT_EQ(box.recorder.LastStatus(), "Cannot convert without molecular mass from the chemical definitions");
    // A conversion that fails leaves no text file of its own, nor a temporary one beside it.
    EXPECT_FALSE(std::filesystem::exists(textPath));
    for (const auto& entry : std::filesystem::directory_iterator(box.Dir()))
        EXPECT_EQ(entry.path().filename().string().find(".creating"), std::string::npos) << entry.path();

    {
        // Replaces the results file with one that has definitions but no frames, which also counts
        // as a failed conversion. The inner block ends the builder before the file is read.
        CResultsFileBuilder empty(resultsPath, MakeTestSource(zone), kChemicals, true, &cls);
        empty.Close();
    }
    // ... and the text an earlier conversion wrote stays whole in place.
    WriteTextFile(textPath, "old");
    EXPECT_FALSE(Convert());
    EXPECT_EQ(ReadTextFile(textPath), "old");

    EXPECT_FALSE(ConvertResultsToDelimitedText(box.Path("missing.rlt"), textPath,
                                               {.frameParameters = false,
                                                .weatherData = false,
                                                .clsAverageResults = false,
                                                .clsRegionResults = false,
                                                .emissionRateResults = false,
                                                .librarySearchAverageResults = false,
                                                .librarySearchRegionResults = false,
                                                .includeInterferentRegions = false},
                                               nullptr, CShownReport()));
}

TEST_F(ResultsConverterTest, TextFileThatCannotBeCreated)
{
    Write(1);
    textPath = box.Path("no-such-folder/out.txt");
    EXPECT_FALSE(Convert());
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    // Only the start of the text is compared, since what follows "I/O Error" depends on the
    // system. A search with rfind from position 0 can match nowhere but at the start.
    EXPECT_EQ(box.recorder.BoxTexts()[0].rfind("Error occurred opening file \n\nFile: " + textPath + "\n\n I/O Error ", 0), 0u);
}

TEST_F(ResultsConverterTest, CancelledConversionKeepsItsRowsAndSaysItStopped)
{
    class CCancelAfterFirst : public CCallback {
    public:
        bool Progress(uint32_t done, uint32_t total) override
        {
            EXPECT_EQ(total, 3u);
            // Returning false asks the converter to stop. A call with 0 records done lets it go on
            // and the call with 1 done ends it, so exactly one of the three rows is written.
            return done < 1;
        }
    } cancel;
    Write(3);
    // Cancelling is not a failure: the call returns true and the text file stays, with seven
    // header lines and the row of frame 1. Only the status text tells that it is incomplete.
    EXPECT_TRUE(Convert(false, true, 0, &cancel));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7].substr(0, 2), "1,");
    EXPECT_EQ(box.recorder.LastStatus(), "Conversion stopped after 1 of 3 records");
}

TEST_F(ResultsConverterTest, DocumentOptionsAndTheirDefaults)
{
    // The document defaults differ from a default-constructed options object, which turns region
    // results and interferent regions on. A caller has to choose the starting point it means.
    const CConvertResultsToDelimitedAsciiTextOptions d = CConvertResultsToDelimitedAsciiTextOptions::DocumentDefaults();
    EXPECT_EQ(d.clsRegionResults, 0);
    EXPECT_EQ(d.librarySearchRegionResults, 0);
    EXPECT_EQ(d.includeInterferentRegions, 0);
    EXPECT_EQ(d.maximumOutputColumns, 256);
    const CConvertResultsToDelimitedAsciiTextOptions all;
    EXPECT_EQ(all.clsRegionResults, 1);
    EXPECT_EQ(all.includeInterferentRegions, 1);

    Write(2);
    CConvertResultsToDelimitedAsciiTextOptions options = d;
    options.weatherData = 0;
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath, options, nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    // Weather is missing because it was turned off here, and the region section because the
    // document defaults leave it out.
    EXPECT_EQ(lines[3], "\"Frame\",\"Time\",\"Frame Parameters\",,,,,,,\"Arbitrated Results\",,,,,,"
                        "\"CLS Average Results\",,,,");
}

TEST(LibrarySearchPagingTest, ColumnLimits)
{
    struct Case {
        int limit, entries, pages;
    } cases[] = {{256, 127, 1}, {256, 128, 2}, {4, 3, 3}, {5, 3, 3}, {2, 3, 3}, {0, 3, 3}, {-7, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(CountLibrarySearchAveragePages(c.entries, c.limit), c.pages) << c.limit;
    // Returns the number of entries on each page: 8 columns hold (8 - 2) / 2 = 3, so 5 entries
    // split into 3 and 2. No entries give no page at all.
    EXPECT_EQ(SplitLibrarySearchRegionColumns(5, 8), (std::vector<int>{3, 2}));
    EXPECT_EQ(SplitLibrarySearchRegionColumns(3, 1), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(SplitLibrarySearchRegionColumns(0, 256), std::vector<int>{});
}

TEST_F(ResultsConverterTest, MacroConversionAndAHeaderCountingMoreRecordsThanTheFileHolds)
{
    Write(3);
    // Cut into the last record: two whole records remain.
    std::filesystem::resize_file(resultsPath, std::filesystem::file_size(resultsPath) - 100);
    ASSERT_TRUE(ConvertResultsFileWithProgress(resultsPath, textPath, nullptr, nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[8].substr(0, 2), "2,");
    // Units ppm over the results' own 250 m path.
    EXPECT_NE(lines[6].find("\"Concentration (ppm)\""), std::string::npos);
    // Said once, though the reader's report is read again after the first frame.
    const std::vector<std::string> said = box.recorder.StatusTexts();
    // Counting exact matches catches both a missing message and a repeated one.
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "Results file " + resultsPath + " holds 2 whole records, not the 3 its header counts."),
              1);
}

TEST_F(ResultsConverterTest, EmissionRatesWithTheirReceptors)
{
    // The first list names the chemicals and the second the receptors. A chemical then takes three
    // emission columns: its rate and one concentration for each of the two receptors.
    const CTestEmissionSetup setup{{"Benzene", "Toluene"}, {"School", "Gate"}};
    {
        CResultsFileBuilder builder(resultsPath, MakeTestSource(zone, 250), kChemicals, true, &cls, &setup);
        for (int i = 1; i <= 3; ++i) {
            CTestFrame f = Frame(i);
            f.lowConfidence = i == 2;
            // Frame 3 has values set below like the others but is marked as not computed, so its
            // emission cells must read "No data" in spite of them.
            f.emission.SetComputed(i != 3);
            for (const std::string& name : setup.chemicals) {
                CEmissionRateChemicalOutput chemical;
                chemical.SetEmissionRate(1.5 * i);
                chemical.SetReceptorOutput(0, CEmissionRateReceptorOutput(1, 2, 0.002 * i, true));
                chemical.SetReceptorOutput(1, CEmissionRateReceptorOutput(1, 2, 0.5, true));
                f.emission.SetChemicalOutput(name, chemical);
            }
            builder.Append(f);
        }
        builder.Close();
    }
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                              {.frameParameters = false,
                                               .weatherData = false,
                                               .clsAverageResults = false,
                                               .clsRegionResults = false,
                                               .librarySearchAverageResults = false,
                                               .librarySearchRegionResults = false,
                                               .includeLowConfidenceData = false,
                                               .includeInterferentRegions = false},
                                              nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], "\"Frame\",\"Time\",\"Arbitrated Results\",,,,,,\"Emission Rate Results\",,,,,,");
    EXPECT_EQ(lines[4], ",,\"Benzene\",,,\"Toluene\",,,\"Benzene\",,,\"Toluene\",,,");
    // Nine empty cells come before "School": frame, time, six arbitrated cells and Benzene's
    // emission rate, which has no receptor name.
    EXPECT_EQ(lines[5], ",,,,,,,,,\"School\",\"Gate\",,\"School\",\"Gate\",");
    // Receptor values are point concentrations: µg/m³ where the unit is path-integrated.
    EXPECT_EQ(lines[6], ",,\"Concentration (ppm*m)\",\"3 Sigma (ppm*m)\",\"MDL (ppm*m)\",\"Concentration (ppm*m)\","
                        "\"3 Sigma (ppm*m)\",\"MDL (ppm*m)\",\"Emission Rate (m/sec)\",\"Concentration (ug/m\xB3)\","
                        "\"Concentration (ug/m\xB3)\",\"Emission Rate (m/sec)\",\"Concentration (ug/m\xB3)\","
                        "\"Concentration (ug/m\xB3)\",");
    // 0.002 and 0.5 g/m³.
    const std::string receptors = "1.5000,2.0000e3,500.00e3,1.5000,2.0000e3,500.00e3,";
    EXPECT_EQ(lines[7].substr(lines[7].size() - receptors.size()), receptors);
    const std::string noData = "No data,No data,No data,No data,No data,No data,";
    EXPECT_EQ(lines[8].substr(lines[8].size() - noData.size()), noData); // low confidence
    EXPECT_EQ(lines[9].substr(lines[9].size() - noData.size()), noData); // not computed
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(Cells(lines[i]).size(), Cells(lines[3]).size()) << i;
}

namespace {

// The first set has two regions and two chemicals, the second one region and Methane. The number
// list beside a name gives its role in each region: Xylene has 0 in region 2 and gets no column
// there, while acetone has 2 and is listed as (I) when interferent regions are included. The names
// are deliberately out of order.
std::vector<CTestLibrarySet> LibrarySets()
{
    return {{{{1000.0f, 1100.0f}, {1500.0f, 1600.0f}}, {{"Xylene", {1, 0}}, {"acetone", {1, 2}}}},
            {{{2000.0f, 2100.0f}}, {{"Methane", {1}}}}};
}

// Needs the layout of LibrarySets: one row and one matrix per set, with chemicals in the order
// given there. Values grow with the frame number, so a swapped chemical, region or frame shows up
// in the text.
CTestFrame LibraryFrame(const CTimeZone& zone, int i)
{
    CTestFrame f;
    f.time = CZonedTime(2015, 3, 2, 10, 15 + i, 30, 0, zone).GetTime().ToTimeT();
    f.results = {{1.0, 0.1, 0.1, 0, 0}, {1.0, 0.1, 0.1, 0, 0}};
    // The sixth argument is 1 for Methane in frame 3, which turns its average cells into "No
    // data". Its region result in the same frame stays valid and is written as 33.0.
    f.libraryRows = {{CClsResult(1.0 * i, 0.5, 0.1, 0, 1, 0, 0), CClsResult(2.0 * i, 0.5, 0.1, 0, 1, 0, 0)},
                     {CClsResult(3.0 * i, 0.5, 0.1, 0, 1, i == 3 ? 1 : 0, 0)}};
    f.libraryMatrices.resize(2);
    f.libraryMatrices[0].Resize(2, 2);
    // Cells run through the regions of one chemical before the next: Xylene's regions 1 and 2,
    // then acetone's. Frame 1 thus shows 11.0 for Xylene and 21.0 for acetone in region 1.
    f.libraryMatrices[0].cells = {CClsResult(10.0 + i, 0.25, 0.1, 0, 1, 0, 0), CClsResult(0, 0, 0, 0, 0, 1, 0),
                                  CClsResult(20.0 + i, 0.25, 0.1, 0, 1, 0, 0), CClsResult(25.0, 0.25, 0.1, 0, 2, 0, 0)};
    f.libraryMatrices[1].Resize(1, 1);
    f.libraryMatrices[1].cells = {CClsResult(30.0 + i, 0.25, 0.1, 0, 1, 0, 0)};
    return f;
}

} // namespace

TEST_F(ResultsConverterTest, LibrarySearchTablesSortedByNameAndPaged)
{
    const std::vector<CTestLibrarySet> sets = LibrarySets();
    {
        CResultsFileBuilder builder(resultsPath, MakeTestSource(zone, 250), kChemicals, true, nullptr, nullptr, &sets);
        for (int i = 1; i <= 3; ++i) builder.Append(LibraryFrame(zone, i));
        builder.Close();
    }
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                              {.frameParameters = false,
                                               .weatherData = false,
                                               .arbitratedResults = false,
                                               .clsAverageResults = false,
                                               .clsRegionResults = false,
                                               .emissionRateResults = false,
                                               .includeInterferentRegions = false},
                                              nullptr, CShownReport()));
    const std::vector<std::string> lines = SplitLines(ReadTextFile(textPath));
    // The columns are sorted by name without regard to case, across both sets; a plain byte order
    // would put acetone last. The main table is written even with no section selected, holding
    // only frame and time. The empty string at the end means the text closes with a blank line,
    // since SplitLines adds none for the last terminator.
    const std::vector<std::string> expected = {
        "\"Frame\",\"Time\",",
        ",,",
        "1,10:16:30,",
        "2,10:17:30,",
        "3,10:18:30,",
        "",
        "\"Frame\",\"Time\",\"Spectral Library Search Average Results\",,,,,,",
        ",,\"acetone\",,\"Methane\",,\"Xylene\",,",
        ",,\"Concentration (ppm*m)\",\"GOF (ppm*m)\",\"Concentration (ppm*m)\",\"GOF (ppm*m)\","
        "\"Concentration (ppm*m)\",\"GOF (ppm*m)\",",
        "1,10:16:30,2.00,500e-3,3.00,500e-3,1.00,500e-3,",
        "2,10:17:30,4.00,500e-3,6.00,500e-3,2.00,500e-3,",
        "3,10:18:30,6.00,500e-3,No data,No data,3.00,500e-3,",
        "",
        "",
        "\"Frame\",\"Time\",\"Spectral Library Search Region Results\",,,,,,",
        ",,\"acetone region 1 (C)\",,\"Methane region 1 (C)\",,\"Xylene region 1 (C)\",,",
        ",,\"1000 - 1100 cm-1\",,\"2000 - 2100 cm-1\",,\"1000 - 1100 cm-1\",,",
        ",,\"Concentration (ppm*m)\",\"GOF (ppm*m)\",\"Concentration (ppm*m)\",\"GOF (ppm*m)\","
        "\"Concentration (ppm*m)\",\"GOF (ppm*m)\",",
        "1,10:16:30,21.0,250e-3,31.0,250e-3,11.0,250e-3,",
        "2,10:17:30,22.0,250e-3,32.0,250e-3,12.0,250e-3,",
        "3,10:18:30,23.0,250e-3,33.0,250e-3,13.0,250e-3,",
        "",
    };
    // The first three lines, title, source file and blank, are skipped below, and stepping the
    // iterator past the end of a shorter list would be undefined.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
}

TEST_F(ResultsConverterTest, LibrarySearchPagesOfTheColumnLimitAndTheirProgress)
{
    class CProgressRecorder : public CCallback {
    public:
        bool Progress(uint32_t done, uint32_t total) override
        {
            last = done;
            // Collecting the totals in a set shows whether the total changed during the run: a
            // single entry means it was the same at each call.
            totals.insert(total);
            return true;
        }
        uint32_t last = 0;
        std::set<uint32_t> totals;
    } progress;
    const std::vector<CTestLibrarySet> sets = LibrarySets();
    {
        CResultsFileBuilder builder(resultsPath, MakeTestSource(zone, 250), kChemicals, true, nullptr, nullptr, &sets);
        for (int i = 1; i <= 3; ++i) builder.Append(LibraryFrame(zone, i));
        builder.Close();
    }
    // A limit of 2 counts as 4: one entry per page. Interferent regions add acetone's region 2.
    ASSERT_TRUE(ConvertResultsToDelimitedText(resultsPath, textPath,
                                              {.frameParameters = false,
                                               .weatherData = false,
                                               .clsAverageResults = false,
                                               .clsRegionResults = false,
                                               .emissionRateResults = false,
                                               .maximumOutputColumns = 2},
                                              &progress, CShownReport()));
    const std::string text = ReadTextFile(textPath);
    size_t averagePages = 0, regionPages = 0;
    for (const std::string& line : SplitLines(text)) {
        averagePages += line.rfind("\"Frame\",\"Time\",\"Spectral Library Search Average Results\",,\r", 0) == 0 ||
                        line == "\"Frame\",\"Time\",\"Spectral Library Search Average Results\",,";
        // Two commas after the title mean exactly one entry of two columns, so a page holding more
        // entries would not be counted.
        regionPages += line == "\"Frame\",\"Time\",\"Spectral Library Search Region Results\",,";
    }
    EXPECT_EQ(averagePages, 3u);
    // The region pages are acetone's regions 1 and 2, Methane's region 1 and Xylene's region 1.
    EXPECT_EQ(regionPages, 4u);
    EXPECT_NE(text.find("\"acetone region 2 (I)\""), std::string::npos);
    // 1 main page, 3 average pages and 4 region pages of 3 records each.
    EXPECT_EQ(progress.totals, std::set<uint32_t>{24});
    EXPECT_EQ(progress.last, 24u);
}
