// The demo station's weight files tell their gas: trained on the demo data, each scores every
// held-out frame of its gas above every frame of clean air and of every other gas.
#include "analysis/pnn/pnn.h"
#include "data/pnn/pnn_demo_data.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

TEST(PnnDemoData, EachWeightFileScoresItsGasAboveCleanAirAndOtherGases)
{
    CTestSandbox sandbox;
    const std::string root = sandbox.Dir() + "/";
    std::string error;
    ASSERT_TRUE(WritePnnDemoData(root, kPnnDemoTrainingFiles, error)) << error;
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>(PnnDemoBands().size(), "Current Processing Complete"));
    sandbox.recorder.Clear();

    // Held-out frames: amounts, water and noise other than the training ones.
    struct Frame {
        std::string gas;
        std::vector<float> samples;
    };
    std::vector<Frame> frames;
    unsigned seed = 5000;
    for (const CDemoGas& gas : DemoGases())
        for (double amount : {450.0, 900.0, 1700.0, 2600.0})
            frames.push_back({gas.name, SynthesisePnnFrame(&gas, amount, 0.3 + amount / 1500.0, 2e-4, ++seed)});
    for (double water : {0.4, 1.1, 1.9, 2.7, 3.2})
        frames.push_back({"clean air", SynthesisePnnFrame(nullptr, 0.0, water, 2e-4, ++seed)});

    for (const CPnnDemoBand& band : PnnDemoBands()) {
        CPNN engine(root + "pnn/" + band.stem + ".pnn");
        ASSERT_TRUE(engine.ReadWeightsFile()) << band.stem;
        float lowestOwn = 101.0f, highestOther = -1.0f;
        std::string highestName;
        // The gas's own frames at the amounts it was trained for.
        std::vector<Frame> own;
        for (double amount : {450.0, 900.0, 1700.0, 2600.0}) {
            const double scaled = amount * band.amountScale;
            own.push_back({band.gas, SynthesisePnnFrame(FindDemoGas(band.gas), scaled, 0.3 + amount / 1500.0, 2e-4, ++seed)});
        }
        for (const Frame& frame : own) {
            const float p = engine.Process(frame.samples.data(), static_cast<int>(frame.samples.size()));
            ASSERT_GE(p, 0.0f);
            lowestOwn = std::min(lowestOwn, p);
        }
        for (const Frame& frame : frames) {
            if (frame.gas == band.gas) continue;
            const float p = engine.Process(frame.samples.data(), static_cast<int>(frame.samples.size()));
            ASSERT_GE(p, 0.0f);
            if (p > highestOther) {
                highestOther = p;
                highestName = frame.gas;
            }
        }
        std::printf("%-24s lowest own frame %7.3f %%   highest other frame %7.3f %% (%s)\n", band.stem.c_str(),
                    lowestOwn, highestOther, highestName.c_str());
        EXPECT_GT(lowestOwn, highestOther) << band.stem;
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

} // namespace
