#include "core/spectra/date_fields.h"

#include <ctime>

namespace date_fields {

int ExpandYear(int year, int month, int day)
{
    if (year >= 1000) return year;
    if (year >= 70) return year + 1900;
    if (year != 0) return year + 2000;
    return (month == 0 && day == 0) ? 0 : 2000;
}

void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    auto clamp = [](int& v, int lo, int hi) { v = v < lo ? lo : (v > hi ? hi : v); };
    clamp(year, 1971, 2037);
    clamp(month, 1, 12);
    clamp(day, 1, 31);
    clamp(hour, 0, 23);
    clamp(minute, 0, 59);
    clamp(second, 0, 59);
    if (year == 1971 && month == 1 && day == 1) day = 2;
}

int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

} // namespace date_fields
