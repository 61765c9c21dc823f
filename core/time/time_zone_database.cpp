/*
 * Builds the list of time zones from a folder of compiled zone files and answers lookups by name
 * or by rules. The process keeps one CTimeZoneDatabase behind Process(), and the lookup functions
 * take a snapshot of its list with GetZones, which runs Load under the mutex when no list is held.
 * Load collects the zone names, and LoadZone turns each into a record by way of ReadTzifRuleText
 * and ParsePosixTimeZoneRule. CScopedTimeZoneDatabaseFolder replaces the whole database object, so
 * a reference from TimeZoneDatabase() must not be kept across its construction or destruction.
 */
#include "core/time/time_zone_database.h"

#include "core/time/posix_tz_rule.h"
#include "core/time/tzif_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {
const char* const kDefaultFolder = "/usr/share/zoneinfo";

// Returns the owning pointer itself, so that CScopedTimeZoneDatabaseFolder can replace the object.
// The replacement takes no lock, so no other thread may use the database meanwhile.
std::unique_ptr<CTimeZoneDatabase>& Process()
{
    static std::unique_ptr<CTimeZoneDatabase> database = std::make_unique<CTimeZoneDatabase>(kDefaultFolder);
    return database;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test must come first, because std::equal reads as many characters of b as a has.
    // Only A to Z are folded; other bytes must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}


// Bias, names (exactly), transition dates (all fields) and biases all equal.
bool SameZone(const TIME_ZONE_INFORMATION& a, const TIME_ZONE_INFORMATION& b)
{
    return a.Bias == b.Bias && SameTimeZoneNames(a.StandardName, b.StandardName) && a.StandardDate == b.StandardDate &&
           a.StandardBias == b.StandardBias && SameTimeZoneNames(a.DaylightName, b.DaylightName) &&
           a.DaylightDate == b.DaylightDate && a.DaylightBias == b.DaylightBias;
}

// The zone names of zone.tab (third column); false when the file is absent.
bool ReadZoneTable(const std::string& path, std::set<std::string>& names)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto first = line.find('\t');
        const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) continue;
        const auto end = line.find('\t', second + 1);
        // In "US\t+404251-0740023\tAmerica/New_York\tEastern" the tabs stand at 2, 18 and 35, so
        // the name is the 16 characters from 19 on. Without a third tab it runs to the end of the
        // line.
        std::string name = line.substr(second + 1, end == std::string::npos ? std::string::npos : end - second - 1);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        if (!name.empty()) names.insert(name);
    }
    // True even when the table named no zone; Load walks the folder only when the table cannot be
    // opened.
    return true;
}

bool StartsAsZoneFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string(magic, 4) == "TZif";
}

// Every zone file below the folder, leaving out the folder's duplicate trees and links to the
// local zone.
void WalkFolder(const std::string& folder, std::set<std::string>& names)
{
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string relative = std::filesystem::path(it->path()).lexically_relative(folder).generic_string();
        if (it->is_directory(ec)) {
            // The comparison is with the whole relative path, so only these two top-level trees
            // are skipped. The call must precede the next increment, which would otherwise descend
            // into the directory.
            if (relative == "posix" || relative == "right") it.disable_recursion_pending();
            continue;
        }
        if (relative == "localtime" || relative == "posixrules" || relative == "Factory") continue;
        if (relative.find('.') != std::string::npos) continue;
        if (StartsAsZoneFile(it->path())) names.insert(relative);
    }
}
} // namespace

CTimeZoneDatabase::CTimeZoneDatabase(std::string folder) : m_folder(std::move(folder))
{
    while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
}

bool CTimeZoneDatabase::LoadZone(const std::string& fileName, TIME_ZONE_INFORMATION& zone, std::string& error) const
{
    // An empty name would mean the folder itself. Any ".." is refused, even inside a longer name,
    // so the path built below stays under m_folder.
    if (fileName.empty() || fileName[0] == '/' || fileName.find("..") != std::string::npos) {
        error = "\"" + fileName + "\" is not a zone name";
        return false;
    }
    std::string rule;
    if (!ReadTzifRuleText(m_folder + "/" + fileName, rule, error)) return false;
    TIME_ZONE_INFORMATION parsed;
    if (!ParsePosixTimeZoneRule(rule, parsed, error)) return false;
    zone = parsed;
    return true;
}

// Runs with m_mutex held by GetZones. It fills a new vector and publishes it at the end, so
// snapshots handed out earlier are not touched. The set gives the list its byte order and drops
// duplicate names.
void CTimeZoneDatabase::Load()
{
    auto zones = std::make_shared<std::vector<CTimeZoneEntry>>();
    m_complete = true;
    std::set<std::string> names;
    if (ReadZoneTable(m_folder + "/zone.tab", names)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(m_folder + "/UTC", ec)) names.insert("UTC");
    } else {
        WalkFolder(m_folder, names);
    }
    if (names.empty()) m_complete = false;
    for (const std::string& name : names) {
        CTimeZoneEntry entry;
        std::string error;
        if (LoadZone(name, entry.zone, error)) {
            entry.displayName = name;
            zones->push_back(entry);
        } else {
            m_complete = false;
        }
    }
    // Needs the finished list, since each entry is compared with every entry, itself included:
    // three identical zones each get the count 3.
    for (CTimeZoneEntry& entry : *zones)
        entry.sameZoneCount = static_cast<int>(std::count_if(
            zones->begin(), zones->end(), [&](const CTimeZoneEntry& other) { return SameZone(other.zone, entry.zone); }));
    m_zones = zones;
    m_loaded = true;
}

std::shared_ptr<const std::vector<CTimeZoneEntry>> CTimeZoneDatabase::GetZones(bool* complete)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_loaded) Load();
    if (complete) *complete = m_complete;
    return m_zones;
}

// Drops only the database's own share of the list; callers still holding a snapshot keep it alive.
void CTimeZoneDatabase::Reload()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_loaded = false;
    m_zones.reset();
}

CTimeZoneDatabase& TimeZoneDatabase()
{
    return *Process();
}

// Remembers the previous folder's name, not its list, so after the destructor the zones are read
// again on next use. Nested scopes must end in reverse order to restore the right folder.
CScopedTimeZoneDatabaseFolder::CScopedTimeZoneDatabaseFolder(const std::string& folder)
    : m_previous(Process()->GetFolder())
{
    Process() = std::make_unique<CTimeZoneDatabase>(folder);
}

CScopedTimeZoneDatabaseFolder::~CScopedTimeZoneDatabaseFolder()
{
    Process() = std::make_unique<CTimeZoneDatabase>(m_previous);
}

std::string GetTimeZonesKeyPath()
{
    return TimeZoneDatabase().GetFolder();
}

bool FindTimeZoneByName(const std::string& name, TIME_ZONE_INFORMATION& zone)
{
    const auto zones = TimeZoneDatabase().GetZones();
    // A display name names one zone.
    for (const CTimeZoneEntry& entry : *zones) {
        if (EqualsIgnoringCase(name, entry.displayName)) {
            zone = entry.zone;
            return true;
        }
    }
    // An abbreviation is shared by many zones ("CET" is used with and without summer time):
    // take the rules most of them follow, and of those the first zone in list order.
    const CTimeZoneEntry* best = nullptr;
    int bestCount = 0;
    for (const CTimeZoneEntry& entry : *zones) {
        if (!EqualsIgnoringCase(name, TimeZoneNameToUtf8(entry.zone.StandardName)) &&
            !EqualsIgnoringCase(name, TimeZoneNameToUtf8(entry.zone.DaylightName)))
            continue;
        // The strict comparison keeps the earliest zone on a tie: matches with counts 3, 5 and 5
        // give the second. Counts start at 1, so the first match always sets best.
        if (entry.sameZoneCount > bestCount) {
            best = &entry;
            bestCount = entry.sameZoneCount;
        }
    }
    if (!best) return false;
    zone = best->zone;
    return true;
}

// Zones with identical rules and names cannot be told apart here, so a zone found by its display
// name may come back under an earlier one.
bool FindTimeZoneName(const TIME_ZONE_INFORMATION& zone, std::string& displayName)
{
    const auto zones = TimeZoneDatabase().GetZones();
    for (const CTimeZoneEntry& entry : *zones) {
        if (SameZone(entry.zone, zone)) {
            displayName = entry.displayName;
            return true;
        }
    }
    return false;
}

bool EnumerateTimeZones(bool sort, std::vector<std::string>& displayNames)
{
    bool complete = false;
    std::vector<CTimeZoneEntry> zones = *TimeZoneDatabase().GetZones(&complete);
    if (zones.empty()) return false;
    if (sort) {
        std::stable_sort(zones.begin(), zones.end(), [](const CTimeZoneEntry& a, const CTimeZoneEntry& b) {
            // Bias is what is added to local time to get UTC, so zones east of Greenwich come
            // first: -540 sorts before 300.
            if (a.zone.Bias != b.zone.Bias) return a.zone.Bias < b.zone.Bias;
            return a.displayName < b.displayName;
        });
    }
    for (const CTimeZoneEntry& entry : zones) displayNames.push_back(entry.displayName);
    return complete;
}
