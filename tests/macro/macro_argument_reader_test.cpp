/*
 * Checks how the text of a macro statement becomes the typed arguments a procedure receives. Each
 * test hands a one-line macro to the fixture's Run, which executes it against the fake procedures
 * and returns the messages left in the interpreter's report. An empty list means the statement was
 * accepted, and the test then reads the values from the fake's fields. For a refused statement the
 * exact message is compared, in places together with the fake's empty call log. The time parser is
 * also called directly, without a macro around it.
 */
#include "macro/macro_argument_reader.h"
#include "macro/macro_execution.h"
#include "tests/macro/fake_macro_procedures.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

class MacroArguments : public ::testing::Test {
protected:
    // The interpreter is given the fixture's own fake, the same object Run passes to ExecuteMacro.
    void SetUp() override { interpreter.SetProcedures(&procedures); }
    // Runs one statement and gives the boxes it reported (it shows none itself).
    std::vector<std::string> Run(const std::string& statement)
    {
        // Report and call log start empty for each statement, so one test can run several. The
        // fake's argument fields are not reset, so after a refused statement they still show the
        // earlier one.
        interpreter.Report().Clear();
        procedures.calls.clear();
        interpreter.OpenText("m.mac", statement);
        ExecuteMacro(interpreter, procedures);
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << statement;
        return ReportBoxes(interpreter.Report());
    }

    CTestSandbox sandbox;
    // Declared before the interpreter, which gets its address, and so destroyed after it.
    CFakeMacroProcedures procedures;
    CMacroInterpreter interpreter;
};

} // namespace

TEST_F(MacroArguments, SetupFtirReadsItsSixteenBitValuesAndTruncatesFloats)
{
    // 32767 and -32768 are the two ends of the sixteen-bit range. The fractions are cut toward
    // zero, not rounded: 1.9 gives 1 and -1.9 gives -1.
    EXPECT_TRUE(Run("SetupFtir(32767, 70000, 1.9, -1.9, SixteenWaveNumber, True, 100, 0, -32768, \"m\", 1);").empty());
    const SSetupFtirArguments& f = procedures.ftir;
    EXPECT_EQ(f.coAddedScans, 32767);
    EXPECT_EQ(f.collectionStartInterval, 70000);  // a 32-bit value
    EXPECT_EQ(f.pathLength, 1);
    EXPECT_EQ(f.ftirMode, -1);
    // The named constant SixteenWaveNumber arrives as the number 5, and True below as 1.
    EXPECT_EQ(f.resolution, 5);
    EXPECT_EQ(f.automaticStop, 1);
    EXPECT_EQ(f.stopCount, 100);
    EXPECT_EQ(f.gain, -32768);
    EXPECT_EQ(f.memo, "m");
    EXPECT_EQ(f.alignmentMode, 1);

    // Positions of coAddedScans, pathLength, ftirMode and gain. 32768 is one more than each of
    // them can hold, while position 1, the start interval, took 70000 above.
    for (int index : {0, 2, 3, 8}) {
        // Position 9 is the memo, a text parameter, so its filler is a quoted empty string instead
        // of 0.
        std::string args[11] = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "\"\"", "0"};
        args[index] = "32768";
        std::string statement = "SetupFtir(";
        for (const auto& a : args) statement += a + ",";
        EXPECT_EQ(Run(statement + ");"), std::vector<std::string>{"m.mac, line 1: Number 32768 is out of range."})
            << index;
        // A value out of range stops the statement before the procedure is called.
        EXPECT_TRUE(procedures.calls.empty());
    }
}

TEST_F(MacroArguments, SetupSitePressureIsDoubleOtherFloatsSingle)
{
    EXPECT_TRUE(Run("SetupSite(\"retro\", \"loc\", \"city\", \"st\", \"cty\", 29.921234567891, 40, 0, 293, 270, 5, "
                    "\"op\", 90, True, 1, 123.456789, -5.5, 0);")
                    .empty());
    const SSetupSiteArguments& s = procedures.site;
    EXPECT_EQ(s.retroLocationName, "retro");
    EXPECT_EQ(s.country, "cty");
    // Compared exactly with a double: single precision keeps about seven digits, so a pass through
    // a float would change this value.
    EXPECT_EQ(s.pressure, 29.921234567891);
    EXPECT_EQ(s.humidity, 40);
    EXPECT_EQ(s.temperature, 293);
    EXPECT_EQ(s.windDirection, 270);
    EXPECT_EQ(s.windSpeed, 5);
    EXPECT_EQ(s.operatorName, "op");
    EXPECT_EQ(s.sensorDirection, 90);
    EXPECT_EQ(s.useWeatherStation, 1);
    // The f suffix matters: the field holds the nearest float, which differs from the double
    // 123.456789.
    EXPECT_EQ(s.azimuth, 123.456789f);
    EXPECT_EQ(s.elevation, -5.5f);

    // Optional values left out are 0; a pressure beyond single precision still reads.
    EXPECT_TRUE(Run("SetupSite(\"\", \"\", \"\", \"\", \"\", 1e300, 0, 0, 0, 0, 0, \"\", 0);").empty());
    // The largest float is about 3.4e38, so 1e300 can arrive intact only as a double.
    EXPECT_EQ(procedures.site.pressure, 1e300);
    // This statement stops after sensorDirection, its thirteenth argument. The first one left
    // usePositioner unchecked but azimuth at 123.456789, so the 0 below is a fresh value and not a
    // leftover.
    EXPECT_EQ(procedures.site.usePositioner, 0);
    EXPECT_EQ(procedures.site.azimuth, 0.0f);
    // 99999 stands in the windSpeed place and is refused, though the pressure place took 1e300:
    // the limit belongs to the parameter.
    EXPECT_EQ(Run("SetupSite(\"\", \"\", \"\", \"\", \"\", 1, 0, 0, 0, 0, 99999, \"\", 0);"),
              std::vector<std::string>{"m.mac, line 1: Number 99999 is out of range."});
}

TEST_F(MacroArguments, TextConversionOptionsDefaultByTheSuppliedCount)
{
    EXPECT_TRUE(Run("ConvertResultsToDelimitedAsciiTextAtFrameRate(0);").empty());
    const SDelimitedTextConversionOptions defaults;
    // A reference into the fake, so after each later Run it shows that statement's options.
    const auto& o = procedures.atFrameRate.options;
    EXPECT_EQ(procedures.atFrameRate.frameInterval, 0);
    EXPECT_TRUE(o.frameParameters && o.weatherData && o.arbitratedResults && o.clsAverageResults);
    EXPECT_FALSE(o.clsRegionResults);
    EXPECT_TRUE(o.emissionRateResults && o.librarySearchAverageResults && o.includeLowConfidenceData);
    EXPECT_FALSE(o.librarySearchRegionResults || o.includeInterferentRegions);
    EXPECT_EQ(o.maximumOutputColumns, 256);

    // Supplied values, flags set by anything but 0; the rest keep their defaults.
    EXPECT_TRUE(Run("ConvertResultsToDelimitedAsciiTextAtFrameRate(10, 0, 0, 0, 0, 7, 0, 0, 2, "
                    "ConcentrationUnits_Ppb, WeatherUnits_English);")
                    .empty());
    // The first argument is the frame interval and the next eight are the flags in order; 7 falls
    // on clsRegionResults and 2 on librarySearchRegionResults, and both count as set.
    EXPECT_EQ(procedures.atFrameRate.frameInterval, 10);
    EXPECT_FALSE(o.frameParameters || o.weatherData || o.arbitratedResults || o.clsAverageResults);
    EXPECT_TRUE(o.clsRegionResults);
    EXPECT_FALSE(o.emissionRateResults || o.librarySearchAverageResults);
    EXPECT_TRUE(o.librarySearchRegionResults);
    // The unit names arrive as plain numbers: ConcentrationUnits_Ppb as 3, WeatherUnits_English as
    // 1.
    EXPECT_EQ(o.concentrationUnits, 3);
    EXPECT_EQ(o.weatherUnits, 1);
    EXPECT_TRUE(o.includeLowConfidenceData);
    EXPECT_EQ(o.maximumOutputColumns, 256);

    // All fourteen arguments are given: the interval, eight flags, two units, then low confidence
    // 0, interferent regions 1 and 40 columns.
    EXPECT_TRUE(Run("ConvertResultsToDelimitedAsciiTextAtFrameRate(1,1,1,1,1,1,1,1,1,0,0,0,1,40);").empty());
    EXPECT_FALSE(o.includeLowConfidenceData);
    EXPECT_TRUE(o.includeInterferentRegions);
    EXPECT_EQ(o.maximumOutputColumns, 40);
}

TEST_F(MacroArguments, AveragingIntervalsComeFromTheirFourParameters)
{
    EXPECT_TRUE(Run("SetupConcentrationAveraging(2, ConcentrationAveragingWindowType_Interval, 1, \"a.avg\", "
                    "30, ConcentrationAveragingUnits_Minutes, ConcentrationAveragingTime_07_00, "
                    "ConcentrationAveragingTime_12_30, 2, ConcentrationAveragingUnits_Hours, 26, 47);")
                    .empty());
    const auto& a = procedures.averaging;
    EXPECT_EQ(a.intervalCount, 2);
    EXPECT_EQ(a.averagingType, 2);
    EXPECT_EQ(a.writeFlag, 1);
    EXPECT_EQ(a.averagingFilePath, "a.avg");
    // One row per interval: time, units, start, end. Times of day are half-hour steps from
    // midnight, so 07:00 is 7 * 2 = 14 and 12:30 is 12 * 2 + 1 = 25; 26 and 47 are given as
    // numbers directly. Minutes is unit 0, Hours is 1. The third interval is not supplied and must
    // be all 0.
    const int expected[3][4] = {{30, 0, 14, 25}, {2, 1, 26, 47}, {0, 0, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.intervals[k].averagingTime, expected[k][0]) << k;
        EXPECT_EQ(a.intervals[k].units, expected[k][1]) << k;
        EXPECT_EQ(a.intervals[k].startIndex, expected[k][2]) << k;
        EXPECT_EQ(a.intervals[k].endIndex, expected[k][3]) << k;
    }
}

TEST_F(MacroArguments, SynchronizationTimes)
{
    struct Case { std::string text; bool ok; int hours = 0; int minutes = 0; };
    // Blanks may stand before either number and at the end, but not before the colon. Both numbers
    // are required, hours stop at 23 and minutes at 59, and an hour too large for 32 bits is
    // refused like the others.
    const Case cases[] = {
        {"7:5", true, 7, 5}, {"07:05", true, 7, 5}, {"0:00", true, 0, 0}, {"23:59", true, 23, 59},
        {" 7: 5 ", true, 7, 5}, {" 7 : 5 ", false}, {"7 :5", false}, {"24:00", false}, {"12:60", false}, {"-1:00", false}, {"1200", false},
        {"", false}, {":30", false}, {"7:", false}, {"7:05pm", false}, {"99999999999:1", false},
    };
    for (const auto& c : cases) {
        // No valid time gives -1, so for an accepted text the checks below prove that both values
        // were written.
        int32_t h = -1, m = -1;
        EXPECT_EQ(CMacroArgumentReader::ParseTimeOfDay(c.text, h, m), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(h, c.hours) << c.text;
            EXPECT_EQ(m, c.minutes) << c.text;
        }
    }
    EXPECT_TRUE(Run("SetFileChangeSynchronizationTime(\"7:5\");").empty());
    EXPECT_EQ(procedures.synchronizationTime.hours, 7);
    EXPECT_EQ(procedures.synchronizationTime.minutes, 5);
    // The string alone, without the macro's place.
    EXPECT_EQ(Run("SetFileChangeSynchronizationTime(\"\");"),
              std::vector<std::string>{"Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."});
    EXPECT_EQ(Run("SetFileChangeSynchronizationTime(\"7 :5\");"),
              std::vector<std::string>{"Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59."});
    // Run empties the log each time, so this covers the statement just above.
    EXPECT_TRUE(procedures.calls.empty());
}

TEST_F(MacroArguments, DelayAndTruncationValues)
{
    // 2.9 minutes is cut to 2. The underscore in 3_600 only separates digits, and the 3600 seconds
    // are passed on as they are, not carried into an hour.
    EXPECT_TRUE(Run("Delay(1, 2.9, 3_600);").empty());
    EXPECT_EQ(procedures.delay.hours, 1);
    EXPECT_EQ(procedures.delay.minutes, 2);
    EXPECT_EQ(procedures.delay.seconds, 3600);
    EXPECT_TRUE(Run("TruncateSavedData(-0.5, 1e38);").empty());
    EXPECT_EQ(procedures.truncate.lowerLimit, -0.5f);
    // 1e38 lies below the largest float, about 3.4e38, so it is accepted as a single-precision
    // limit.
    EXPECT_EQ(procedures.truncate.upperLimit, 1e38f);
}
