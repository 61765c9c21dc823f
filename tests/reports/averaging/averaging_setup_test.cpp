/*
 * Checks what the averaging engine accepts as a window, how a settings page stores and loads one,
 * and the exact header texts built from it. Windows enter the engine either through
 * AddAveragingWindow(), which validates and takes the next free window, or through
 * StoreWindowSetup(), which addresses a window by its number. Refusals are read from a report
 * whose boxes add up until it is cleared. No frames are fed here.
 */
#include "averaging_fixture.h"

#include "platform/settings_store.h"
#include "reports/averaging/averaging_file.h"

namespace {

// The count is given apart from the list because it is an argument of its own in the call under
// test.
struct SetupCase {
    const char* name;
    int count;
    int type;
    std::vector<CAvgTimeSetup> intervals;
    const char* message; // null: accepted
};

} // namespace

// An interval is a unit (0 minutes, 1 hours), a length, and a start and end in half hours of the
// day. {1, 2, 16, 19} asks for 120 minutes between 08:00 and 09:30, which has only 90. An end
// before the start runs past midnight: 44 to 4 is 22:00 to 02:00, 240 minutes, just enough for a
// length of 4 hours.
TEST(AddAveragingWindowTest, ChecksInOrder)
{
    // The entries are built to reach the check they name. The four intervals only touch each
    // other, so their number is what refuses them; 1381 minutes would fit into the 1410 minutes
    // from 0 to 47, so the limit of 23 hours is what refuses it. Continuous windows leave start
    // and end at 0.
    const SetupCase cases[] = {
        {"continuous with two", 2, 1, {{0, 60, 0, 0}, {0, 60, 0, 0}},
         "Only one averaging interval may be specified for continuous concentration averaging."},
        {"unknown type", 1, 3, {{0, 60, 0, 0}}, "The concentration averaging type must be either Continuous or Interval."},
        {"four intervals", 4, 2, {{0, 60, 0, 4}, {0, 60, 4, 8}, {0, 60, 8, 12}, {0, 60, 12, 16}},
         "Maximum Number of Intervals Exceeded"},
        {"no interval", 0, 2, {}, "At least one averaging interval must be specified for concentration averaging."},
        {"units of the second", 2, 2, {{0, 60, 0, 4}, {2, 60, 4, 8}},
         "The averaging interval time units value of 2 of averaging interval 2 is not valid."},
        {"start index", 1, 2, {{0, 60, 48, 4}}, "The start time index value of 48 is not in the legalrange of 0 to 47"},
        {"end index", 1, 2, {{0, 60, 4, -1}}, "The end time index value of -1 is not in the legalrange of 0 to 47"},
        {"time of zero", 1, 1, {{0, 0, 0, 0}},
         "The averaging interval time of averaging interval 1 must be greater than zero."},
        {"continuous over a day", 1, 1, {{1, 25, 0, 0}},
         "The continous averaging interval time of 1500 minutes is larger than the maximum legal continuous "
         "averaging interval time of 1440 minutes."},
        {"continuous a day", 1, 1, {{1, 24, 0, 0}}, nullptr},
        {"interval over 23 hours", 1, 2, {{0, 1381, 0, 47}},
         "The interval averaging interval time of 1381 minutes is larger than the maximum legal interval averaging "
         "interval time of 1380 minutes."},
        {"active shorter than the time", 1, 2, {{1, 2, 16, 19}},
         "A concentration averaging interval time of 120 minutes is specified with an active duration (end time - "
         "start time) of 90 minutes. The active duration cannot be less than the interval time."},
        {"equal starts", 2, 2, {{0, 60, 4, 8}, {0, 60, 4, 12}}, "Concentration averaging interval time ranges cannot overlap."},
        {"equal ends", 2, 2, {{0, 60, 2, 8}, {0, 60, 4, 8}}, "Concentration averaging interval time ranges cannot overlap."},
        {"overlapping", 2, 2, {{0, 60, 10, 20}, {0, 60, 4, 12}}, "Concentration averaging interval time ranges cannot overlap."},
        {"across midnight overlapping", 2, 2, {{0, 60, 44, 4}, {0, 30, 46, 47}},
         "Concentration averaging interval time ranges cannot overlap."},
        {"touching", 3, 2, {{0, 60, 4, 8}, {0, 60, 8, 12}, {0, 30, 12, 13}}, nullptr},
        {"past midnight", 1, 2, {{1, 4, 44, 4}}, nullptr},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        // A new engine for each case, as a window accepted earlier would take the place that the
        // next case looks at.
        CConcentrationAverager engine;
        const bool accepted = engine.AddAveragingWindow(c.count, c.type, 0, "", c.intervals);
        EXPECT_EQ(accepted, c.message == nullptr);
        if (c.message) {
            // The whole list is compared, so the first refusal must also be the last message.
            EXPECT_EQ(ReportBoxes(engine.GetReport()), std::vector<std::string>{c.message});
            EXPECT_FALSE(engine.IsOn(0));
        } else {
            EXPECT_TRUE(engine.IsOn(0));
            EXPECT_EQ(engine.GetSetup(0).numberOfIntervals, c.count);
        }
    }
}

// An added window takes the first one that is off. A path already used by the other window is
// refused, but /data/A.avg and /data/a.avg count as different, since case matters here.
TEST(AddAveragingWindowTest, WindowsFillInTurnAndPathsCompareExactly)
{
    CTestSandbox box;
    CConcentrationAverager engine;
    const std::vector<CAvgTimeSetup> hourly = {{0, 60, 0, 0}};
    ASSERT_TRUE(engine.AddAveragingWindow(1, 1, 1, "/data/A.avg", hourly));
    EXPECT_FALSE(engine.AddAveragingWindow(1, 1, 1, "/data/A.avg", hourly));
    EXPECT_EQ(ReportBoxes(engine.GetReport()).back(),
              "The save file path /data/A.avg is the same as the save file path of another concentration averaging window.");
    ASSERT_TRUE(engine.AddAveragingWindow(1, 1, 1, "/data/a.avg", hourly));
    EXPECT_TRUE(engine.IsOn(1));
    EXPECT_TRUE(engine.IsBothOn());
    EXPECT_EQ(engine.GetFileName(1), "/data/a.avg");
    // Both on: accepted, nothing installed.
    EXPECT_TRUE(engine.AddAveragingWindow(1, 1, 1, "/data/b.avg", hourly));
    EXPECT_EQ(engine.GetFileName(0), "/data/A.avg");
    EXPECT_EQ(engine.GetFileName(1), "/data/a.avg");
}

// A stored setup with an interval switches the window on and returns true; a default one switches
// it off and returns false.
TEST(AveragingWindowPageTest, StoringASetupRestartsOnlyWhenItChanged)
{
    CTestSandbox box;
    CConcentrationAverager engine;
    CAvgSetup setup;
    setup.numberOfIntervals = 1;
    setup.type = 2;
    setup.writeToFile = 1;
    setup.fileName = box.Path("a.avg");
    setup.intervals[0] = CAvgTimeSetup(1, 2, 16, 24);
    EXPECT_TRUE(engine.StoreWindowSetup(1, setup, {}));
    EXPECT_TRUE(engine.IsOn(1));

    // The page shows the kept setup with the engine's file name and write flag.
    CStoredAveragingWindow kept{1, setup};
    kept.setup.fileName = "/kept/elsewhere.avg";
    kept.setup.writeToFile = 0;
    // The type and the intervals come from the kept setup, while the file name and the write flag
    // come from the engine, so the two /kept values set above must not show up.
    const CAvgSetup loaded = engine.LoadWindowSetup(1, kept);
    EXPECT_EQ(loaded.type, 2);
    EXPECT_EQ(loaded.intervals[0].end, 24);
    EXPECT_EQ(loaded.fileName, box.Path("a.avg"));
    EXPECT_EQ(loaded.writeToFile, 1);

    // A default setup stands for a window that is not wanted.
    CAvgSetup off;
    EXPECT_FALSE(engine.StoreWindowSetup(1, off, kept));
    EXPECT_FALSE(engine.IsOn(1));
}

// Unlike AddAveragingWindow(), this check ignores case: /data/X.avg and /data/x.avg are one file
// to it.
TEST(AveragingWindowPageTest, FileNameChecksOfTheSheet)
{
    CTestSandbox box;
    CAvgSetup one, two;
    one.numberOfIntervals = two.numberOfIntervals = 1;
    one.writeToFile = two.writeToFile = 1;
    CUserReport report;
    // Both names are empty, so three boxes are due: one for each missing name, and one because two
    // empty names are also equal.
    EXPECT_FALSE(CConcentrationAverager::CheckWindowFileNames(one, two, report));
    EXPECT_EQ(ReportBoxes(report),
              (std::vector<std::string>{
                  "Averaging window 1 has no file name selected. Please select a file name.",
                  "Averaging window 2 has no file name selected.\nPlease select a file name.",
                  "Both averaging windows can not use the same file name.\nPlease change one or both file names."}));
    one.fileName = "/data/X.avg";
    two.fileName = "/data/x.avg";
    // Boxes pile up in the report, so it is cleared before each further check.
    report.Clear();
    EXPECT_FALSE(CConcentrationAverager::CheckWindowFileNames(one, two, report));
    EXPECT_EQ(ReportBoxes(report).size(), 1u);
    two.fileName = "/data/y.avg";
    report.Clear();
    EXPECT_TRUE(CConcentrationAverager::CheckWindowFileNames(one, two, report));
    EXPECT_TRUE(report.IsEmpty());
}

// With a positioner the azimuth and elevation come from the instrument, printed with three
// decimals: 123.4567 becomes 123.457.
TEST(AveragingFileTest, HeadersOfAPositionerSiteAndOfIntervals)
{
    CProcessingSourceParameters source;
    source.Acquisition().Site().SetLocation("Gate 3");
    source.Acquisition().Instrument().SetUsePositioner(1);
    source.Acquisition().Instrument().SetDestinationAzimuth(123.4567f);
    source.Acquisition().Instrument().SetDestinationElevation(-1.5f);
    EXPECT_EQ(FormatAveragingFileHeader(source),
              "\"Concentration Averaging Data File\"\n\"Units: PPM*M\"\n\"Site: Gate 3\"\n"
              "\"Sensor azimuth: 123.457\"\n\"Sensor elevation: -1.500\"\n");

    CAvgSetup setup;
    setup.type = 2;
    setup.numberOfIntervals = 2;
    // Half hours 16 and 24 print as 08:00 and 12:00; below, 44 and 3 print as 22:00 and 01:30, a
    // range across midnight.
    setup.intervals[0] = CAvgTimeSetup(1, 2, 16, 24);
    setup.intervals[1] = CAvgTimeSetup(0, 30, 44, 3);
    // Two empty cells stand above the date and time, and a chemical's name heads its four columns.
    EXPECT_EQ(FormatAveragingWindowHeader(setup, "/d/x.dat", {"CO"}),
              "\"Source Data file: /d/x.dat\"\n\"Interval Averaging\"\n"
              "\"Interval 1:  2 Hour Averaging from 08:00 to 12:00\"\n\n"
              "\"Interval 2:  30 Minute Averaging from 22:00 to 01:30\"\n\n"
              ",,\"CO\",,\n\"Date\",\"Time\",\"Mean\",\"Mean 3 Sigma\",\"Maximum \",\"Time of Maximum\",\n\n");
}
