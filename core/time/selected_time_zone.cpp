// The selection keeps its own settings section ("SelectedTimeZone", per user): it is the user's
// standing choice, read when the selection is made and written when the user changes it; the
// main frame owns one and hands it to whoever converts a time.
#include "core/time/selected_time_zone.h"

#include "core/time/computer_time_zone.h"
#include "core/time/time_zone_database.h"
#include "platform/settings_store.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {
const char* const kSection = "SelectedTimeZone";
const char* const kSource = "TimeZoneSource";
const char* const kUnassociatedSource = "UnassociatedTimeZoneSource";
const char* const kDisplayName = "SelectedTimeZoneDisplayName";
const char* const kUnassociatedDisplayName = "SelectedUnassociatedTimeZoneDisplayName";

// Replaces the zone by the named one when that name is found.
void ReadZone(const char* entry, CTimeZone& zone)
{
    const std::string name = GetProfileString(kSection, entry, "");
    TIME_ZONE_INFORMATION found;
    if (!name.empty() && FindTimeZoneByName(name, found)) zone = CTimeZone(found);
}

// No clock on Earth is more than 26 hours from UTC: a larger gap between the first scan's time
// and its clock reading is a damaged time, not a zone.
constexpr std::int64_t kLargestZoneCorrectionHours = 26;

// Said once for each data (the zone is asked for at every drawing of a view).
void RefuseZoneCorrection(const CDataTimeZoneInfo& data, std::int64_t hours, const CSelectedTimeZone::Tell& tell)
{
    static std::mutex guard;
    static std::set<std::pair<std::int64_t, std::int64_t>> told;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!told.insert({data.firstFrameTime, data.collectionTime}).second) return;
    }
    tell("The data holds no time zone, and the time of its first scan is " + std::to_string(hours) +
                " hours from its collection time; no zone is that far from UTC. Its times are shown without a "
                "correction for the zone it was collected in.");
}

void WriteZone(const char* entry, const CTimeZone& zone)
{
    std::string name;
    if (FindTimeZoneName(zone.GetInformation(), name)) WriteProfileString(kSection, entry, name);
}
} // namespace

CSelectedTimeZone::CSelectedTimeZone(Tell tell) : m_tell(std::move(tell))
{
    if (!m_tell)
        m_tell = [](const std::string& text) {
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        };
    // The three zones start as the computer's zone (all zero when it cannot be found).
    m_specified = m_computer;
    m_specifiedUnassociated = m_computer;
    m_source = GetProfileInt(kSection, kSource, kAssociated);
    m_unassociatedSource = GetProfileInt(kSection, kUnassociatedSource, kComputer);
    ReadZone(kDisplayName, m_specified);
    ReadZone(kUnassociatedDisplayName, m_specifiedUnassociated);
}

void CSelectedTimeZone::GetTimeZoneFor(CTimeZone& zone, const CDataTimeZoneInfo& data) const
{
    if (m_source == kComputer) {
        zone = m_computer;
        return;
    }
    if (m_source != kAssociated) {
        zone = m_specified;
        return;
    }
    if (data.hasZone) {
        zone = data.zone;
        return;
    }
    zone = m_unassociatedSource == kSpecified ? m_specifiedUnassociated : m_computer;
    if (data.firstFrameTimeKnown) {
        // Data recorded without its zone: the first scan's true time against its clock reading
        // tells how many whole hours west of this zone the station was.
        const std::int64_t minutes = (data.firstFrameTime - data.collectionTime) / 60;
        if (minutes > 30) {
            const std::int64_t hours = (minutes + 30) / 60;
            if (hours <= kLargestZoneCorrectionHours)
                zone.GetInformation().Bias += static_cast<std::int32_t>(hours * 60);
            else
                RefuseZoneCorrection(data, hours, m_tell);
        }
    }
}

bool CSelectedTimeZone::OnTimeChange()
{
    RefreshComputerTimeZone();
    m_computer.GetCurrent();
    return m_source == kComputer || (m_source == kAssociated && m_unassociatedSource == kComputer);
}

bool CSelectedTimeZone::EditSelection(ITimeZoneChoiceEditor& editor)
{
    CTimeZoneChoice choice;
    choice.choice = m_source;
    choice.unassociatedChoice = m_unassociatedSource;
    choice.specified = m_specified;
    choice.specifiedUnassociated = m_specifiedUnassociated;
    if (!editor.Edit(choice)) return false;

    m_source = choice.choice;
    m_unassociatedSource = choice.unassociatedChoice;
    if (m_source == kSpecified) m_specified = choice.specified;
    if (m_unassociatedSource == kSpecified) m_specifiedUnassociated = choice.specifiedUnassociated;

    WriteProfileInt(kSection, kSource, m_source);
    WriteProfileInt(kSection, kUnassociatedSource, m_unassociatedSource);
    WriteZone(kDisplayName, m_specified);
    WriteZone(kUnassociatedDisplayName, m_specifiedUnassociated);
    return true;
}

CTimeZone TimeZoneFor(const CSelectedTimeZone* selection, const CDataTimeZoneInfo& data)
{
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    if (selection) {
        selection->GetTimeZoneFor(zone, data);
        return zone;
    }
    const CSelectedTimeZone defaults;
    defaults.GetTimeZoneFor(zone, data);
    return zone;
}
