#pragma once
// Zones built in the tests, so that nothing depends on the machine's zone files or setting.

#include "core/time/time_zone.h"

inline SYSTEMTIME WeekdayRule(int month, int dayOfWeek, int week, int hour, int minute = 0)
{
    SYSTEMTIME st;
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    st.wDay = static_cast<std::uint16_t>(week);
    st.wHour = static_cast<std::uint16_t>(hour);
    st.wMinute = static_cast<std::uint16_t>(minute);
    return st;
}

inline TIME_ZONE_INFORMATION MakeZone(int bias, const char* standardName, const char* daylightName,
                                      SYSTEMTIME daylightDate = {}, SYSTEMTIME standardDate = {},
                                      int daylightBias = -60)
{
    TIME_ZONE_INFORMATION z;
    z.Bias = bias;
    SetTimeZoneName(z.StandardName, standardName);
    SetTimeZoneName(z.DaylightName, daylightName);
    z.DaylightDate = daylightDate;
    z.StandardDate = standardDate;
    z.DaylightBias = daylightDate.wMonth ? daylightBias : 0;
    return z;
}

// Daylight time from the second Sunday of March, 02:00, to the first Sunday of November, 02:00.
inline CTimeZone EasternZone()
{
    return CTimeZone(MakeZone(300, "EST", "EDT", WeekdayRule(3, 0, 2, 2), WeekdayRule(11, 0, 1, 2)));
}

// Southern hemisphere: daylight time from the first Sunday of October to the first Sunday of April.
inline CTimeZone SydneyZone()
{
    return CTimeZone(MakeZone(-600, "AEST", "AEDT", WeekdayRule(10, 0, 1, 2), WeekdayRule(4, 0, 1, 3)));
}

// Central Europe: last Sunday of March 02:00 to last Sunday of October 03:00.
inline CTimeZone CentralEuropeZone()
{
    return CTimeZone(MakeZone(-60, "CET", "CEST", WeekdayRule(3, 0, 5, 2), WeekdayRule(10, 0, 5, 3)));
}

inline CTimeZone UtcZone()
{
    return CTimeZone(MakeZone(0, "UTC", "UTC"));
}
