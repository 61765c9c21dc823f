#include "core/time/zoned_time.h"

#include "core/time/computer_time_zone.h"
#include "core/time/ole_date_time.h"

namespace {
const char* const kZoneTokens[] = {"%#z", "%#Z", "%z", "%Z"};

// The first zone token of the pattern that is a format code (not the
// text after an escaped "%%"); npos when none. `length` receives the token's length.
std::size_t FindZoneToken(const std::string& pattern, std::size_t& length)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        for (const char* token : kZoneTokens) {
            if (pattern.compare(i, std::char_traits<char>::length(token), token) == 0) {
                length = std::char_traits<char>::length(token);
                return i;
            }
        }
        ++i; // skip the code's character ("%%" included)
    }
    return std::string::npos;
}

// "%c" (and "%#c") in the station's own date form, "%m/%d/%y %H:%M:%S", instead of the C
// library's, which depends on the machine's locale.
std::string WithStationDateForm(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        const std::size_t code = pattern[i + 1] == '#' && i + 2 < pattern.size() ? i + 2 : i + 1;
        if (pattern[code] == 'c') {
            out += "%m/%d/%y %H:%M:%S";
            i = code;
        } else {
            out.append(pattern, i, 2); // the code's character too ("%%" included)
            ++i;
        }
    }
    return out;
}

// Cut to at most 31 bytes at a character boundary.
std::string LimitName(std::string name)
{
    if (name.size() > 31) {
        std::size_t n = 31;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
        name.resize(n);
    }
    return name;
}
} // namespace

CZonedTime::CZonedTime() : m_time(CTimeStamp::GetCurrentUniversalTime())
{
}

CZonedTime::CZonedTime(std::int64_t timeT, const CTimeZone& zone) : m_time(timeT), m_zone(zone)
{
}

CZonedTime::CZonedTime(const SYSTEMTIME& st, const CTimeZone& zone, bool isUtc)
    : CZonedTime(CTimeStamp(st), zone, isUtc)
{
}

CZonedTime::CZonedTime(const CTimeStamp& time, const CTimeZone& zone, bool isUtc)
    : m_time(isUtc ? time : time.ToUniversalTime(zone)), m_zone(zone)
{
}

CZonedTime::CZonedTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       const CTimeZone& zone)
    : m_zone(zone)
{
    m_time = CTimeStamp(MakeSystemTime(year, month, day, hour, minute, second, millisecond)).ToUniversalTime(zone);
}

CZonedTime CZonedTime::operator+(const CTimeStampSpan& span) const
{
    CZonedTime moved(*this);
    moved.m_time += span;
    return moved;
}

CZonedTime& CZonedTime::operator+=(const CTimeStampSpan& span)
{
    m_time += span;
    return *this;
}

CZonedTime& CZonedTime::operator-=(const CTimeStampSpan& span)
{
    m_time -= span;
    return *this;
}

std::string CZonedTime::GetZoneName() const
{
    return m_time.IsDaylightTime(m_zone) ? m_zone.GetDaylightName() : m_zone.GetStandardName();
}

std::string CZonedTime::Format(const std::string& pattern) const
{
    const COleDateTime local = GetLocalTime().ToOleDateTime();
    if (local.GetStatus() != COleDateTime::valid) return local.Format(pattern);
    std::string out;
    std::string rest = WithStationDateForm(pattern);
    while (!rest.empty()) {
        std::size_t length = 0;
        const std::size_t at = FindZoneToken(rest, length);
        if (at == std::string::npos) {
            out += local.Format(rest);
            break;
        }
        out += local.Format(rest.substr(0, at));
        out += LimitName(GetZoneName());
        rest.erase(0, at + length);
    }
    return out;
}

namespace {
CTimeZone ComputerZone()
{
    TIME_ZONE_INFORMATION info;
    return GetComputerTimeZoneInformation(info) ? CTimeZone(info) : GetUnknownTimeZone();
}
} // namespace

std::int64_t ComputerLocalFieldsToTimeT(int year, int month, int day, int hour, int minute, int second)
{
    return CTimeStamp(year, month, day, hour, minute, second, 0).ToUniversalTime(ComputerZone()).ToTimeT();
}

CTimeStamp ComputerLocalTimeOf(std::int64_t t)
{
    return CTimeStamp(t).ToLocalTime(ComputerZone());
}

std::int64_t ConvertUtcToComputerLocal(std::int64_t t)
{
    TIME_ZONE_INFORMATION info;
    if (!GetComputerTimeZoneInformation(info)) return t;
    const CTimeZone computer(info);
    // The UTC breakdown of t read as the computer's wall clock, as mktime(gmtime(t)) does.
    const std::int64_t asWallClock = CTimeStamp(t).ToUniversalTime(computer).ToTimeT();
    return t + (t - asWallClock);
}

std::int64_t ConvertZoneWallClockToUtc(std::int64_t t, const CTimeZone& zone)
{
    const CTimeZone computer = ComputerZone();
    // The wall clock wanted, as the computer's local breakdown of t gives it.
    const CTimeStamp local = CTimeStamp(t).ToLocalTime(computer);
    const CTimeStamp wanted(local.GetYear(), local.GetMonth(), local.GetDay(), local.GetHour(), local.GetMinute(),
                            local.GetSecond(), 0);

    const std::int64_t c = ConvertUtcToComputerLocal(t);
    const CTimeStamp cStamp(c);
    std::int64_t u = c - (cStamp.ToLocalTime(zone) - cStamp).GetTotalSeconds();
    for (int i = 0; i < 5; ++i) {
        const std::int64_t m = (wanted - CTimeStamp(u).ToLocalTime(zone)).GetTotalMinutes();
        if (m == 0) break;
        u += m * 60;
    }

    // The skipped and the repeated hour have no single answer; the corrections above settle on
    // one that depends on the computer's own zone. Resolve them as wall clocks are resolved
    // everywhere else, so that the same data gives the same instant on every computer.
    const CTimeStamp resolved = wanted.ToUniversalTime(zone);
    if (resolved.ToLocalTime(zone) == wanted || CTimeStamp(u).ToLocalTime(zone) != wanted) return resolved.ToTimeT();
    return u;
}
