#include "core/fft/fft_double.h"
#include "core/fft/fft_errors.h"
#include "core/util/callback.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
constexpr long double kEps = std::numeric_limits<double>::epsilon();

std::vector<LComplex> Padded(const std::vector<double>& x, int length)
{
    std::vector<LComplex> in(length, 0.0L);
    for (size_t j = 0; j < x.size(); ++j) in[j] = x[j];
    return in;
}
}  // namespace

TEST(FftDouble, LengthLimits)
{
    CTestSandbox sandbox;
    for (int bad : {1, 4194305}) EXPECT_THROW(CFftDouble(bad, kFftRealInput), CFftMisuseException) << bad;
    CFftDouble largest(4194304, kFftRealInput);
    EXPECT_EQ(largest.GetLength(), 4194304);
    EXPECT_EQ(largest.GetMethod(), kFftMethodRealSplitRadix);
    CFftDouble two(2, kFftRealInput);
    EXPECT_EQ(two.GetMethod(), kFftMethodComplexRadix2);
    EXPECT_EQ(two.GetKind(), kFftComplexInput);
}

TEST(FftDouble, ForwardMatchesDftForBothKinds)
{
    CTestSandbox sandbox;
    for (int n = 2; n <= 1024; n = n < 40 ? n + 1 : n * 2) {
        const auto x = RandomValues(n, 500 + n);
        for (int kind : {kFftRealInput, kFftComplexInput}) {
            CFftDouble fft(n, kind);
            const int L = fft.GetLength();
            fft.EnableComplexOutput(1);
            fft.SetRealInput(x.data(), n);
            fft.Forward();
            const auto* c = fft.GetComplexOutput();
            const auto ref = ReferenceDft(Padded(x, L), -1);
            EXPECT_LE(RelativeRms(std::vector<std::complex<double>>(c, c + L), ref), RoundingTolerance(kEps, L))
                << "n = " << n << " kind " << kind;
            if (fft.GetKind() == kFftRealInput) {
                const double* packed = fft.GetPackedOutput();
                EXPECT_NEAR(packed[1], static_cast<double>(ref[1].real()), 1e-12);
                if (L > 2) { EXPECT_NEAR(packed[L - 1], static_cast<double>(ref[1].imag()), 1e-12); }
            }
        }
    }
}

// Lengths of both methods: the packed result unpacked into the outputs (real kind) and the
// outputs taken from the complex buffer (complex kind).
TEST(FftDouble, MagnitudeAndPhaseOutputsMatchDft)
{
    CTestSandbox sandbox;
    for (int L : {16, 32, 1024, 2048}) {
        const auto x = RandomValues(L, 900 + L);
        CFftDouble fft(L, kFftRealInput);
        fft.EnableMagnitudeOutput(1);
        fft.EnablePhaseOutput(1);
        fft.SetRealInput(x.data(), L);
        fft.Forward();
        const double* mag = fft.GetMagnitudeBuffer();
        const double* ph = fft.GetPhaseBuffer();
        const auto ref = ReferenceDft(Padded(x, L), -1);
        const double tolerance = 1e-12 * std::sqrt(static_cast<double>(L));
        for (int k = 0; k < L; ++k) {
            const std::complex<double> expected(static_cast<double>(ref[k].real()), static_cast<double>(ref[k].imag()));
            EXPECT_NEAR(mag[k], std::abs(expected), tolerance) << "L = " << L << " bin " << k;
            EXPECT_NEAR(std::abs(std::polar(mag[k], ph[k]) - expected), 0.0, tolerance) << "L = " << L << " bin " << k;
        }
    }
}

TEST(FftDouble, InverseMatchesScaledDftAndReportsEveryStage)
{
    CTestSandbox sandbox;
    for (int log2 : {1, 2, 3, 7, 11}) {
        const int L = 1 << log2;
        CFftDouble fft(L, kFftComplexInput);
        const auto a = RandomValues(L, log2), b = RandomValues(L, log2 + 50);
        std::vector<std::complex<double>> in(L);
        std::vector<LComplex> ref(L);
        for (int k = 0; k < L; ++k) {
            in[k] = {a[k], b[k]};
            ref[k] = LComplex(a[k], b[k]);
        }
        fft.SetComplexInput(in.data(), L);
        std::vector<uint32_t> stages;
        fft.Inverse([&](uint32_t done, uint32_t total) {
            EXPECT_EQ(total, static_cast<uint32_t>(log2));
            stages.push_back(done);
        });
        ASSERT_EQ(stages.size(), static_cast<size_t>(log2));
        for (int s = 0; s < log2; ++s) EXPECT_EQ(stages[s], static_cast<uint32_t>(s));
        auto expected = ReferenceDft(ref, +1);
        for (auto& v : expected) v /= static_cast<long double>(L);
        const auto* out = fft.GetInverseOutput();
        EXPECT_LE(RelativeRms(std::vector<std::complex<double>>(out, out + L), expected), RoundingTolerance(kEps, L));
    }
}

// The engine lets the user interface run inside long transforms; a handler that tries to use
// the same engine meanwhile is refused and the running transform still completes correctly.
TEST(FftDouble, PumpingDoesNotLetASecondTransformStart)
{
    class CReentrantInteraction : public CRecordingInteraction {
    public:
        void PumpMessages() override
        {
            ++pumps;
            if (!engine) return;
            try {
                engine->SetRealInput(values.data(), static_cast<int>(values.size()));
                engine->Forward();
            } catch (const CFftMisuseException&) {
                ++refused;
            }
            try {
                engine->FreeBuffers();
            } catch (const CFftMisuseException&) {
                ++refused;
            }
        }
        CFftDouble* engine = nullptr;
        std::vector<double> values = std::vector<double>(8192, 3.0);
        int refused = 0;
    };
    CTestSandbox sandbox;
    CReentrantInteraction interaction;
    CScopedUserInteraction install(interaction);

    const int L = 8192;
    CFftDouble fft(L, kFftComplexInput);
    EXPECT_GT(interaction.pumps, 0) << "building the tables lets the interface run";
    interaction.engine = &fft;
    const auto x = RandomValues(L, 3);
    fft.SetRealInput(x.data(), L);
    fft.EnableComplexOutput(1);
    const int pumpsBefore = interaction.pumps;
    fft.Forward();
    EXPECT_GT(interaction.pumps, pumpsBefore);
    EXPECT_EQ(interaction.refused, 2 * (interaction.pumps - pumpsBefore));
    const auto* c = fft.GetComplexOutput();
    long double sum = 0;
    for (double v : x) sum += v;
    EXPECT_NEAR(c[0].real(), static_cast<double>(sum), 1e-9);

    std::vector<std::complex<double>> spectrum(c, c + L);
    fft.SetComplexInput(spectrum.data(), L);
    fft.Inverse();
    const auto* back = fft.GetInverseOutput();
    for (int j = 0; j < L; j += 97) EXPECT_NEAR(back[j].real(), x[j], 1e-12) << j;
}

TEST(FftDouble, InverseReportsStagesToAProgressCallback)
{
    class CCounting : public CCallback {
    public:
        bool Progress(uint32_t done, uint32_t total) override
        {
            last = done;
            totals = total;
            ++calls;
            return CCallback::Progress(done, total);
        }
        uint32_t last = 0, totals = 0;
        int calls = 0;
    };
    CTestSandbox sandbox;
    CFftDouble fft(1024, kFftComplexInput);
    std::vector<std::complex<double>> in(1024, {1.0, 0.0});
    fft.SetComplexInput(in.data(), 1024);
    CCounting callback;
    fft.Inverse(&callback);
    EXPECT_EQ(callback.calls, 10);
    EXPECT_EQ(callback.last, 9u);
    EXPECT_EQ(callback.totals, 10u);
    EXPECT_NEAR(fft.GetInverseOutput()[0].real(), 1.0, 1e-15);
}

TEST(FftDouble, MisuseIsRefused)
{
    CTestSandbox sandbox;
    CFftDouble real(64, kFftRealInput);
    std::vector<std::complex<double>> c(64);
    std::vector<double> v(65);
    EXPECT_THROW(real.Forward(), CFftMisuseException);
    EXPECT_THROW(real.SetComplexInput(c.data(), 64), CFftMisuseException);
    EXPECT_THROW(real.SetRealInput(v.data(), 65), CFftMisuseException);
    EXPECT_THROW(real.GetComplexOutput(), CFftMisuseException);
    EXPECT_THROW(real.GetInverseOutput(), CFftMisuseException);
    CFftDouble complex(64, kFftComplexInput);
    EXPECT_THROW(complex.Inverse(), CFftMisuseException);
    EXPECT_THROW(complex.SetComplexInput(c.data(), -1), CFftMisuseException);
}
