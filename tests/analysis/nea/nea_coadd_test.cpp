// The NEA noise test over runs of a synthesised scene: each frame's single beam is the scene's
// spectrum seen through detector noise, co-added over the frame's scans. Four times the scans
// must halve the measured noise, and the limit must scale with them.

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "nea_test_support.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Mean noise per region and the pass flag of a run of frames of the given co-add count.
struct CRun {
    std::vector<double> meanNoise;
    std::vector<float> limit;
    bool pass = false;
};

CRun RunScene(int scans, int frames, double scanNoise, unsigned seed)
{
    RegisterNeaNoiseResultsParts();
    const CSceneSynthesiser scene{CSceneSettings()};
    const std::vector<double> spectrum = scene.Spectrum();
    const double peak = *std::max_element(spectrum.begin(), spectrum.end());
    CResultHdr header;
    CNeaNoiseAlgorithm nea;
    nea.SetSelected(true);
    SetNeaNoiseParameters(header, nea.GetParameters());
    CResults record(&header, 0, 0, 0);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, scanNoise * peak);
    for (int frame = 0; frame < frames; ++frame) {
        CSingleBeam beam = SpectrumOn<CSingleBeam>(2, 0.0, 2.0 * scene.BinWidth(), scene.BinCount(), [](double) { return 0.0; });
        CDoubleVector& v = *beam.GetData();
        for (uint32_t i = 0; i < v.GetCount(); ++i) {
            double sum = 0.0;
            for (int s = 0; s < scans; ++s) sum += spectrum[i] + noise(random);
            v[i] = sum / scans;
        }
        beam.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(scans));
        EXPECT_EQ(nea.RunConcentrationDetermination(&beam, nullptr, &beam, nullptr, nullptr, nullptr, nullptr), kRunSuccess);
        EXPECT_TRUE(nea.StoreResults(record));
    }
    const CNeaNoiseResults& results = *GetNeaNoiseResults(record);
    CRun run;
    for (int i = 0; i < 3; ++i) {
        run.meanNoise.push_back(results.GetMean(i)->noise);
        run.limit.push_back(*results.GetSpec(i));
    }
    run.pass = results.GetPassFlag();
    return run;
}

} // namespace

TEST(NeaNoiseCoAdding, FourTimesTheScansHalveTheNoise)
{
    CTestSandbox box;
    const CRun eight = RunScene(8, 6, 2e-3, 11);
    const CRun thirtyTwo = RunScene(32, 6, 2e-3, 12);
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(thirtyTwo.meanNoise[i], 0.0);
        EXPECT_NEAR(eight.meanNoise[i] / thirtyTwo.meanNoise[i], 2.0, 0.3) << i;
        EXPECT_NEAR(eight.limit[i] / thirtyTwo.limit[i], 2.0f, 1e-5f) << i;
    }
}

TEST(NeaNoiseCoAdding, AQuietInstrumentPassesAndANoisyOneFails)
{
    CTestSandbox box;
    EXPECT_TRUE(RunScene(32, 4, 1e-5, 3).pass);
    EXPECT_FALSE(RunScene(32, 4, 1e-2, 4).pass);
}
