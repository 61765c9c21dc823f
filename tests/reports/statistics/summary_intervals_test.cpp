/*
 * Checks how a period is cut into intervals and how a time is matched to its interval. Zone, kind,
 * count and start are set first, then BuildIntervals derives the boundaries that
 * GetIntervalBoundaries, GetPeriodEnd and GetIntervalKey work from. The cases concentrate on days
 * of 23 or 25 hours, where counting seconds and counting calendar days part ways.
 */
#include "reports/statistics/summary_analysis.h"

#include "core/time/posix_tz_rule.h"

#include <gtest/gtest.h>

namespace {

CTimeZone IntervalZone(const char* rule)
{
    TIME_ZONE_INFORMATION z{};
    std::string error;
    EXPECT_TRUE(ParsePosixTimeZoneRule(rule, z, error)) << error;
    return CTimeZone(z);
}

// The boundary list holds only the interval starts. The period end is kept apart and added with a
// prefix, so a list of 3 intervals gives 4 texts.
std::vector<std::string> Boundaries(const CSummaryAnalysis& a)
{
    std::vector<std::string> texts;
    for (const CZonedTime& t : a.GetIntervalBoundaries()) texts.push_back(t.Format("%m/%d/%y %H:%M"));
    texts.push_back("end " + a.GetPeriodEnd().Format("%m/%d/%y %H:%M"));
    return texts;
}

struct IntervalCase {
    const char* name;
    int kind;
    int year, month, day, count;
    std::vector<std::string> expected;
};

} // namespace

// Hours and minutes are part of the expected texts because an error here is an hour's slip: 86400
// seconds after 03/08/15 00:00 is 03/09/15 01:00 in this zone. With no intervals the period ends
// where it starts.
TEST(SummaryIntervalsTest, BoundariesStayAtLocalMidnight)
{
    const IntervalCase cases[] = {
        {"daily into daylight time", CSummaryAnalysis::kDaily, 2015, 3, 7, 3,
         {"03/07/15 00:00", "03/08/15 00:00", "03/09/15 00:00", "end 03/10/15 00:00"}},
        {"daily out of daylight time", CSummaryAnalysis::kDaily, 2015, 10, 31, 3,
         {"10/31/15 00:00", "11/01/15 00:00", "11/02/15 00:00", "end 11/03/15 00:00"}},
        {"weekly across the change", CSummaryAnalysis::kWeekly, 2015, 3, 2, 2,
         {"03/02/15 00:00", "03/09/15 00:00", "end 03/16/15 00:00"}},
        {"monthly over a leap February", CSummaryAnalysis::kMonthly, 2003, 12, 1, 3,
         {"12/01/03 00:00", "01/01/04 00:00", "02/01/04 00:00", "end 03/01/04 00:00"}},
        {"monthly across both changes", CSummaryAnalysis::kMonthly, 2015, 2, 1, 10,
         {"02/01/15 00:00", "03/01/15 00:00", "04/01/15 00:00", "05/01/15 00:00", "06/01/15 00:00",
          "07/01/15 00:00", "08/01/15 00:00", "09/01/15 00:00", "10/01/15 00:00", "11/01/15 00:00",
          "end 12/01/15 00:00"}},
        {"no interval", CSummaryAnalysis::kDaily, 2015, 3, 7, 0, {"end 03/07/15 00:00"}},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new analysis for each case keeps the boundaries of one from reaching the next.
        CSummaryAnalysis a;
        a.SetSummaryTimeZone(IntervalZone("EST5EDT,M3.2.0,M11.1.0"));
        a.intervalKind = c.kind;
        a.numberOfIntervals = c.count;
        a.SetPeriodStart(c.year, c.month, c.day);
        a.BuildIntervals();
        EXPECT_EQ(Boundaries(a), c.expected);
    }
}

// Intervals include their start and exclude their end. A time outside the period gets an empty
// key, so callers can tell it from a real date.
TEST(SummaryIntervalsTest, KeysOfTimesOnAndBetweenBoundaries)
{
    const CTimeZone zone = IntervalZone("EST5EDT,M3.2.0,M11.1.0");
    CSummaryAnalysis a;
    a.SetSummaryTimeZone(zone);
    a.intervalKind = CSummaryAnalysis::kDaily;
    a.numberOfIntervals = 2;
    a.SetPeriodStart(2015, 3, 8);
    a.BuildIntervals();

    auto at = [&](int day, int hour, int minute, int second) {
        return a.GetIntervalKey(CZonedTime(2015, 3, day, hour, minute, second, 0, zone));
    };
    EXPECT_EQ(at(8, 0, 0, 0), "03/08/15");
    EXPECT_EQ(at(8, 23, 59, 59), "03/08/15");
    EXPECT_EQ(at(9, 0, 0, 0), "03/09/15"); // on a boundary: the later interval
    EXPECT_EQ(at(9, 23, 59, 59), "03/09/15");
    EXPECT_EQ(at(10, 0, 0, 0), "");       // the period end belongs to no interval
    EXPECT_EQ(at(7, 23, 59, 59), "");     // before the start
}

TEST(SummaryIntervalsTest, KeysAreWrittenInTheSummaryZone)
{
    // 04:30 UTC on 8 March 2015 is still 7 March in New York.
    CSummaryAnalysis a;
    const CTimeZone zone = IntervalZone("EST5EDT,M3.2.0,M11.1.0");
    a.SetSummaryTimeZone(zone);
    a.numberOfIntervals = 3;
    // The period from 6 to 8 March also covers the UTC date, so a key written in UTC would show up
    // as 03/08/15 and not just as an empty text.
    a.SetPeriodStart(2015, 3, 6);
    a.BuildIntervals();
    const CZonedTime utc(CTimeStamp(2015, 3, 8, 4, 30, 0, 0), zone, true);
    EXPECT_EQ(a.GetIntervalKey(utc), "03/07/15");
}
