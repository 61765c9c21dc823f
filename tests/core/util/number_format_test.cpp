/*
 * Checks number formatting, rounding and date correction, mostly through tables of inputs and
 * expected results. The engineering notation gets more: a plain reference built on printf and pow
 * is compared with the formatter, text for text, over a large set of chosen and random doubles. A
 * separate test compares std::to_chars with printf, since the two must agree before one can stand
 * in for the other. Both comparisons first collect values, then run each value through each digit
 * count, and report just the first ten differences along with a total.
 */
#include "core/util/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

TEST(NumberFormat, EngineeringNotation)
{
    struct Case { double value; int digits; const char* text; };
    // The power of ten is chosen before the mantissa is rounded, so 999999 at 3 digits is 1000e3
    // and not 1.00e6. A negative power steps down one group further, which makes 0.001 into
    // 1000e-6. One digit cannot hold 530 as a plain number, so it becomes 5e2, while 53 is still
    // written out as 50.
    const Case cases[] = {
        {12345, 3, "12.3e3"},     {999999, 3, "1000e3"},  {0.001, 3, "1000e-6"}, {0.5, 3, "500e-3"},
        {1.5, 3, "1.50"},         {2, 3, "2.00"},         {0.0025, 3, "2.50e-3"}, {-47000, 3, "-47.0e3"},
        {53, 1, "50"},            {530, 1, "5e2"},        {0, 4, "0.000"},        {0, 1, "0"},
        {1e-9, 3, "1000e-12"}, {2.5e-9, 3, "2.50e-9"},     {123.456, 5, "123.46"}, {1234567, 4, "1.235e6"}, {-0.02, 2, "-20e-3"},
        {999.9, 3, "1000"},       {1, 1, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEngineeringNotation(c.value, c.digits), c.text) << c.value << " with " << c.digits;
    EXPECT_EQ(FormatEngineeringNotation(std::numeric_limits<double>::infinity(), 3), "inf");
    EXPECT_EQ(FormatEngineeringNotation(std::nan(""), 3), "nan");
}

// The ends of the range: zeros, subnormal magnitudes (whose power of ten underflows) and the
// largest finite values.
TEST(NumberFormat, EngineeringNotationAtTheEndsOfTheRange)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    struct Case { double value; int digits; const char* text; };
    // The exponent is not always a multiple of 3: the largest double has the mantissa 179.77 and
    // the power 306, and at one digit that mantissa rounds to 2e2, giving 2e308. Zero keeps its
    // padding but loses its sign.
    const Case cases[] = {
        {0.0, 1, "0"},
        {-0.0, 3, "0.00"},
        {tiny, 1, "5e-324"},
        {tiny, 3, "4.94e-324"},
        {-tiny, 10, "-4.940656458e-324"},
        {20 * tiny, 3, "98.8e-324"},
        {5e-320, 3, "50.0e-321"},
        {5e-320, 10, "49.99944336e-321"},
        {std::numeric_limits<double>::min(), 3, "22.3e-309"},
        {huge, 3, "180e306"},
        {huge, 10, "179.7693135e306"},
        {-huge, 1, "-2e308"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEngineeringNotation(c.value, c.digits), c.text) << c.value << " with " << c.digits;

    // Every subnormal decade reads back as its value (to the digits given and the spacing of
    // subnormals), with an exponent that is a multiple of 3.
    for (double v = tiny; v < std::numeric_limits<double>::min(); v *= 7.3) {
        const std::string text = FormatEngineeringNotation(v, 4);
        const size_t e = text.find('e');
        ASSERT_NE(e, std::string::npos) << text;
        // Four digits can show a mantissa up to 1000 without an exponent of its own, so the
        // written exponent stays the multiple of 3 that was chosen.
        EXPECT_EQ(std::atoi(text.c_str() + e + 1) % 3, 0) << text;
        const double back = std::strtod(text.c_str(), nullptr);
        // Rounding to four digits is off by at most half a unit in the fourth, 5e-4 of the value
        // when the mantissa starts with 1.000. The extra tiny allows for reading back, which lands
        // on a whole step of the subnormal spacing.
        EXPECT_NEAR(back, v, 5e-4 * v + tiny) << text;
    }
}

TEST(NumberFormat, ThousandsSeparators)
{
    struct Case { uint64_t n; const char* text; };
    // The last row is the largest uint64_t: 20 digits and 6 separators, the longest text an input
    // can give.
    const Case cases[] = {{0, "0"},           {999, "999"},         {1000, "1,000"},
                          {1234567, "1,234,567"}, {100000, "100,000"},
                          {18446744073709551615ull, "18,446,744,073,709,551,615"}};
    for (const auto& c : cases) EXPECT_EQ(FormatWithThousandsSeparators(c.n), c.text);
}

TEST(NumberFormat, CompassPoints)
{
    struct Case { float degrees; const char* name; };
    // Each point spans 22.5 degrees centred on its direction, and a boundary belongs to the next
    // point: 11.24 is still N but 11.25 is NNE. North wraps around, so 348.75 and up is N again.
    // Not-a-number gives an empty name.
    const Case cases[] = {
        {0.0f, "N"},    {11.24f, "N"},   {11.25f, "NNE"}, {33.75f, "NE"},  {90.0f, "E"},  {180.0f, "S"},
        {270.0f, "W"},  {315.0f, "NW"}, {326.25f, "NNW"}, {348.74f, "NNW"}, {348.75f, "N"}, {359.9f, "N"}, {-20.0f, "N"},
        {-40.0f, ""},   {std::nanf(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetCompassPointName(c.degrees), c.name) << c.degrees;
}

TEST(NumberFormat, Rounding)
{
    struct Case { double x; int32_t rounded; };
    // Halves go away from zero, so -2.5 gives -3, and values beyond the int32_t range stop at its
    // limits instead of overflowing.
    const Case cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-0.4, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.rounded) << c.x;

    struct Pow { uint32_t n, up, down; };
    // Zero counts as 1 in both directions. Above 0x80000000 the next power would be 2^32, which
    // does not fit in 32 bits, so rounding up gives 0; callers have to expect that result.
    const Pow pows[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 4, 2}, {1000, 1024, 512}, {1024, 1024, 1024},
                        {0x80000000u, 0x80000000u, 0x80000000u}, {0x80000001u, 0, 0x80000000u},
                        {0xFFFFFFFFu, 0, 0x80000000u}};
    for (const auto& p : pows) {
        EXPECT_EQ(RoundUpToPowerOfTwo(p.n), p.up) << p.n;
        EXPECT_EQ(RoundDownToPowerOfTwo(p.n), p.down) << p.n;
    }

    float values[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::nanf(""), 1.5f};
    for (float& v : values) ZeroIfNotFinite(v);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(values[3], 1.5f);
}

TEST(NumberFormat, DateCorrections)
{
    struct Expand { int32_t year, month, day, expanded; };
    // The century turns at 70: 69 becomes 2069 and 70 becomes 1970. Three-digit years also gain
    // 1900, so 999 gives 2899, while 2026 is left as it is. A date of zeros throughout stays 0,
    // but year 0 with month 3 becomes 2000.
    const Expand expands[] = {{99, 1, 1, 1999}, {70, 1, 1, 1970}, {69, 1, 1, 2069}, {5, 1, 1, 2005},
                              {0, 0, 0, 0},     {0, 3, 0, 2000},  {2026, 3, 1, 2026}, {999, 1, 1, 2899},
                              {-1, 1, 1, 1999}};
    for (const auto& e : expands) EXPECT_EQ(ExpandTwoDigitYear(e.year, e.month, e.day), e.expanded) << e.year;

    struct Clamp { int32_t in[6], out[6]; };
    // Fields are limited one by one to the years 1971 to 2037 and to the usual ranges. January 1,
    // 1971 is moved on to January 2 with its time kept, which is why the first row ends on day 2
    // although its day was 0.
    const Clamp clamps[] = {
        {{1900, 0, 0, -1, -1, -1}, {1971, 1, 2, 0, 0, 0}},
        {{2100, 13, 32, 24, 60, 60}, {2037, 12, 31, 23, 59, 59}},
        {{2026, 3, 7, 9, 5, 3}, {2026, 3, 7, 9, 5, 3}},
        {{1971, 1, 1, 12, 0, 0}, {1971, 1, 2, 12, 0, 0}},
    };
    for (const auto& c : clamps) {
        // The fields are corrected in place, so the constant case is copied first.
        int32_t f[6] = {c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5]};
        ClampDateTimeFields(f[0], f[1], f[2], f[3], f[4], f[5]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], c.out[i]) << c.in[0] << " field " << i;
    }
}

// The engineering notation builds its mantissa text with std::to_chars in the general format;
// it must give the text printf's "%.*g" gives, for every precision used (1 to 10), across all
// magnitudes, exact decimal ties (round half to even in both), signed zeros, denormals and
// the ends of the range.
TEST(NumberFormat, GeneralFormatMatchesPrintf)
{
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, 9.5, 99.5, 999.5, 0.125, 0.375,
                                  1e-3, 5e-4, 9.995, 9.9995, 999.9995, 1e21, 1e22, 1e23, 123456789012.0,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                                  std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Powers of ten and their neighbours: where the digit count and the exponent step.
    for (int k = -323; k <= 308; ++k) {
        const double p = std::pow(10.0, k);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, std::numeric_limits<double>::infinity()), -p});
    }
    // Exact ties at each precision: an integer of d digits plus one half, scaled by powers of two.
    std::mt19937_64 random(20261212);
    // A tie has at most 11 significant digits, which a double holds exactly, so printf and
    // to_chars both see a true half and not a value slightly beside it.
    for (int d = 1; d <= 10; ++d) {
        for (int i = 0; i < 200; ++i) {
            const double lo = std::pow(10.0, d - 1), span = 9 * lo;
            const double tie = std::floor(lo + span * std::uniform_real_distribution<double>(0, 1)(random)) + 0.5;
            const int shift = std::uniform_int_distribution<int>(-60, 60)(random);
            values.push_back(std::ldexp(tie, shift));
            // The unscaled value is still a tie at d digits: -2.5 at one digit has to give -2, the
            // even neighbour.
            values.push_back(-tie);
        }
    }
    // Random doubles across all magnitudes, and random bit patterns (denormals included).
    for (int i = 0; i < 30000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        values.push_back(mantissa * std::pow(10.0, std::uniform_int_distribution<int>(-320, 307)(random)));
        double bits;
        const uint64_t pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        values.push_back(bits);
        // Shifting by 12 leaves 52 random bits, the width of the stored fraction. Scaled by
        // 2^-1074, the smallest step, they fall in the subnormal range or on zero.
        values.push_back(std::ldexp(static_cast<double>(random() >> 12), -1074));  // denormal
    }

    size_t mismatches = 0;
    for (double v : values) {
        for (int digits = 1; digits <= 10; ++digits) {
            // Ten digits with sign, point and an exponent such as e-324 need 17 characters, so 64
            // leave ample room in both buffers.
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*g", digits, v);
            char text[64];
            const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
            ASSERT_EQ(error, std::errc());
            // std::to_chars writes no terminating zero, so the string is built from the returned
            // end.
            const std::string got(text, end);
            // The count rises only on a difference, because && skips the increment when the texts
            // agree. Later differences are still counted but not printed, which keeps a broad
            // failure readable.
            if (got != expected && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << v << " with " << digits << ": " << got << " against " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

namespace {

// The engineering notation as it was first written, around printf's "%.*g" and std::pow: the
// reference the faster formatter must match character for character.
std::string ReferenceEngineeringNotation(double value, int digits)
{
    // Digit counts outside 1 to 10 are pulled in, so 0 behaves as 1 and 11 as 10; the comparison
    // below runs both.
    const int n = std::clamp(digits, 1, 10);
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // Zero has to leave here, since its logarithm is minus infinity. Negative zero compares equal
    // and so loses its sign.
    if (value == 0.0) return n == 1 ? "0" : "0." + std::string(n - 1, '0');
    std::string text;
    if (value < 0) {
        text = "-";
        value = -value;
    }
    // The narrowing to float decides results and must stay. For 999.9999999 the logarithm rounds
    // up to exactly 3, so the power is 3 and three digits give 1.00e3; in double it would stay
    // below 3 and give 1000.
    const float l = static_cast<float>(std::log10(value));
    const int e = static_cast<int>(l);
    int r;
    double m;
    if (std::abs(e) >= 3) {
        r = 3 * (e / 3);
        // Integer division truncates toward zero, which leaves negative powers too high. For
        // 2.5e-9, e is -8 and 3 * (e / 3) is -6; the step down to -9 gives the mantissa 2.5.
        if (e < 0) r -= 3;
        const double scale = std::pow(10.0, r);
        // Below the smallest normal double the power of ten loses precision or becomes zero.
        // Raising the value by 1e300 and dividing by the power raised equally keeps the quotient:
        // for the smallest subnormal r is -324, and the divisor becomes 1e-24.
        m = scale >= std::numeric_limits<double>::min() ? value / scale : value * 1e300 / std::pow(10.0, r + 300);
    } else if (l < 0) {
        // Values from just above 0.001 up to 1 land here because their truncated exponent is 0, -1
        // or -2; 0.5 becomes 500e-3.
        r = -3;
        m = value / 0.001;
    } else {
        r = 0;
        m = value;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", n, m);
    std::string s = buf;
    int exponent = r;
    if (size_t at = s.find('e'); at != std::string::npos) {
        const int x = std::atoi(s.c_str() + at + 1);
        s.erase(at);
        // printf turns to an exponent once the rounded number has more than n integer digits. With
        // just one digit too many, the number is written out: 123 at 2 digits comes as 1.2e+02,
        // loses its point and gains one zero to give 120. Beyond that, the exponent is added to
        // the chosen power.
        if (x == n) {
            const size_t dot = s.find('.');
            const size_t afterDot = dot == std::string::npos ? 0 : s.size() - dot - 1;
            if (dot != std::string::npos) s.erase(dot, 1);
            s.append(static_cast<size_t>(std::max(0, n - static_cast<int>(afterDot))), '0');
        } else {
            exponent = x + r;
        }
    }
    const bool hasDot = s.find('.') != std::string::npos;
    const int count = static_cast<int>(s.size()) - (hasDot ? 1 : 0);
    text += s;
    // "%g" drops trailing zeros, so they are put back up to n digits: 1.5 at 3 digits becomes
    // 1.50.
    if (count < n) {
        if (!hasDot) text += '.';
        text.append(static_cast<size_t>(n - count), '0');
    }
    if (exponent != 0) text += "e" + std::to_string(exponent);
    return text;
}

} // namespace

// The formatter builds its digits with integer arithmetic; every text must be the reference's:
// zeros, negatives, denormals, infinities and not-a-numbers, the powers of ten and their
// neighbours (where the exponent and the float logarithm step), decimal ties at every digit
// count, values just below a rounding carry (9.9995, 999.95 ...), and random values and bits.
TEST(NumberFormat, EngineeringNotationMatchesThePrintfReference)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<double> values = {0.0, -0.0, tiny, -tiny, std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 1.0, -1.0, 0.5, 1.5, 2.5, 999.5, 0.9995,
                                  999.9999999, 0.99999997, 999999.5, 5e-320, 1.25e-310};
    for (int k = -324; k <= 308; ++k) {
        const double p = std::pow(10.0, k);
        double below = p, above = p;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            values.insert(values.end(), {below, above});
        }
        values.insert(values.end(), {p, -p, 3 * p, 0.5 * p});
        // Near enough to the power for the float logarithm to round onto it, and just beyond.
        for (double near : {1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 1e-5, 3e-5, 1e-4, 2e-4})
            values.insert(values.end(), {p * (1 + near), p * (1 - near)});
        // Just below a carry at each digit count: 9.95, 9.995, ... times the power.
        for (int d = 1; d <= 10; ++d) {
            // For d = 2 the factor is 10 - 0.05 = 9.95, the point where two digits turn from 9.9
            // to 10. The neighbours on each side check that the carry happens at the right double.
            const double carry = (10.0 - 5.0 * std::pow(10.0, -d)) * p;
            values.insert(values.end(), {carry, std::nextafter(carry, 0.0), std::nextafter(carry, std::numeric_limits<double>::infinity())});
        }
    }
    // A fixed seed repeats the same engine sequence on each run, so a reported difference can be
    // reproduced.
    std::mt19937_64 random(47);
    for (int d = 1; d <= 10; ++d) {
        for (int i = 0; i < 300; ++i) {
            // An exact decimal tie at d digits, scaled by a power of two.
            const double lo = std::pow(10.0, d - 1);
            const double tie = std::floor(lo + 9 * lo * std::uniform_real_distribution<double>(0, 1)(random)) + 0.5;
            values.push_back(std::ldexp(tie, std::uniform_int_distribution<int>(-40, 20)(random)));
        }
    }
    for (int i = 0; i < 40000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        // Half of the random values stay within 15 powers of ten of 1, with alternating signs; the
        // next line spreads the same mantissas over nearly the whole range.
        values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, std::uniform_int_distribution<int>(-15, 15)(random)));
        values.push_back(mantissa * std::pow(10.0, std::uniform_int_distribution<int>(-323, 307)(random)));
        double bits;
        const uint64_t pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        values.push_back(bits);
        values.push_back(std::ldexp(static_cast<double>(random() >> 12), -1074));
    }

    size_t mismatches = 0;
    for (double v : values) {
        // 0 and 11 lie just outside the accepted digit counts, so the formatter must limit them in
        // the same way as the reference.
        for (int digits = 0; digits <= 11; ++digits) {
            const std::string expected = ReferenceEngineeringNotation(v, digits);
            const std::string got = FormatEngineeringNotation(v, digits);
            if (got != expected && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << v << " with " << digits << ": " << got << " against " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}
