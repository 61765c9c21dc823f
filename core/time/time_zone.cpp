/*
 * Moves time stamps between UTC and a zone's wall clock. ToLocalTime subtracts an offset chosen by
 * IsDaylightTime, which works out both transition dates for the year and compares them with the
 * instant in local standard time. ToUniversalTime tries the standard offset first and checks it by
 * going back through ToLocalTime. GetTransitionDate throws for a rule without a month, so
 * HasDaylightSaving has to be asked first.
 */
#include "core/time/time_zone.h"

#include "core/time/computer_time_zone.h"
#include "core/time/time_stamp.h"

#include <cstring>

namespace {

COleDateTime Invalid()
{
    COleDateTime date;
    date.SetStatus(COleDateTime::invalid);
    return date;
}

CTimeStampSpan Minutes(std::int64_t minutes)
{
    return CTimeStampSpan(minutes * CTimeStampSpan::kPerMinute);
}
} // namespace

CTimeZone::CTimeZone()
{
    GetComputerTimeZoneInformation(m_info);
}

// Returns -1 when the computer's zone cannot be read (the zone held so far then stays), 0 for a
// zone without daylight time, 1 in standard and 2 in daylight time.
int CTimeZone::GetCurrent()
{
    TIME_ZONE_INFORMATION info;
    if (!GetComputerTimeZoneInformation(info)) return -1;
    m_info = info;
    if (!HasDaylightSaving()) return 0;
    return CTimeStamp::GetCurrentUniversalTime().IsDaylightTime(*this) ? 2 : 1;
}

bool CTimeZone::operator==(const CTimeZone& other) const
{
    const TIME_ZONE_INFORMATION& a = m_info;
    const TIME_ZONE_INFORMATION& b = other.m_info;
    return a.Bias == b.Bias && SameTimeZoneNames(a.StandardName, b.StandardName) && a.StandardDate == b.StandardDate &&
           a.StandardBias == b.StandardBias && SameTimeZoneNames(a.DaylightName, b.DaylightName) &&
           a.DaylightDate == b.DaylightDate && a.DaylightBias == b.DaylightBias;
}

COleDateTime CTimeZone::GetTransitionDate(const SYSTEMTIME& rule, int year)
{
    if (rule.wMonth == 0) throw kNoTransitionRule;
    // A rule no zone has: there is no date to find (a search by weekday would never end).
    if (rule.wMonth > 12 || rule.wHour > 23 || rule.wMinute > 59 || rule.wSecond > 59) return Invalid();
    // A rule with a year holds a day of the month in wDay; the date is still built in the year
    // asked for.
    if (rule.wYear != 0) return COleDateTime(year, rule.wMonth, rule.wDay, rule.wHour, rule.wMinute, rule.wSecond);
    if (rule.wDayOfWeek > 6 || year < 100 || year > 9999) return Invalid();

    const int month = rule.wMonth;
    if (rule.wDay >= 5) {
        // The last such weekday of the month.
        const int last = DaysInMonth(year, month);
        const int lastWeekday = DayOfWeekFromDays(DaysFromCivil(year, month, last));
        // Last Sunday of October 2024: the 31st is a Thursday (4), so back is 4 and the date is
        // the 27th.
        const int back = (lastWeekday - rule.wDayOfWeek + 7) % 7;
        return COleDateTime(year, month, last - back, rule.wHour, rule.wMinute, rule.wSecond);
    }
    const int firstWeekday = DayOfWeekFromDays(DaysFromCivil(year, month, 1));
    // Second Sunday of March 2024: the 1st is a Friday (5), so first is 1 + 2 = 3, and one more
    // week gives the 10th.
    const int first = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7;
    const COleDateTime firstOccurrence(year, month, first, rule.wHour, rule.wMinute, rule.wSecond);
    return firstOccurrence + (rule.wDay * 7 - 7);
}

COleDateTime CTimeZone::GetDaylightStart(int year) const
{
    return GetTransitionDate(m_info.DaylightDate, year);
}

COleDateTime CTimeZone::GetStandardStart(int year) const
{
    // The rule gives this moment in daylight time; a DaylightBias of -60 turns 02:00 into 01:00
    // standard time, the clock IsDaylightTime compares on.
    return GetTransitionDate(m_info.StandardDate, year) + m_info.DaylightBias / 1440.0;
}

CUnknownTimeZone::CUnknownTimeZone() : m_zone(TIME_ZONE_INFORMATION{})
{
    SetTimeZoneName(m_zone.GetInformation().StandardName, "Unknown Time Zone");
    SetTimeZoneName(m_zone.GetInformation().DaylightName, "Unknown Time Zone");
}

const CTimeZone& GetUnknownTimeZone()
{
    static const CUnknownTimeZone unknown;
    return unknown.GetZone();
}

bool CTimeStamp::IsDaylightTime(const CTimeZone& zone) const
{
    if (!zone.HasDaylightSaving()) return false;
    const TIME_ZONE_INFORMATION& info = zone.GetInformation();
    const CTimeStamp standard = *this - Minutes(info.Bias);
    // The year must be the local one: with a Bias of 300, 02:00 UTC on 1 January 2024 is still 31
    // December 2023.
    const int year = standard.GetYear();
    const COleDateTime daylightStart = zone.GetDaylightStart(year);
    const COleDateTime standardStart = zone.GetStandardStart(year);
    // Rules that give no date in this year (a damaged record) mean no daylight saving.
    if (daylightStart.GetStatus() != COleDateTime::valid || standardStart.GetStatus() != COleDateTime::valid)
        return false;
    const CTimeStamp d(daylightStart);
    const CTimeStamp e(standardStart);
    if (d < e) return d <= standard && standard < e;
    // Daylight time that starts in October and ends in April spans New Year, so both ends of the
    // year count as daylight.
    return standard < e || standard >= d;
}

CTimeStamp CTimeStamp::ToLocalTime(const CTimeZone& zone) const
{
    const TIME_ZONE_INFORMATION& info = zone.GetInformation();
    const std::int64_t extra = IsDaylightTime(zone) ? info.DaylightBias : info.StandardBias;
    return *this - Minutes(std::int64_t{info.Bias} + extra);
}

CTimeStamp CTimeStamp::ToUniversalTime(const CTimeZone& zone) const
{
    const TIME_ZONE_INFORMATION& info = zone.GetInformation();
    CTimeStamp universal = *this + Minutes(std::int64_t{info.Bias} + info.StandardBias);
    if (zone.HasDaylightSaving()) {
        // A wall clock the standard offset does not reproduce is read as daylight time. The
        // hour repeated at the end of daylight time thus gives its second (standard) instant,
        // and a clock reading inside the skipped hour the instant of the daylight offset.
        const CTimeStampSpan difference = universal.ToLocalTime(zone) - *this;
        // With Bias 300 and DaylightBias -60, 12:00 in July is first read as 17:00 UTC, which
        // shows as 13:00; the 60 minutes of difference lead to 16:00 UTC instead.
        if (difference.GetTotalMinutes() != 0)
            universal = *this + Minutes(std::int64_t{info.Bias} + info.DaylightBias);
    }
    return universal;
}
