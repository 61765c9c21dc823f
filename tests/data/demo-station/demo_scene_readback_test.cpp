// The FTIR simulator's demo scene and the demo background agree: a raw scan of the demo path,
// made as the simulator makes it and co-added as a live collection co-adds it, reads back the
// scene's amounts with the demo setup against demo-run.bgd.

#include "core/interferogram/interferogram.h"
#include "core/util/raw_data.h"
#include "data/demo-library/demo_library.h"
#include "data/demo-run/demo_run.h"
#include "simulators/scene/demo_scene.h"
#include "tests/support/demo_setup_run.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The simulated FTIR's scale and the burst's place in its raw scans.
constexpr int kFullScaleCount = 262144;
constexpr float kFullScaleVolts = 10.0f;
constexpr int kRawBurst = 2048;

} // namespace

TEST(DemoSceneReadBack, ALiveFrameOfTheSceneReadsBackAgainstTheDemoBackground)
{
    CTestSandbox sandbox;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
    ASSERT_TRUE(WriteDemoRun(sandbox.Dir(), 1, error)) << error;
    const std::string run = sandbox.Path("demo-run.dat"), background = sandbox.Path("demo-run.bgd");

    // A class-0 frame as the live document holds it, collected from one raw scan of the scene.
    CInterferogram frame;
    ASSERT_TRUE(ReadInterferogramFrame(run, 1, frame));
    frame.GetSourceParameters().SetFullScaleCount(kFullScaleCount);
    frame.GetSourceParameters().SetFullScaleVoltage(kFullScaleVolts);
    frame.PrepareForCollection();
    std::map<std::string, double> amounts = DemoSceneBaseAmounts();
    amounts["Methane"] += 60.0;  // a plume passing
    const CSceneSynthesiser scene(DemoPathSettings(amounts, CDemoSceneOptions().water));
    const std::vector<int32_t> samples = scene.RawScan(
        DemoPathRawScanOptions(frame.GetRawScanPointCount(), kRawBurst, kFullScaleCount / kFullScaleVolts, 7));
    std::vector<int32_t> copy = samples;
    CRawData raw(static_cast<int32_t>(copy.size()), copy.data());
    CCalibrationBlock calibration;
    calibration.zpdIndex = kRawBurst;
    calibration.centreBurstSign = 1;
    calibration.gain = 4;
    calibration.valid = 1;
    frame.AddRawScan(raw, calibration);
    ASSERT_EQ(frame.GetScanHeader().GetScansCoAdded(), 1) << "the scan was discarded: "
                                                          << sandbox.recorder.LastStatus();

    CDemoSetupRun setup;
    ASSERT_TRUE(setup.Prepare(background, sandbox.Path("demo.spi"), frame));
    const std::unique_ptr<CResults> results = setup.Quantify(frame);
    ASSERT_NE(results, nullptr);
    const CResults& record = *results;
    for (const auto& [name, amount] : amounts) {
        const int i = record.FindArbitratedChemical(name);
        ASSERT_GE(i, 0) << name;
        const CArbitratedResult& r = record.GetArbitratedResults()[static_cast<size_t>(i)];
        EXPECT_NEAR(r.concentration, amount, std::max(2.0 * r.uncertainty, 0.02 * amount))
            << name << " found " << r.concentration << " +- " << r.uncertainty;
    }
}
