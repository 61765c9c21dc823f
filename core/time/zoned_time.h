#pragma once
// A UTC instant with the zone in which it is shown, and the conversions of time_t values
// between the computer's clock, a zone's wall clock and UTC.

#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"

#include <cstdint>
#include <string>

class CZonedTime {
public:
    // Now, in the computer's zone.
    CZonedTime();
    // Seconds since 1970 (UTC).
    CZonedTime(std::int64_t timeT, const CTimeZone& zone);
    // With isUtc false the time is the zone's wall clock.
    CZonedTime(const SYSTEMTIME& st, const CTimeZone& zone, bool isUtc);
    CZonedTime(const CTimeStamp& time, const CTimeZone& zone, bool isUtc);
    // The zone's wall clock, fields used as given (no clamping; a date that does not exist gives
    // the time stamp 0).
    CZonedTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
               const CTimeZone& zone);

    CZonedTime operator+(const CTimeStampSpan& span) const;
    CZonedTime& operator+=(const CTimeStampSpan& span);
    CZonedTime& operator-=(const CTimeStampSpan& span);
    CTimeStampSpan operator-(const CZonedTime& other) const { return m_time - other.m_time; }

    bool operator==(const CZonedTime& other) const { return m_time == other.m_time; }
    bool operator!=(const CZonedTime& other) const { return m_time != other.m_time; }
    bool operator<(const CZonedTime& other) const { return m_time < other.m_time; }
    bool operator<=(const CZonedTime& other) const { return m_time <= other.m_time; }
    bool operator>(const CZonedTime& other) const { return m_time > other.m_time; }
    bool operator>=(const CZonedTime& other) const { return m_time >= other.m_time; }

    CTimeZone GetTimeZone() const { return m_zone; }
    // The instant (UTC) and the zone's wall clock at it.
    const CTimeStamp& GetTime() const { return m_time; }
    CTimeStamp GetLocalTime() const { return m_time.ToLocalTime(m_zone); }
    int GetYear() const { return GetLocalTime().GetYear(); }
    int GetMonth() const { return GetLocalTime().GetMonth(); }
    int GetDay() const { return GetLocalTime().GetDay(); }
    // The zone's current name: the daylight name in daylight time, else the standard name.
    std::string GetZoneName() const;

    // The wall clock formatted with strftime codes; "%z", "%#z", "%Z" and "%#Z" each insert the
    // zone's current name (at most 31 bytes); "%c" and "%#c" give the station's own form
    // "%m/%d/%y %H:%M:%S" whatever the machine's locale. "Invalid DateTime" for a time that
    // cannot be shown.
    std::string Format(const std::string& pattern) const;

private:
    CTimeStamp m_time;
    CTimeZone m_zone;
};

// The run-time library's local-time calls on the computer's zone as this program sees it (so
// that tests can fix it): the time_t at which the computer's clock shows these fields (as
// mktime, daylight saving decided by the zone's rules; fields out of range are clamped as
// CTimeStamp's field constructor does, and a skipped wall clock resolves as
// CTimeStamp::ToUniversalTime does), and the computer's clock at t (as localtime).
std::int64_t ComputerLocalFieldsToTimeT(int year, int month, int day, int hour, int minute, int second);
CTimeStamp ComputerLocalTimeOf(std::int64_t t);

// t moved by the computer's own offset from UTC at that wall time (what the computer's clock
// shows at t, as a time_t).
std::int64_t ConvertUtcToComputerLocal(std::int64_t t);
// t is a computer-local time value whose local breakdown is a wall clock of the zone: the UTC
// time_t at which the zone shows that wall clock. A wall clock inside the hour skipped at the
// start of daylight time or repeated at its end resolves as CTimeStamp::ToUniversalTime does.
std::int64_t ConvertZoneWallClockToUtc(std::int64_t t, const CTimeZone& zone);
