/*
 * Feeds frames to the averaging engine and checks the periods it cuts, the means it computes and
 * the lines it writes. A period is closed by the first counted frame after its end, so the tests
 * feed one extra frame to get the line they look at, and that frame's value belongs to a later
 * period. Continuous windows run around the clock, while interval windows wait for their daily
 * ranges. The later tests disturb the file or limit its size and check what remains in it and what
 * is reported.
 */
#include "averaging_fixture.h"
#include "tests/support/given_time_zone.h"

#include "core/util/number_format.h"
#include "core/results/automatic_file_names.h"
#include "core/util/system_utils.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Sixty minutes, unit 0. Start and end play no part in a continuous window.
const CAvgTimeSetup kHourly(0, 60, 0, 0);

// Formats expected values with four significant digits, as they stand in the file: 3.000, 15.00 or
// 500.0e-3.
std::string Cell(double v)
{
    return FormatEngineeringNotation(v, 4);
}

// The process may write files up to `bytes` long while it lives, as a disk with that much room
// would let it: a write past the end fails (EFBIG, its signal ignored), one across it is cut
// short.
class CFileSizeLimit {
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the call under test. The signal is ignored before the limit is lowered, because SIGXFSZ
    // would otherwise end the process at the first write past it.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old values and lowers only the soft limit. With the hard limit
        // untouched, the destructor can raise the soft one again without special rights.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undoes the steps in reverse: the limit goes back first, while the signal is still ignored.
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    // Tests assert this first, since without the limit the write would simply succeed.
    bool IsSet() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

} // namespace

using ContinuousAveragingTest = AveragingFixture;

// The first frame at 10:17 opens the period from 10:00 to 11:00. The frame at 11:00 sharp still
// counts, giving (1 + 3 + 5) / 3 = 3.000 with the maximum 5.000 at 11:00. Nothing is computed
// until 11:17 arrives, and the line carries the period's end as its time.
TEST_F(ContinuousAveragingTest, FirstPeriodAlignedToTheHourAndTheFile)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 17), {{1.0}});
    Feed(At(3, 2, 10, 47), {{3.0}});
    Feed(At(3, 2, 11, 0), {{5.0}}); // at the period end: still in it
    EXPECT_EQ(engine.GetAverages(0).windows[0].computed, 0);
    Feed(At(3, 2, 11, 17), {{2.0}});

    EXPECT_EQ(engine.GetAverages(0).GetIntervalStartTime(0).Format("%H:%M"), "10:00");
    EXPECT_EQ(engine.GetAverages(0).GetIntervalEndTime(0).Format("%H:%M"), "11:00");
    const std::vector<std::string> expected = {
        "\"Concentration Averaging Data File\"",
        "\"Units: PPM*M\"",
        "\"Site: North fence\"",
        "\"Sensor azimuth: 135\"",
        "\"Sensor elevation: Not available\"",
        "\"Source Data file: /data/0302A01i.dat\"",
        "\"60 Minute Continuous Averaging\"",
        ",,\"Benzene\",,,,\"Toluene\",,",
        "\"Date\",\"Time\",\"Mean\",\"Mean 3 Sigma\",\"Maximum \",\"Time of Maximum\",\"Mean\",\"Mean 3 Sigma\","
        "\"Maximum \",\"Time of Maximum\",",
        "",
        "\"03/02/15\",\"11:00:00\",3.000,500.0e-3,5.000,\"11:00:00\",3.000,500.0e-3,5.000,\"11:00:00\",",
    };
    EXPECT_EQ(FileLines(), expected);
    // Lines end in a bare line feed.
    EXPECT_EQ(ReadTextFile(box.Path("w1.avg")).find('\r'), std::string::npos);
}

// The periods are cut in the zone the frames are given with, not in the saved choice (the
// data's own zone, EST): 10:17 EST is 21:02 there.
TEST_F(ContinuousAveragingTest, PeriodsInTheZoneGiven)
{
    const auto given = SelectionShowing(GivenTestZone());
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 17), {{1.0}}, false, given.get());
    Feed(At(3, 2, 11, 17), {{2.0}}, false, given.get());
    EXPECT_EQ(engine.GetAverages(0).GetIntervalStartTime(0).Format("%H:%M"), "21:00");
    EXPECT_EQ(engine.GetAverages(0).GetIntervalEndTime(0).Format("%H:%M"), "22:00");
    ASSERT_EQ(DataLines().size(), 1u);
    // Finding the text at position 0 means that the line starts with it.
    EXPECT_EQ(DataLines()[0].rfind("\"03/02/15\",\"22:00:00\",1.000,", 0), 0u) << DataLines()[0];
}

// Clocks jump from 02:00 to 03:00 on this day. The frames are 30 real minutes apart, so 01:45 is
// followed by 03:15, and the period begun at 01:00 ends at 03:00 after one real hour. A line for
// 02:00 must not appear.
TEST_F(ContinuousAveragingTest, HourlyLinesStayOnTheHourAcrossTheChangeToDaylightTime)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    CZonedTime t = At(3, 8, 0, 15);
    for (int i = 0; i < 11; ++i, t += CTimeStampSpan(0, 0, 30, 0, 0)) Feed(t, {{1.0}});
    std::vector<std::string> times;
    // The quoted date and its comma fill positions 0 to 10 and a quote follows, so the time starts
    // at 12.
    for (const std::string& line : DataLines()) times.push_back(line.substr(12, 8));
    EXPECT_EQ(times, (std::vector<std::string>{"01:00:00", "03:00:00", "04:00:00", "05:00:00", "06:00:00"}));
}

// The frame at 14:20 closes the 10:00 period and opens the one from 14:00 to 15:00, rather than
// stepping through the empty hours. That period then averages 10 and 20 to 15.00.
TEST_F(ContinuousAveragingTest, AfterAGapTheFrameGoesIntoThePeriodThatHoldsIt)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 10), {{1.0}});
    Feed(At(3, 2, 10, 40), {{3.0}});
    // Three whole hours without frames: no lines of zeros for them.
    Feed(At(3, 2, 14, 20), {{10.0}});
    Feed(At(3, 2, 14, 50), {{20.0}});
    Feed(At(3, 2, 15, 10), {{7.0}});
    const std::vector<std::string> lines = DataLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 30), "\"03/02/15\",\"11:00:00\",2.000,50");
    EXPECT_EQ(lines[1], "\"03/02/15\",\"15:00:00\",15.00,500.0e-3,20.00,\"14:50:00\",15.00,500.0e-3,20.00,\"14:50:00\",");
}

// Four frames of 4.0 with uncertainty 0.5 and detection limit 2.0. With two below, the limit
// replaces both values: (2 + 2 + 4 + 4) / 4 = 3 and (2 + 2 + 0.5 + 0.5) / 4 = 1.25. With three,
// more than half, both cells become half the mean limit, 0.5 x 8 / 4 = 1. With all four they are
// zero. The maximum stays at the measured 4.0.
TEST_F(ContinuousAveragingTest, MeansBelowTheDetectionLimit)
{
    struct Case {
        int below;
        const char* cells;
    } cases[] = {
        {0, "4.000,500.0e-3,4.000,"},
        {2, "<3.000,1.250,4.000,"},
        {3, "<1.000,1.000,4.000,"},
        {4, "<0.000,0.000,4.000,"},
    };
    int day = 2;
    Window(CAvgSetup::kContinuous, {kHourly});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        for (int i = 0; i < 4; ++i)
            Feed(At(3, day, 10, 5 + 10 * i), {{4.0, 0.5, 2.0, static_cast<int16_t>(i < c.below)}});
        // This frame also opens a period of its own, whose line the next case's first frame
        // writes. Reading the last line right after the closing frame therefore gets the case's
        // own line.
        Feed(At(3, day, 11, 30), {{4.0}}); // closes the period
        ++day;
        const std::string line = DataLines().back();
        // Date and time with their commas take 22 characters, so the mean of the first chemical
        // starts at 22.
        EXPECT_EQ(line.substr(22, std::string(c.cells).size()), c.cells) << line;
    }
}

// Limits of 10 in the first period must not leak into the second. A sum carried over would be 40 +
// 8 = 48 and give 0.5 x 48 / 4 = 6 instead of 1.
TEST_F(ContinuousAveragingTest, DetectionLimitSumStartsAfreshEachPeriod)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    for (int i = 0; i < 4; ++i) Feed(At(3, 2, 10, 5 + 10 * i), {{40.0, 1.0, 10.0, 0}});
    for (int i = 0; i < 4; ++i) Feed(At(3, 2, 11, 5 + 10 * i), {{1.0, 1.0, 2.0, static_cast<int16_t>(i < 3)}});
    Feed(At(3, 2, 12, 5), {{1.0}});
    const std::vector<std::string> lines = DataLines();
    ASSERT_EQ(lines.size(), 2u);
    // Half the mean detection limit of the second period alone: 0.5 x 8 / 4.
    EXPECT_EQ(lines[1].substr(22, 7), "<1.000,");
    // The stored mean is the bare number; the less-than sign belongs to the text.
    EXPECT_DOUBLE_EQ(engine.GetAverages(0).windows[0].mean, 1.0);
}

// The second chemical is marked invalid in both frames, so its four cells read No data, while the
// first is averaged as usual: (2 + 4) / 2 = 3.
TEST_F(ContinuousAveragingTest, ChemicalWithoutAValidFrameHasNoData)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}, {9.0, 0.5, 0.2, 0, 1}});
    Feed(At(3, 2, 10, 35), {{4.0}, {9.0, 0.5, 0.2, 0, 1}});
    Feed(At(3, 2, 11, 5), {{1.0}});
    ASSERT_EQ(DataLines().size(), 1u);
    EXPECT_EQ(DataLines()[0],
              "\"03/02/15\",\"11:00:00\",3.000,500.0e-3,4.000,\"10:35:00\",No data,No data,No data,No data,");
}

// Had the frame of 100.0 been counted, the mean would be (2 + 100) / 2 = 51 instead of 2.
TEST_F(ContinuousAveragingTest, IgnoredFrames)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    Feed(At(3, 2, 10, 15), {{100.0}}, true); // low confidence: neither added nor closing
    record->SetValid(0);
    engine.AddConcentrationResults(*record, source, nullptr, nullptr);
    Feed(At(3, 2, 11, 5), {{1.0}});
    ASSERT_EQ(DataLines().size(), 1u);
    EXPECT_EQ(DataLines()[0].substr(22, 6), "2.000,");
}

// Recomputes four half-hour periods from random values and compares the formatted cells. The seed
// is fixed, so a failure can be repeated.
TEST_F(ContinuousAveragingTest, LinesMatchADirectComputation)
{
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 30, 0, 0)});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(0.0, 10.0);
    struct Period {
        double sum = 0, usum = 0, dlsum = 0, max = 0;
        int n = 0, b = 0;
    };
    std::vector<Period> periods(4);
    // First frame 08:01 (the first period's maximum starts at -1, later ones at 0: all values are positive).
    for (int minute = 1; minute <= 120; minute += 7) {
        // Subtracting one puts a frame at a period's end into that period, as the engine does:
        // minute 120 gives 119 / 30 = 3, the last index, where 120 / 30 would run past the array.
        const int k = (minute - 1) / 30;
        // A braced list is evaluated from left to right, so the random draws keep their order.
        const CAvgValue v{value(random), value(random) / 10, value(random) / 5, static_cast<int16_t>(minute % 3 == 0)};
        Period& p = periods[k];
        ++p.n;
        p.dlsum += v.detectionLimit;
        // Below the limit, the detection limit stands in for the concentration and for the
        // uncertainty alike; the maximum still takes the measured concentration.
        if (v.below) {
            ++p.b;
            p.sum += v.detectionLimit;
            p.usum += v.detectionLimit;
        } else {
            p.sum += v.concentration;
            p.usum += v.uncertainty;
        }
        p.max = std::max(p.max, v.concentration);
        Feed(At(3, 2, 8, 0) + CTimeStampSpan(0, 0, minute, 0, 0), {v});
    }
    Feed(At(3, 2, 12, 0), {{1.0}});
    const std::vector<std::string> lines = DataLines();
    ASSERT_EQ(lines.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const Period& p = periods[k];
        // Integer division sets the boundary: 2 of 4 or 2 of 5 frames below still give the plain
        // average, and 3 of 5 give half the mean limit.
        auto mean = [&](double s) {
            if (p.b == p.n) return 0.0;
            return p.b <= p.n / 2 ? s / p.n : 0.5 * p.dlsum / p.n;
        };
        // The less-than sign appears once more than a tenth of the frames are below: with 5
        // frames, 0.5 < 1, so a single one is enough.
        const std::string cells = std::string(0.1 * p.n < p.b ? "<" : "") + Cell(mean(p.sum)) + "," +
                                  Cell(mean(p.usum)) + "," + Cell(p.max) + ",";
        EXPECT_EQ(lines[k].substr(22, cells.size()), cells) << k;
    }
}

// The engine finds too little room at the first frame and tries again at the next. Frames are
// averaged in the meantime, so the line shows (2 + 4) / 2 = 3.
TEST_F(ContinuousAveragingTest, FileLeftUncreatedForLackOfSpaceIsTriedAgain)
{
    diskFree = 1000;
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    EXPECT_FALSE(engine.IsFileGood(0));
    EXPECT_EQ(ReportStatusLines(engine.GetReport()).back(), "Insufficient disk space to create concentration averaging file.");
    EXPECT_EQ(ReadTextFile(box.Path("w1.avg")), "");
    diskFree = 1ull << 30;
    Feed(At(3, 2, 10, 35), {{4.0}});
    EXPECT_TRUE(engine.IsFileGood(0));
    Feed(At(3, 2, 11, 5), {{1.0}});
    ASSERT_EQ(DataLines().size(), 1u);
    EXPECT_EQ(DataLines()[0].substr(22, 6), "3.000,");
}

TEST_F(ContinuousAveragingTest, LineThatCannotBeWrittenIsLogged)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    // The file goes away under the engine: the line cannot be written, and says so.
    ASSERT_EQ(std::remove(box.Path("w1.avg").c_str()), 0);
    Feed(At(3, 2, 11, 5), {{1.0}});
    bool logged = false;
    // Other status lines may be in the report, so all are searched for one that begins with this
    // text.
    for (const std::string& s : ReportStatusLines(engine.GetReport()))
        logged = logged || s.find("Concentration averages of 03/02/15 11:00:00 not written") == 0;
    EXPECT_TRUE(logged);
}

// The averages go only into the file this run made: a hard link to an outside file renamed over
// its name receives nothing, and the line not written is said with the reason.
TEST_F(ContinuousAveragingTest, AHardLinkRenamedOverTheFileReceivesNoAverages)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    const std::string outside = box.Path("outside.txt");
    const std::string forty = "forty bytes of somebody else's own text.";
    ASSERT_TRUE(WriteTextFile(outside, forty));
    // link() does not replace an existing name, so the link gets a name of its own and is then
    // renamed over the averaging file. From there on w1.avg and outside.txt are the same file.
    ASSERT_EQ(::link(outside.c_str(), box.Path("planted").c_str()), 0);
    ASSERT_EQ(::rename(box.Path("planted").c_str(), box.Path("w1.avg").c_str()), 0);
    Feed(At(3, 2, 11, 5), {{1.0}});
    EXPECT_EQ(ReadTextFile(outside), forty);
    bool refused = false, notWritten = false;
    for (const std::string& s : ReportStatusLines(engine.GetReport())) {
        refused = refused || s.find(GetFileExceptionText(kFileReplaced)) != std::string::npos;
        notWritten = notWritten || s.find("Concentration averages of 03/02/15 11:00:00 not written") == 0;
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(notWritten);
}

// A changed setup restarts the window in the same file, with a second window header after the
// first. The frame at 10:05 is dropped with the old period: the mean is 4.000 from 10:35 alone,
// not 3.000.
TEST_F(ContinuousAveragingTest, RestartAppendsAWindowHeader)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    CAvgSetup setup = engine.GetSetup(0);
    setup.intervals[0] = CAvgTimeSetup(1, 2, 0, 0);
    EXPECT_TRUE(engine.StoreWindowSetup(0, setup, {}));
    Feed(At(3, 2, 10, 35), {{4.0}});
    Feed(At(3, 2, 12, 5), {{6.0}});
    const std::vector<std::string> lines = FileLines();
    int headers = 0;
    for (const std::string& line : lines) headers += line.rfind("\"Source Data file: ", 0) == 0;
    EXPECT_EQ(headers, 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"2 Hour Continuous Averaging\""), lines.end());
    ASSERT_EQ(DataLines().size(), 1u);
    EXPECT_EQ(DataLines()[0].substr(0, 28), "\"03/02/15\",\"12:00:00\",4.000,");
}

using IntervalAveragingTest = AveragingFixture;

// The ranges are 08:00 to 12:00 and 20:00 to 22:00. A frame outside them makes the window wait for
// the next start, on the following day if need be, also over the end of a month. A frame inside
// one, at 09:40, falls into the hour counted from the range's start, so its period begins at
// 09:00.
TEST_F(IntervalAveragingTest, WaitingForTheNextRange)
{
    const std::vector<CAvgTimeSetup> ranges = {CAvgTimeSetup(0, 60, 16, 24), CAvgTimeSetup(0, 60, 40, 44)};
    struct Case {
        CZonedTime first;
        const char* periodStart;
    } cases[] = {
        {At(3, 2, 3, 0), "03/02/15 08:00"},
        {At(3, 2, 23, 0), "03/03/15 08:00"},
        {At(1, 31, 23, 0), "02/01/15 08:00"},
        {At(3, 2, 9, 40), "03/02/15 09:00"},
        {At(3, 2, 12, 30), "03/02/15 20:00"},
    };
    for (const Case& c : cases) {
        // Each case needs an engine that has not started, so the record is filled here instead of
        // through Feed(), which serves the fixture's engine.
        CConcentrationAverager fresh;
        fresh.CreateAveragingWindows(2);
        ASSERT_TRUE(fresh.AddAveragingWindow(2, CAvgSetup::kInterval, 0, "", ranges));
        record->SetValid(1);
        record->SetFrameTime(static_cast<uint32_t>(c.first.GetTime().ToTimeT()));
        record->GetArbitratedResults()[0] = CArbitratedResult("Benzene", 1, 1, 1, 0, 0, 0);
        record->GetArbitratedResults()[1] = CArbitratedResult("Toluene", 1, 1, 1, 0, 0, 0);
        fresh.AddConcentrationResults(*record, source, nullptr, nullptr);
        EXPECT_EQ(fresh.GetWindowTimes(0).periodStart.Format("%m/%d/%y %H:%M"), c.periodStart);
    }
}

// The second window runs from 10:00 to 11:30 with hourly periods, so its second period is cut to
// 30 minutes. Minutes 10 and 50 average to 30, and 70 and 80 to 75. The frame at 11:40 closes that
// period, lies outside the range and leaves the window waiting for 10:00 on the next day.
TEST_F(IntervalAveragingTest, RangeAcrossMidnightAndAPeriodCutAtTheRangeEnd)
{
    Window(CAvgSetup::kInterval, {CAvgTimeSetup(0, 60, 44, 4)});
    Feed(At(3, 2, 21, 0), {{1.0}});
    EXPECT_EQ(engine.GetWindowTimes(0).activeStart.Format("%m/%d/%y %H:%M"), "03/02/15 22:00");
    EXPECT_EQ(engine.GetWindowTimes(0).activeEnd.Format("%m/%d/%y %H:%M"), "03/03/15 02:00");

    Window(CAvgSetup::kInterval, {CAvgTimeSetup(0, 60, 20, 23)}, "w2.avg");
    for (int minute : {10, 50, 70, 80, 100}) Feed(At(3, 4, 10, 0) + CTimeStampSpan(0, 0, minute, 0, 0), {{1.0 * minute}});
    const std::vector<std::string> lines = DataLines("w2.avg");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 28), "\"03/04/15\",\"11:00:00\",30.00,");
    EXPECT_EQ(lines[1].substr(0, 28), "\"03/04/15\",\"11:30:00\",75.00,");
    EXPECT_EQ(engine.GetWindowTimes(1).periodStart.Format("%m/%d/%y %H:%M"), "03/05/15 10:00");
}

// At 01:20 the range from 22:00 to 02:00 began the day before. Its hourly periods still count from
// that start, so the current one begins at 01:00.
TEST_F(IntervalAveragingTest, FrameInsideARangeThatBeganYesterday)
{
    Window(CAvgSetup::kInterval, {CAvgTimeSetup(0, 60, 44, 4)});
    Feed(At(3, 3, 1, 20), {{1.0}});
    EXPECT_EQ(engine.GetWindowTimes(0).periodStart.Format("%m/%d/%y %H:%M"), "03/03/15 01:00");
}

// StoreWindowSetup() takes a length of zero, which AddAveragingWindow() refuses. The window is
// then on but does not start, and the frames fed to it compute nothing.
TEST_F(ContinuousAveragingTest, WindowWithoutAPositivePeriodNeverStarts)
{
    CAvgSetup setup;
    setup.numberOfIntervals = 1;
    setup.type = CAvgSetup::kContinuous;
    setup.intervals[0] = CAvgTimeSetup(0, 0, 0, 0);
    EXPECT_TRUE(engine.StoreWindowSetup(0, setup, {}));
    Feed(At(3, 2, 10, 5), {{2.0}});
    Feed(At(3, 2, 12, 5), {{2.0}});
    EXPECT_TRUE(engine.IsOn(0));
    EXPECT_FALSE(engine.IsStarted(0));
    EXPECT_EQ(engine.GetAverages(0).windows[0].computed, 0);
}

TEST_F(ContinuousAveragingTest, AutomaticNamesAndFilesMadeAnew)
{
    scheduler = std::make_unique<CAutomaticFileNameScheduler>();
    scheduler->SetEnabled(true);
    scheduler->SetFileLetter("Q");
    scheduler->SetDirectory(box.Dir() + "/");
    // Read before the first frame, as naming the files moves the default number on. It wraps at
    // 100, hence the remainders below.
    const int number = GetDefaultFileNumber();
    ASSERT_TRUE(engine.AddAveragingWindow(1, CAvgSetup::kContinuous, 1, "", {kHourly}));
    ASSERT_TRUE(engine.AddAveragingWindow(1, CAvgSetup::kContinuous, 1, "unused.avg", {CAvgTimeSetup(0, 30, 0, 0)}));
    Feed(At(3, 2, 10, 5), {{2.0}});
    // Window 2 takes the next default number; both are named for the letter and today's date.
    EXPECT_EQ(GetDefaultFileNumber(), (number + 1) % 100);
    const std::string first = engine.GetFileName(0), second = engine.GetFileName(1);
    EXPECT_NE(first, second);
    // The last seven characters are the letter, two digits padded with a zero, and the extension:
    // number 7 gives Q07.avg.
    EXPECT_EQ(first.substr(first.size() - 7), "Q" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".avg");
    EXPECT_TRUE(engine.IsFileGood(0));
    EXPECT_TRUE(engine.IsFileGood(1));
    Feed(At(3, 2, 11, 5), {{4.0}});
    // DataLines() expects a name relative to the sandbox, so the directory and its slash are cut
    // off.
    EXPECT_EQ(DataLines(first.substr(box.Dir().size() + 1)).size(), 1u);

    // Marked for reopening: the next frame makes new files, headers first.
    EXPECT_TRUE(engine.MarkFilesForReopen());
    Feed(At(3, 2, 11, 20), {{4.0}});
    EXPECT_EQ(GetDefaultFileNumber(), (number + 2) % 100);
    const std::vector<std::string> lines = FileLines(engine.GetFileName(1).substr(box.Dir().size() + 1));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "\"Concentration Averaging Data File\"");
}

// A disk that cannot take the whole text: what was there before stays as it was, whole, and the
// failure is said.
TEST_F(ContinuousAveragingTest, AHeaderThatCannotBeWrittenWholeLeavesTheEarlierFileInPlace)
{
    const std::string earlier = "\"Concentration Averaging Data File\"\nan earlier run's averages\n";
    WriteTextFile(box.Path("w1.avg"), earlier);
    Window(CAvgSetup::kContinuous, {kHourly});
    {
        // The first header line alone takes 36 bytes with its line feed, so 40 bytes end within
        // the second and the header cannot be completed.
        CFileSizeLimit room(40);
        ASSERT_TRUE(room.IsSet());
        Feed(At(3, 2, 10, 5), {{2.0}});
    }
    EXPECT_FALSE(engine.IsFileGood(0));
    EXPECT_EQ(ReadTextFile(box.Path("w1.avg")), earlier);
    // The unfinished new file must be gone as well, not only the old one kept.
    for (const auto& entry : std::filesystem::directory_iterator(box.Dir()))
        EXPECT_EQ(entry.path().filename().string().find(".creating"), std::string::npos) << entry.path();
    const auto boxes = ReportBoxes(engine.GetReport());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Error occurred writing file header.", 0), 0u) << boxes.back();
}

// The line for 12:00 is cut after 10 bytes, and the file must return to the length it had before.
// The text itself is given up: after the frame at 13:05 the file holds two data lines, for 11:00
// and 13:00.
TEST_F(ContinuousAveragingTest, ALineThatCannotBeWrittenWholeLeavesNoPartOfIt)
{
    Window(CAvgSetup::kContinuous, {kHourly});
    Feed(At(3, 2, 10, 5), {{2.0}});
    Feed(At(3, 2, 11, 5), {{4.0}});
    ASSERT_EQ(DataLines().size(), 1u);
    const std::string before = ReadTextFile(box.Path("w1.avg"));
    {
        // Room for a part of the next line only.
        CFileSizeLimit room(before.size() + 10);
        ASSERT_TRUE(room.IsSet());
        Feed(At(3, 2, 12, 5), {{6.0}});
    }
    EXPECT_EQ(ReadTextFile(box.Path("w1.avg")), before);
    const auto statuses = ReportStatusLines(engine.GetReport());
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const std::string& text) {
        return text.rfind("Concentration averages of 03/02/15 12:00:00 not written", 0) == 0;
    }));
    // The next line goes in whole after the good ones.
    Feed(At(3, 2, 13, 5), {{1.0}});
    ASSERT_EQ(DataLines().size(), 2u);
    // The earlier text must still stand unchanged at the beginning of the file.
    EXPECT_EQ(ReadTextFile(box.Path("w1.avg")).rfind(before, 0), 0u);
}
