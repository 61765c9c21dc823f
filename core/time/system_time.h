#pragma once
// The broken-down time and the time-zone information record the station's time code is built
// on, with the calendar arithmetic behind them. Field names and meanings follow the classic
// desktop records so that stored rules keep their layout:
//  - SYSTEMTIME: year, month 1-12, day of week 0-6 (0 = Sunday), day 1-31, hour, minute,
//    second, millisecond; in a transition rule (see TIME_ZONE_INFORMATION) year 0 means "every
//    year" and day 1-5 picks the n-th (5 = last) occurrence of the day of week in the month.
//  - TIME_ZONE_INFORMATION: UTC = local standard time + Bias (minutes); StandardBias and
//    DaylightBias are added to Bias in standard and daylight time; a transition month of 0
//    means the zone has no daylight saving. Names are UTF-16, at most 31 characters + NUL.

#include <cstdint>
#include <string>

struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    bool operator==(const SYSTEMTIME&) const = default;
};

constexpr int kTimeZoneNameLength = 32; // characters including the terminating NUL

struct TIME_ZONE_INFORMATION {
    std::int32_t Bias = 0;
    char16_t StandardName[kTimeZoneNameLength] = {};
    SYSTEMTIME StandardDate;
    std::int32_t StandardBias = 0;
    char16_t DaylightName[kTimeZoneNameLength] = {};
    SYSTEMTIME DaylightDate;
    std::int32_t DaylightBias = 0;
};

// Name fields <-> UTF-8 (our 8-bit text everywhere). Storing truncates at 31 characters and
// returns false when it had to.
std::string TimeZoneNameToUtf8(const char16_t (&name)[kTimeZoneNameLength]);
bool SetTimeZoneName(char16_t (&name)[kTimeZoneNameLength], const std::string& utf8);
// Exact comparison of two name fields up to their NUL (or their full width).
bool SameTimeZoneNames(const char16_t (&a)[kTimeZoneNameLength], const char16_t (&b)[kTimeZoneNameLength]);

// UTF-8 <-> UTF-16; ill-formed input bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

// Calendar arithmetic on the proleptic Gregorian calendar.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 0 for a month outside 1-12
// Days since 1 January 1970 of a civil date (any month/day values inside their ranges).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);
// 0 = Sunday.
int DayOfWeekFromDays(std::int64_t days);

// 100-ns units.
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 600'000'000;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// Days from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;

// A broken-down time of these fields (day of week 0), each cut to its 16 bits.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// The conversions between broken-down times and file times (100-ns units since 1601-01-01).
// SystemTimeToFileTime fails on a field outside its range (year 1601-30827, day beyond the
// end of its month, ...); FileTimeToSystemTime fails on a negative file time. The day of week
// is ignored on input and filled in on output.
bool SystemTimeToFileTime(const SYSTEMTIME& st, std::int64_t& fileTime);
bool FileTimeToSystemTime(std::int64_t fileTime, SYSTEMTIME& st);
