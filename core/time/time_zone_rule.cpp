/*
 * Converts a zone to and from the packed 64-byte record, which has room for only one of the zone's
 * two names. FromTimeZoneInformation stores the name that is not current and notes in a flag which
 * one it is; ToTimeZoneInformation needs the same current name again to put both back in place.
 * CTimeZoneRuleLayout holds the offsets for both directions, so Write and Read cannot drift apart.
 * Read fills the object first and checks the transition dates afterwards.
 */
#include "core/time/time_zone_rule.h"

#include "core/util/record_layout.h"

#include <cstring>

namespace {
// A transition date's fields, from `offset` on.
constexpr auto TransitionDateFields(size_t offset)
{
    using record_layout::Member;
    using record_layout::Number;
    using Date = CTimeZoneRule::Date;
    return record_layout::Fields<CTimeZoneRule::kSize>(
        Member(Number<uint16_t>{offset + 0}, &Date::year), Member(Number<uint16_t>{offset + 2}, &Date::month),
        Member(Number<uint16_t>{offset + 4}, &Date::dayOfWeek), Member(Number<uint16_t>{offset + 6}, &Date::day),
        Member(Number<uint16_t>{offset + 8}, &Date::hour), Member(Number<uint16_t>{offset + 10}, &Date::minute));
}
} // namespace

// The 64-byte record: bias, name, the standard date and bias, the daylight date and bias, the
// flags.
struct CTimeZoneRuleLayout {
    using Rule = CTimeZoneRule;

    // A date takes six 16-bit values, 12 bytes: the standard date fills bytes 34 to 45 and the
    // daylight date 48 to 59, so the two biases follow directly at 46 and 60.
    static constexpr auto kStandardDate = TransitionDateFields(34);
    static constexpr auto kDaylightDate = TransitionDateFields(48);
    static constexpr auto kRuleFields = record_layout::Fields<Rule::kSize>(
        record_layout::Member(record_layout::Number<int16_t>{0}, &Rule::m_bias),
        record_layout::Member(record_layout::Raw<Rule::kNameSize>{2}, &Rule::m_name),
        record_layout::Member(record_layout::Number<int16_t>{46}, &Rule::m_standardBias),
        record_layout::Member(record_layout::Number<int16_t>{60}, &Rule::m_daylightBias),
        record_layout::Member(record_layout::Number<uint8_t>{62}, &Rule::m_flags));

    static void Write(const Rule& rule, unsigned char* dest)
    {
        kRuleFields.Write(rule, dest);
        kStandardDate.Write(rule.m_standardDate, dest);
        kDaylightDate.Write(rule.m_daylightDate, dest);
    }

    static void Read(const unsigned char* src, Rule& rule)
    {
        kRuleFields.Read(src, rule);
        kStandardDate.Read(src, rule.m_standardDate);
        kDaylightDate.Read(src, rule.m_daylightDate);
    }
};
// Stops the build when a changed offset or size makes two fields collide or run past the record.
// Byte 63 belongs to no field.
static_assert(record_layout::FitAndDoNotOverlap(CTimeZoneRule::kSize, CTimeZoneRuleLayout::kRuleFields,
                                                CTimeZoneRuleLayout::kStandardDate, CTimeZoneRuleLayout::kDaylightDate));

namespace {
CTimeZoneRule::Date DateFrom(const SYSTEMTIME& st)
{
    return {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute};
}

SYSTEMTIME SystemTimeFrom(const CTimeZoneRule::Date& d)
{
    SYSTEMTIME st;
    st.wYear = d.year;
    st.wMonth = d.month;
    st.wDayOfWeek = d.dayOfWeek;
    st.wDay = d.day;
    st.wHour = d.hour;
    st.wMinute = d.minute;
    return st;
}

// Folds A to Z only, so the result does not depend on the locale; other bytes, such as those of
// UTF-8 characters, must be identical.
bool NamesEqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Copies a name into the 32-byte field, cut at a UTF-8 character boundary within 31 bytes.
void StoreName(char (&field)[CTimeZoneRule::kNameSize], const std::string& name)
{
    // If the cut would fall inside a character, n moves back to that character's first byte. With
    // a two-byte character at bytes 30 and 31, name[31] is a continuation byte, so n drops from 31
    // to 30 and the character is left out whole. The zero fill then supplies the terminating NUL.
    std::size_t n = name.size();
    if (n > CTimeZoneRule::kNameSize - 1) {
        n = CTimeZoneRule::kNameSize - 1;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), n);
}

// Reports the first bad field only. `which` names the date in the message, and `why` may be null
// when the caller wants just the verdict.
bool CheckDate(const CTimeZoneRule::Date& d, const char* which, std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why) *why = std::string("The time-zone record is damaged: the ") + which + " date's " + text + ".";
        return false;
    };
    // Must stay ahead of the other tests: without a transition the remaining fields have no
    // meaning and are not examined.
    if (d.month == 0) return true; // no daylight saving
    if (d.month > 12) return fail("month " + std::to_string(d.month) + " is not a month");
    if (d.year == 0 && d.dayOfWeek > 6) return fail("day of week " + std::to_string(d.dayOfWeek) + " is not a weekday");
    if (d.hour > 23) return fail("hour " + std::to_string(d.hour) + " is out of range");
    if (d.minute > 59) return fail("minute " + std::to_string(d.minute) + " is out of range");
    return true;
}
} // namespace

void CTimeZoneRule::Clear()
{
    *this = CTimeZoneRule();
}

bool CTimeZoneRule::FromTimeZoneInformation(const TIME_ZONE_INFORMATION& zone, const std::string& currentName)
{
    Clear();
    bool result = true;
    // Keeps the low 16 bits and reads them as signed, so negative biases survive: -60 becomes
    // 0xFFC4 and is stored as -60.
    m_bias = static_cast<std::int16_t>(static_cast<std::uint16_t>(zone.Bias & 0xFFFF));
    const std::string daylightName = TimeZoneNameToUtf8(zone.DaylightName);
    const std::string standardName = TimeZoneNameToUtf8(zone.StandardName);
    if (daylightName.size() > kNameSize - 1 || standardName.size() > kNameSize - 1) result = false;
    // For a zone "EST"/"EDT", the current name "EST" stores "EDT" and sets the flag, while "EDT"
    // stores "EST" without it. A current name that is neither also stores the standard name, but
    // the result is false.
    if (NamesEqualIgnoringCase(currentName, standardName)) {
        StoreName(m_name, daylightName);
        m_flags |= kFlagDaylightNameStored;
    } else {
        StoreName(m_name, standardName);
        if (!NamesEqualIgnoringCase(currentName, daylightName)) result = false;
    }
    m_standardDate = DateFrom(zone.StandardDate);
    m_standardBias = static_cast<std::int16_t>(static_cast<std::uint16_t>(zone.StandardBias & 0xFFFF));
    m_daylightDate = DateFrom(zone.DaylightDate);
    m_daylightBias = static_cast<std::int16_t>(static_cast<std::uint16_t>(zone.DaylightBias & 0xFFFF));
    m_flags |= kFlagValid;
    return result;
}

TIME_ZONE_INFORMATION CTimeZoneRule::ToTimeZoneInformation(const std::string& currentName) const
{
    TIME_ZONE_INFORMATION zone;
    zone.Bias = m_bias;
    zone.StandardBias = m_standardBias;
    zone.DaylightBias = m_daylightBias;
    const std::string stored = GetStoredName();
    const bool daylightStored = (m_flags & kFlagDaylightNameStored) != 0;
    SetTimeZoneName(zone.StandardName, daylightStored ? currentName : stored);
    // When the current name was neither of the zone's names, the flag is clear and that name ends
    // up here as the daylight name.
    SetTimeZoneName(zone.DaylightName, daylightStored ? stored : currentName);
    zone.StandardDate = SystemTimeFrom(m_standardDate);
    zone.DaylightDate = SystemTimeFrom(m_daylightDate);
    return zone;
}

bool CTimeZoneRule::CheckRules(std::string* why) const
{
    // A record without the valid flag passes whatever its dates hold, since no zone is associated
    // with it.
    if (!IsValid()) return true;
    return CheckDate(m_standardDate, "standard", why) && CheckDate(m_daylightDate, "daylight", why);
}

void CTimeZoneRule::Write(unsigned char* dest) const
{
    // Clears byte 63, which the layout does not write. operator== compares these bytes, so each
    // one must have a defined value.
    std::memset(dest, 0, kSize);
    CTimeZoneRuleLayout::Write(*this, dest);
}

std::array<unsigned char, CTimeZoneRule::kSize> CTimeZoneRule::ToBytes() const
{
    std::array<unsigned char, kSize> bytes{};
    Write(bytes.data());
    return bytes;
}

// `src` must provide kSize bytes. On false the object already holds the damaged values, not its
// former ones.
bool CTimeZoneRule::Read(const unsigned char* src, std::string* why)
{
    CTimeZoneRuleLayout::Read(src, *this);
    return CheckRules(why);
}

std::string CTimeZoneRule::GetStoredName() const
{
    // A name read from a file may fill all 32 bytes without a NUL, so the search is bounded by the
    // field size.
    return std::string(m_name, strnlen(m_name, kNameSize));
}
