/*
 * Checks when a zone changes its clocks and how time stamps convert between UTC and its wall
 * clock. The zones come from test_zones.h, so the expected times can be worked out from their
 * rules. Transition dates are tested first, then the daylight decision for instants, then both
 * conversions and their round trip. The last test sets the computer's zone and the current time
 * through scoped objects, whose nesting decides which setting is in force.
 */
#include "core/time/computer_time_zone.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "test_zones.h"

#include <gtest/gtest.h>

namespace {
// Also used for wall-clock times and local results below: a time stamp carries no zone, so only
// the context tells which is meant.
CTimeStamp Utc(int year, int month, int day, int hour, int minute)
{
    return CTimeStamp(year, month, day, hour, minute, 0, 0);
}

std::string Text(const COleDateTime& d)
{
    return d.Format("%Y-%m-%d %H:%M:%S");
}
} // namespace

TEST(TimeZone, TransitionDatesOfWeekdayRules)
{
    struct Case {
        SYSTEMTIME rule;
        int year;
        std::string expected;
    };
    // 1 March 2026 is a Sunday, so the second one is the 8th. Week 5 means the last even where
    // there are only four: in December 9999 the Sundays are the 5th, 12th, 19th and 26th, and a
    // fifth would fall on the 33rd, past the last date there is.
    const Case cases[] = {
        {WeekdayRule(3, 0, 2, 2), 2026, "2026-03-08 02:00:00"},  // second Sunday
        {WeekdayRule(11, 0, 1, 2), 2026, "2026-11-01 02:00:00"}, // first Sunday, the 1st itself
        {WeekdayRule(5, 0, 5, 1), 2026, "2026-05-31 01:00:00"},  // last Sunday is the month's last day
        {WeekdayRule(1, 6, 5, 0), 2026, "2026-01-31 00:00:00"},  // last Saturday, also the last day
        {WeekdayRule(3, 0, 5, 2), 2026, "2026-03-29 02:00:00"},
        {WeekdayRule(3, 0, 9, 2), 2026, "2026-03-29 02:00:00"},  // any day above 5 means the last
        {WeekdayRule(2, 6, 4, 23, 59), 2026, "2026-02-28 23:59:00"},
        {WeekdayRule(12, 0, 5, 3), 9999, "9999-12-26 03:00:00"}, // the end of the date range
    };
    for (const Case& c : cases) {
        const COleDateTime date = CTimeZone::GetTransitionDate(c.rule, c.year);
        ASSERT_EQ(date.GetStatus(), COleDateTime::valid) << c.expected;
        EXPECT_EQ(Text(date), c.expected);
    }

    // A rule with a year is a date: the year is replaced by the one asked for.
    SYSTEMTIME fixed;
    fixed.wYear = 1999;
    fixed.wMonth = 4;
    fixed.wDay = 17;
    fixed.wHour = 5;
    EXPECT_EQ(Text(CTimeZone::GetTransitionDate(fixed, 2026)), "2026-04-17 05:00:00");
    fixed.wDay = 31; // not in April
    // A fixed date that the month lacks is refused; it does not move to the 30th or to 1 May.
    EXPECT_EQ(CTimeZone::GetTransitionDate(fixed, 2026).GetStatus(), COleDateTime::invalid);

    // A rule without a month means that there is no change at all. That is an exception, unlike
    // the invalid date given for damaged rules.
    EXPECT_THROW(CTimeZone::GetTransitionDate(SYSTEMTIME{}, 2026), CTimeZone::ETransitionError);
    // EXPECT_THROW checks the type only; this second call looks at the value thrown.
    try {
        CTimeZone::GetTransitionDate(SYSTEMTIME{}, 2026);
    } catch (CTimeZone::ETransitionError e) {
        EXPECT_EQ(e, 1);
    }
}

TEST(TimeZone, RulesOfADamagedRecordGiveNoDateAndEnd)
{
    // Months 13 and 65535, weekdays 7 and 0xFFFF and hour 24 do not exist. A search that went on
    // until the weekday matched would never finish for such a weekday.
    const SYSTEMTIME damaged[] = {WeekdayRule(13, 0, 2, 2), WeekdayRule(3, 7, 2, 2), WeekdayRule(3, 0xFFFF, 5, 2),
                                  WeekdayRule(65535, 0, 1, 2), WeekdayRule(3, 0, 2, 24)};
    for (const SYSTEMTIME& rule : damaged)
        EXPECT_EQ(CTimeZone::GetTransitionDate(rule, 2026).GetStatus(), COleDateTime::invalid)
            << rule.wMonth << " " << rule.wDayOfWeek;

    // A zone holding such rules never applies daylight time and converts by its bias alone.
    const CTimeZone zone(MakeZone(300, "EST", "EDT", WeekdayRule(3, 9, 2, 2), WeekdayRule(11, 0, 1, 2)));
    const CTimeStamp july = Utc(2026, 7, 1, 12, 0);
    EXPECT_FALSE(july.IsDaylightTime(zone));
    // 12:00 less 300 minutes is 07:00; with daylight time it would be 08:00. One bad rule is
    // enough, although the November one is good.
    EXPECT_EQ(july.ToLocalTime(zone), Utc(2026, 7, 1, 7, 0));
}

TEST(TimeZone, DaylightAndStandardStartInLocalStandardTime)
{
    const CTimeZone eastern = EasternZone();
    EXPECT_EQ(Text(eastern.GetDaylightStart(2026)), "2026-03-08 02:00:00");
    // The rule says 02:00 on the daylight clock, which is 01:00 standard time. The March change
    // needs no such shift, because standard time is still in force then.
    EXPECT_EQ(Text(eastern.GetStandardStart(2026)), "2026-11-01 01:00:00");
}

TEST(TimeZone, DaylightTimeOfInstants)
{
    struct Case {
        const char* zone;
        CTimeStamp utc;
        bool daylight;
    };
    const CTimeZone eastern = EasternZone();
    const CTimeZone sydney = SydneyZone();
    const CTimeZone europe = CentralEuropeZone();
    // Pairs of rows sit one minute either side of a change; the first instant of daylight time
    // belongs to it and the last moment does not. Eastern starts at 02:00 + 5 h = 07:00 UTC and
    // ends at 02:00 + 4 h = 06:00 UTC. In Sydney the start comes later in the year than the end,
    // so daylight time covers both ends of the year.
    const Case cases[] = {
        {"eastern", Utc(2026, 3, 8, 6, 59), false},
        {"eastern", Utc(2026, 3, 8, 7, 0), true},
        {"eastern", Utc(2026, 3, 8, 12, 0), true},
        {"eastern", Utc(2026, 11, 1, 5, 59), true},
        {"eastern", Utc(2026, 11, 1, 6, 0), false},
        {"eastern", Utc(2026, 1, 15, 12, 0), false},
        {"sydney", Utc(2026, 1, 15, 12, 0), true}, // southern summer
        {"sydney", Utc(2026, 7, 15, 12, 0), false},
        {"sydney", Utc(2026, 4, 4, 15, 59), true},  // 02:59 daylight on 5 April
        {"sydney", Utc(2026, 4, 4, 16, 0), false},  // 03:00 daylight = 02:00 standard
        {"sydney", Utc(2026, 10, 3, 15, 59), false},
        {"sydney", Utc(2026, 10, 3, 16, 0), true},  // 02:00 standard on 4 October
        {"europe", Utc(2026, 3, 29, 0, 59), false},
        {"europe", Utc(2026, 3, 29, 1, 0), true},
        {"europe", Utc(2026, 10, 25, 0, 59), true},
        {"europe", Utc(2026, 10, 25, 1, 0), false},
    };
    for (const Case& c : cases) {
        // Any label other than the first two selects the European zone.
        const CTimeZone& zone = std::string(c.zone) == "eastern" ? eastern : std::string(c.zone) == "sydney" ? sydney : europe;
        EXPECT_EQ(c.utc.IsDaylightTime(zone), c.daylight)
            << c.zone << " " << c.utc.GetMonth() << "/" << c.utc.GetDay() << " " << c.utc.GetHour() << ":"
            << c.utc.GetMinute();
    }
    // A zone without change dates must answer false and not let the exception for a missing rule
    // escape.
    EXPECT_FALSE(Utc(2026, 7, 1, 0, 0).IsDaylightTime(UtcZone()));
}

TEST(TimeZone, WallClockToUniversalAcrossTheChanges)
{
    const CTimeZone eastern = EasternZone();
    struct Case {
        CTimeStamp wall, utc;
    };
    // Times in the skipped or repeated hour are read as standard time, so 02:30 on 8 March becomes
    // 02:30 + 5 h = 06:30 UTC, which shows as 01:30 when converted back. Just before the repeated
    // hour, 00:59 on 1 November is still daylight time and adds only 4 hours.
    const Case cases[] = {
        {Utc(2026, 3, 8, 2, 30), Utc(2026, 3, 8, 6, 30)},   // does not occur
        {Utc(2026, 11, 1, 1, 30), Utc(2026, 11, 1, 6, 30)}, // occurs twice: the second one
        {Utc(2026, 3, 8, 1, 59), Utc(2026, 3, 8, 6, 59)},
        {Utc(2026, 3, 8, 3, 0), Utc(2026, 3, 8, 7, 0)},
        {Utc(2026, 11, 1, 0, 59), Utc(2026, 11, 1, 4, 59)},
        {Utc(2026, 11, 1, 2, 0), Utc(2026, 11, 1, 7, 0)},
        {Utc(2026, 7, 1, 12, 0), Utc(2026, 7, 1, 16, 0)},
        {Utc(2026, 1, 15, 12, 0), Utc(2026, 1, 15, 17, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wall.ToUniversalTime(eastern), c.utc) << c.wall.GetMonth() << "/" << c.wall.GetDay() << " "
                                                          << c.wall.GetHour() << ":" << c.wall.GetMinute();
}

TEST(TimeZone, LocalAndUniversalRoundTripThroughAYear)
{
    // Every half hour of a year comes back from its wall clock, except the first pass through
    // the repeated hour, which reads back as the second.
    for (const CTimeZone& zone : {EasternZone(), SydneyZone(), CentralEuropeZone()}) {
        const CTimeStampSpan step(0, 0, 30, 0, 0);
        int firstPasses = 0;
        for (CTimeStamp u = Utc(2026, 1, 1, 0, 0); u < Utc(2027, 1, 1, 0, 0); u += step) {
            const CTimeStamp local = u.ToLocalTime(zone);
            const CTimeStamp back = local.ToUniversalTime(zone);
            // At 05:30 UTC on 1 November the Eastern clock shows 01:30 daylight time; read as
            // standard time, that gives 06:30 UTC, one hour later.
            if (back != u) {
                ++firstPasses;
                EXPECT_EQ(back - u, CTimeStampSpan(0, 1, 0, 0, 0)) << zone.GetStandardName() << " " << u.GetMonth();
                EXPECT_TRUE(u.IsDaylightTime(zone));
            }
        }
        // The repeated hour holds two half-hour steps, so this number depends on the step above.
        EXPECT_EQ(firstPasses, 2) << zone.GetStandardName();
    }
}

TEST(TimeZone, UnknownZoneLeavesInstantsUnchanged)
{
    const CTimeZone& unknown = GetUnknownTimeZone();
    // The addresses are compared: each call returns the same object, not an equal copy.
    EXPECT_EQ(&unknown, &GetUnknownTimeZone());
    EXPECT_EQ(unknown.GetStandardName(), "Unknown Time Zone");
    EXPECT_EQ(unknown.GetDaylightName(), "Unknown Time Zone");
    EXPECT_EQ(unknown.GetInformation().Bias, 0);
    EXPECT_FALSE(unknown.HasDaylightSaving());
    const CTimeStamp t = Utc(2026, 7, 1, 12, 0);
    EXPECT_FALSE(t.IsDaylightTime(unknown));
    EXPECT_EQ(t.ToLocalTime(unknown), t);
    EXPECT_EQ(t.ToUniversalTime(unknown), t);
}

TEST(TimeZone, EqualityComparesEveryField)
{
    const CTimeZone eastern = EasternZone();
    EXPECT_TRUE(eastern == EasternZone());
    // Copies the zone's data, changes one field and builds a new zone, so each line below tests a
    // single field.
    auto changed = [&](auto change) {
        TIME_ZONE_INFORMATION info = eastern.GetInformation();
        change(info);
        return CTimeZone(info);
    };
    EXPECT_NE(eastern, changed([](auto& i) { i.Bias = 360; }));
    // Equality of names is exact: case counts here, and so does the trailing space in the next
    // line.
    EXPECT_NE(eastern, changed([](auto& i) { SetTimeZoneName(i.StandardName, "est"); }));
    EXPECT_NE(eastern, changed([](auto& i) { SetTimeZoneName(i.DaylightName, "EDT "); }));
    EXPECT_NE(eastern, changed([](auto& i) { i.StandardDate.wMilliseconds = 1; }));
    EXPECT_NE(eastern, changed([](auto& i) { i.DaylightDate.wDay = 3; }));
    EXPECT_NE(eastern, changed([](auto& i) { i.StandardBias = 1; }));
    EXPECT_NE(eastern, changed([](auto& i) { i.DaylightBias = -30; }));
}

TEST(TimeZone, ComputerZoneIsInjected)
{
    {
        CScopedComputerTimeZone computer(EasternZone().GetInformation());
        EXPECT_EQ(CTimeZone(), EasternZone());

        // Starts as another zone, so that GetCurrent is seen to replace it.
        CTimeZone zone = UtcZone();
        {
            CScopedCurrentTimeOverride clock(Utc(2026, 7, 1, 12, 0));
            // 2 means daylight time in force, 1 standard time, 0 a zone without daylight time and
            // -1 that the computer's zone is unknown.
            EXPECT_EQ(zone.GetCurrent(), 2);
            EXPECT_EQ(zone, EasternZone());
            // Local time uses both overrides: 12:00 UTC less 5 hours plus 1 for daylight time is
            // 08:00.
            EXPECT_EQ(CTimeStamp::GetCurrentLocalTime(), Utc(2026, 7, 1, 8, 0));
        }
        {
            CScopedCurrentTimeOverride clock(Utc(2026, 1, 15, 12, 0));
            EXPECT_EQ(zone.GetCurrent(), 1);
        }
        // Made while the Eastern override is still alive; the newer one counts, and at the end of
        // the block they are undone in reverse order.
        CScopedComputerTimeZone utc(UtcZone().GetInformation());
        EXPECT_EQ(zone.GetCurrent(), 0);
        EXPECT_EQ(zone, UtcZone());
    }
    CScopedComputerTimeZone unknown{CScopedComputerTimeZone::Unknown{}};
    CTimeZone zone = SydneyZone();
    EXPECT_EQ(zone.GetCurrent(), -1);
    EXPECT_EQ(zone, SydneyZone()); // unchanged
    // The default constructor has no earlier value to keep, so it yields an empty record, while
    // GetCurrent left Sydney in place.
    EXPECT_EQ(CTimeZone(), CTimeZone(TIME_ZONE_INFORMATION{}));
}
