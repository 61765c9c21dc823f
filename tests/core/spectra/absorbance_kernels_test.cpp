// The absorbance's four-at-a-time log10 against the library's, over the whole range of ratios.

#include "core/spectra/absorbance_kernels.h"
#include "core/util/vector_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

int64_t OrderedBits(double v)
{
    int64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
}

// Within an ulp of the library's value, or 1e-12 of it; values that are not finite the same.
::testing::AssertionResult Close(double vectorised, double plain)
{
    if (!std::isfinite(plain) || !std::isfinite(vectorised)) {
        if (std::memcmp(&vectorised, &plain, sizeof plain) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << vectorised << " against " << plain;
    }
    const int64_t ulps = OrderedBits(vectorised) - OrderedBits(plain);
    if (ulps >= -1 && ulps <= 1) return ::testing::AssertionSuccess();
    if (std::fabs(vectorised - plain) <= 1e-12 * std::fabs(plain)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << vectorised << " against " << plain << " (" << ulps << " ulps)";
}

// Both loops over the same pairs; the vectorised values and the plain ones.
void BothWays(const std::vector<double>& s, const std::vector<double>& b, std::vector<double>& vectorised,
              std::vector<double>& plain)
{
    vectorised.assign(s.size(), -1.0);
    plain.assign(s.size(), -1.0);
    NegativeLog10Ratios(s.data(), b.data(), vectorised.data(), s.size());
    AllowAvx2Loops(false);
    NegativeLog10Ratios(s.data(), b.data(), plain.data(), s.size());
    AllowAvx2Loops(true);
}

} // namespace

// Ratios from the smallest normal number to the largest (random bit patterns of every exponent),
// around 1 and sqrt(2) where the series changes its halving, and the powers of ten.
TEST(NegativeLog10Ratios, VectorisedWithinAnUlpOverTheWholeRange)
{
    if (!UseAvx2Loops()) GTEST_SKIP() << "this processor runs the plain loop only";
    std::vector<double> s, b;
    std::mt19937_64 random(47);
    for (int k = 0; k < 200000; ++k) {
        const uint64_t bits = (random() % (0x7fefffffffffffffULL - 0x0010000000000000ULL)) + 0x0010000000000000ULL;
        double r = 0;
        std::memcpy(&r, &bits, sizeof r);
        s.push_back(r);
        b.push_back(1.0);
    }
    for (double centre : {1.0, std::sqrt(2.0), std::sqrt(0.5), 2.0, 0.5})
        for (int k = -2000; k <= 2000; ++k) {
            s.push_back(centre + k * std::numeric_limits<double>::epsilon() * centre);
            b.push_back(1.0);
        }
    for (int p = -307; p <= 308; ++p) {
        s.push_back(std::pow(10.0, p));
        b.push_back(1.0);
    }
    // Ratios of ordinary single beams.
    std::uniform_real_distribution<double> beam(1e-6, 2.0);
    for (int k = 0; k < 50000; ++k) {
        s.push_back(beam(random));
        b.push_back(beam(random));
    }
    std::vector<double> vectorised, plain;
    BothWays(s, b, vectorised, plain);
    int far = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!Close(vectorised[i], plain[i]) && ++far <= 10)
            ADD_FAILURE() << "ratio " << s[i] / b[i] << ": " << Close(vectorised[i], plain[i]).message();
    EXPECT_EQ(far, 0);
}

// The values the loop clamps or leaves to the library: ratios at or below 0 and not-a-number are
// 4 (opaque), an empty background is 1e-11, subnormal and infinite ratios, at every lane of a
// group of four and in the points left over; a point comes out the same in any group.
TEST(NegativeLog10Ratios, ClampedAndSpecialRatiosAtEveryLane)
{
    if (!UseAvx2Loops()) GTEST_SKIP() << "this processor runs the plain loop only";
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min(), least = std::numeric_limits<double>::min();
    struct Case {
        double s, b, expected;  // expected: NaN where only the library's value is known
    };
    const std::vector<Case> cases = {
        {0.0, 1.0, 4.0},           {-0.0, 1.0, 4.0},        {-1.0, 2.0, 4.0},      {1.0, -2.0, 4.0},
        {nan, 1.0, 4.0},           {1.0, nan, 4.0},         {0.0, 0.0, 4.0},       {inf, inf, 4.0},
        {1.0, 0.0, nan},           {1e-11, -0.0, 0.0},      {inf, 1.0, -inf},      {1.0, inf, 4.0},
        {tiny, 1.0, nan},          {least, 1.0, nan},       {least / 3, 1.0, nan}, {1.0, 1e300, nan},
        {1e300, 1e-300, -inf},     {1e-300, 1e300, 4.0},    {3.0, 7.0, nan},       {1.0, 1.0, 0.0},
        {0.1, 1.0, nan},           {-tiny, 1.0, 4.0},       {tiny, 0.0, nan},
    };
    for (size_t offset = 0; offset < 4; ++offset) {
        std::vector<double> s(offset, 2.0), b(offset, 1.0);
        for (const Case& c : cases) {
            s.push_back(c.s);
            b.push_back(c.b);
        }
        std::vector<double> vectorised, plain;
        BothWays(s, b, vectorised, plain);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const double v = vectorised[offset + i], p = plain[offset + i];
            EXPECT_TRUE(Close(v, p)) << "s " << c.s << ", b " << c.b << " at offset " << offset;
            if (!std::isnan(c.expected)) {
                EXPECT_EQ(v, c.expected) << "s " << c.s << ", b " << c.b;
            }
        }
        // Every point alone (a group of one, padded) as in the long loop.
        for (size_t i = 0; i < s.size(); ++i) {
            double alone = -1.0;
            NegativeLog10Ratios(&s[i], &b[i], &alone, 1);
            EXPECT_EQ(std::memcmp(&alone, &vectorised[i], sizeof alone), 0) << "point " << i;
        }
    }
}

// One ratio over all points, with both loops: a point that differs is found in any lane and in
// the points left over, a background of 0 counts as 1e-11, and no ratio equals a ratio that is
// not a number.
TEST(RatiosAllEqual, FindsAPointThatDiffersWhereverItIs)
{
    for (const bool vectorised : {true, false}) {
        AllowAvx2Loops(vectorised);
        std::vector<double> b(11), s(11);
        for (size_t i = 0; i < s.size(); ++i) {
            b[i] = 0.5 + 0.25 * static_cast<double>(i);
            s[i] = 2.0 * b[i];
        }
        EXPECT_TRUE(RatiosAllEqual(s.data(), b.data(), s.size(), 2.0)) << vectorised;
        EXPECT_FALSE(RatiosAllEqual(s.data(), b.data(), s.size(), 2.0000000000000004)) << vectorised;
        for (size_t i = 0; i < s.size(); ++i) {
            const double kept = s[i];
            s[i] = std::nextafter(kept, 10.0);
            EXPECT_FALSE(RatiosAllEqual(s.data(), b.data(), s.size(), 2.0)) << vectorised << " point " << i;
            s[i] = kept;
        }
        b[6] = 0.0;
        s[6] = 2e-11;
        EXPECT_TRUE(RatiosAllEqual(s.data(), b.data(), s.size(), 2.0)) << vectorised;
        EXPECT_FALSE(RatiosAllEqual(s.data(), b.data(), s.size(), std::nan(""))) << vectorised;
    }
    AllowAvx2Loops(true);
}
