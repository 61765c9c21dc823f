#pragma once
// Seconds since 1970 of calendar fields, read as UTC or as the computer's local time: the
// times tests expect files and logs to show.

#include <cstdint>
#include <ctime>

inline std::int64_t CalendarSeconds(bool local, int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_sec = second;
    t.tm_min = minute;
    t.tm_hour = hour;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(local ? std::mktime(&t) : timegm(&t));
}

inline std::int64_t UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return CalendarSeconds(false, year, month, day, hour, minute, second);
}

inline std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return CalendarSeconds(true, year, month, day, hour, minute, second);
}
