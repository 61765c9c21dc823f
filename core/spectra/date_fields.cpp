#include "core/spectra/date_fields.h"

#include "core/util/number_format.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace date_fields {

int ExpandYear(int year, int month, int day)
{
    return ExpandTwoDigitYear(year, month, day);
}

void Clamp(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    ClampDateTimeFields(year, month, day, hour, minute, second);
}

namespace {
std::tm BrokenDown(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
} // namespace

int64_t ToSecondsUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = BrokenDown(year, month, day, hour, minute, second);
    return static_cast<int64_t>(timegm(&t));
}

namespace {
// The zone's offset from UTC at an instant, as localtime_r gives it: unlike mktime, localtime_r
// does not look at the zone file again (mktime stats it at every call when TZ is unset).
bool LocalAt(time_t at, std::tm& local)
{
    return localtime_r(&at, &local) != nullptr;
}

bool SameFields(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The fields' one instant when the zone's offset is the same for two days on either side of
// them; none near a change of offset, where the C library's own choice (which doubled hour,
// where in a gap) is taken instead.
std::optional<int64_t> UnambiguousLocal(std::tm fields)
{
    const time_t asUtc = timegm(&fields);  // normalises the fields as mktime would
    std::tm wanted{};
    if (asUtc == static_cast<time_t>(-1) || !gmtime_r(&asUtc, &wanted)) return std::nullopt;
    constexpr time_t kTwoDays = 2 * 86400;
    std::tm before{}, after{}, found{};
    if (!LocalAt(asUtc - kTwoDays, before) || !LocalAt(asUtc + kTwoDays, after)) return std::nullopt;
    if (before.tm_gmtoff != after.tm_gmtoff) return std::nullopt;
    const time_t at = asUtc - before.tm_gmtoff;
    if (!LocalAt(at, found) || found.tm_gmtoff != before.tm_gmtoff || !SameFields(found, wanted)) return std::nullopt;
    return static_cast<int64_t>(at);
}
} // namespace

int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second)
{
    using Clock = std::chrono::steady_clock;
    // The zone is read again when TZ changes (at once) or the zone file may have (once a
    // minute), not at every conversion: a frame asks for a few.
    static std::mutex mutex;
    static std::optional<std::string> readZone;
    static Clock::time_point readAt{};
    {
        std::lock_guard lock(mutex);
        const char* variable = std::getenv("TZ");
        const std::string zone = variable ? std::string("=") + variable : std::string();
        const Clock::time_point now = Clock::now();
        if (!readZone || *readZone != zone || now - readAt >= std::chrono::minutes(1)) {
            ::tzset();
            readZone = zone;
            readAt = now;
        }
    }
    std::tm t = BrokenDown(year, month, day, hour, minute, second);
    if (const std::optional<int64_t> seconds = UnambiguousLocal(t)) return *seconds;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

} // namespace date_fields
