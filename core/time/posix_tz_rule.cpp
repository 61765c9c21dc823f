/*
 * Translates a POSIX time zone rule into a TIME_ZONE_INFORMATION. A small parser moves through the
 * text once, from the standard name and offset to the optional daylight name, offset and two
 * transitions. The result is built in a local and copied out at the end, so a failed parse leaves
 * the caller's zone unchanged and sets an error text.
 */
#include "core/time/posix_tz_rule.h"

#include <cctype>

namespace {
// Holds a reference, so the text has to outlive the parser. The position never moves back: a
// failed call may already have consumed characters, and parsing has to stop there.
class CParser {
public:
    explicit CParser(const std::string& text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The null character at the end matches no letter, digit or separator, so callers need no
    // bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    bool Accept(char c)
    {
        if (Peek() != c) return false;
        ++m_pos;
        return true;
    }

    // An abbreviation: three or more letters, or anything but '>' between '<' and '>'.
    bool Name(std::string& name)
    {
        name.clear();
        if (Accept('<')) {
            while (!AtEnd() && Peek() != '>') name += m_text[m_pos++];
            // The brackets are dropped: "<+03>-3" has the name "+03". They let a name hold signs
            // and digits, which would otherwise start the offset.
            return Accept('>') && name.size() >= 3;
        }
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) name += m_text[m_pos++];
        return name.size() >= 3;
    }

    // [+-]hh[:mm[:ss]] in seconds, hours up to maxHours.
    bool Time(long& seconds, int maxHours)
    {
        // The sign applies to the whole time: "-3:30" is -12600 seconds.
        int sign = 1;
        if (Accept('-')) sign = -1;
        else Accept('+');
        long parts[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            // Minutes and seconds that are left out stay 0, but a colon without a number after it
            // is an error.
            if (i > 0 && !Accept(':')) break;
            if (!Number(parts[i], i == 0 ? maxHours : 59)) return false;
        }
        seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
        return true;
    }

    bool Number(long& value, long max)
    {
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
        value = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (m_text[m_pos++] - '0');
            // Checked after each digit, so a long run of digits stops before value can overflow.
            if (value > max) return false;
        }
        return true;
    }

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
};

// "Mm.w.d[/time]" into a weekday transition rule.
bool Transition(CParser& p, SYSTEMTIME& rule, std::string& error)
{
    if (!p.Accept('M')) {
        error = "only month/week/weekday transition rules can be kept";
        return false;
    }
    long month = 0, week = 0, weekday = 0;
    if (!p.Number(month, 12) || month < 1 || !p.Accept('.') || !p.Number(week, 5) || week < 1 || !p.Accept('.') ||
        !p.Number(weekday, 6)) {
        error = "a transition rule is malformed";
        return false;
    }
    // POSIX sets 02:00 when no time is given.
    long seconds = 2 * 3600;
    if (p.Accept('/') && !p.Time(seconds, 167)) {
        error = "a transition time is malformed";
        return false;
    }
    // Times beyond the day move the weekday.
    long dayShift = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    // dayShift is rounded down, so seconds ends up between 0 and 86399. A time of "-1" is -3600
    // seconds, giving shift -1 and 23:00; "24" gives shift 1 and 00:00.
    seconds -= dayShift * 86400;
    rule = SYSTEMTIME{};
    rule.wMonth = static_cast<std::uint16_t>(month);
    // With the year left 0, SYSTEMTIME serves as a yearly rule in which wDay is the week of the
    // month and 5 means the last one.
    rule.wDay = static_cast<std::uint16_t>(week);
    // The second modulo keeps the weekday in 0 to 6: Sunday shifted by -1 becomes 6, Saturday.
    rule.wDayOfWeek = static_cast<std::uint16_t>(((weekday + dayShift) % 7 + 7) % 7);
    rule.wHour = static_cast<std::uint16_t>(seconds / 3600);
    rule.wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
    rule.wSecond = static_cast<std::uint16_t>(seconds % 60);
    return true;
}
} // namespace

bool ParsePosixTimeZoneRule(const std::string& text, TIME_ZONE_INFORMATION& zone, std::string& error)
{
    CParser p(text);
    std::string standardName, daylightName;
    long standardOffset = 0;
    if (!p.Name(standardName) || !p.Time(standardOffset, 24)) {
        error = "the standard time is malformed";
        return false;
    }
    TIME_ZONE_INFORMATION result;
    // POSIX offsets and Bias both count positive to the west, so the sign is kept: "CET-1" gives
    // -60. Seconds are dropped.
    result.Bias = static_cast<std::int32_t>(standardOffset / 60);
    SetTimeZoneName(result.StandardName, standardName);
    if (p.AtEnd()) {
        SetTimeZoneName(result.DaylightName, standardName);
        zone = result;
        return true;
    }
    if (!p.Name(daylightName)) {
        error = "the daylight time is malformed";
        return false;
    }
    // Without an offset of its own, daylight time is one hour ahead: for "EST5EDT" 18000 becomes
    // 14400, and DaylightBias is -60.
    long daylightOffset = standardOffset - 3600;
    if (p.Peek() != ',' && !p.AtEnd() && !p.Time(daylightOffset, 24)) {
        error = "the daylight offset is malformed";
        return false;
    }
    SetTimeZoneName(result.DaylightName, daylightName);
    result.DaylightBias = static_cast<std::int32_t>((daylightOffset - standardOffset) / 60);
    if (!p.Accept(',')) {
        error = "the daylight time has no transition rules";
        return false;
    }
    // The start of daylight time comes first in the text. In "CET-1CEST,M3.5.0,M10.5.0/3" it is
    // the last Sunday of March at 02:00, and the end is the last Sunday of October at 03:00.
    if (!Transition(p, result.DaylightDate, error)) return false;
    if (!p.Accept(',')) {
        error = "the end of daylight time is missing";
        return false;
    }
    if (!Transition(p, result.StandardDate, error)) return false;
    if (!p.AtEnd()) {
        error = "unexpected text after the rules";
        return false;
    }
    zone = result;
    return true;
}
