/*
 * Checks CTimeStamp, a count of 100-ns units from the start of 1601, and CTimeStampSpan, the
 * signed difference of two such counts. Values go in as calendar fields, time_t seconds,
 * SYSTEMTIMEs or automation dates, and FieldsOf reads them back through the getters so that a
 * whole date compares in one assertion. Input that names no instant is expected to give count 0,
 * whereas out-of-range integer fields are pulled into range. The last test replaces the current
 * time through a scoped object.
 */
#include "core/time/ole_date_time.h"
#include "core/time/time_stamp.h"

#include <gtest/gtest.h>

namespace {
struct Fields {
    int year, month, day, hour, minute, second, ms;
};

Fields FieldsOf(const CTimeStamp& t)
{
    return {t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond(), t.GetMillisecond()};
}

bool operator==(const Fields& a, const Fields& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.ms == b.ms;
}

// Lets a failed EXPECT_EQ print the fields instead of raw bytes. Numbers are not padded, so 5 ms
// shows as ".5".
std::ostream& operator<<(std::ostream& os, const Fields& f)
{
    return os << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second << "."
              << f.ms;
}

// 1 January 1970 in 100-ns units since 1601.
constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000LL;
} // namespace

TEST(TimeStamp, FieldsAreClampedIntoRange)
{
    struct Case {
        Fields given, expected;
    };
    // In the first row each field but the year is out of range: month 13 gives 12, day 0 gives 1,
    // hour 24 gives 23, minute 60 gives 59, second -5 gives 0 and 1500 ms gives 999. Nothing
    // carries over into the next larger field.
    const Case cases[] = {
        {{2026, 13, 0, 24, 60, -5, 1500}, {2026, 12, 1, 23, 59, 0, 999}},
        {{1600, 1, 1, 0, 0, 0, 0}, {1601, 1, 1, 0, 0, 0, 0}},
        {{10000, 6, 15, 12, 0, 0, 0}, {9999, 6, 15, 12, 0, 0, 0}},
        {{2026, -3, 45, -1, -1, 75, -9}, {2026, 1, 31, 0, 0, 59, 0}},
        // A day past the end of its month becomes the month's last day.
        {{2026, 2, 30, 8, 0, 0, 0}, {2026, 2, 28, 8, 0, 0, 0}},
        {{2024, 2, 31, 8, 0, 0, 0}, {2024, 2, 29, 8, 0, 0, 0}},
        {{2026, 4, 31, 8, 0, 0, 0}, {2026, 4, 30, 8, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Fields& g = c.given;
        const CTimeStamp t(g.year, g.month, g.day, g.hour, g.minute, g.second, g.ms);
        EXPECT_EQ(FieldsOf(t), c.expected) << "given " << g;
    }

    int y = 2026, mo = 13, d = 0, h = 24, mi = 60, s = -5, ms = 1500;
    // Works in place on its arguments, so they have to be variables.
    CTimeStamp::ClampTimeStampFields(y, mo, d, h, mi, s, ms);
    // The parentheses keep the preprocessor from splitting the braced lists at their commas.
    EXPECT_EQ((Fields{y, mo, d, h, mi, s, ms}), (Fields{2026, 12, 1, 23, 59, 0, 999}));
    // The static clamp leaves the day alone against the month's length.
    y = 2026, mo = 2, d = 30, h = 0, mi = 0, s = 0, ms = 0;
    CTimeStamp::ClampTimeStampFields(y, mo, d, h, mi, s, ms);
    // 30 lies within 1 to 31 and stays, while the constructor above turns the same 30 February
    // 2026 into the 28th.
    EXPECT_EQ(d, 30);
}

TEST(TimeStamp, FileTimeAndTimeTAgree)
{
    // A single std::int64_t is taken as time_t seconds, not as a file time; FromFileTime is the
    // way in for raw counts.
    EXPECT_EQ(CTimeStamp(std::int64_t{0}).GetFileTime(), kUnixEpoch);
    EXPECT_EQ(CTimeStamp(1970, 1, 1, 0, 0, 0, 0).GetFileTime(), kUnixEpoch);
    // Count 0 is thus a real instant as well as the result for unusable input, and the two cannot
    // be told apart by the count.
    EXPECT_EQ(CTimeStamp(1601, 1, 1, 0, 0, 0, 0).GetFileTime(), 0);

    // 2026-03-08 07:00:00 UTC.
    const CTimeStamp t(std::int64_t{1772953200});
    // 1772953200 is 20520 days of 86400 seconds plus 25200 seconds, which is 7 hours.
    EXPECT_EQ(FieldsOf(t), (Fields{2026, 3, 8, 7, 0, 0, 0}));
    EXPECT_EQ(t.ToTimeT(), 1772953200);
    EXPECT_EQ(CTimeStamp(std::int64_t{-86400}).ToTimeT(), -86400);
    // One second before 1970 has to borrow through every field down from the year, without leaving
    // a negative part.
    EXPECT_EQ(FieldsOf(CTimeStamp(std::int64_t{-1})), (Fields{1969, 12, 31, 23, 59, 59, 0}));

    // Leap day and day of week come out of the same arithmetic.
    SYSTEMTIME st;
    ASSERT_TRUE(CTimeStamp(2024, 2, 29, 23, 59, 59, 999).ToSystemTime(st));
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(st.wMilliseconds, 999);
}

TEST(TimeStamp, ValuesThatNameNoInstant)
{
    SYSTEMTIME bad;
    bad.wYear = 2026;
    bad.wMonth = 2;
    bad.wDay = 30;
    // A SYSTEMTIME is not clamped the way separate integers are: 30 February gives 0 here, not the
    // 28th.
    EXPECT_EQ(CTimeStamp(bad).GetFileTime(), 0);
    bad.wMonth = 13;
    // The day is made good again so that month 13 alone causes the second refusal.
    bad.wDay = 1;
    EXPECT_EQ(CTimeStamp(bad).GetFileTime(), 0);

    SYSTEMTIME st;
    // Any nonzero year would do: it shows that a failed ToSystemTime clears the result and does
    // not leave old data in it.
    st.wYear = 7;
    EXPECT_FALSE(CTimeStamp::FromFileTime(-1).ToSystemTime(st));
    EXPECT_EQ(st.wYear, 0);
}

TEST(TimeStamp, ComparisonsAndArithmetic)
{
    const CTimeStamp early(2026, 3, 8, 1, 0, 0, 0);
    const CTimeStamp late(2026, 3, 8, 3, 30, 0, 0);
    const CTimeStampSpan back = early - late;
    // From 03:30 back to 01:00 is -(7200 + 1800) = -9000 seconds; the sign must survive for the
    // addition below to return to early.
    EXPECT_EQ(back.GetCount(), -(2 * 3600 + 1800) * CTimeStampSpan::kPerSecond);
    EXPECT_EQ(late + back, early);
    EXPECT_TRUE(early < late && early <= late && late > early && late >= early && early <= early);
    EXPECT_FALSE(late < early || early > late);

    CTimeStamp t = early;
    t += CTimeStampSpan(1, 0, 0, 0, 0);
    EXPECT_EQ(FieldsOf(t), (Fields{2026, 3, 9, 1, 0, 0, 0}));
    // The arguments are days, hours, minutes, seconds and milliseconds. Taking 1 hour and 1 ms
    // from 01:00 on the 9th crosses midnight to 23:59:59.999 on the 8th.
    t -= CTimeStampSpan(0, 1, 0, 0, 1);
    EXPECT_EQ(FieldsOf(t), (Fields{2026, 3, 8, 23, 59, 59, 999}));
}

TEST(TimeStampSpan, PartsAndTotals)
{
    // Parts may differ in sign and are simply summed: 24 - 1 = 23 hours, or 82,800 seconds of
    // 10,000,000 units.
    EXPECT_EQ(CTimeStampSpan(1, -1, 0, 0, 0).GetCount(), 828'000'000'000LL);
    EXPECT_EQ(CTimeStampSpan(0, 0, 0, 0, 1).GetCount(), 10'000);
    EXPECT_EQ(CTimeStampSpan(-2, 0, 0, 0, 0).GetCount(), -2 * 864'000'000'000LL);

    struct Case {
        std::int64_t count, minutes, seconds;
        std::int32_t milliseconds;
    };
    // Totals are cut toward zero, so -59 seconds is 0 minutes and -9,999 units, just short of a
    // millisecond, is 0 ms. Thirty days are 2,592,000,000 ms, more than 32 bits with a sign can
    // hold, and the expected total wraps to -1,702,967,296.
    const Case cases[] = {
        {CTimeStampSpan(0, 0, 0, -59, 0).GetCount(), 0, -59, -59'000},
        {CTimeStampSpan(0, 0, 0, -60, 0).GetCount(), -1, -60, -60'000},
        {CTimeStampSpan(0, 0, 1, 59, 999).GetCount(), 1, 119, 119'999},
        {-9'999, 0, 0, 0},
        {10'000 * 1000LL * 86'400 * 30, 43'200, 2'592'000, static_cast<std::int32_t>(2'592'000'000LL)},
    };
    for (const Case& c : cases) {
        const CTimeStampSpan span(c.count);
        EXPECT_EQ(span.GetTotalMinutes(), c.minutes) << c.count;
        EXPECT_EQ(span.GetTotalSeconds(), c.seconds) << c.count;
        EXPECT_EQ(span.GetTotalMilliseconds(), c.milliseconds) << c.count;
    }
    EXPECT_TRUE(CTimeStampSpan(1) != CTimeStampSpan(2));
    EXPECT_FALSE(CTimeStampSpan(2) != CTimeStampSpan(2));
}

TEST(TimeStamp, FromAutomationDateKeepsMilliseconds)
{
    struct Case {
        Fields date;
    };
    // An automation date is a floating-point number of days, in which a millisecond is about
    // 0.0000000116, so the conversion has to recover the exact millisecond from an inexact
    // fraction. Before day 0 the number is negative while its fraction still counts forward from
    // midnight.
    const Case cases[] = {
        {{2026, 3, 8, 2, 30, 15, 250}},
        {{2026, 12, 31, 23, 59, 59, 999}},
        {{2026, 7, 1, 12, 0, 0, 500}},
        {{2026, 7, 1, 12, 0, 0, 0}},
        {{1850, 6, 1, 6, 30, 0, 125}}, // before the automation dates' day 0
    };
    for (const Case& c : cases) {
        SYSTEMTIME st;
        st.wYear = static_cast<std::uint16_t>(c.date.year);
        st.wMonth = static_cast<std::uint16_t>(c.date.month);
        st.wDay = static_cast<std::uint16_t>(c.date.day);
        st.wHour = static_cast<std::uint16_t>(c.date.hour);
        st.wMinute = static_cast<std::uint16_t>(c.date.minute);
        st.wSecond = static_cast<std::uint16_t>(c.date.second);
        st.wMilliseconds = static_cast<std::uint16_t>(c.date.ms);
        const COleDateTime date(st);
        // Stops here on a date that was refused, since its time stamp would be 0 and the
        // comparisons below would only mislead.
        ASSERT_EQ(date.GetStatus(), COleDateTime::valid);
        EXPECT_EQ(FieldsOf(CTimeStamp(date)), c.date) << c.date;
        EXPECT_EQ(CTimeStamp(CTimeStamp(date).ToOleDateTime()), CTimeStamp(date)) << c.date;
    }

    // Starts from a good date so that the status alone leads to the 0.
    COleDateTime invalid(2026, 1, 1, 0, 0, 0);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(CTimeStamp(invalid).GetFileTime(), 0);
    COleDateTime null(2026, 1, 1, 0, 0, 0);
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(CTimeStamp(null).GetFileTime(), 0);
    EXPECT_EQ(CTimeStamp(COleDateTime(3e6)).GetFileTime(), 0); // past 9999
}

TEST(TimeStamp, CurrentTimeCanBeFixed)
{
    const CTimeStamp fixed(2026, 1, 15, 12, 0, 0, 0);
    {
        // The fixed time holds while this object lives, hence the inner block.
        CScopedCurrentTimeOverride clock(fixed);
        EXPECT_EQ(CTimeStamp::GetCurrentUniversalTime(), fixed);
    }
    EXPECT_GT(CTimeStamp::GetCurrentUniversalTime().GetYear(), 2000);
}
