#include "core/fft/fft_errors.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "simulators/scene/scene_presets.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Two gas bands (one with a Q branch) on the source curve; broad lines make smooth band
// contours, narrow ones (with water lines) a sharp scene.
CSceneSettings Scene(int points, double halfWidth)
{
    CSceneSettings s;
    s.pointCount = points;
    CSceneGas a;
    a.band = {1050.0, 4.0, 40.0, halfWidth, false, 30};
    a.amount = 1.0;
    CSceneGas b;
    b.band = {2900.0, 6.0, 60.0, halfWidth, true, 30};
    b.amount = 1.0;
    s.gases = {a, b};
    s.waterAmount = halfWidth < 10 ? 1.0 : 0.0;
    return s;
}

// Largest difference between the two spectra, each scaled to its own peak, over the points
// where the scene holds at least 2 % of its peak.
double ShapeError(const std::vector<double>& got, const std::vector<double>& expected, const std::vector<double>& scene)
{
    const double gp = *std::max_element(got.begin(), got.end());
    const double ep = *std::max_element(expected.begin(), expected.end());
    const double sp = *std::max_element(scene.begin(), scene.end());
    double worst = 0;
    for (size_t k = 0; k < expected.size(); ++k)
        if (scene[k] > 0.02 * sp) worst = std::max(worst, std::fabs(got[k] / gp - expected[k] / ep));
    return worst;
}

// Method 0 Mertz (zero fill 1), 1 and 2 Forman with that many passes.
std::vector<double> SingleBeam(int method, int points, const std::vector<float>& interferogram, int M)
{
    std::vector<double> out(M);
    if (method == 0) {
        CMertz mertz(points, 1);
        EXPECT_EQ(mertz.GetFftLength() / 2, M);
        mertz.Transform(interferogram.data(), out.data());
    } else {
        CFormanPhaseCorrection forman(points);
        EXPECT_EQ(forman.GetOutputLength(), M);
        forman.CorrectAndTransform(interferogram.data(), out.data(), method, kFormanSquaredParabolicWindow);
    }
    return out;
}

}  // namespace

TEST(FormanPhaseCorrection, SizesByPointCount)
{
    CTestSandbox sandbox;
    struct Case {
        int n, M, W;
    };
    for (const auto& c : {Case{257, 512, 32}, Case{512, 512, 32}, Case{513, 1024, 64}, Case{2048, 2048, 128},
                          Case{2049, 4096, 512}, Case{16384, 16384, 512}, Case{32768, 32768, 512}}) {
        CFormanPhaseCorrection forman(c.n);
        EXPECT_EQ(forman.GetOutputLength(), c.M) << c.n;
        EXPECT_EQ(forman.GetWindowSize(), c.W) << c.n;
        EXPECT_EQ(forman.GetPointCount(), c.n);
    }
    EXPECT_THROW(CFormanPhaseCorrection(256), CFftMisuseException);
    EXPECT_THROW(CFormanPhaseCorrection(32769), CFftMisuseException);
}

TEST(FormanPhaseCorrection, RefusesBadPassesFlatDataAndABurstAtTheEdge)
{
    CTestSandbox sandbox;
    CFormanPhaseCorrection forman(257);  // W = 32
    std::vector<float> data(257, 0.0f);
    EXPECT_THROW(forman.Correct(data.data(), 1, kFormanSquaredParabolicWindow), CFftMisuseException) << "all zero";
    data[100] = 1.0f;
    EXPECT_THROW(forman.Correct(data.data(), 0, kFormanSquaredParabolicWindow), CFftMisuseException);
    EXPECT_THROW(forman.Correct(data.data(), 4, kFormanSquaredParabolicWindow), CFftMisuseException);
    EXPECT_THROW(forman.Correct(data.data(), 1, 1003), CFftMisuseException);
    EXPECT_NO_THROW(forman.Correct(data.data(), 3, kFormanHannWindow));

    // The burst may sit at W/2 - 1 but not at W/2 - 2; at the far end up to n - W/2, whose short
    // part reaches one past the data (taken as zero).
    struct Case {
        int index;
        bool ok;
    };
    for (const auto& c : {Case{14, false}, Case{15, true}, Case{257 - 16, true}, Case{257 - 15, false}}) {
        std::vector<float> v(257, 0.001f);
        v[c.index] = 1.0f;
        if (c.ok) {
            EXPECT_NO_THROW(forman.Correct(v.data(), 1, kFormanSquaredParabolicWindow)) << c.index;
            continue;
        }
        EXPECT_THROW(forman.Correct(v.data(), 1, kFormanSquaredParabolicWindow), CFftMisuseException) << c.index;
        // A refused frame is left in the work buffer as it came, zeros after it, not the last
        // frame's correction.
        const float* work = forman.GetCorrectedInterferogram();
        EXPECT_TRUE(std::equal(v.begin(), v.end(), work)) << c.index;
        EXPECT_TRUE(std::all_of(work + 257, work + forman.GetOutputLength(), [](float x) { return x == 0.0f; }))
            << c.index;
    }
}

// With n = M the short part of a burst at n - W/2 would end one past the work buffer; it reads
// zero there instead (the guard pages of a debug allocator would catch a read past it).
TEST(FormanPhaseCorrection, ShortPartStaysInsideTheWorkBufferAtFullLength)
{
    CTestSandbox sandbox;
    CFormanPhaseCorrection forman(512);
    std::vector<float> v(512, 0.001f);
    v[512 - 16] = 1.0f;
    std::vector<double> out(512);
    EXPECT_NO_THROW(forman.CorrectAndTransform(v.data(), out.data(), 1, kFormanSquaredParabolicWindow));
    for (double x : out) ASSERT_TRUE(std::isfinite(x));
}

TEST(Mertz, SizesAndLimits)
{
    CTestSandbox sandbox;
    struct Case {
        int n, z, F, S;
    };
    for (const auto& c : {Case{1000, 1, 2048, 64}, Case{1000, 0, 1024, 64}, Case{512, 1, 1024, 64},
                          Case{1025, 0, 2048, 512}, Case{16384, 1, 32768, 512}, Case{32768, 2, 131072, 512}}) {
        CMertz mertz(c.n, c.z);
        EXPECT_EQ(mertz.GetFftLength(), c.F) << c.n;
        EXPECT_EQ(mertz.GetShortLength(), c.S) << c.n;
    }
    EXPECT_THROW(CMertz(1000, 9), CFftMisuseException);
    EXPECT_THROW(CMertz(511, 1), CFftMisuseException);
    EXPECT_THROW(CMertz(32769, 1), CFftMisuseException);
    EXPECT_THROW(CMertz(1000, -1), CFftMisuseException);

    CMertz mertz(1000, 1);
    std::vector<float> v(1000, 0.0f);
    std::vector<double> out(1024);
    v[31] = 1.0f;  // S/2 = 32: too close to the start
    EXPECT_THROW(mertz.Transform(v.data(), out.data()), CFftMisuseException);
    v[31] = 0.0f;
    v[32] = 1.0f;
    EXPECT_NO_THROW(mertz.Transform(v.data(), out.data()));
}

// Single beams of a synthesised interferogram whose ZPD is off the grid and whose phase is
// not flat have the scene's shape. What remains is each method's own apodisation, not phase:
// one Forman pass ramps the interferogram down once (below 1 % on broad bands), each further
// pass once more (3 % for two); the Mertz ramp reaches 1 at the burst, so the double-sided part
// counts twice and adds a low-resolution copy of the spectrum (4 %). A wrong phase, axis or
// mirror gives errors of tens of per cent.
TEST(PhaseCorrection, SingleBeamsReproduceTheSceneShape)
{
    CTestSandbox sandbox;
    const double tolerance[] = {0.04, 0.01, 0.03};
    for (int points : {4096, 16384}) {
        const CSceneSynthesiser scene(WithPhaseError(Scene(points, 80.0), 0.8));
        const auto interferogram = scene.Interferogram(256, 2.5);
        const auto expected = scene.Spectrum();
        for (int method : {0, 1, 2}) {
            const auto out = SingleBeam(method, points, interferogram, scene.BinCount());
            EXPECT_LT(ShapeError(out, expected, expected), tolerance[method]) << points << " points, method " << method;
        }
    }
}

// On a sharp scene (narrow lines, water lines) the phase correction removes the instrument's
// phase: the single beam equals that of the same scene's symmetric interferogram to within the
// differences of the short-part phase estimate (0.3 % Forman, 1 % Mertz with its wider short part).
TEST(PhaseCorrection, PhaseErrorsAreCorrectedOnASharpScene)
{
    CTestSandbox sandbox;
    const double tolerance[] = {0.01, 0.003, 0.003};
    for (int points : {4096, 16384}) {
        const CSceneSettings sharp = Scene(points, 6.0);
        const CSceneSynthesiser symmetric(sharp), measured(WithPhaseError(sharp, 0.8));
        const auto reference = symmetric.Interferogram(256, 2.5);
        const auto interferogram = measured.Interferogram(256, 2.5);
        const auto scene = symmetric.Spectrum();
        for (int method : {0, 1, 2}) {
            const auto out = SingleBeam(method, points, interferogram, symmetric.BinCount());
            const auto ref = SingleBeam(method, points, reference, symmetric.BinCount());
            EXPECT_LT(ShapeError(out, ref, scene), tolerance[method]) << points << " points, method " << method;
        }
    }
}

// The spectrum of an interferogram mirrored about its maximum is the cosine sum of the values
// from the maximum on. Maxima near the start (a long tail), in the middle, at the last sample (no
// tail) and at the first sample of a buffer as long as the output (the tail fills half the
// mirror); each transform on an engine that has just transformed a longer tail must give the
// bits a new engine gives, so nothing of the earlier mirror is left in the gap.
TEST(FormanPhaseCorrection, SpectrumOfTheMirroredInterferogramIsItsCosineSum)
{
    struct Case {
        int points;
        int peak;
    };
    const Case cases[] = {{600, 5}, {600, 300}, {600, 599}, {1024, 0}};
    for (const Case& c : cases) {
        std::mt19937 random(31 + c.peak);
        std::uniform_real_distribution<float> small(-0.05f, 0.05f);
        std::vector<float> x(c.points);
        for (float& v : x) v = small(random);
        x[c.peak] = 1.0f;
        std::vector<float> longTail(c.points);
        for (float& v : longTail) v = small(random);
        longTail[0] = 2.0f;

        CFormanPhaseCorrection fresh(c.points);
        const int M = fresh.GetOutputLength();
        std::vector<float> spectrum(M), again(M), earlier(M);
        fresh.TransformToSpectrum(x.data(), spectrum.data());

        const long double pi = 3.141592653589793238462643383279502884L;
        long double size = 0;
        for (int j = c.peak; j < c.points; ++j) size += std::fabs(x[j]);
        for (int k : {0, 1, 7, M / 3, M / 2, M - 1}) {
            long double sum = x[c.peak];
            for (int j = 1; c.peak + j < c.points; ++j)
                sum += 2.0L * x[c.peak + j] * std::cos(pi * j * k / M);
            EXPECT_NEAR(spectrum[k], static_cast<double>(sum / (2 * M)), 2e-6 * static_cast<double>(size) / M)
                << c.points << " points, maximum at " << c.peak << ", bin " << k;
        }

        CFormanPhaseCorrection reused(c.points);
        reused.TransformToSpectrum(longTail.data(), earlier.data());
        reused.TransformToSpectrum(x.data(), again.data());
        EXPECT_EQ(0, std::memcmp(again.data(), spectrum.data(), sizeof(float) * M))
            << c.points << " points, maximum at " << c.peak << ": the earlier transform shows through";
    }
}

// The single beam's road (correct, transform and widen in one call) gives the values of the
// steps taken one by one, to the bit, on frames whose transform lengths start with a radix-2
// stage and frames whose do not; and an engine that corrected a longer frame first leaves
// nothing behind.
TEST(FormanPhaseCorrection, CorrectAndTransformGivesTheStepsValues)
{
    for (int points : {1000, 2048, 28671}) {
        const auto ifg = CSceneSynthesiser(SharpWaterScene(points, 0.0)).Interferogram(256, 2.0);
        CFormanPhaseCorrection steps(points);
        steps.Correct(ifg.data(), 1, kFormanSquaredParabolicWindow);
        std::vector<float> spectrum(steps.GetOutputLength());
        steps.TransformCorrected(spectrum.data());

        CFormanPhaseCorrection road(points);
        std::vector<double> out(road.GetOutputLength(), 7.0);
        std::vector<float> other(points);
        for (int j = 0; j < points; ++j) other[j] = ifg[(j * 7) % points];
        road.CorrectAndTransform(other.data(), out.data(), 2, kFormanHannWindow);
        road.CorrectAndTransform(ifg.data(), out.data(), 1, kFormanSquaredParabolicWindow);
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], static_cast<double>(spectrum[k])) << points << " points, bin " << k;
    }
}
