#include "core/util/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

std::string FormatEngineeringNotation(double value, int digits)
{
    const int n = std::clamp(digits, 1, 10);
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    if (value == 0.0) return n == 1 ? "0" : "0." + std::string(n - 1, '0');

    std::string text;
    text.reserve(24);
    if (value < 0) {
        text = "-";
        value = -value;
    }
    const float l = static_cast<float>(std::log10(value));
    const int e = static_cast<int>(l);
    int r;
    double m;
    if (std::abs(e) >= 3) {
        r = 3 * (e / 3);
        if (e < 0) r -= 3;
        const double scale = std::pow(10.0, r);
        // Below the normal range 10^r is inexact or 0 (subnormal values): scale in two steps.
        m = scale >= std::numeric_limits<double>::min() ? value / scale : value * 1e300 / std::pow(10.0, r + 300);
    } else if (l < 0) {
        r = -3;
        m = value / 0.001;
    } else {
        r = 0;
        m = value;
    }

    // The "%.*g" text of m; std::to_chars gives the same text without printf's overhead.
    char buf[64];
    const char* end = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, n).ptr;
    std::string s(buf, static_cast<size_t>(end - buf));
    int exponent = r;
    if (size_t at = s.find('e'); at != std::string::npos) {
        const int x = std::atoi(s.c_str() + at + 1);
        s.erase(at);
        if (x == n) {
            size_t dot = s.find('.');
            size_t afterDot = dot == std::string::npos ? 0 : s.size() - dot - 1;
            if (dot != std::string::npos) s.erase(dot, 1);
            s.append(static_cast<size_t>(std::max(0, n - static_cast<int>(afterDot))), '0');
        } else {
            exponent = x + r;
        }
    }
    const bool hasDot = s.find('.') != std::string::npos;
    const int count = static_cast<int>(s.size()) - (hasDot ? 1 : 0);
    text += s;
    if (count < n) {
        if (!hasDot) text += '.';
        text.append(static_cast<size_t>(n - count), '0');
    }
    if (exponent != 0) {
        char e[16] = {'e'};
        text.append(e, static_cast<size_t>(std::to_chars(e + 1, e + sizeof e, exponent).ptr - e));
    }
    return text;
}

std::string FormatWithThousandsSeparators(uint64_t number)
{
    std::string digits = std::to_string(number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string GetCompassPointName(float degrees)
{
    static const char* const kNames[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    double k = std::fmod(degrees / 11.25 + 1.0, 32.0);
    if (!std::isfinite(k)) return {};
    const int i = static_cast<int>(k) / 2;
    return i >= 0 && i < 16 ? kNames[i] : std::string();
}

int32_t RoundToInt(double x)
{
    double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (std::isnan(r)) return 0;
    r = std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(r);
}

uint32_t RoundUpToPowerOfTwo(uint32_t n)
{
    if (n > 0x80000000u) return 0;
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

uint32_t RoundDownToPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p <= n / 2) p <<= 1;
    return p;
}

void ZeroIfNotFinite(float& value)
{
    if (!std::isfinite(value)) value = 0.0f;
}

void ClampDateTimeFields(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute,
                         int32_t& second)
{
    year = std::clamp(year, 1971, 2037);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, 31);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    if (year == 1971 && month == 1 && day == 1) day = 2;
}

int32_t ExpandTwoDigitYear(int32_t year, int32_t month, int32_t day)
{
    if (year >= 1000) return year;
    if (year >= 70) return year + 1900;
    if (year != 0) return year + 2000;
    return month == 0 && day == 0 ? 0 : 2000;
}
