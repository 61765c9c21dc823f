/*
 * Checks the single-precision engine against the long double DFT, at all bins up to length 1024
 * and at sampled ones above. Forward takes the caller's float array and, with the split-radix
 * method, leaves the packed spectrum in it; enabled outputs are read from the engine afterwards.
 * Transform instead fills one array chosen by an output code and leaves no forward result behind.
 * An inverse needs SetComplexInput first and hands out real parts scaled by 1 / L. The last test
 * counts the blocks an engine takes from a pool.
 */
#include "core/util/memory_pool.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_float.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The step from 1 to the next float, 2^-23. The reference's own error is far smaller, so a
// difference measured here comes from the float side.
constexpr long double kFloatEps = std::numeric_limits<float>::epsilon();

// Compares an L-bin spectrum of real input with the DFT: all bins when L is small, a sample of
// bins (the ends, the middle and pseudo-random ones) when the quadratic DFT would be too slow.
void ExpectSpectrum(const std::vector<std::complex<float>>& got, const std::vector<double>& x, int length)
{
    if (length <= 1024) {
        std::vector<LComplex> in(length);
        for (int j = 0; j < length; ++j) in[j] = j < static_cast<int>(x.size()) ? x[j] : 0.0L;
        EXPECT_LE(RelativeRms(got, ReferenceDft(in, -1)), RoundingTolerance(kFloatEps, length)) << "L = " << length;
        return;
    }
    // The norm of x is also the RMS size of a bin, by Parseval, which gives the error of a single
    // bin its scale.
    long double norm = 0;
    for (double v : x) norm += v * v;
    norm = std::sqrt(norm);
    const CUnitRoots roots(static_cast<size_t>(length));
    std::vector<int> bins{0, 1, length / 2 - 1, length / 2, length / 2 + 1, length - 1};
    // Seeded with the length, so the same bins are drawn at each run.
    std::mt19937 gen(length);
    for (int i = 0; i < 10; ++i) bins.push_back(static_cast<int>(gen() % length));
    for (int k : bins) {
        const LComplex sum = roots.Bin(x, static_cast<size_t>(k), -1);
        const long double err = std::abs(LComplex(got[k].real(), got[k].imag()) - sum);
        // The error of one bin can lie well above the RMS that RoundingTolerance describes, hence
        // the factor 6.
        EXPECT_LE(err, 6.0L * RoundingTolerance(kFloatEps, length) * norm) << "L = " << length << " bin " << k;
    }
}

// A request, n and kind, followed by what the engine must make of it. The length is n rounded up
// to a power of two, 1000 to 1024 with log2 10, and resultKind may differ from kind.
struct SizeCase {
    int n;
    int kind;
    int length;
    int log2;
    int method;
    int resultKind;
};

}  // namespace

TEST(FftFloat, SizesMethodsAndKinds)
{
    CTestSandbox sandbox;
    // In these rows the odd exponents 1 and 11 get the complex radix-2 method, which turns a real
    // request into the complex kind; the even ones 2, 10 and 20 get the split-radix method.
    const SizeCase cases[] = {
        {2, kFftRealInput, 2, 1, kFftMethodComplexRadix2, kFftComplexInput},
        {3, kFftRealInput, 4, 2, kFftMethodRealSplitRadix, kFftRealInput},
        {1000, kFftRealInput, 1024, 10, kFftMethodRealSplitRadix, kFftRealInput},
        {1000, kFftComplexInput, 1024, 10, kFftMethodRealSplitRadix, kFftComplexInput},
        {2048, kFftRealInput, 2048, 11, kFftMethodComplexRadix2, kFftComplexInput},
        {1048576, kFftRealInput, 1048576, 20, kFftMethodRealSplitRadix, kFftRealInput},
    };
    for (const auto& c : cases) {
        CFftFloat fft(c.n, c.kind);
        EXPECT_EQ(fft.GetLength(), c.length) << c.n;
        EXPECT_EQ(fft.GetLog2Length(), c.log2) << c.n;
        EXPECT_EQ(fft.GetMethod(), c.method) << c.n;
        EXPECT_EQ(fft.GetKind(), c.resultKind) << c.n;
    }
    // 1048577 is one more than 2^20, the longest length; zero and negative lengths are refused
    // like 1.
    for (int bad : {1, 0, -4, 1048577}) EXPECT_THROW(CFftFloat(bad, kFftRealInput), CFftMisuseException) << bad;
    EXPECT_THROW(CFftFloat(16, 599), CFftMisuseException);
}

// Every supported length, both methods, against the DFT.
TEST(FftFloat, ForwardMatchesDftForEveryLength)
{
    CTestSandbox sandbox;
    for (int log2 = 1; log2 <= 20; ++log2) {
        const int L = 1 << log2;
        const auto x = RandomValues(L, log2);
        CFftFloat fft(L, kFftRealInput);
        fft.EnableComplexOutput(1);
        // A float copy, since Forward may overwrite it; x stays untouched for the reference.
        std::vector<float> values(x.begin(), x.end());
        fft.Forward(values.data());
        const CFftFloat::Complex* c = fft.GetComplexOutput();
        ExpectSpectrum(std::vector<std::complex<float>>(c, c + L), x, L);
        if (fft.GetMethod() == kFftMethodRealSplitRadix) {
            // The caller's array holds the packed result: Re X_k at k, Im X_k at L - k.
            for (int k : {0, 1, L / 2 - 1, L / 2}) {
                EXPECT_EQ(values[k], c[k].real());
                // Bins 0 and L / 2 of real input have no imaginary part and so no second slot. For
                // L = 4 the slots hold Re X_0, Re X_1, Re X_2, Im X_1.
                if (k > 0 && k < L / 2) { EXPECT_EQ(values[L - k], c[k].imag()); }
            }
        }
    }
}

// Lengths of both methods: the packed result unpacked into the outputs (704) and the outputs
// taken from the complex buffer (702).
TEST(FftFloat, ForwardFillsTheMagnitudeAndPhaseOutputs)
{
    CTestSandbox sandbox;
    for (int L : {16, 32, 1024, 2048}) {
        const auto x = RandomValues(L, 900 + L);
        CFftFloat fft(L, kFftRealInput);
        fft.EnableMagnitudeOutput(1);
        fft.EnablePhaseOutput(1);
        std::vector<float> values(x.begin(), x.end());
        fft.Forward(values.data());
        const float* mag = fft.GetMagnitudeBuffer();
        const float* ph = fft.GetPhaseBuffer();
        std::vector<LComplex> in(x.begin(), x.end());
        const auto ref = ReferenceDft(in, -1);
        const double tolerance = static_cast<double>(8.0L * RoundingTolerance(kFloatEps, L)) * std::sqrt(static_cast<double>(L));
        for (int k = 0; k < L; ++k) {
            const std::complex<double> expected(static_cast<double>(ref[k].real()), static_cast<double>(ref[k].imag()));
            EXPECT_NEAR(mag[k], std::abs(expected), tolerance) << "L = " << L << " bin " << k;
            // Judges magnitude and phase together as one point, so a phase of -pi in place of pi
            // makes no difference.
            EXPECT_NEAR(std::abs(std::polar<double>(mag[k], ph[k]) - expected), 0.0, tolerance)
                << "L = " << L << " bin " << k;
        }
    }
}

// Lengths that are not powers of two are padded with zeros to L.
TEST(FftFloat, TransformPadsShortInputAndFillsTheRequestedOutput)
{
    CTestSandbox sandbox;
    // Covers padded lengths from 2 to 128, both powers of two and everything between them up to
    // 70.
    for (int n = 2; n <= 70; ++n) {
        const auto x = RandomValues(n, 100 + n);
        std::vector<float> values(x.begin(), x.end());
        CFftFloat fft(n, kFftRealInput);
        const int L = fft.GetLength();
        // One slot more than L, all set to 99, so that an entry the call should not touch can be
        // recognised.
        std::vector<float> re(L + 1, 99.0f), im(L + 1, 99.0f), mag(L + 1, 99.0f), ph(L + 1, 99.0f);
        // The same array feeds all four calls, so Transform must leave its input as it was;
        // otherwise the later outputs would not match.
        fft.Transform(values.data(), re.data(), kFftOutputRealParts);
        fft.Transform(values.data(), im.data(), kFftOutputImaginaryParts);
        fft.Transform(values.data(), mag.data(), kFftOutputMagnitudes);
        fft.Transform(values.data(), ph.data(), kFftOutputPhases);
        EXPECT_FALSE(fft.IsForwardDone());
        EXPECT_EQ(re[L / 2], 99.0f) << "101 fills only L/2 values";
        EXPECT_EQ(im[L], 99.0f) << "102 fills L values";
        std::vector<LComplex> in(L, 0.0L);
        for (int j = 0; j < n; ++j) in[j] = x[j];
        const auto ref = ReferenceDft(in, -1);
        for (int k = 0; k < L; ++k) {
            // Scales with sqrt(n), not sqrt(L), because the padding zeros add nothing to the size
            // of the bins.
            const long double scale = 8.0L * RoundingTolerance(kFloatEps, L) * std::sqrt(static_cast<long double>(n));
            if (k < L / 2) { EXPECT_NEAR(re[k], static_cast<double>(ref[k].real()), static_cast<double>(scale)) << n << " " << k; }
            EXPECT_NEAR(im[k], static_cast<double>(ref[k].imag()), static_cast<double>(scale)) << n << " " << k;
            EXPECT_NEAR(mag[k], static_cast<double>(std::abs(ref[k])), static_cast<double>(scale)) << n << " " << k;
            // The phase of a bin near zero is mostly rounding, so it is skipped. The cosine makes
            // pi and -pi agree.
            if (std::abs(ref[k]) > 1e-3L) {
                EXPECT_NEAR(std::cos(ph[k]), static_cast<double>(std::cos(std::arg(ref[k]))), 1e-4) << n << " " << k;
            }
        }
    }
}

TEST(FftFloat, ConstantTransformsToOneBinAndBack)
{
    CTestSandbox sandbox;
    for (int L : {4, 8, 64, 512}) {
        CFftFloat fft(L, kFftComplexInput);
        std::vector<float> ones(L, 1.0f);
        std::vector<CFftFloat::Complex> work(L);
        fft.ForwardComplex(ones.data(), work.data());
        const CFftFloat::Complex* c = fft.GetComplexOutput();
        EXPECT_FLOAT_EQ(c[0].real(), static_cast<float>(L));
        for (int k = 1; k < L; ++k) EXPECT_LT(std::abs(c[k]), 1e-5f) << k;
        // The result must stand in the caller's work array as well as in the engine, with
        // identical values.
        for (int k = 0; k < L; ++k) EXPECT_EQ(work[k], c[k]);
        // Copied first, as c points to the engine's output and the same engine is loaded again
        // next.
        std::vector<CFftFloat::Complex> spectrum(c, c + L);
        fft.SetComplexInput(spectrum.data(), L);
        fft.Inverse();
        std::vector<float> back(L);
        fft.GetInverseRealParts(back.data());
        for (int k = 0; k < L; ++k) EXPECT_NEAR(back[k], 1.0f, 1e-6f) << k;
    }
}

TEST(FftFloat, InverseOfComplexInputMatchesScaledDft)
{
    CTestSandbox sandbox;
    for (int log2 = 1; log2 <= 10; ++log2) {
        const int L = 1 << log2;
        const auto a = RandomValues(L, 7 * log2), b = RandomValues(L, 7 * log2 + 1);
        std::vector<CFftFloat::Complex> in(L);
        std::vector<LComplex> ref(L);
        for (int k = 0; k < L; ++k) {
            in[k] = {static_cast<float>(a[k]), static_cast<float>(b[k])};
            // Built from the rounded floats, not from a and b, so that rounding the input does not
            // count as an error of the engine.
            ref[k] = LComplex(in[k].real(), in[k].imag());
        }
        CFftFloat fft(L, kFftComplexInput);
        // A partial load is zero-padded.
        fft.SetComplexInput(in.data(), L - 1);
        // The engine was given one entry less and pads it with zero, so the reference drops its
        // last entry too.
        ref[L - 1] = 0;
        fft.Inverse();
        auto expected = ReferenceDft(ref, +1);
        for (auto& v : expected) v /= static_cast<long double>(L);
        std::vector<float> realParts(L);
        fft.GetInverseRealParts(realParts.data());
        std::vector<std::complex<float>> got(L);
        // Only real parts can be read back. The expected imaginary parts are filled in and cancel,
        // so the RMS measures the real error against the full complex result.
        for (int k = 0; k < L; ++k) got[k] = {realParts[k], static_cast<float>(expected[k].imag())};
        EXPECT_LE(RelativeRms(got, expected), RoundingTolerance(kFloatEps, L)) << L;
    }
}

TEST(FftFloat, MisuseIsRefused)
{
    CTestSandbox sandbox;
    CFftFloat real(16, kFftRealInput);
    std::vector<float> out(16);
    std::vector<CFftFloat::Complex> c(16);
    // This engine has run nothing, so neither a forward nor an inverse result exists to be read.
    EXPECT_THROW(real.GetRealParts(out.data()), CFftMisuseException);
    EXPECT_THROW(real.GetImaginaryParts(out.data()), CFftMisuseException);
    EXPECT_THROW(real.CopyMagnitudes(out.data()), CFftMisuseException);
    EXPECT_THROW(real.CopyPhases(out.data()), CFftMisuseException);
    EXPECT_THROW(real.GetMagnitudeBuffer(), CFftMisuseException);
    EXPECT_THROW(real.GetInverseRealParts(out.data()), CFftMisuseException);
    EXPECT_THROW(real.Inverse(), CFftMisuseException);
    EXPECT_THROW(real.SetComplexInput(c.data(), 16), CFftMisuseException);
    EXPECT_THROW(real.Forward(nullptr), CFftMisuseException);
    EXPECT_THROW(real.Transform(out.data(), out.data(), 105), CFftMisuseException);
    EXPECT_THROW(real.Transform(nullptr, out.data(), kFftOutputRealParts), CFftMisuseException);

    // 12 is rounded up to 16, so 17 entries are one too many. ForwardComplex goes by the requested
    // 12 and refuses it.
    CFftFloat complex(12, kFftComplexInput);
    EXPECT_THROW(complex.SetComplexInput(c.data(), 17), CFftMisuseException);
    EXPECT_THROW(complex.ForwardComplex(out.data(), c.data()), CFftMisuseException) << "12 is not a power of two";
}

TEST(FftFloat, BuffersGoBackToThePool)
{
    CTestSandbox sandbox;
    CMemoryPool pool;
    CMemoryPoolStatistics before;
    pool.GetStatistics(before);
    {
        // The inner scope destroys the engine before the pool is read again.
        CFftFloat fft(256, kFftRealInput, &pool);
        std::vector<float> v(256, 1.0f), out(256);
        fft.Transform(v.data(), out.data(), kFftOutputPhases);
        CMemoryPoolStatistics during;
        pool.GetStatistics(during);
        EXPECT_GT(during.inUseBlocks, before.inUseBlocks);
    }
    CMemoryPoolStatistics after;
    pool.GetStatistics(after);
    // Compared with the count before, not with zero, so blocks the pool may hold from the start do
    // not matter.
    EXPECT_EQ(after.inUseBlocks, before.inUseBlocks);
}
