// The transforms, the phase corrections, the single beam and the absorbance on small fixtures,
// compared with their stored values.
//
// Tolerances: the single-precision paths (float FFT, Mertz, Forman, single beam) are held to
// 1e-5 of the output's largest magnitude: their rounding is about 1e-7 of it, and the vectorised
// and plain kernels (fused or separate multiply-adds) differ by about that much, while a wrong
// twiddle, index or window moves values by a sizeable part of the peak. The double-precision
// transforms are held to 1e-12 of their largest magnitude. The absorbance is the logarithm of a
// ratio of two single-precision single beams whose rounding (a few 1e-7 of each beam) shows as
// about 1e-7 absorbance units at every point, all of one sign near the baseline: 2e-6 absorbance
// units plus 5e-4 of the largest value (the sums of the points add that bias up). A wrong
// logarithm, ratio or baseline offset moves the points by 1e-4 and more.

#include "core/fft/fft_constants.h"
#include "core/fft/fft_double.h"
#include "core/fft/fft_float.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/wavenumber_axis.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_presets.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

namespace golden_transforms {

constexpr CGoldenTolerance kSingle{1e-5, 0.0};
constexpr CGoldenTolerance kDouble{1e-12, 0.0};
constexpr CGoldenTolerance kAbsorbance{5e-4, 2e-6};

std::vector<float> Floats(const std::vector<double>& x)
{
    return std::vector<float>(x.begin(), x.end());
}

// The scene with two bands, off-grid ZPD and a quadratic phase: what the phase corrections are for.
CSceneSettings PhaseScene(int points)
{
    CSceneSettings s;
    s.pointCount = points;
    CSceneGas a;
    a.band = {1050.0, 4.0, 40.0, 30.0, false, 30};
    a.amount = 1.0;
    CSceneGas b;
    b.band = {2900.0, 6.0, 60.0, 30.0, true, 30};
    b.amount = 1.0;
    s.gases = {a, b};
    return WithPhaseError(s, 0.8);
}

// An interferogram frame of 4096 points at 4 cm-1 of the demo gases (amounts in ppm*m).
void FillFrame(CInterferogram& frame, const std::vector<std::pair<const char*, double>>& gases)
{
    CSceneSettings s;
    s.pointCount = 4096;
    s.zpdShift = 0.2;
    for (const auto& [name, amount] : gases)
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount)) s.gases.push_back(g);
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(4.0, 4096, 0.0, 1);
    const auto samples = scene.Interferogram(256, 1.5);
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
}

std::vector<double> Values(const CSpectrum& s)
{
    const CDoubleVector& d = *s.GetData();
    return std::vector<double>(d.GetValues(), d.GetValues() + d.GetCount());
}

TEST(GoldenTransforms, FloatFft)
{
    CTestSandbox sandbox;
    CGoldenCase golden("fft_float");
    // A real transform of 1024 points, packed (Re X_k at k, Im X_k at L - k).
    {
        CFftFloat fft(1024, kFftRealInput);
        std::vector<float> packed = Floats(GoldenSignal(1024, 1));
        fft.ForwardPacked(packed.data(), packed.data());
        golden.Series("real 1024 packed", packed, kSingle);
    }
    // 700 values zero-padded to 1024: magnitudes and phases of every bin.
    {
        const std::vector<float> x = Floats(GoldenSignal(700, 2));
        CFftFloat fft(700, kFftRealInput);
        std::vector<float> magnitudes(static_cast<size_t>(fft.GetLength()));
        fft.Transform(x.data(), magnitudes.data(), kFftOutputMagnitudes);
        golden.Series("real 700 magnitudes", magnitudes, kSingle);
        std::vector<float> real(static_cast<size_t>(fft.GetLength() / 2));
        fft.Transform(x.data(), real.data(), kFftOutputRealParts);
        golden.Series("real 700 real parts", real, kSingle);
    }
    // The complex inverse of 300 bins zero-padded to 512, real parts.
    {
        CFftFloat fft(512, kFftComplexInput);
        const std::vector<double> re = GoldenSignal(300, 3), im = GoldenSignal(300, 4);
        std::vector<CFftFloat::Complex> bins(300);
        for (size_t k = 0; k < bins.size(); ++k) bins[k] = {static_cast<float>(re[k]), static_cast<float>(im[k])};
        fft.SetComplexInput(bins.data(), 300);
        fft.Inverse();
        std::vector<float> out(512);
        fft.GetInverseRealParts(out.data());
        golden.Series("complex inverse 512 real parts", out, kSingle);
    }
    golden.Check();
}

TEST(GoldenTransforms, DoubleFft)
{
    CTestSandbox sandbox;
    CGoldenCase golden("fft_double");
    {
        // A power of four: the real (split-radix) method; odd powers of two go through the
        // complex transform.
        const std::vector<double> x = GoldenSignal(1024, 5);
        CFftDouble fft(1024, kFftRealInput);
        ASSERT_EQ(fft.GetKind(), kFftRealInput);
        fft.SetRealInput(x.data(), 1024);
        fft.Forward();
        const double* packed = fft.GetPackedOutput();
        golden.Series("real 1024 packed", std::vector<double>(packed, packed + 1024), kDouble);
    }
    {
        const std::vector<double> x = GoldenSignal(200, 6);
        CFftDouble fft(256, kFftComplexInput);
        fft.EnableComplexOutput(1);
        fft.SetRealInput(x.data(), 200);
        fft.Forward();
        std::vector<double> re, im;
        for (int k = 0; k < 256; ++k) {
            re.push_back(fft.GetComplexOutput()[k].real());
            im.push_back(fft.GetComplexOutput()[k].imag());
        }
        golden.Series("complex 256 forward re", re, kDouble);
        golden.Series("complex 256 forward im", im, kDouble);
    }
    // The alignment's resampling road: a complex inverse, whole and through InverseRealParts at
    // chosen entries.
    {
        const std::vector<double> re = GoldenSignal(96, 7), im = GoldenSignal(96, 8);
        std::vector<CFftDouble::Complex> bins(96);
        for (size_t k = 0; k < bins.size(); ++k) bins[k] = {re[k], im[k]};
        CFftDouble fft(2048, kFftComplexInput);
        fft.SetComplexInput(bins.data(), 96);
        fft.Inverse();
        std::vector<double> whole;
        for (int j = 0; j < 2048; j += 8) whole.push_back(fft.GetInverseOutput()[j].real());
        golden.Series("inverse 2048 re every 8th", whole, kDouble);
        std::vector<uint32_t> entries;
        for (uint32_t j = 3; j < 2048; j += 61) entries.push_back(j);
        std::vector<double> parts(entries.size());
        CFftDouble again(2048, kFftComplexInput);
        again.InverseRealParts(bins.data(), 96, entries.data(), static_cast<int>(entries.size()), parts.data());
        golden.Series("inverse real parts at entries", parts, kDouble);
    }
    golden.Check();
}

TEST(GoldenTransforms, PhaseCorrections)
{
    CTestSandbox sandbox;
    CGoldenCase golden("phase_corrections");
    const std::vector<float> interferogram = CSceneSynthesiser(PhaseScene(1000)).Interferogram(128, 1.5);
    for (int zeroFill : {0, 1}) {
        CMertz mertz(1000, zeroFill);
        std::vector<double> out(static_cast<size_t>(mertz.GetFftLength() / 2));
        mertz.Transform(interferogram.data(), out.data());
        golden.SampledSeries("mertz zero fill " + std::to_string(zeroFill), out, 4, kSingle);
    }
    CFormanPhaseCorrection forman(1000);
    for (int passes : {1, 2, 3})
        for (int window : {kFormanSquaredParabolicWindow, kFormanHannWindow}) {
            std::vector<double> out(static_cast<size_t>(forman.GetOutputLength()));
            forman.CorrectAndTransform(interferogram.data(), out.data(), passes, window);
            golden.SampledSeries("forman passes " + std::to_string(passes) + " window " + std::to_string(window), out,
                                 4, kSingle);
        }
    golden.Check();
}

TEST(GoldenTransforms, SingleBeamAndAbsorbance)
{
    CTestSandbox sandbox;
    CGoldenCase golden("single_beam_absorbance");
    CInterferogram signalFrame, backgroundFrame;
    FillFrame(signalFrame, {{"Carbon monoxide", 400.0}, {"Methane", 300.0}, {"Ammonia", 150.0}});
    FillFrame(backgroundFrame, {});
    const char* names[] = {"mertz", "forman 1", "forman 2"};
    for (int method : {CSingleBeam::kMertz, CSingleBeam::kFormanOnePass, CSingleBeam::kFormanTwoPasses}) {
        // On the single beam's own axis, as the processing makes it from the frame.
        const int points = CWavenumberAxis::FftSizeFromResolution(4.0);
        CSingleBeam signal(points, signalFrame), background(points, backgroundFrame);
        ASSERT_TRUE(signal.ComputeFromInterferogram(signalFrame, method, CShownReport())) << method;
        ASSERT_TRUE(background.ComputeFromInterferogram(backgroundFrame, method, CShownReport())) << method;
        const std::string name = names[method];
        golden.SampledSeries(name + " single beam", Values(signal), 16, kSingle);
        for (bool baseline : {false, true}) {
            CAbsorbance absorbance(signal.GetPointCount(), signal);
            CUserReport report;
            absorbance.ComputeFromSingleBeams(&signal, &background, baseline, report);
            ShowUserReport(report);
            ASSERT_TRUE(absorbance.IsComputed()) << method << " " << sandbox.recorder.LastStatus();
            const std::vector<double> a = Values(absorbance);
            // Where the source gives light (about 600 .. 4400 cm-1): outside it the ratio of two
            // near-zero values is rounding only, limited by the absorbance's own rules.
            const auto& axis = absorbance.GetSourceParameters().Axis();
            const uint32_t first = axis.FrequencyToIndex(700.0), last = axis.FrequencyToIndex(4300.0);
            golden.SampledSeries(name + " absorbance" + (baseline ? " baseline corrected" : ""),
                                 std::vector<double>(a.begin() + first, a.begin() + last + 1), 4,
                                 kAbsorbance);
        }
    }
    golden.Check();
}

} // namespace golden_transforms
