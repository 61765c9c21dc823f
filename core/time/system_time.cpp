/*
 * Converts text between UTF-8 and UTF-16, and calendar times between broken-down fields and counts
 * of 100-ns ticks. Both directions of the time conversion meet in a day number counted from 1970,
 * which is shifted to or from the 1601 epoch on the way. The functions share no changing state.
 * Time conversions report bad input through their result, while text conversions substitute U+FFFD
 * and carry on.
 */
#include "core/time/system_time.h"

namespace {
// The last whole year that fits: a signed 64-bit count of 100-ns ticks from 1601 runs out during
// 30828.
constexpr std::int64_t kMaxFileTimeYear = 30827;

// Expects a valid code point and does not check it; Utf16ToUtf8 has already replaced lone
// surrogates, and a surrogate pair cannot exceed 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        // The defaults answer ill-formed input: one byte is consumed and yields one U+FFFD. A text
        // ending in the cut sequence E2 82 therefore gives two of them.
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b < 0xF5) {
            // Lead bytes C0 and C1 could start nothing but overlong forms, so the range test has
            // dropped them; longer overlong forms are caught below.
            const std::size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            if (i + need <= n) {
                char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
                    v = (v << 6) | (s[i + k] & 0x3F);
                }
                const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    c = v;
                    len = need;
                }
            }
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give D83D and its
            // lower ten DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string TimeZoneNameToUtf8(const char16_t (&name)[kTimeZoneNameLength])
{
    std::u16string text;
    for (int i = 0; i < kTimeZoneNameLength && name[i] != 0; ++i) text += name[i];
    return Utf16ToUtf8(text);
}

bool SetTimeZoneName(char16_t (&name)[kTimeZoneNameLength], const std::string& utf8)
{
    std::u16string text = Utf8ToUtf16(utf8);
    bool fits = true;
    if (text.size() > kTimeZoneNameLength - 1) {
        fits = false;
        std::size_t keep = kTimeZoneNameLength - 1;
        // Never keep half of a surrogate pair.
        if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
        text.resize(keep);
    }
    // Filling to the end clears the rest of a longer earlier name and leaves a NUL in the last
    // place.
    for (int i = 0; i < kTimeZoneNameLength; ++i)
        name[i] = i < static_cast<int>(text.size()) ? text[i] : 0;
    return fits;
}

bool SameTimeZoneNames(const char16_t (&a)[kTimeZoneNameLength], const char16_t (&b)[kTimeZoneNameLength])
{
    for (int i = 0; i < kTimeZoneNameLength; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The well-known era-based conversion (exact for every year representable here).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the end; January and February
    // therefore belong to the year before.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    // The fraction gives the days before a month: 0 for March, 31 for April, 306 for January. The
    // -3 wraps in unsigned arithmetic, but the sum is right because month is above 2 there. For 1
    // January 1970, era is 4 and doe 135080, so the result is 584388 + 135080 - 719468 = 0.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last day of an era, doe 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999 and so year 399; without the last term it would be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}

int DayOfWeekFromDays(std::int64_t days)
{
    // 1 January 1970 was a Thursday.
    const std::int64_t d = (days + 4) % 7;
    // The remainder of a negative number is negative in C++: day -5 gives -1, corrected to 6, a
    // Saturday.
    return static_cast<int>(d < 0 ? d + 7 : d);
}

SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(year);
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDay = static_cast<std::uint16_t>(day);
    st.wHour = static_cast<std::uint16_t>(hour);
    st.wMinute = static_cast<std::uint16_t>(minute);
    st.wSecond = static_cast<std::uint16_t>(second);
    st.wMilliseconds = static_cast<std::uint16_t>(millisecond);
    return st;
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, std::int64_t& fileTime)
{
    // The checks come first because the day arithmetic below would quietly turn 31 April into 1
    // May. On failure fileTime keeps its old value.
    if (st.wYear < 1601 || st.wYear > kMaxFileTimeYear || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
    fileTime = days * kTicksPerDay +
               ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * kTicksPerSecond +
               st.wMilliseconds * kTicksPerMillisecond;
    return true;
}

bool FileTimeToSystemTime(std::int64_t fileTime, SYSTEMTIME& st)
{
    if (fileTime < 0) return false;
    const std::int64_t days = fileTime / kTicksPerDay;
    std::int64_t rest = fileTime % kTicksPerDay;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days - kDaysFrom1601To1970, year, month, day);
    // Tested before the year is cut to 16 bits; on failure st is untouched.
    if (year > kMaxFileTimeYear) return false;
    st.wYear = static_cast<std::uint16_t>(year);
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDay = static_cast<std::uint16_t>(day);
    st.wDayOfWeek = static_cast<std::uint16_t>(DayOfWeekFromDays(days - kDaysFrom1601To1970));
    st.wHour = static_cast<std::uint16_t>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.wMinute = static_cast<std::uint16_t>(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    st.wSecond = static_cast<std::uint16_t>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    // Ticks below a millisecond are dropped, so converting back can give a count up to 9,999
    // lower.
    st.wMilliseconds = static_cast<std::uint16_t>(rest / kTicksPerMillisecond);
    return true;
}
