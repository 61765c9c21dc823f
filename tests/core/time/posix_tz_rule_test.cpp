#include "core/time/posix_tz_rule.h"

#include <gtest/gtest.h>

namespace {
struct Expected {
    int bias;
    std::string standardName, daylightName;
    int daylightBias;
    // month, day of week, week, hour, minute of the daylight and the standard date
    int daylight[5];
    int standard[5];
};

void Check(const std::string& text, const Expected& e)
{
    TIME_ZONE_INFORMATION z;
    std::string error;
    ASSERT_TRUE(ParsePosixTimeZoneRule(text, z, error)) << text << ": " << error;
    EXPECT_EQ(z.Bias, e.bias) << text;
    EXPECT_EQ(z.StandardBias, 0) << text;
    EXPECT_EQ(z.DaylightBias, e.daylightBias) << text;
    EXPECT_EQ(TimeZoneNameToUtf8(z.StandardName), e.standardName) << text;
    EXPECT_EQ(TimeZoneNameToUtf8(z.DaylightName), e.daylightName) << text;
    const SYSTEMTIME* dates[2] = {&z.DaylightDate, &z.StandardDate};
    const int* wanted[2] = {e.daylight, e.standard};
    for (int i = 0; i < 2; ++i) {
        const SYSTEMTIME& d = *dates[i];
        EXPECT_EQ(d.wYear, 0) << text;
        EXPECT_EQ((std::vector<int>{d.wMonth, d.wDayOfWeek, d.wDay, d.wHour, d.wMinute}),
                  (std::vector<int>(wanted[i], wanted[i] + 5)))
            << text << (i == 0 ? " daylight" : " standard");
    }
}
} // namespace

TEST(PosixTimeZoneRule, RulesMapOntoTheZoneRecord)
{
    Check("EST5EDT,M3.2.0,M11.1.0", {300, "EST", "EDT", -60, {3, 0, 2, 2, 0}, {11, 0, 1, 2, 0}});
    Check("CET-1CEST,M3.5.0,M10.5.0/3", {-60, "CET", "CEST", -60, {3, 0, 5, 2, 0}, {10, 0, 5, 3, 0}});
    Check("AEST-10AEDT,M10.1.0,M4.1.0/3", {-600, "AEST", "AEDT", -60, {10, 0, 1, 2, 0}, {4, 0, 1, 3, 0}});
    Check("NST3:30NDT,M3.2.0,M11.1.0", {210, "NST", "NDT", -60, {3, 0, 2, 2, 0}, {11, 0, 1, 2, 0}});
    Check("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", {-630, "+1030", "+11", -30, {10, 0, 1, 2, 0}, {4, 0, 1, 2, 0}});
    Check("<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
          {-765, "+1245", "+1345", -60, {9, 0, 5, 2, 45}, {4, 0, 1, 3, 45}});
    // Daylight time behind standard time (winter time as the "daylight" period).
    Check("IST-1GMT0,M10.5.0,M3.5.0/1", {-60, "IST", "GMT", 60, {10, 0, 5, 2, 0}, {3, 0, 5, 1, 0}});
    // Zones without daylight time: both names the standard one, no transition months.
    Check("JST-9", {-540, "JST", "JST", 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    Check("<-03>3", {180, "-03", "-03", 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    Check("UTC0", {0, "UTC", "UTC", 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
}

TEST(PosixTimeZoneRule, TransitionTimesOutsideTheDayMoveTheWeekday)
{
    // Thursday 26:00 is Friday 02:00; Sunday -1:00 is Saturday 23:00; Thursday 50:00 Saturday 02:00.
    Check("IST-2IDT,M3.4.4/26,M10.5.0", {-120, "IST", "IDT", -60, {3, 5, 4, 2, 0}, {10, 0, 5, 2, 0}});
    Check("<-02>2<-01>,M3.5.0/-1,M10.5.0/0", {120, "-02", "-01", -60, {3, 6, 5, 23, 0}, {10, 0, 5, 0, 0}});
    Check("EET-2EEST,M3.4.4/50,M10.4.4/50", {-120, "EET", "EEST", -60, {3, 6, 4, 2, 0}, {10, 6, 4, 2, 0}});
    Check("EET-2EEST,M4.5.5/0,M10.5.4/24", {-120, "EET", "EEST", -60, {4, 5, 5, 0, 0}, {10, 5, 5, 0, 0}});
}

TEST(PosixTimeZoneRule, MalformedOrUnkeepableRulesAreRefused)
{
    const char* const bad[] = {
        "",                       // nothing
        "E5",                     // name too short
        "EST",                    // no offset
        "EST5EDT",                // daylight time without rules
        "EST5EDT,M3.2.0",         // no end
        "EST5EDT,J60,J300",       // day-of-year rules have no place in the record
        "EST5EDT,60,300",         //
        "EST5EDT,M13.2.0,M11.1.0", // month 13
        "EST5EDT,M3.6.0,M11.1.0",  // week 6
        "EST5EDT,M3.2.7,M11.1.0",  // weekday 7
        "EST5EDT,M3.2.0,M11.1.0x", // trailing text
        "<+05-5",                 // unterminated name
    };
    for (const char* text : bad) {
        TIME_ZONE_INFORMATION z;
        z.Bias = 12345;
        std::string error;
        EXPECT_FALSE(ParsePosixTimeZoneRule(text, z, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(z.Bias, 12345) << text; // left as it was
    }
}
