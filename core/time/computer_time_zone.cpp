/*
 * Finds the computer's time zone once and hands out the cached result. The getters first look at
 * an override that a scope object may have put in place, and search only when there is none and
 * nothing has been looked up yet. The cache and the override are shared by the whole process and
 * guarded by one mutex. The search turns a zone file or a rule text into a zone through the POSIX
 * rule parser.
 */
#include "core/time/computer_time_zone.h"

#include "core/time/posix_tz_rule.h"
#include "core/time/time_zone_database.h"
#include "core/time/tzif_file.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
// searched is kept apart from known so that a failed search is remembered too and not repeated on
// each call.
struct CFound {
    bool searched = false;
    bool known = false;
    TIME_ZONE_INFORMATION zone;
    std::string fileName;
};

// The shared objects are function statics, built on first use, so they work even when called
// during the start-up of other static objects.
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

CFound& Found()
{
    static CFound found;
    return found;
}

CScopedComputerTimeZone::State& Override()
{
    static CScopedComputerTimeZone::State state;
    return state;
}

// The zone is taken from the rule text in the file. ParsePosixTimeZoneRule writes zone only on
// success, so a failure leaves it unchanged.
bool LoadFile(const std::string& path, TIME_ZONE_INFORMATION& zone)
{
    std::string rule, error;
    return ReadTzifRuleText(path, rule, error) && ParsePosixTimeZoneRule(rule, zone, error);
}

// The zone file name of a path inside the zone folder, else empty.
std::string NameInFolder(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    const auto full = std::filesystem::weakly_canonical(path, ec);
    const auto root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return {};
    const auto relative = full.lexically_relative(root);
    const std::string text = relative.generic_string();
    // A path outside the folder comes out relative as "../..." and has no zone name. Links were
    // resolved before, so an alias gives the name of the file it points to.
    if (text.empty() || text.rfind("..", 0) == 0) return {};
    // The same zone under the folder's "posix/" copy.
    if (text.rfind("posix/", 0) == 0) return text.substr(6);
    return text;
}

// The caller has to hold Lock().
void Search(CFound& found)
{
    found = CFound{};
    found.searched = true;
    found.known = FindComputerTimeZone(std::getenv("TZ"), "/etc/localtime", TimeZoneDatabase().GetFolder(),
                                       found.zone, found.fileName);
}
} // namespace

bool GetComputerTimeZoneInformation(TIME_ZONE_INFORMATION& zone)
{
    std::lock_guard<std::mutex> guard(Lock());
    if (Override().active) {
        if (!Override().known) return false;
        zone = Override().zone;
        return true;
    }
    // The search runs under the lock, so a second thread waits for its result instead of searching
    // as well.
    if (!Found().searched) Search(Found());
    if (!Found().known) return false;
    zone = Found().zone;
    return true;
}

std::string GetComputerTimeZoneFileName()
{
    std::lock_guard<std::mutex> guard(Lock());
    if (Override().active) return Override().fileName;
    if (!Found().searched) Search(Found());
    return Found().fileName;
}

void RefreshComputerTimeZone()
{
    std::lock_guard<std::mutex> guard(Lock());
    // An active override stays in force; this clears just the cached search.
    Found() = CFound{};
}

CScopedComputerTimeZone::CScopedComputerTimeZone(const TIME_ZONE_INFORMATION& zone, std::string fileName)
{
    std::lock_guard<std::mutex> guard(Lock());
    // Each scope saves the state it replaces, so nested scopes have to end in reverse order.
    // Otherwise an older state would be put back too early.
    m_previous = Override();
    Override() = State{true, true, zone, std::move(fileName)};
}

CScopedComputerTimeZone::CScopedComputerTimeZone(Unknown)
{
    std::lock_guard<std::mutex> guard(Lock());
    m_previous = Override();
    Override() = State{true, false, TIME_ZONE_INFORMATION{}, {}};
}

CScopedComputerTimeZone::~CScopedComputerTimeZone()
{
    std::lock_guard<std::mutex> guard(Lock());
    Override() = m_previous;
}

bool FindComputerTimeZone(const char* tzVariable, const std::string& localtimePath, const std::string& folder,
                          TIME_ZONE_INFORMATION& zone, std::string& fileName)
{
    fileName.clear();
    // A TZ that is set decides alone: when it cannot be used the search fails and does not go on
    // to localtimePath.
    if (tzVariable) {
        std::string value = tzVariable;
        if (value.empty()) {
            // An empty TZ means UTC.
            fileName = "UTC";
            return ParsePosixTimeZoneRule("UTC0", zone, value);
        }
        if (value[0] == ':') value.erase(0, 1);
        // "Europe/Berlin" is looked up below the folder; a text starting with "/" is used as it
        // is.
        const std::string path = !value.empty() && value[0] == '/' ? value : folder + "/" + value;
        // The file is tried before the rule because a text can be both. "EST5EDT" read as a rule
        // would fail, as the parser demands transitions after a daylight name.
        if (LoadFile(path, zone)) {
            fileName = value[0] == '/' ? NameInFolder(value, folder) : value;
            return true;
        }
        std::string error;
        return ParsePosixTimeZoneRule(value, zone, error);
    }
    if (LoadFile(localtimePath, zone)) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(localtimePath, ec);
        if (!ec) {
            // A relative link target counts from the link's own directory. When localtimePath is a
            // plain file, read_symlink reports an error and the name stays empty, but the zone is
            // still good.
            const auto absolute =
                target.is_absolute() ? target : std::filesystem::path(localtimePath).parent_path() / target;
            fileName = NameInFolder(absolute.string(), folder);
        }
        return true;
    }
    // No zone set at all (a system without zone data has no /etc/localtime, not even a dangling
    // link): the C library keeps its clock in UTC, so that is the computer's zone. A file that is
    // there and cannot be read stays a failure.
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling one is noticed. ec is tested last so
    // that a failed existence check does not pass for a missing file.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(localtimePath, ec)) &&
        !std::filesystem::exists(localtimePath, ec) && !ec) {
        std::string error;
        fileName = "UTC";
        return ParsePosixTimeZoneRule("UTC0", zone, error);
    }
    return false;
}
