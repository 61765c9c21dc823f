#pragma once
// The computer's list of time zones, read from the compiled zone files (/usr/share/zoneinfo):
// each zone's display name is its file name ("America/New_York"), its standard and daylight
// names are the abbreviations of the rule at the end of its file ("EST", "EDT"), and its bias
// and transition rules come from that rule (posix_tz_rule.h). The zones listed are those of
// the folder's zone.tab, plus "UTC"; without zone.tab, every zone file of the folder. The
// list is read on first use and kept.

#include "core/time/system_time.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct CTimeZoneEntry {
    std::string displayName;
    TIME_ZONE_INFORMATION zone;
    // How many listed zones (this one included) have exactly these rules and names.
    int sameZoneCount = 1;
};

class CTimeZoneDatabase {
public:
    explicit CTimeZoneDatabase(std::string folder);

    const std::string& GetFolder() const { return m_folder; }

    // The zones in the order of their display names (a snapshot that a Reload does not
    // change). `complete` is false when the folder cannot be read or a listed zone could not be
    // read (that zone is left out).
    std::shared_ptr<const std::vector<CTimeZoneEntry>> GetZones(bool* complete = nullptr);
    // Reads one zone file of the folder (any name, listed or not).
    bool LoadZone(const std::string& fileName, TIME_ZONE_INFORMATION& zone, std::string& error) const;
    // Forgets the list; the next use reads the folder again.
    void Reload();

private:
    void Load();

    std::string m_folder;
    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_complete = false;
    std::shared_ptr<const std::vector<CTimeZoneEntry>> m_zones;
};

// The process's zone database: /usr/share/zoneinfo unless a test chose another folder.
CTimeZoneDatabase& TimeZoneDatabase();

// Points the process's database at another folder while it lives.
class CScopedTimeZoneDatabaseFolder {
public:
    explicit CScopedTimeZoneDatabaseFolder(const std::string& folder);
    ~CScopedTimeZoneDatabaseFolder();
    CScopedTimeZoneDatabaseFolder(const CScopedTimeZoneDatabaseFolder&) = delete;
    CScopedTimeZoneDatabaseFolder& operator=(const CScopedTimeZoneDatabaseFolder&) = delete;

private:
    std::string m_previous;
};

// The folder the zones are read from.
std::string GetTimeZonesKeyPath();

// The zone whose display, standard or daylight name equals the name (letter case ignored). A
// display name is unique; an abbreviation shared by several zones gives the rules most of
// them follow (the first such zone in list order). False when none matches (out unchanged).
bool FindTimeZoneByName(const std::string& name, TIME_ZONE_INFORMATION& zone);
// The display name of the first zone whose bias, names (exactly), transition dates and biases
// all equal the given ones. False when none does (out unchanged).
bool FindTimeZoneName(const TIME_ZONE_INFORMATION& zone, std::string& displayName);
// Appends the display names of all zones: in list order, or with `sort` by bias and then by
// display name (byte order). False when the folder cannot be read (nothing appended) or when
// some zone could not be read (it is left out).
bool EnumerateTimeZones(bool sort, std::vector<std::string>& displayNames);
