#include "core/util/number_format.h"

#include "core/util/engineering_notation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// 10^k as std::pow gives it, for the exponents the notation scales by (-330 .. 310): a mantissa
// is the same whether the power comes from here or from std::pow.
constexpr int kLowestPower = -330;
constexpr int kHighestPower = 310;

double PowerOfTen(int k)
{
    static const std::array<double, kHighestPower - kLowestPower + 1> powers = [] {
        std::array<double, kHighestPower - kLowestPower + 1> p{};
        for (int i = 0; i < static_cast<int>(p.size()); ++i) p[i] = std::pow(10.0, i + kLowestPower);
        return p;
    }();
    return k >= kLowestPower && k <= kHighestPower ? powers[k - kLowestPower] : std::pow(10.0, k);
}

constexpr uint64_t kTens[] = {1ull,          10ull,          100ull,          1000ull,          10000ull,
                              100000ull,     1000000ull,     10000000ull,     100000000ull,     1000000000ull,
                              10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull};

// floor(m x 10^k) of a positive normal m, and how the rest compares with one half (-1, 0, 1),
// exactly: m = M x 2^-s with s above 0, k from -5 to 12.
uint64_t ScaledFloor(uint64_t M, int s, int k, int& half)
{
    if (k >= 0) {
        const unsigned __int128 product = static_cast<unsigned __int128>(M) * kTens[k];
        const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << s) - 1);
        const unsigned __int128 halfway = static_cast<unsigned __int128>(1) << (s - 1);
        half = rest < halfway ? -1 : (rest == halfway ? 0 : 1);
        return static_cast<uint64_t>(product >> s);
    }
    // m / 10^j: whole part a and binary fraction f first, then the decimal division.
    const uint64_t a = M >> s, f = M & ((1ull << s) - 1), d = kTens[-k];
    const uint64_t r = a % d;
    half = 2 * r < d ? -1 : (2 * r > d ? 1 : (f == 0 ? 0 : 1));
    return a / d;
}

// The "%.*g" text of m (n significant digits, rounded half to even on m's binary value) without
// its exponent; exponential says whether it had one and exponent holds it. m is positive.
int GeneralText(double m, int n, char* text, bool& exponential, int& exponent)
{
    int X = 0;
    uint64_t digits = 0;
    if (m >= 0.01 && m < 1e6) {
        uint64_t bits;
        std::memcpy(&bits, &m, sizeof bits);
        const uint64_t M = (bits & ((1ull << 52) - 1)) | (1ull << 52);
        const int s = 1075 - static_cast<int>(bits >> 52);  // 32 .. 59 in this range
        X = m >= 1000 ? 3 : m >= 100 ? 2 : m >= 10 ? 1 : m >= 1 ? 0 : -1;
        int half = 0;
        for (;;) {
            digits = ScaledFloor(M, s, n - 1 - X, half);
            if (digits < kTens[n - 1]) --X;
            else if (digits >= kTens[n]) ++X;
            else break;
        }
        if (half > 0 || (half == 0 && (digits & 1))) ++digits;
        if (digits == kTens[n]) {
            digits = kTens[n - 1];
            ++X;
        }
    } else {
        char buf[64];
        const char* end = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, n).ptr;
        const char* e = std::find(static_cast<const char*>(buf), end, 'e');
        exponential = e != end;
        if (exponential) std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
        std::memcpy(text, buf, static_cast<size_t>(e - buf));
        return static_cast<int>(e - buf);
    }

    char d[16];
    for (int i = n - 1; i >= 0; --i, digits /= 10) d[i] = static_cast<char>('0' + digits % 10);
    exponential = X < -4 || X >= n;
    exponent = X;
    int len = 0;
    int last = n;  // the digits written: trailing zeros are left out
    if (exponential) {
        while (last > 1 && d[last - 1] == '0') --last;
        text[len++] = d[0];
        if (last > 1) {
            text[len++] = '.';
            for (int i = 1; i < last; ++i) text[len++] = d[i];
        }
        return len;
    }
    const int whole = X >= 0 ? X + 1 : 0;
    while (last > whole && d[last - 1] == '0') --last;
    if (X >= 0) {
        for (int i = 0; i < whole; ++i) text[len++] = d[i];
        if (last > whole) text[len++] = '.';
        for (int i = whole; i < last; ++i) text[len++] = d[i];
    } else {
        text[len++] = '0';
        if (last > 0) {
            text[len++] = '.';
            for (int i = 0; i < -X - 1; ++i) text[len++] = '0';
            for (int i = 0; i < last; ++i) text[len++] = d[i];
        }
    }
    return len;
}

// e = (int)(float)log10(value) and whether that float is below 0, as the notation has always
// chosen its exponent; only values within 1e-4 of a power of ten (where the float may
// round to the power) and subnormal ones take the logarithm. value is positive and finite.
void DecimalExponent(double value, int& e, bool& negative)
{
    if (value >= std::numeric_limits<double>::min()) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const int binary = static_cast<int>(bits >> 52) - 1023;  // value is 2^binary x 1.f
        // floor(log10(2^binary)) (78913 / 2^18 is log10(2) closely enough for these exponents),
        // then corrected by the powers around it.
        int t = (binary * 78913) >> 18;
        if (t + 1 <= kHighestPower && value >= PowerOfTen(t + 1)) ++t;
        else if (t >= kLowestPower && value < PowerOfTen(t)) --t;
        // Away from both powers by 1e-4 the logarithm lies inside (t, t + 1) by more than half a
        // float's spacing (at most 3.1e-5 below 512): the float is not whole and its truncation is known.
        if (t > kLowestPower && t + 1 < kHighestPower && value >= PowerOfTen(t) * 1.0001 &&
            value * 1.0001 < PowerOfTen(t + 1)) {
            negative = t < 0;
            e = negative ? t + 1 : t;
            return;
        }
    }
    const float l = static_cast<float>(std::log10(value));
    e = static_cast<int>(l);
    negative = l < 0;
}

int CopyText(char* to, const char* text)
{
    const size_t n = std::strlen(text);
    std::memcpy(to, text, n);
    return static_cast<int>(n);
}

} // namespace

int FormatEngineeringNotation(char (&buffer)[kEngineeringNotationCapacity], double value, int digits)
{
    const int n = std::clamp(digits, 1, 10);
    if (!std::isfinite(value)) return CopyText(buffer, std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
    char* out = buffer;
    if (value == 0.0) {
        *out++ = '0';
        if (n > 1) {
            *out++ = '.';
            for (int i = 1; i < n; ++i) *out++ = '0';
        }
        return static_cast<int>(out - buffer);
    }
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    int e;
    bool negative;
    DecimalExponent(value, e, negative);
    int r;
    double m;
    if (std::abs(e) >= 3) {
        r = 3 * (e / 3);
        if (e < 0) r -= 3;
        const double scale = PowerOfTen(r);
        // Below the normal range 10^r is inexact or 0 (subnormal values): scale in two steps.
        m = scale >= std::numeric_limits<double>::min() ? value / scale : value * 1e300 / PowerOfTen(r + 300);
    } else if (negative) {
        r = -3;
        m = value / 0.001;
    } else {
        r = 0;
        m = value;
    }

    char s[64];
    bool exponential = false;
    int x = 0;
    int len = GeneralText(m, n, s, exponential, x);
    int exponent = r;
    if (exponential) {
        if (x == n) {
            // n + 1 digits without an exponent: 999.96 with 3 digits is 1000.
            char* dot = std::find(s, s + len, '.');
            const int afterDot = dot == s + len ? 0 : static_cast<int>(s + len - dot - 1);
            if (dot != s + len) {
                std::memmove(dot, dot + 1, static_cast<size_t>(s + len - dot - 1));
                --len;
            }
            for (int i = afterDot; i < n; ++i) s[len++] = '0';
        } else {
            exponent = x + r;
        }
    }
    const bool hasDot = std::find(s, s + len, '.') != s + len;
    const int count = len - (hasDot ? 1 : 0);
    std::memcpy(out, s, static_cast<size_t>(len));
    out += len;
    if (count < n) {
        if (!hasDot) *out++ = '.';
        for (int i = count; i < n; ++i) *out++ = '0';
    }
    if (exponent != 0) {
        *out++ = 'e';
        out = std::to_chars(out, buffer + kEngineeringNotationCapacity, exponent).ptr;
    }
    return static_cast<int>(out - buffer);
}

std::string FormatEngineeringNotation(double value, int digits)
{
    char buffer[kEngineeringNotationCapacity];
    return std::string(buffer, static_cast<size_t>(FormatEngineeringNotation(buffer, value, digits)));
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
