// The probabilistic neural network: trained on six interferograms through a five-tap FIR
// filter, then asked about frames near and far from them; each probability is compared with its
// stored value, as are the kernel's probabilities of a few feature vectors.
//
// Tolerance: the features are single-precision spectra of the filtered interferograms, and the
// probability is an average of exponentials of their distances: 1e-4 of each value plus 1e-4
// (percent), above the rounding of the float transforms and their vectorised and plain kernels,
// far below what a wrong band, filter or kernel width gives.

#include "analysis/pnn/pnn.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace golden_pnn {

constexpr int kPoints = 2048;
constexpr CGoldenTolerance kProbability{1e-4, 1e-4};

// Two sines and a little noise; bins and amplitudes as given.
std::vector<float> Interferogram(double bin, double amplitude, double secondBin, uint64_t seed)
{
    CGoldenSequence noise(seed);
    std::vector<float> s(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double t = static_cast<double>(i) / kPoints;
        s[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * bin * t) +
                                                       0.3 * std::sin(2.0 * M_PI * secondBin * t + 0.4) +
                                                       0.01 * noise.Next());
    }
    return s;
}

TEST(GoldenPnn, TrainedEngineAndKernel)
{
    CTestSandbox sandbox;
    CGoldenCase golden("pnn");
    const std::string fir = sandbox.Path("band.fir"), weights = sandbox.Path("golden.pnn");
    ASSERT_TRUE(WriteTextFile(fir, "0.1\n0.2\n0.4\n0.2\n0.1\n"));
    {
        CPNN engine(weights, fir, 1000.0f, 1500.0f, 0, kPoints, kPoints);
        ASSERT_TRUE(engine.IsReady());
        for (int t = 0; t < 6; ++t) {
            const std::vector<float> s = Interferogram(150.0 + 5.0 * t, 1.0 + 0.1 * t, 170.0 - 3.0 * t, 100 + t);
            ASSERT_TRUE(engine.Train(s.data(), kPoints)) << t;
        }
        ASSERT_TRUE(engine.WriteWeightsFile());
    }
    CPNN engine(weights);
    ASSERT_TRUE(engine.ReadWeightsFile());
    golden.Whole("start bin", engine.GetHeader().startBin);
    golden.Whole("end bin", engine.GetHeader().endBin);
    struct Frame {
        double bin, amplitude, secondBin;
    };
    // A training frame's twin, frames between and beside them, and one far away.
    const Frame frames[] = {{150.0, 1.0, 170.0}, {152.5, 1.05, 168.5}, {160.0, 1.2, 164.0}, {175.0, 1.5, 155.0},
                            {140.0, 0.8, 180.0}, {185.0, 2.0, 150.0},  {150.0, 0.3, 190.0}, {230.0, 1.0, 240.0}};
    for (size_t f = 0; f < std::size(frames); ++f) {
        const std::vector<float> s =
            Interferogram(frames[f].bin, frames[f].amplitude, frames[f].secondBin, 500 + static_cast<uint64_t>(f));
        golden.Number("frame " + std::to_string(f) + " probability", engine.Process(s.data(), kPoints),
                      kProbability);
    }
    const std::vector<std::vector<float>> vectors = {{1.0f, 0.5f, 0.25f}, {0.0f, 0.5f, 0.75f}, {0.9f, 0.4f, 0.3f}};
    const float features[][3] = {{1.0f, 0.5f, 0.25f}, {0.5f, 0.5f, 0.5f}, {0.95f, 0.45f, 0.27f}, {-1.0f, 2.0f, 0.0f}};
    for (size_t f = 0; f < std::size(features); ++f)
        golden.Number("kernel " + std::to_string(f), CPNN::Probability(features[f], vectors, 3), kProbability);
    golden.Check();
}

} // namespace golden_pnn
