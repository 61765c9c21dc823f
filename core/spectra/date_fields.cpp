#include "core/spectra/date_fields.h"

#include "core/util/number_format.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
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

int64_t ToSecondsLocal(int year, int month, int day, int hour, int minute, int second)
{
    using Clock = std::chrono::steady_clock;
    struct CKept {
        std::array<int, 6> fields{};
        std::string zone;  // TZ as it was: a program (a test) that sets it is answered anew at once
        int64_t seconds = 0;
        Clock::time_point at{};
        bool used = false;
    };
    static std::mutex mutex;
    static std::array<CKept, 8> kept;
    static size_t next = 0;
    const std::array<int, 6> fields{year, month, day, hour, minute, second};
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex);
    const char* variable = std::getenv("TZ");
    const std::string zone = variable ? std::string("=") + variable : std::string();
    for (const CKept& entry : kept)
        if (entry.used && entry.fields == fields && entry.zone == zone && now - entry.at < std::chrono::seconds(1))
            return entry.seconds;
    std::tm t = BrokenDown(year, month, day, hour, minute, second);
    t.tm_isdst = -1;
    const int64_t seconds = static_cast<int64_t>(std::mktime(&t));
    kept[next] = CKept{fields, zone, seconds, now, true};
    next = (next + 1) % kept.size();
    return seconds;
}

} // namespace date_fields
