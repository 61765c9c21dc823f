#include "core/spectra/date_fields.h"

#include "core/util/number_format.h"

#include <ctime>

namespace date_fields {

int ExpandYear(int year, int month, int day)
{
    return ExpandTwoDigitYear(year, month, day);
}

void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    ClampDateTimeFields(year, month, day, hour, minute, second);
}

namespace {
std::tm BrokenDown(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
} // namespace

int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = BrokenDown(year, month, day, hour, minute, second);
    return static_cast<int64_t>(timegm(&t));
}

int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = BrokenDown(year, month, day, hour, minute, second);
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

} // namespace date_fields
