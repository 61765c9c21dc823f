// The time zone recorded with the data: the packed zone record and the zone's name.

#include "core/spectra/recorded_time_zone.h"

#include "core/spectra/fixed_text.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/time/time_zone_database.h"
#include "core/time/time_zone_rule.h"
#include "platform/user_report.h"

#include <ctime>

namespace {
// The name follows the daylight state at the moment of the call, so the same zone can be stored
// under its standard name in one season and its daylight name in another.
std::string CurrentNameOf(const CTimeZone& zone)
{
    const bool daylight = CTimeStamp::GetCurrentUniversalTime().IsDaylightTime(zone);
    return daylight ? zone.GetDaylightName() : zone.GetStandardName();
}
} // namespace

// The record starts zeroed, so HasValidTimeZoneRecord is false until a zone is set.
CRecordedTimeZone::CRecordedTimeZone() : m_firstFrameTime(static_cast<int64_t>(std::time(nullptr))) {}

void CRecordedTimeZone::SetTimeZoneName(const std::string& name) { m_timeZoneName = CutToFieldWidth(name, 32); }

bool CRecordedTimeZone::GetTimeZoneInformation(CTimeZone& zone) const
{
    // Without a name even a valid record is not used.
    if (m_timeZoneName.empty()) return false;
    if (HasValidTimeZoneRecord()) {
        CTimeZoneRule rule;
        // A damaged record (rules no zone can have) is not used; the name lookup decides.
        if (rule.Read(m_originalTimeZone.data())) {
            zone = CTimeZone(rule.ToTimeZoneInformation(m_timeZoneName));
            return true;
        }
    }
    // The caller's zone is assigned only once the lookup has succeeded; on false it keeps its
    // value.
    TIME_ZONE_INFORMATION found;
    if (!FindTimeZoneByName(m_timeZoneName, found)) return false;
    zone = CTimeZone(found);
    return true;
}

bool CRecordedTimeZone::HasUsableTimeZone() const
{
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    return GetTimeZoneInformation(zone);
}

void CRecordedTimeZone::SetTimeZoneNameFromSystem()
{
    SetTimeZoneNameFrom(CTimeZone());
}

// Changes the name only. A record that is still valid goes on supplying the rules, now under the
// new name.
void CRecordedTimeZone::SetTimeZoneNameFrom(const CTimeZone& zone)
{
    SetTimeZoneName(CurrentNameOf(zone));
}

void CRecordedTimeZone::SetTimeZone(const CTimeZone& zone)
{
    // The name must be set first, because the rule below is built with m_timeZoneName, already cut
    // to 32 characters.
    SetTimeZoneNameFrom(zone);
    CTimeZoneRule rule;
    rule.FromTimeZoneInformation(zone.GetInformation(), m_timeZoneName);
    rule.Write(m_originalTimeZone.data());
}

void CRecordedTimeZone::SetTimeZoneFromSystem(CUserReport& report)
{
    // The name is set before the zone is asked for and survives a failure, so
    // GetTimeZoneInformation can still find a zone by name after the record is cleared.
    SetTimeZoneNameFromSystem();
    CTimeZone zone;
    if (zone.GetCurrent() < 0) {
        report.Box("Unexpected failure of GetTimeZoneInformation API.");
        m_originalTimeZone.fill(0); // a cleared record: no zone associated
        return;
    }
    CTimeZoneRule rule;
    rule.FromTimeZoneInformation(zone.GetInformation(), m_timeZoneName);
    rule.Write(m_originalTimeZone.data());
}

void CRecordedTimeZone::SetUnknownTimeZone()
{
    SetTimeZone(GetUnknownTimeZone());
}
