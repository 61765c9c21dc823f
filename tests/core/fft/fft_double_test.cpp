/*
 * Checks the double-precision engine against direct sums in long double: short lengths at every
 * bin, long ones at sampled bins. A test picks a length and kind, enables the outputs it wants,
 * loads input, runs Forward or Inverse and then reads the engine's buffers; running without input
 * or reading a result that was not made must throw. Forward sums use sign -1 unscaled, inverse
 * ones sign +1 divided by the length. The AVX2 switch belongs to no single engine, so the tests
 * that turn it off turn it on again before they go on.
 */
#include "core/fft/fft_double.h"
#include "core/fft/fft_errors.h"
#include "core/fft/fft_kernels.h"
#include "core/util/callback.h"
#include "tests/core/fft/dft_reference.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>

namespace {
// Held in long double so that the tolerances are worked out in the precision of the reference
// sums.
constexpr long double kEps = std::numeric_limits<double>::epsilon();

// Widens x and fills up to length with zeros, so that the reference sees the same signal as an
// engine given short input. x must not be longer than length, since the loop writes at every index
// of x.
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
    // 4194304 is 2^22, the longest length accepted, and 2 is the shortest; one step outside either
    // end must throw.
    for (int bad : {1, 4194305}) EXPECT_THROW(CFftDouble(bad, kFftRealInput), CFftMisuseException) << bad;
    CFftDouble largest(4194304, kFftRealInput);
    EXPECT_EQ(largest.GetLength(), 4194304);
    EXPECT_EQ(largest.GetMethod(), kFftMethodRealSplitRadix);
    // At length 2 a request for real input is answered with the complex method, and GetKind tells
    // the kind in use, not the one asked for.
    CFftDouble two(2, kFftRealInput);
    EXPECT_EQ(two.GetMethod(), kFftMethodComplexRadix2);
    EXPECT_EQ(two.GetKind(), kFftComplexInput);
}

TEST(FftDouble, ForwardMatchesDftForBothKinds)
{
    CTestSandbox sandbox;
    // Steps through 2 to 40 one by one, then 80, 160, 320 and 640. Most of these are not powers of
    // two, so L is read back from the engine and the reference is padded to it.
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
            // Asks the engine and not the loop variable, because length 2 turns a real request
            // into the complex kind. The packed layout keeps Re X_k at k and Im X_k at L - k.
            if (fft.GetKind() == kFftRealInput) {
                const double* packed = fft.GetPackedOutput();
                EXPECT_NEAR(packed[1], static_cast<double>(ref[1].real()), 1e-12);
                // For L = 2 slot L - 1 is slot 1 again, which already holds the real part of bin
                // 1.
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
        // Bins of random input grow as sqrt(L), and the rounding error with them: L = 1024 allows
        // 32 * 1e-12.
        const double tolerance = 1e-12 * std::sqrt(static_cast<double>(L));
        for (int k = 0; k < L; ++k) {
            const std::complex<double> expected(static_cast<double>(ref[k].real()), static_cast<double>(ref[k].imag()));
            EXPECT_NEAR(mag[k], std::abs(expected), tolerance) << "L = " << L << " bin " << k;
            // Compares the rebuilt complex value instead of the angles: a phase near pi may come
            // out near -pi, and that of a tiny bin is ill-defined, but neither moves the point by
            // more than the tolerance.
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
        // Different seeds for the two parts give a spectrum without Hermitian symmetry, so the
        // inverse is truly complex and its imaginary parts are tested too.
        const auto a = RandomValues(L, log2), b = RandomValues(L, log2 + 50);
        std::vector<std::complex<double>> in(L);
        std::vector<LComplex> ref(L);
        for (int k = 0; k < L; ++k) {
            in[k] = {a[k], b[k]};
            ref[k] = LComplex(a[k], b[k]);
        }
        fft.SetComplexInput(in.data(), L);
        std::vector<uint32_t> stages;
        // The callback gets the index of the stage and the number of stages, which is log2 of the
        // length: L = 8 must report 0, 1, 2, each with a total of 3.
        fft.Inverse([&](uint32_t done, uint32_t total) {
            EXPECT_EQ(total, static_cast<uint32_t>(log2));
            stages.push_back(done);
        });
        ASSERT_EQ(stages.size(), static_cast<size_t>(log2));
        for (int s = 0; s < log2; ++s) EXPECT_EQ(stages[s], static_cast<uint32_t>(s));
        auto expected = ReferenceDft(ref, +1);
        // ReferenceDft does not scale, whereas Inverse divides by L.
        for (auto& v : expected) v /= static_cast<long double>(L);
        const auto* out = fft.GetInverseOutput();
        EXPECT_LE(RelativeRms(std::vector<std::complex<double>>(out, out + L), expected), RoundingTolerance(kEps, L));
    }
}

// Long transforms (where the vectorised loops gather four rows at once, run the small stages
// block by block and fuse the last two) in both copies of the loops: sampled bins of the forward
// transform and entries of the inverse against direct sums in long double.
TEST(FftDouble, LongTransformsMatchDirectSumsAtSampledBins)
{
    CTestSandbox sandbox;
    std::mt19937 pick(11);
    for (const bool vectorised : {true, false}) {
        fft_detail::AllowAvx2(vectorised);
        for (int log2 = 11; log2 <= 16; ++log2) {
            const int L = 1 << log2;
            // One table of roots serves all sampled bins of this length. A bin costs one pass over
            // the input, so 24 of them stay cheap where the full DFT would need L passes.
            const CUnitRoots roots(static_cast<size_t>(L));
            auto direct = [&](const std::vector<LComplex>& x, size_t k, int sign) { return roots.Bin(x, k, sign); };
            // Five values short of L, so that the engine's zero padding is exercised as well.
            const auto x = RandomValues(static_cast<size_t>(L - 5), 700 + log2);
            const auto padded = Padded(x, L);
            // By Parseval the squared bins sum to L times this power, so the RMS of a bin is
            // sqrt(power): 2043 values uniform in -1 to 1 have a variance of 1/3 each, which makes
            // about 26.
            long double power = 0;
            for (double v : x) power += static_cast<long double>(v) * v;
            // Per-bin error against the spectrum's RMS (sqrt(power)): a few times the rounding RMS.
            const long double tolerance = 4.0L * RoundingTolerance(kEps, L) * std::sqrt(power);
            for (int kind : {kFftRealInput, kFftComplexInput}) {
                CFftDouble fft(L, kind);
                fft.EnableComplexOutput(1);
                fft.SetRealInput(x.data(), static_cast<int>(x.size()));
                fft.Forward();
                const auto* c = fft.GetComplexOutput();
                for (int s = 0; s < 24; ++s) {
                    // Bins 0, 1 and 2 are tested each time; the others come from a generator that
                    // runs on across lengths and kinds, so the samples vary within a run but
                    // repeat from run to run.
                    const size_t k = s < 3 ? static_cast<size_t>(s) : pick() % static_cast<uint32_t>(L);
                    EXPECT_LE(std::abs(LComplex(c[k].real(), c[k].imag()) - direct(padded, k, -1)), tolerance)
                        << "L = " << L << " kind " << kind << " bin " << k << (vectorised ? " AVX2" : " plain");
                }
            }
            CFftDouble inverse(L, kFftComplexInput);
            std::vector<std::complex<double>> spectrum(static_cast<size_t>(L));
            std::vector<LComplex> reference(static_cast<size_t>(L));
            const auto im = RandomValues(static_cast<size_t>(L), 800 + log2);
            for (int k = 0; k < L; ++k) {
                // The real part is x followed by five zeros, while the imaginary part fills all L
                // entries.
                spectrum[k] = {k < static_cast<int>(x.size()) ? x[k] : 0.0, im[k]};
                reference[k] = LComplex(spectrum[k].real(), spectrum[k].imag());
            }
            inverse.SetComplexInput(spectrum.data(), L);
            inverse.Inverse();
            const auto* y = inverse.GetInverseOutput();
            for (int s = 0; s < 24; ++s) {
                const size_t j = pick() % static_cast<uint32_t>(L);
                // Multiplying by L undoes the scaling of the inverse, so the tolerance for
                // unscaled sums applies. With im added the input has about twice the power of x,
                // an error about sqrt(2) larger, which the factor 2 covers.
                EXPECT_LE(std::abs(LComplex(y[j].real(), y[j].imag()) * static_cast<long double>(L) -
                                   direct(reference, j, +1)),
                          2.0L * tolerance)
                    << "L = " << L << " entry " << j << (vectorised ? " AVX2" : " plain");
            }
        }
    }
    fft_detail::AllowAvx2(true);
}

// The real parts of chosen entries of an inverse transform are exactly those of the whole
// inverse, for entries given and for the leading ones, with the spectrum zero-padded or not;
// afterwards the engine holds no output.
TEST(FftDouble, InverseRealPartsAreThoseOfTheWholeInverse)
{
    CTestSandbox sandbox;
    std::mt19937 pick(3);
    for (const bool vectorised : {true, false}) {
        fft_detail::AllowAvx2(vectorised);
        for (int L : {2, 8, 512, 2048, 4096, 16384}) {
            // Tries a full spectrum and one that stops after the middle bin, leaving the rest to
            // zero padding. For L = 2 both counts are 2.
            for (int count : {L, L / 2 + 1}) {
                const auto a = RandomValues(static_cast<size_t>(count), L + count),
                           b = RandomValues(static_cast<size_t>(count), 3 * L + count);
                std::vector<std::complex<double>> values(static_cast<size_t>(count));
                for (int k = 0; k < count; ++k) values[k] = {a[k], b[k]};
                CFftDouble whole(L, kFftComplexInput);
                whole.SetComplexInput(values.data(), count);
                whole.Inverse();
                const auto* y = whole.GetInverseOutput();

                // A second engine, so that the pointer y into the whole inverse stays valid while
                // the parts are computed.
                CFftDouble parts(L, kFftComplexInput);
                std::vector<uint32_t> entries;
                for (int i = 0; i < 40; ++i) entries.push_back(pick() % static_cast<uint32_t>(L));
                std::vector<double> chosen(entries.size()), leading(static_cast<size_t>(L));
                parts.InverseRealParts(values.data(), count, entries.data(), static_cast<int>(entries.size()),
                                       chosen.data());
                // Compares bits, which is stricter than ==: 0.0 and -0.0 would differ. A change to
                // either path that only reorders the arithmetic can therefore fail here.
                for (size_t i = 0; i < entries.size(); ++i)
                    EXPECT_EQ(std::memcmp(&chosen[i], &y[entries[i]], sizeof(double)), 0)
                        << "L = " << L << " count " << count << " entry " << entries[i];
                // A null entry list asks for the leading entries, here all L of them.
                parts.InverseRealParts(values.data(), count, nullptr, L, leading.data());
                for (int j = 0; j < L; ++j)
                    ASSERT_EQ(std::memcmp(&leading[j], &y[j], sizeof(double)), 0) << "L = " << L << " entry " << j;
                EXPECT_THROW(parts.GetInverseOutput(), CFftMisuseException);
            }
        }
    }
    fft_detail::AllowAvx2(true);
    CFftDouble real(64, kFftRealInput), complex(64, kFftComplexInput);
    std::vector<std::complex<double>> values(65);
    // Entries run from 0 to 63, so 64 is the first one outside. Each call below breaks one rule:
    // the real kind, 65 input values, this entry, 65 leading entries, and a null output.
    uint32_t entry = 64;
    double out = 0.0;
    EXPECT_THROW(real.InverseRealParts(values.data(), 64, nullptr, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealParts(values.data(), 65, nullptr, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealParts(values.data(), 64, &entry, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealParts(values.data(), 64, nullptr, 65, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealParts(values.data(), 64, nullptr, 1, nullptr), CFftMisuseException);
}

// Two spectra through one transform: each one's real parts are those of its own whole inverse to
// rounding, for spectra that are not Hermitian (so their inverses are complex), zero-padded or
// not, with entries given or leading; the Nyquist and zero bins pair with themselves.
TEST(FftDouble, InverseRealPartsOfTwoAreThoseOfEachInverse)
{
    CTestSandbox sandbox;
    std::mt19937 pick(5);
    for (const bool vectorised : {true, false}) {
        fft_detail::AllowAvx2(vectorised);
        for (int L : {2, 8, 512, 4096}) {
            // A count of 1 leaves only the zero bin, whose inverse is the same value, bin / L, at
            // every entry.
            for (int count : {L, L / 2 + 1, 1}) {
                std::vector<std::complex<double>> spectra[2];
                std::vector<double> whole[2];
                double largest = 0.0;
                for (int s = 0; s < 2; ++s) {
                    const auto re = RandomValues(static_cast<size_t>(count), 7 * L + count + s),
                               im = RandomValues(static_cast<size_t>(count), 11 * L + count + s);
                    for (int k = 0; k < count; ++k) spectra[s].emplace_back(re[k], im[k]);
                    CFftDouble engine(L, kFftComplexInput);
                    engine.SetComplexInput(spectra[s].data(), count);
                    engine.Inverse();
                    for (int j = 0; j < L; ++j) {
                        whole[s].push_back(engine.GetInverseOutput()[j].real());
                        // The maximum runs over both spectra: they share one transform, so
                        // rounding from the larger one can reach the result of the smaller.
                        largest = std::max(largest, std::abs(engine.GetInverseOutput()[j]));
                    }
                }
                // The tiny addend keeps the tolerance above zero even if every value were zero.
                const double tolerance = 1e-14 * largest + 1e-300;
                CFftDouble pair(L, kFftComplexInput);
                std::vector<uint32_t> entries;
                for (int i = 0; i < 30; ++i) entries.push_back(pick() % static_cast<uint32_t>(L));
                std::vector<double> chosen(entries.size()), leading(static_cast<size_t>(L));
                // The first spectrum is read at the chosen entries, the second, with a null list,
                // at its leading ones, so both ways of asking are mixed in one call.
                pair.InverseRealPartsOfTwo(spectra[0].data(), spectra[1].data(), count, entries.data(),
                                           static_cast<int>(entries.size()), chosen.data(), nullptr, L, leading.data());
                for (size_t i = 0; i < entries.size(); ++i)
                    EXPECT_NEAR(chosen[i], whole[0][entries[i]], tolerance) << "L = " << L << " count " << count;
                for (int j = 0; j < L; ++j)
                    ASSERT_NEAR(leading[j], whole[1][static_cast<size_t>(j)], tolerance)
                        << "L = " << L << " count " << count << " entry " << j;
                // The other way round, and with no entry wanted of one of them.
                pair.InverseRealPartsOfTwo(spectra[1].data(), spectra[0].data(), count, nullptr, L, leading.data(),
                                           nullptr, 0, nullptr);
                // spectra[1] went in first this time, so leading must hold its inverse again. The
                // other spectrum was passed with a count of 0 and a null output, which is accepted
                // because nothing is wanted of it.
                for (int j = 0; j < L; ++j)
                    ASSERT_NEAR(leading[j], whole[1][static_cast<size_t>(j)], tolerance) << "L = " << L;
                EXPECT_THROW(pair.GetInverseOutput(), CFftMisuseException);
            }
        }
    }
    fft_detail::AllowAvx2(true);
    CFftDouble real(64, kFftRealInput), complex(64, kFftComplexInput);
    std::vector<std::complex<double>> values(65);
    uint32_t entry = 64;
    double out = 0.0;
    const auto* v = values.data();
    // Each spectrum has its own list, count and output, and each is checked: the last three calls
    // are wrong only in the second's entry, the first's count and the second's output, which may
    // not be null once its count is 1.
    EXPECT_THROW(real.InverseRealPartsOfTwo(v, v, 64, nullptr, 1, &out, nullptr, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealPartsOfTwo(v, v, 65, nullptr, 1, &out, nullptr, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealPartsOfTwo(v, nullptr, 64, nullptr, 1, &out, nullptr, 1, &out),
                 CFftMisuseException);
    EXPECT_THROW(complex.InverseRealPartsOfTwo(v, v, 64, nullptr, 1, &out, &entry, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealPartsOfTwo(v, v, 64, nullptr, 65, &out, nullptr, 1, &out), CFftMisuseException);
    EXPECT_THROW(complex.InverseRealPartsOfTwo(v, v, 64, nullptr, 1, &out, nullptr, 1, nullptr), CFftMisuseException);
}

// The engine lets the user interface run inside long transforms through the progress object it
// is given, never by itself; a handler that tries to use the same engine meanwhile is refused
// and the running transform still completes correctly.
TEST(FftDouble, PumpingDoesNotLetASecondTransformStart)
{
    // Plays the part of a user who starts work on the busy engine. Loading is refused before
    // Forward is reached, so the first block counts one refusal and FreeBuffers another: two for
    // each pump.
    class CReentrantEvents : public CCallback {
    public:
        void PumpEvents() override
        {
            ++pumps;
            // Null while the engine is being constructed, when pumps are only counted.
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
        // Differs from the input of the running transform, so a load that slipped through would
        // spoil the result checked later.
        std::vector<double> values = std::vector<double>(8192, 3.0);
        int pumps = 0;
        int refused = 0;
    };
    CTestSandbox sandbox;
    CReentrantEvents interaction;

    const int L = 8192;
    CFftDouble fft(L, kFftComplexInput, &interaction);
    EXPECT_GT(interaction.pumps, 0) << "building the tables lets the interface run";
    // Set only now: the constructor already pumps, and must not be called back into before it has
    // finished.
    interaction.engine = &fft;
    const auto x = RandomValues(L, 3);
    fft.SetRealInput(x.data(), L);
    fft.EnableComplexOutput(1);
    const int pumpsBefore = interaction.pumps;
    fft.Forward();
    EXPECT_GT(interaction.pumps, pumpsBefore);
    EXPECT_EQ(interaction.refused, 2 * (interaction.pumps - pumpsBefore));
    const auto* c = fft.GetComplexOutput();
    // Bin 0 is the plain sum of the input, a check that needs no full DFT of 8192 points.
    long double sum = 0;
    for (double v : x) sum += v;
    EXPECT_NEAR(c[0].real(), static_cast<double>(sum), 1e-9);
    EXPECT_EQ(sandbox.recorder.pumps, 0) << "the engine pumps only through its progress object";

    // Without a progress object nothing is pumped.
    CFftDouble quiet(L, kFftComplexInput);
    quiet.SetRealInput(x.data(), L);
    quiet.Forward();
    EXPECT_EQ(sandbox.recorder.pumps, 0);

    // A copy, because c points to the engine's output, which the load and the inverse that follow
    // may overwrite.
    std::vector<std::complex<double>> spectrum(c, c + L);
    fft.SetComplexInput(spectrum.data(), L);
    fft.Inverse();
    const auto* back = fft.GetInverseOutput();
    // Forward then inverse must give the input back; every 97th entry is enough, 85 of the 8192.
    for (int j = 0; j < L; j += 97) EXPECT_NEAR(back[j].real(), x[j], 1e-12) << j;
}

TEST(FftDouble, InverseReportsStagesToAProgressCallback)
{
    // Records the last report and the number of calls, then passes the report on to the base
    // class, whose answer it returns unchanged.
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
    // 1024 is 2^10, so there are ten stages, numbered 0 to 9. The flat spectrum of ones inverts to
    // a single 1 at entry 0: 1024 ones summed and divided by 1024.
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
    // Nothing is loaded yet. The refused loads that follow must not count as input or leave a
    // result, so the getters after them still throw.
    EXPECT_THROW(real.Forward(), CFftMisuseException);
    EXPECT_THROW(real.SetComplexInput(c.data(), 64), CFftMisuseException);
    EXPECT_THROW(real.SetRealInput(v.data(), 65), CFftMisuseException);
    EXPECT_THROW(real.GetComplexOutput(), CFftMisuseException);
    EXPECT_THROW(real.GetInverseOutput(), CFftMisuseException);
    CFftDouble complex(64, kFftComplexInput);
    EXPECT_THROW(complex.Inverse(), CFftMisuseException);
    EXPECT_THROW(complex.SetComplexInput(c.data(), -1), CFftMisuseException);
}
