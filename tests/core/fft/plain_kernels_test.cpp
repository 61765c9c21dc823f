#include "core/fft/fft_float.h"
#include "core/fft/fft_double.h"
#include "core/fft/fft_kernels.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

// Processors without AVX2 run the plain copies of the loops: they must give the same results.
class PlainKernels : public ::testing::Test {
protected:
    void SetUp() override { fft_detail::AllowAvx2(false); }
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
    CSceneSettings s;
    s.pointCount = 4096;
    s.waterAmount = 1.0;
    s.zpdShift = 0.3;
    const auto ifg = CSceneSynthesiser(s).Interferogram(256, 2.0);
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
    for (double v : vector) peak = std::max(peak, std::fabs(v));
    for (size_t k = 0; k < plain.size(); ++k) ASSERT_NEAR(plain[k], vector[k], 1e-5 * peak) << k;
}
