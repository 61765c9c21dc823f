/*
 * Exercises CZonedTime, which pairs an instant with a zone, and the free functions that convert
 * between time values, the computer's local time and another zone's wall clock. Most expected
 * instants are written as UTC fields through TimeT, so the offset applied can be read off the
 * numbers. Tests that depend on the computer's zone or the current time first install a scoped
 * override, which must be in place before the value under test is made.
 */
#include "core/time/computer_time_zone.h"
#include "core/time/zoned_time.h"
#include "test_zones.h"

#include <gtest/gtest.h>

namespace {
// Takes the fields as UTC; seconds are zero, so a test that needs them adds them to the result.
std::int64_t TimeT(int year, int month, int day, int hour, int minute)
{
    return CTimeStamp(year, month, day, hour, minute, 0, 0).ToTimeT();
}
} // namespace

TEST(ZonedTime, ConstructionFromUtcAndWallClock)
{
    const CTimeZone eastern = EasternZone();
    // 16:00 UTC less the four hours of eastern daylight time is 12:00 on the wall clock.
    const CZonedTime fromTimeT(TimeT(2026, 7, 1, 16, 0), eastern);
    EXPECT_EQ(fromTimeT.GetTime(), CTimeStamp(2026, 7, 1, 16, 0, 0, 0));
    EXPECT_EQ(fromTimeT.GetLocalTime(), CTimeStamp(2026, 7, 1, 12, 0, 0, 0));

    const CZonedTime fromWall(2026, 7, 1, 12, 0, 0, 0, eastern);
    EXPECT_EQ(fromWall, fromTimeT);
    // The last argument tells whether the fields are UTC (true) or the zone's wall clock (false).
    const CZonedTime fromWallStamp(CTimeStamp(2026, 7, 1, 12, 0, 0, 0), eastern, false);
    EXPECT_EQ(fromWallStamp, fromTimeT);
    const CZonedTime fromUtcStamp(CTimeStamp(2026, 7, 1, 16, 0, 0, 0), eastern, true);
    EXPECT_EQ(fromUtcStamp, fromTimeT);
    SYSTEMTIME st;
    CTimeStamp(2026, 7, 1, 12, 0, 0, 0).ToSystemTime(st);
    EXPECT_EQ(CZonedTime(st, eastern, false), fromTimeT);
    EXPECT_EQ(CZonedTime(st, eastern, true).GetTime(), CTimeStamp(2026, 7, 1, 12, 0, 0, 0));
    EXPECT_EQ(fromTimeT.GetTimeZone(), eastern);

    // Fields are not clamped: a date that does not exist gives no instant.
    EXPECT_EQ(CZonedTime(2026, 2, 30, 12, 0, 0, 0, UtcZone()).GetTime().GetFileTime(), 0);

    // Local calendar fields, across midnight.
    const CZonedTime lateEvening(TimeT(2026, 1, 1, 3, 0), eastern);
    // 03:00 UTC on 1 January is 22:00 on 31 December in eastern standard time, so day, month and
    // year all differ from UTC's.
    EXPECT_EQ(lateEvening.GetYear(), 2025);
    EXPECT_EQ(lateEvening.GetMonth(), 12);
    EXPECT_EQ(lateEvening.GetDay(), 31);
}

TEST(ZonedTime, DefaultIsNowInTheComputersZone)
{
    CScopedComputerTimeZone computer(SydneyZone().GetInformation());
    CScopedCurrentTimeOverride clock(CTimeStamp(2026, 1, 15, 0, 0, 0, 0));
    const CZonedTime now;
    EXPECT_EQ(now.GetTime(), CTimeStamp(2026, 1, 15, 0, 0, 0, 0));
    EXPECT_EQ(now.GetTimeZone(), SydneyZone());
    // January is summer in Sydney: midnight UTC plus 11 hours gives 11:00 AEDT.
    EXPECT_EQ(now.Format("%H:%M %z"), "11:00 AEDT");
}

TEST(ZonedTime, ArithmeticAndOrder)
{
    const CZonedTime start(TimeT(2026, 3, 8, 6, 0), EasternZone());
    CZonedTime t = start + CTimeStampSpan(0, 2, 0, 0, 0);
    // Two hours after 01:00 standard time is 04:00 daylight time.
    EXPECT_EQ(t.Format("%H:%M %Z"), "04:00 EDT");
    EXPECT_EQ(t - start, CTimeStampSpan(0, 2, 0, 0, 0));
    EXPECT_TRUE(start < t && start <= t && t > start && t >= start && start != t);
    t -= CTimeStampSpan(0, 2, 0, 0, 0);
    EXPECT_EQ(t, start);
    // A day in the span is 24 elapsed hours, not the same wall clock next day: 01:00 EST becomes
    // 02:00 EDT.
    t += CTimeStampSpan(1, 0, 0, 0, 0);
    EXPECT_EQ(t.Format("%m/%d/%y %H:%M:%S %z"), "03/09/26 02:00:00 EDT");
}

TEST(ZonedTime, FormatInsertsTheZonesCurrentName)
{
    // Both instants read 12:05 in the zone, so between the two the zone's name is what must follow
    // the season.
    const CZonedTime winter(TimeT(2026, 1, 15, 17, 5), EasternZone());
    const CZonedTime summer(TimeT(2026, 7, 1, 16, 5), EasternZone());
    struct Case {
        const CZonedTime* time;
        std::string pattern, expected;
    };
    const Case cases[] = {
        {&winter, "%m/%d/%y %H:%M:%S %Z", "01/15/26 12:05:00 EST"},
        {&summer, "%m/%d/%y %H:%M:%S %z", "07/01/26 12:05:00 EDT"},
        {&summer, "%Z", "EDT"},
        {&summer, "%#z at %H:%M, %z", "EDT at 12:05, EDT"},
        {&summer, "%Z then %z", "EDT then EDT"},
        {&winter, "%#Z|%#z", "EST|EST"},
        {&winter, "100%% %z", "100% EST"},
        {&winter, "%%z is %z", "%z is EST"}, // an escaped percent sign is no zone code
        // "%c" is the station's date form, not the locale's.
        {&winter, "%c %z", "01/15/26 12:05:00 EST"},
        {&summer, "%#c|%c", "07/01/26 12:05:00|07/01/26 12:05:00"},
        {&summer, "%%c %%%c", "%c %07/01/26 12:05:00"},
        {&winter, "", ""},
        {&winter, "plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.time->Format(c.pattern), c.expected) << c.pattern;

    // Names longer than 31 bytes are cut.
    const CZonedTime longName(TimeT(2026, 1, 15, 12, 0),
                              CTimeZone(MakeZone(0, "A_very_long_standard_time_name_x", "D")));
    // The standard name given is 32 bytes long, so just its final x is lost.
    EXPECT_EQ(longName.Format("%z"), "A_very_long_standard_time_name_");

    const CZonedTime invalid(CTimeStamp::FromFileTime(-5), UtcZone(), true);
    EXPECT_EQ(invalid.Format("%H %z"), "Invalid DateTime");
}

TEST(ZonedTime, ComputerLocalConversions)
{
    // The computer in Central Europe: +1 h in winter, +2 h in summer.
    CScopedComputerTimeZone computer(CentralEuropeZone().GetInformation());
    EXPECT_EQ(ConvertUtcToComputerLocal(TimeT(2026, 1, 15, 12, 0)), TimeT(2026, 1, 15, 13, 0));
    EXPECT_EQ(ConvertUtcToComputerLocal(TimeT(2026, 7, 1, 12, 0)), TimeT(2026, 7, 1, 14, 0));

    // t whose computer-local breakdown is 12:00 on 1 July: the zone's 12:00 that day.
    const std::int64_t noonHere = TimeT(2026, 7, 1, 10, 0);
    // Noon in the eastern zone is four hours behind UTC in July, so 16:00 UTC; noon in Sydney, ten
    // hours ahead, is 02:00 UTC.
    EXPECT_EQ(ConvertZoneWallClockToUtc(noonHere, EasternZone()), TimeT(2026, 7, 1, 16, 0));
    EXPECT_EQ(ConvertZoneWallClockToUtc(noonHere, SydneyZone()), TimeT(2026, 7, 1, 2, 0));
    EXPECT_EQ(ConvertZoneWallClockToUtc(TimeT(2026, 1, 15, 11, 0), EasternZone()), TimeT(2026, 1, 15, 17, 0));
}

TEST(ZonedTime, ComputerLocalTimeCalls)
{
    CScopedComputerTimeZone computer(EasternZone().GetInformation());
    EXPECT_EQ(ComputerLocalFieldsToTimeT(2026, 7, 1, 12, 0, 5), TimeT(2026, 7, 1, 16, 0) + 5);
    EXPECT_EQ(ComputerLocalFieldsToTimeT(2026, 1, 15, 12, 0, 0), TimeT(2026, 1, 15, 17, 0));
    EXPECT_EQ(ComputerLocalTimeOf(TimeT(2026, 7, 1, 16, 0)), CTimeStamp(2026, 7, 1, 12, 0, 0, 0));
    EXPECT_EQ(ComputerLocalTimeOf(TimeT(2026, 1, 15, 17, 0)), CTimeStamp(2026, 1, 15, 12, 0, 0, 0));
}

TEST(ZonedTime, ZoneWallClockAtTheChangesDoesNotDependOnTheComputer)
{
    // Wall clocks of the eastern zone's changes, given as computer-local time values.
    struct Case {
        int month, day, hour, minute;
        std::int64_t utc;
    };
    // The skipped 02:30 is taken at the daylight offset: 02:30 + 4 h = 06:30 UTC, which reads
    // 01:30 EST. The repeated 01:30 is taken as the second, standard one: 01:30 + 5 h = 06:30 UTC,
    // where the first would be 05:30.
    const Case cases[] = {
        {3, 8, 2, 30, TimeT(2026, 3, 8, 6, 30)},  // does not occur
        {11, 1, 1, 30, TimeT(2026, 11, 1, 6, 30)}, // occurs twice
        {11, 1, 0, 30, TimeT(2026, 11, 1, 4, 30)},
        {3, 8, 3, 30, TimeT(2026, 3, 8, 7, 30)},
    };
    for (const CTimeZone& computerZone : {UtcZone(), EasternZone(), SydneyZone(), CentralEuropeZone()}) {
        CScopedComputerTimeZone computer(computerZone.GetInformation());
        for (const Case& c : cases) {
            const CTimeStamp wall(2026, c.month, c.day, c.hour, c.minute, 0, 0);
            // ConvertZoneWallClockToUtc takes a time value whose breakdown on the computer gives
            // the wanted fields, so one is made for this computer's zone.
            const std::int64_t t = wall.ToUniversalTime(computerZone).ToTimeT();
            // With the computer in the eastern zone, no time value reads back as 02:30 on 8 March,
            // so that case cannot be posed there.
            if (CTimeStamp(t).ToLocalTime(computerZone) != wall) continue; // the computer skips that time
            EXPECT_EQ(ConvertZoneWallClockToUtc(t, EasternZone()), c.utc)
                << computerZone.GetStandardName() << " " << c.month << "/" << c.day << " " << c.hour << ":" << c.minute;
        }
    }
}
