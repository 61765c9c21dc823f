/*
 * Turns calendar fields, seconds since 1970, automation dates and the system clock into tick
 * counts, and counts back into the first three. The constructors from a broken-down time or from
 * seconds leave the count at 0 when the input is out of range, whereas a raw count is not checked
 * until ToSystemTime has to break it down. Both current-time functions read the clock at one
 * place, where a program-wide override takes precedence.
 */
#include "core/time/time_stamp.h"

#include "core/time/ole_date_time.h"
#include "core/time/time_zone.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace {
// Built on first use, so an override can be set even while other static objects are being
// constructed.
std::optional<CTimeStamp>& ClockOverride()
{
    static std::optional<CTimeStamp> value;
    return value;
}
} // namespace

CTimeStampSpan::CTimeStampSpan(std::int64_t days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
                               std::int64_t milliseconds)
    : m_count(((days * kSecondsPerDay + hours * 3600 + minutes * 60 + seconds) * 1000 + milliseconds) *
              kPerMillisecond)
{
}

CTimeStamp::CTimeStamp(const SYSTEMTIME& st)
{
    std::int64_t value = 0;
    if (SystemTimeToFileTime(st, value)) m_value = value;
}

CTimeStamp::CTimeStamp(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    ClampTimeStampFields(year, month, day, hour, minute, second, millisecond);
    // The month is already clamped to 1-12 here, so DaysInMonth cannot return 0; 31 February 2023
    // becomes the 28th.
    day = std::min(day, DaysInMonth(year, month));
    *this = CTimeStamp(MakeSystemTime(year, month, day, hour, minute, second, millisecond));
}

CTimeStamp::CTimeStamp(std::int64_t timeT)
{
    // 1 January 1601 and 1 January 30828, in seconds since 1970.
    constexpr std::int64_t kFirst = -kDaysFrom1601To1970 * 86'400;
    static const std::int64_t kEnd = DaysFromCivil(30828, 1, 1) * 86'400;
    // The range test precedes the multiplication, which could otherwise overflow. A timeT of 0
    // gives 11,644,473,600 seconds, 1 January 1970 counted from 1601.
    if (timeT >= kFirst && timeT < kEnd) m_value = (timeT - kFirst) * kTicksPerSecond;
}

CTimeStamp::CTimeStamp(const COleDateTime& date)
{
    SYSTEMTIME st;
    if (date.GetStatus() != COleDateTime::valid || !date.GetAsSystemTime(st)) return;
    const CTimeStamp whole(st);
    SYSTEMTIME back;
    if (!whole.ToSystemTime(back)) return;
    const COleDateTime wholeDate(back);
    // The milliseconds the system conversion rounded away. Rounded to the nearest millisecond:
    // the day fraction cannot hold them exactly, and truncation would lose one now and then.
    const auto ms = static_cast<std::int64_t>(std::llround((date - wholeDate) * 86'400'000.0));
    *this = whole + CTimeStampSpan(0, 0, 0, 0, ms);
}

// Takes any count, negative ones included; the + and - operators build their results here.
CTimeStamp CTimeStamp::FromFileTime(std::int64_t fileTime)
{
    CTimeStamp t;
    t.m_value = fileTime;
    return t;
}

CTimeStamp CTimeStamp::GetCurrentUniversalTime()
{
    if (ClockOverride()) return *ClockOverride();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(now);
    return FromFileTime(ticks.count() + kDaysFrom1601To1970 * kTicksPerDay);
}

CTimeStamp CTimeStamp::GetCurrentLocalTime()
{
    // The result is a wall clock with no mark that says so; converting it to local time again
    // would shift it twice.
    return GetCurrentUniversalTime().ToLocalTime(CTimeZone());
}

void CTimeStamp::ClampTimeStampFields(int& year, int& month, int& day, int& hour, int& minute, int& second,
                                      int& millisecond)
{
    year = std::clamp(year, 1601, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    millisecond = std::clamp(millisecond, 0, 999);
}

bool CTimeStamp::ToSystemTime(SYSTEMTIME& st) const
{
    if (FileTimeToSystemTime(m_value, st)) return true;
    // FileTimeToSystemTime leaves st alone when it fails, so it is cleared here; the getters below
    // rely on that to return 0.
    st = SYSTEMTIME{};
    return false;
}

int CTimeStamp::GetYear() const { SYSTEMTIME st; ToSystemTime(st); return st.wYear; }
int CTimeStamp::GetMonth() const { SYSTEMTIME st; ToSystemTime(st); return st.wMonth; }
int CTimeStamp::GetDay() const { SYSTEMTIME st; ToSystemTime(st); return st.wDay; }
int CTimeStamp::GetHour() const { SYSTEMTIME st; ToSystemTime(st); return st.wHour; }
int CTimeStamp::GetMinute() const { SYSTEMTIME st; ToSystemTime(st); return st.wMinute; }
int CTimeStamp::GetSecond() const { SYSTEMTIME st; ToSystemTime(st); return st.wSecond; }
int CTimeStamp::GetMillisecond() const { SYSTEMTIME st; ToSystemTime(st); return st.wMilliseconds; }

std::int64_t CTimeStamp::ToTimeT() const
{
    const std::int64_t ticks = m_value - kDaysFrom1601To1970 * kTicksPerDay;
    std::int64_t seconds = ticks / kTicksPerSecond;
    // Division truncates toward zero: one tick before 1970 gives 0 with a negative remainder, and
    // this step makes it -1.
    if (ticks % kTicksPerSecond < 0) --seconds;
    return seconds;
}

COleDateTime CTimeStamp::ToOleDateTime() const
{
    SYSTEMTIME st;
    if (!ToSystemTime(st)) {
        COleDateTime bad;
        bad.SetStatus(COleDateTime::invalid);
        return bad;
    }
    return COleDateTime(st);
}

CScopedCurrentTimeOverride::CScopedCurrentTimeOverride(CTimeStamp utcNow)
    : m_hadPrevious(ClockOverride().has_value()), m_previous(ClockOverride().value_or(CTimeStamp()))
{
    // The previous override was saved above before being replaced here, so nested overrides must
    // end in reverse order of creation.
    ClockOverride() = utcNow;
}

CScopedCurrentTimeOverride::~CScopedCurrentTimeOverride()
{
    // m_previous alone cannot tell an earlier override of 0 from none at all; the flag decides.
    if (m_hadPrevious)
        ClockOverride() = m_previous;
    else
        ClockOverride().reset();
}
