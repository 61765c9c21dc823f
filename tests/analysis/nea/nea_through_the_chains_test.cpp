// The NEA noise test through the processing chains: interferograms of a synthesised scene with
// detector noise, co-added over 8 or 32 scans (the noise of a co-added frame falls with the
// square root of its scans), transformed and aligned by the chain, tested frame against frame.

#include "analysis/nea/nea_noise_algorithm.h"
#include "tests/support/no_progress.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/float_array.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// About 0.4821, passed as the first argument of SetFrequencyAxis for the frames made here.
constexpr double kClassZero = 15798.0 / 32768.0;
// Used both as the axis point count and as the scene's point count, so the synthesised samples and
// the frame's axis agree in length.
constexpr int kNeaChainPoints = 28671;

// Overwrites the frame with the clean samples plus fresh Gaussian noise, so one frame object can
// serve a whole run. The deviation is noise / sqrt(scans): 1e-4 becomes about 3.5e-5 at 8 scans
// and 1.8e-5 at 32. The copy is bounded by clean, so the collection buffer must hold at least
// clean.size() floats.
void FillFrame(CInterferogram& frame, const std::vector<float>& clean, double noise, int scans, std::mt19937& random)
{
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, kNeaChainPoints, 0.0, 1);
    std::normal_distribution<double> n(0.0, noise / std::sqrt(static_cast<double>(scans)));
    float* out = frame.GetCollectionBuffer().GetData();
    for (size_t i = 0; i < clean.size(); ++i) out[i] = static_cast<float>(clean[i] + n(random));
    frame.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(scans));
    frame.SetComputed(1);
}

// Mean noise of the regions after a run of frames of the given scans.
std::vector<double> MeanNoise(int scans, int frames, unsigned seed)
{
    CSceneSettings s;
    s.pointCount = kNeaChainPoints;
    s.waterAmount = 4.0;
    const std::vector<float> clean = CSceneSynthesiser(s).Interferogram(256, 1.5);
    std::mt19937 random(seed);
    // One generator feeds the frames in turn, so their noise differs within a run while a given
    // seed repeats the run.
    CInterferogram frame, backgroundFrame;
    FillFrame(backgroundFrame, clean, 0.0, 1, random);
    // The frame has to be filled before SetupFromSpectrum, which is given it as the spectrum to
    // set up from.
    FillFrame(frame, clean, 1e-4, scans, random);

    CSignalProcessingInformation set;
    set.GetAlgorithm(kNeaNoiseIndex)->SetSelected(true);
    CAlgorithmsExecution execution;
    execution.SetupFromSpectrum(0, "", &frame, set);
    // The algorithm is fetched from the execution and not from set, since the execution is what
    // runs it. The cast to a reference throws if another type sits at that index.
    auto& nea = dynamic_cast<CNeaNoiseAlgorithm&>(*execution.GetSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex));
    EXPECT_TRUE(nea.Validate(&frame, nullptr, NoProgress()));
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    EXPECT_TRUE(execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance));
    ShowUserReport(execution.GetReport());

    // The region parameters go into the header before a record is built on it.
    CResultHdr header;
    SetNeaNoiseParameters(header, nea.GetParameters());
    CResults record(&header, 0, 0, 0);
    for (int k = 0; k < frames; ++k) {
        // New noise per pass: the test compares frame with frame, and identical frames would show
        // no difference to measure.
        FillFrame(frame, clean, 1e-4, scans, random);
        EXPECT_TRUE(RunFrameRoad(execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()},
                                 &record, ShownFrameRoad())
                        .determined);
    }
    const CNeaNoiseResults& results = *GetNeaNoiseResults(record);
    EXPECT_EQ(results.GetCurrentFrame(), frames);
    std::vector<double> noise;
    for (int i = 0; i < results.GetRegions().GetRegionCount(); ++i) noise.push_back(results.GetMean(i)->noise);
    return noise;
}

} // namespace

TEST(NeaNoiseThroughTheChains, FourTimesTheScansHalveTheNoise)
{
    CTestSandbox box;
    const std::vector<double> eight = MeanNoise(8, 5, 1);
    const std::vector<double> thirtyTwo = MeanNoise(32, 5, 2);
    ASSERT_EQ(eight.size(), 3u);
    ASSERT_EQ(thirtyTwo.size(), 3u);
    // sqrt(32 / 8) = 2 is the expected ratio, and 1.7 to 2.3 passes. The floor of 0.01 comes first
    // because it keeps the division away from zero and rejects a run that measured practically no
    // noise.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_GT(thirtyTwo[i], 0.01) << i;
        EXPECT_NEAR(eight[i] / thirtyTwo[i], 2.0, 0.3) << i << ": " << eight[i] << " / " << thirtyTwo[i];
    }
}
