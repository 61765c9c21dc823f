/*
 * Checks the in-place window functions and the array rotation against small worked tables, and the
 * convolution against a direct sum in double. The windows are applied to constant arrays, so what
 * remains is the window itself times that constant. Random input comes from a fixed seed, so a
 * failure repeats.
 */
#include "core/fft/apodisation.h"
#include "core/fft/convolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST(Apodisation, TriangularWindow)
{
    struct Case {
        int count, peak;
        float scale;
        std::vector<float> expected;
    };
    // The peak counts the points of the rise, so the maximum sits at index peak - 1: for 10 and 5
    // the rise is i / 4 and the fall (9 - i) / 5, which gives 0.8 at index 5.
    const Case cases[] = {
        {10, 5, 1.0f, {0, 0.25f, 0.5f, 0.75f, 1, 0.8f, 0.6f, 0.4f, 0.2f, 0}},
        {4, 4, 2.0f, {0, 2.0f / 3, 4.0f / 3, 2}},        // peak at the end: the ramp only
        {4, 1, 1.0f, {1, 2.0f / 3, 1.0f / 3, 0}},        // a one-point rise keeps the peak's value
        {4, 0, 1.0f, {0.75f, 0.5f, 0.25f, 0}},
    };
    for (const auto& c : cases) {
        std::vector<float> v(c.count, 1.0f);
        ApplyTriangularWindow(v.data(), c.count, c.peak, c.scale);
        for (int i = 0; i < c.count; ++i) EXPECT_FLOAT_EQ(v[i], c.expected[i]) << c.count << "/" << c.peak << " at " << i;
    }
}

TEST(Apodisation, HannParabolicAndBlackman)
{
    std::vector<float> hann(8, 1.0f);
    ApplyHannWindow(hann.data(), 8);
    EXPECT_FLOAT_EQ(hann[3], 1.0f);
    EXPECT_NEAR(hann[7], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(hann[1], 0.5f);

    std::vector<float> parabolic(8, 2.0f);
    ApplySquaredParabolicWindow(parabolic.data(), 8);
    EXPECT_FLOAT_EQ(parabolic[3], 2.0f);  // c = 0
    EXPECT_FLOAT_EQ(parabolic[7], 0.0f);  // c = 1
    // Here c = (5 - 3) / 4 = 0.5, and the weight is (1 - c * c) squared.
    EXPECT_FLOAT_EQ(parabolic[5], 2.0f * 0.75f * 0.75f);

    std::vector<float> blackman(5, 1.0f);
    ApplyBlackmanApodization(blackman.data(), 5);
    EXPECT_NEAR(blackman[0], 0.0f, 1e-7);
    EXPECT_FLOAT_EQ(blackman[2], 1.0f);
    EXPECT_NEAR(blackman[4], 0.0f, 1e-7);
    // With one point a divisor of count - 1 would be zero, so the result need only be finite.
    std::vector<float> one(1, 1.0f);
    ApplyBlackmanApodization(one.data(), 1);
    EXPECT_TRUE(std::isfinite(one[0]));
}

TEST(Apodisation, RotateFloatArray)
{
    struct Case {
        int k;
        std::vector<float> expected;
    };
    // A positive k turns the array left. Shifts wrap at the length: 7 acts as 2, and -1 turns
    // right by one.
    for (const auto& c : {Case{2, {2, 3, 4, 0, 1}}, Case{0, {0, 1, 2, 3, 4}}, Case{7, {2, 3, 4, 0, 1}},
                          Case{-1, {4, 0, 1, 2, 3}}}) {
        std::vector<float> v{0, 1, 2, 3, 4};
        RotateFloatArray(v.data(), 5, c.k);
        EXPECT_EQ(v, c.expected) << c.k;
    }
}

// Both the direct and the transform path add the full linear convolution into out.
TEST(Convolution, MatchesTheDirectSumAndAddsIntoOut)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-1, 1);
    for (auto [na, nb] : {std::pair{3, 4}, std::pair{100, 32}, std::pair{4096, 512}, std::pair{512, 20000}}) {
        std::vector<float> a(na), b(nb);
        for (auto& x : a) x = dist(gen);
        for (auto& x : b) x = dist(gen);
        std::vector<double> expected(na + nb - 1, 0.5);
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j) expected[i + j] += static_cast<double>(a[i]) * b[j];
        // One slot more than the na + nb - 1 results, as a guard against writing too far.
        std::vector<float> out(na + nb, 0.5f);
        Convolve(a.data(), na, b.data(), nb, out.data());
        const double tolerance = 1e-5 * std::sqrt(static_cast<double>(std::min(na, nb)));
        for (int k = 0; k < na + nb - 1; ++k) ASSERT_NEAR(out[k], expected[k], tolerance) << na << "x" << nb << " at " << k;
        EXPECT_EQ(out[na + nb - 1], 0.5f) << "nothing written past the convolution";
    }
}
