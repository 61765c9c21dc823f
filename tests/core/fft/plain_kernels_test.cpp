/*
 * Runs the transforms with the AVX2 loops disallowed and allowed, and judges them by a reference
 * DFT, by each other, and by a forward and inverse round trip. The choice is made through a free
 * function, not per engine, so it outlasts the engines built under it. Each test therefore has to
 * end with AVX2 allowed again.
 */
#include "core/fft/fft_float.h"
#include "core/fft/fft_double.h"
#include "core/fft/fft_kernels.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "simulators/scene/scene_presets.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

// Processors without AVX2 run the plain copies of the loops: they must give the same results.
class PlainKernels : public ::testing::Test {
protected:
    void SetUp() override { fft_detail::AllowAvx2(false); }
    // Runs even when a failed ASSERT has ended the test body early, so the next test does not
    // inherit the plain loops.
    void TearDown() override { fft_detail::AllowAvx2(true); }
    CTestSandbox sandbox;
};

TEST_F(PlainKernels, TransformsMatchTheDft)
{
    for (int log2 = 1; log2 <= 11; ++log2) {
        const int L = 1 << log2;
        const auto x = RandomValues(L, 900 + log2);
        std::vector<LComplex> in(x.begin(), x.end());
        const auto ref = ReferenceDft(in, -1);

        CFftFloat f(L, kFftRealInput);
        f.EnableComplexOutput(1);
        // The reference was computed before this narrowing to float, so the rounding of the input
        // counts towards the error too.
        std::vector<float> values(x.begin(), x.end());
        f.Forward(values.data());
        const auto* c = f.GetComplexOutput();
        EXPECT_LE(RelativeRms(std::vector<std::complex<float>>(c, c + L), ref),
                  RoundingTolerance(std::numeric_limits<float>::epsilon(), L)) << L;

        CFftDouble d(L, kFftRealInput);
        d.EnableComplexOutput(1);
        d.SetRealInput(x.data(), L);
        d.Forward();
        const auto* dc = d.GetComplexOutput();
        EXPECT_LE(RelativeRms(std::vector<std::complex<double>>(dc, dc + L), ref),
                  RoundingTolerance(std::numeric_limits<double>::epsilon(), L)) << L;
    }
}

TEST_F(PlainKernels, PhaseCorrectionsMatchTheVectorisedOnes)
{
    const auto ifg = CSceneSynthesiser(SharpWaterScene(4096, 0.0)).Interferogram(256, 2.0);
    // Sets the choice before either engine is constructed. The result holds 4096 Forman values,
    // then 4096 Mertz values: a failure at k = 5000 is Mertz bin 904.
    auto run = [&](bool avx2) {
        fft_detail::AllowAvx2(avx2);
        std::vector<double> forman(4096), mertz(4096);
        CFormanPhaseCorrection(4096).CorrectAndTransform(ifg.data(), forman.data(), 1, kFormanSquaredParabolicWindow);
        CMertz(4096, 1).Transform(ifg.data(), mertz.data());
        forman.insert(forman.end(), mertz.begin(), mertz.end());
        return forman;
    };
    const auto plain = run(false);
    const auto vector = run(true);
    double peak = 0;
    // One peak serves both methods, so the tolerance is absolute and bins near zero are not held
    // to a relative error.
    for (double v : vector) peak = std::max(peak, std::fabs(v));
    for (size_t k = 0; k < plain.size(); ++k) ASSERT_NEAR(plain[k], vector[k], 1e-5 * peak) << k;
}

// The real inverse transform takes the half spectrum back to the samples, in both copies of the
// loops and both precisions, at every length from 2 (where only the middle bin is formed) up;
// the forward half transform is checked against the DFT elsewhere.
template <class T>
void ExpectRealRoundTrips(bool avx2)
{
    fft_detail::AllowAvx2(avx2);
    for (int log2 = 1; log2 <= 15; ++log2) {
        const int L = 1 << log2;
        const auto values = RandomValues(L, 700 + log2);
        const std::vector<T> x(values.begin(), values.end());
        fft_detail::CRealPlan<T> plan(L);
        // Bins 0 to L/2 make L/2 + 1 values, two of them at length 2. The 7s make a sample the
        // inverse leaves unwritten show up as an error.
        std::vector<T> re(L / 2 + 1), im(L / 2 + 1), back(L, T(7));
        plan.ForwardHalf(x.data(), re.data(), im.data());
        plan.InverseHalf(re.data(), im.data(), back.data());
        long double error = 0, norm = 0;
        for (int j = 0; j < L; ++j) {
            error += (static_cast<long double>(back[j]) - x[j]) * (static_cast<long double>(back[j]) - x[j]);
            norm += static_cast<long double>(x[j]) * x[j];
        }
        // The factor 2 leaves room for the rounding of two transforms. Nothing is divided by L
        // here, so the inverse must do its own scaling.
        EXPECT_LE(std::sqrt(error / norm), 2 * RoundingTolerance(std::numeric_limits<T>::epsilon(), L))
            << "length " << L << (avx2 ? " with AVX2" : " plain") << ", " << sizeof(T) << "-byte values";
    }
    // No fixture restores the setting for this test; EXPECT does not return early, so a failed
    // length still gets here.
    fft_detail::AllowAvx2(true);
}

TEST(RealPlans, InverseOfTheHalfSpectrumGivesTheSamplesBack)
{
    for (bool avx2 : {true, false}) {
        ExpectRealRoundTrips<float>(avx2);
        ExpectRealRoundTrips<double>(avx2);
    }
}
