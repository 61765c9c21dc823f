#pragma once
// One zone's rules (the time-zone information record), the placeholder "Unknown Time Zone"
// and the transition dates of a zone's rules in a given year. The zone operations of
// CTimeStamp (IsDaylightTime, ToLocalTime, ToUniversalTime) are implemented here too.

#include "core/time/ole_date_time.h"
#include "core/time/system_time.h"

#include <string>

class CTimeZone {
public:
    // What GetTransitionDate throws for a rule whose month is 0 (no daylight saving); callers
    // test both months first.
    enum ETransitionError { kNoTransitionRule = 1 };

    // The computer's current zone; all zero when it cannot be found.
    CTimeZone();
    explicit CTimeZone(const TIME_ZONE_INFORMATION& information) : m_info(information) {}

    // Replaces the record by the computer's current zone and returns 0 when it has no daylight
    // saving, 1 in standard time, 2 in daylight time now; -1 (record unchanged) when the
    // computer's zone cannot be found.
    int GetCurrent();

    // Bias, names (exactly), all fields of both dates and both biases equal.
    bool operator==(const CTimeZone& other) const;
    bool operator!=(const CTimeZone& other) const { return !(*this == other); }

    const TIME_ZONE_INFORMATION& GetInformation() const { return m_info; }
    TIME_ZONE_INFORMATION& GetInformation() { return m_info; }
    std::string GetStandardName() const { return TimeZoneNameToUtf8(m_info.StandardName); }
    std::string GetDaylightName() const { return TimeZoneNameToUtf8(m_info.DaylightName); }
    // Both transition months are set.
    bool HasDaylightSaving() const { return m_info.StandardDate.wMonth != 0 && m_info.DaylightDate.wMonth != 0; }

    // The date and time of a transition in a year. Throws kNoTransitionRule for month 0. Gives
    // an invalid date for a rule no zone can have (month above 12, day of week above 6, hour
    // above 23 ...: only a damaged stored record holds one) and for a date that cannot be
    // formed in that year.
    static COleDateTime GetTransitionDate(const SYSTEMTIME& rule, int year);
    // Start of daylight time, in local standard time.
    COleDateTime GetDaylightStart(int year) const;
    // End of daylight time, in local standard time (the standard date plus the daylight bias).
    COleDateTime GetStandardStart(int year) const;

private:
    TIME_ZONE_INFORMATION m_info;
};

// The placeholder zone for data whose zone is unknown: bias 0, no daylight saving, both names
// "Unknown Time Zone".
class CUnknownTimeZone {
public:
    CUnknownTimeZone();
    virtual ~CUnknownTimeZone() = default;
    const CTimeZone& GetZone() const { return m_zone; }

private:
    CTimeZone m_zone;
};

// The one CUnknownTimeZone's zone, built on the first call.
const CTimeZone& GetUnknownTimeZone();
