/*
 * Converts between calendar fields and automation dates, and does date arithmetic and formatting.
 * Automation dates run unevenly below zero, so the code goes through a continuous day count for
 * arithmetic and for breaking a date down, and converts back before storing. Reading a field,
 * filling a SYSTEMTIME and formatting share one breakdown, so they agree on the rounded second.
 * The status travels with the value and is checked before a date is broken down.
 */
#include "core/time/ole_date_time.h"

#include <cmath>
#include <ctime>
#include <vector>

namespace {
// Days from 30 December 1899 to 1 January 1970.
constexpr double kOleEpochTo1970 = 25'569.0;
// 1 January 100 and the end of 31 December 9999 as automation dates.
constexpr double kMinDate = -657'434.0;
// Exclusive bound: this is 1 January 10000 00:00.
constexpr double kMaxDate = 2'958'466.0;

// Filled only when Break returns true. dayOfWeek counts from Sunday = 0 and dayOfYear from 0, as
// std::tm expects.
struct Broken {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

// Rounded to the nearest second, as the library breaks dates down.
bool Break(double oleDate, Broken& out)
{
    // Written as a negated range test so that NaN is refused too.
    if (!(oleDate >= kMinDate && oleDate < kMaxDate)) return false;
    // Rounding has to happen on the continuous scale: -1.25 becomes -0.75 days, or -64800 seconds.
    const double linear = OleDateToLinearDays(oleDate);
    const auto totalSeconds = static_cast<std::int64_t>(std::llround(linear * 86'400.0));
    std::int64_t days = totalSeconds / 86'400;
    std::int64_t secs = totalSeconds % 86'400;
    // Integer division truncates toward zero, so negative remainders are moved into the day
    // before: -64800 seconds become day -1 and 21600 seconds, which is 06:00.
    if (secs < 0) { secs += 86'400; --days; }
    const std::int64_t unixDays = days - static_cast<std::int64_t>(kOleEpochTo1970);
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(unixDays, y, m, d);
    // Rounding can carry the last half second of 9999 into the year 10000.
    if (y < 100 || y > 9999) return false;
    out.year = static_cast<int>(y);
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    out.dayOfWeek = DayOfWeekFromDays(unixDays);
    out.dayOfYear = static_cast<int>(unixDays - DaysFromCivil(y, 1, 1));
    return true;
}

// The order matters: DaysInMonth is called only after year and month have passed their checks.
bool FieldsValid(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

double LinearFromFields(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // DaysFromCivil counts from 1970, so noon on 1 January 1970 gives 0 + 25569 + 0.5.
    const double days = static_cast<double>(DaysFromCivil(year, month, day)) + kOleEpochTo1970;
    return days + ((hour * 60.0 + minute) * 60.0 + second + millisecond / 1000.0) / 86'400.0;
}
} // namespace

double OleDateToLinearDays(double oleDate)
{
    if (oleDate >= 0) return oleDate;
    // ceil finds the whole day, and the distance from it is the time of day: -1.25 gives -1 + 0.25
    // = -0.75. Values between -1 and 0 name the same times as their positive counterparts.
    const double whole = std::ceil(oleDate);
    return whole + (whole - oleDate);
}

double LinearDaysToOleDate(double days)
{
    if (days >= 0) return days;
    // The reverse step: -0.75 has floor -1 and fraction 0.25, so it becomes -1.25. No result lies
    // between -1 and 0.
    const double whole = std::floor(days);
    const double fraction = days - whole;
    return fraction == 0 ? whole : whole - fraction;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    // The weekday in st is not checked or used. On failure the day count keeps its default 0.
    if (!FieldsValid(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond) || st.wMilliseconds > 999) {
        m_status = invalid;
        return;
    }
    // The milliseconds stay in the day count, but reading the date back rounds them: 12:00:59.700
    // reads as 12:01:00.
    m_dt = LinearDaysToOleDate(
        LinearFromFields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!FieldsValid(year, month, day, hour, minute, second)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    m_dt = LinearDaysToOleDate(LinearFromFields(year, month, day, hour, minute, second, 0));
    // Needed because the object may still carry an invalid or null status from earlier use.
    m_status = valid;
    return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    Broken b;
    if (m_status != valid || !Break(m_dt, b)) return false;
    // st is written only after the breakdown succeeded. Its milliseconds stay 0, as the date was
    // rounded to a second.
    st = SYSTEMTIME{};
    st.wYear = static_cast<std::uint16_t>(b.year);
    st.wMonth = static_cast<std::uint16_t>(b.month);
    st.wDayOfWeek = static_cast<std::uint16_t>(b.dayOfWeek);
    st.wDay = static_cast<std::uint16_t>(b.day);
    st.wHour = static_cast<std::uint16_t>(b.hour);
    st.wMinute = static_cast<std::uint16_t>(b.minute);
    st.wSecond = static_cast<std::uint16_t>(b.second);
    return true;
}

// Each getter breaks the date down anew, and b is read only when that succeeded. Rounding carries
// through all fields: 23:59:59.7 gives hour 0 of the next day.
int COleDateTime::GetYear() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.year : -1; }
int COleDateTime::GetMonth() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.month : -1; }
int COleDateTime::GetDay() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.day : -1; }
int COleDateTime::GetHour() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.hour : -1; }
int COleDateTime::GetMinute() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.minute : -1; }
int COleDateTime::GetSecond() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.second : -1; }
int COleDateTime::GetDayOfWeek() const { Broken b; return m_status == valid && Break(m_dt, b) ? b.dayOfWeek : -1; }

COleDateTime COleDateTime::operator+(double days) const
{
    COleDateTime result(LinearDaysToOleDate(OleDateToLinearDays(m_dt) + days));
    // An invalid or null date keeps its status through the addition; a valid one becomes invalid
    // when the sum leaves the range or is NaN.
    result.m_status = m_status;
    if (m_status == valid && !(result.m_dt >= kMinDate && result.m_dt < kMaxDate)) result.m_status = invalid;
    return result;
}

double COleDateTime::operator-(const COleDateTime& other) const
{
    // From -1.25 to 0.25 is one day on the continuous scale, where plain subtraction would give
    // 1.5. Neither status is looked at.
    return OleDateToLinearDays(m_dt) - OleDateToLinearDays(other.m_dt);
}

std::string COleDateTime::Format(const std::string& pattern) const
{
    Broken b;
    // Tested before the empty pattern, so an invalid date gives this text for any pattern.
    if (m_status != valid || !Break(m_dt, b)) return "Invalid DateTime";
    if (pattern.empty()) return {};
    std::tm tm{};
    // strftime reads these fields as given and normalizes nothing, so weekday and day of year are
    // filled in as well. Years before 1900 give a negative tm_year.
    tm.tm_year = b.year - 1900;
    tm.tm_mon = b.month - 1;
    tm.tm_mday = b.day;
    tm.tm_hour = b.hour;
    tm.tm_min = b.minute;
    tm.tm_sec = b.second;
    tm.tm_wday = b.dayOfWeek;
    tm.tm_yday = b.dayOfYear;
    tm.tm_isdst = 0;
    // strftime gives 0 both for an empty result and for a buffer too small: grow a few times.
    for (std::size_t size = pattern.size() * 8 + 64; size <= (1u << 20); size *= 4) {
        std::vector<char> buffer(size);
        const std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
        // A pattern whose result really is empty runs through all the sizes and ends at the empty
        // return below.
        if (n > 0) return std::string(buffer.data(), n);
    }
    return {};
}
