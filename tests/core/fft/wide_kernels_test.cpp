#include "core/fft/convolution.h"
#include "core/fft/fft_float.h"
#include "core/fft/fft_kernels.h"
#include "core/fft/fft_vector_ops.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "simulators/scene/scene_presets.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The single-precision loops built for 512-bit vectors must give the AVX2 copy's bits: the
// stored results of the station were made with the AVX2 copy, and the spectra, absorbances and
// concentrations that follow from them are compared to the last digit.
class WideKernels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fft_detail::UseAvx512()) GTEST_SKIP() << "the processor has no AVX-512";
    }
    void TearDown() override { fft_detail::AllowAvx512(true); }

    // The values a computation gives with the wide copy and with the AVX2 copy.
    static std::pair<std::vector<float>, std::vector<float>> BothWays(const std::function<std::vector<float>()>& run)
    {
        fft_detail::AllowAvx512(true);
        auto wide = run();
        fft_detail::AllowAvx512(false);
        auto avx2 = run();
        fft_detail::AllowAvx512(true);
        return {std::move(wide), std::move(avx2)};
    }
    CTestSandbox sandbox;
};

void ExpectSameBits(const std::vector<float>& wide, const std::vector<float>& avx2, const std::string& what)
{
    ASSERT_EQ(wide.size(), avx2.size()) << what;
    for (size_t k = 0; k < wide.size(); ++k)
        ASSERT_EQ(0, std::memcmp(&wide[k], &avx2[k], sizeof(float)))
            << what << ": value " << k << " is " << wide[k] << " wide, " << avx2[k] << " with AVX2";
}

std::vector<float> Samples(int n, int seed)
{
    const auto x = RandomValues(n, seed);
    return std::vector<float>(x.begin(), x.end());
}

std::vector<float> SceneInterferogram(int n)
{
    return CSceneSynthesiser(SharpWaterScene(n)).Interferogram(256, 2.0);
}

}  // namespace

// Every way through the transform loops (the real transform into the packed form, into the full
// spectrum, into half spectra and back, the complex inverse), at lengths whose plans start with
// a radix-2 stage and lengths without, short ones (no first-level blocking) and long ones.
TEST_F(WideKernels, TransformsGiveTheAvx2Bits)
{
    for (int log2 = 2; log2 <= 17; ++log2) {
        const int L = 1 << log2;
        const auto x = Samples(L, 300 + log2);
        const std::string at = " of " + std::to_string(L) + " points";
        auto [wide, avx2] = BothWays([&] {
            std::vector<float> packed(L);
            CFftFloat(L, kFftRealInput).ForwardPacked(x.data(), packed.data());
            return packed;
        });
        ExpectSameBits(wide, avx2, "packed transform" + at);

        std::tie(wide, avx2) = BothWays([&] {
            CFftFloat fft(L, kFftRealInput);
            fft.EnableComplexOutput(1);
            std::vector<float> values = x;
            fft.Forward(values.data());
            const float* c = reinterpret_cast<const float*>(fft.GetComplexOutput());
            return std::vector<float>(c, c + 2 * L);
        });
        ExpectSameBits(wide, avx2, "full spectrum" + at);

        std::tie(wide, avx2) = BothWays([&] {
            fft_detail::CRealPlan<float> plan(L);
            std::vector<float> re(L / 2 + 1), im(L / 2 + 1), back(L);
            plan.ForwardHalf(x.data(), re.data(), im.data());
            plan.InverseHalf(re.data(), im.data(), back.data());
            re.insert(re.end(), im.begin(), im.end());
            re.insert(re.end(), back.begin(), back.end());
            return re;
        });
        ExpectSameBits(wide, avx2, "half spectrum and back" + at);

        std::tie(wide, avx2) = BothWays([&] {
            CFftFloat fft(L, kFftComplexInput);
            std::vector<CFftFloat::Complex> bins(L);
            for (int k = 0; k < L; ++k) bins[k] = {x[k], x[L - 1 - k]};
            fft.SetComplexInput(bins.data(), L);
            fft.Inverse();
            std::vector<float> out(L);
            fft.GetInverseRealParts(out.data());
            return out;
        });
        ExpectSameBits(wide, avx2, "complex inverse" + at);
    }
}

// The phase corrections and the convolution under them, on the station's frame length and on
// short frames.
TEST_F(WideKernels, SingleBeamsGiveTheAvx2Bits)
{
    for (int n : {1000, 4096, 28671}) {
        const auto ifg = SceneInterferogram(n);
        const std::string at = " of " + std::to_string(n) + " points";
        auto [wide, avx2] = BothWays([&] {
            CFormanPhaseCorrection forman(n);
            std::vector<double> out(forman.GetOutputLength());
            forman.CorrectAndTransform(ifg.data(), out.data(), 1, kFormanSquaredParabolicWindow);
            return std::vector<float>(out.begin(), out.end());
        });
        ExpectSameBits(wide, avx2, "Forman" + at);

        std::tie(wide, avx2) = BothWays([&] {
            CMertz mertz(n, 1);
            std::vector<double> out(mertz.GetFftLength() / 2);
            mertz.Transform(ifg.data(), out.data());
            return std::vector<float>(out.begin(), out.end());
        });
        ExpectSameBits(wide, avx2, "Mertz" + at);

        std::tie(wide, avx2) = BothWays([&] {
            const auto kernel = Samples(512, 77);
            std::vector<float> out(n + 511, 0.0f);
            Convolve(ifg.data(), n, kernel.data(), 512, out.data());
            return out;
        });
        ExpectSameBits(wide, avx2, "convolution" + at);
    }
}

// The peak searches of the phase corrections find the first of equal peaks, also when the peak
// lies in the last values after the whole vectors, has a negative sign (by magnitude), or sits
// among not-a-number values; both copies of the loops.
TEST(PeakSearch, FindsTheFirstOfEqualPeaks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> values;
        int maxAbs;
        int max;
    };
    std::vector<float> tail(19, 1.0f);
    tail[17] = -3.0f;
    tail[18] = 3.0f;
    std::vector<float> ties(40, 0.5f);
    ties[9] = ties[21] = ties[33] = 2.0f;
    ties[30] = -2.0f;
    std::vector<float> withNan(24, 1.0f);
    withNan[3] = nan;
    withNan[12] = 4.0f;
    std::vector<float> negative(16, -1.0f);
    negative[11] = -0.25f;
    const Case cases[] = {
        {"peaks after the last whole vector", tail, 17, 18},
        {"equal peaks in several vectors", ties, 9, 9},
        {"a not-a-number value before the peak", withNan, 12, 12},
        {"all negative", negative, 0, 11},
        {"a single value", {-5.0f}, 0, 0},
    };
    for (bool avx2 : {true, false}) {
        fft_detail::AllowAvx2(avx2);
        for (const Case& c : cases) {
            const int n = static_cast<int>(c.values.size());
            EXPECT_EQ(fft_detail::IndexOfMaxAbs(c.values.data(), n), c.maxAbs) << c.what << (avx2 ? " (AVX2)" : "");
            EXPECT_EQ(fft_detail::IndexOfMax(c.values.data(), n), c.max) << c.what << (avx2 ? " (AVX2)" : "");
        }
    }
    fft_detail::AllowAvx2(true);
}
