// The FTIR simulator's demo scene and the demo background agree: a raw scan of the demo path,
// made as the simulator makes it and co-added as a live collection co-adds it, reads back the
// scene's amounts with the demo setup against demo-run.bgd.

#include "core/interferogram/interferogram.h"
#include "core/interferogram/interferogram_environment.h"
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

class DemoSceneReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
        ASSERT_TRUE(WriteDemoRun(sandbox.Dir(), 1, error)) << error;
    }

    // The results of a class-0 frame as the live document holds it, collected from one raw
    // scan of the demo path with these amounts, its noise drawn from seed.
    std::unique_ptr<CResults> ReadBack(const std::map<std::string, double>& amounts, unsigned seed)
    {
        CInterferogram frame;
        if (!ReadInterferogramFrame(sandbox.Path("demo-run.dat"), 1, frame)) return nullptr;
        frame.GetSourceParameters().Acquisition().Instrument().SetFullScaleCount(kFullScaleCount);
        frame.GetSourceParameters().Acquisition().Instrument().SetFullScaleVoltage(kFullScaleVolts);
        frame.PrepareForCollection();
        const CSceneSynthesiser scene(DemoPathSettings(amounts, CDemoSceneOptions().water));
        std::vector<int32_t> samples = scene.RawScan(
            DemoPathRawScanOptions(frame.GetRawScanPointCount(), kRawBurst, kFullScaleCount / kFullScaleVolts, seed));
        CRawData raw(static_cast<int32_t>(samples.size()), samples.data());
        CCalibrationBlock calibration;
        calibration.zpdIndex = kRawBurst;
        calibration.centreBurstSign = 1;
        calibration.gain = 4;
        calibration.valid = 1;
        CUserReport report;
        CDefaultInterferogramEnvironment environment;
        frame.AddRawScan(raw, calibration, environment, report);
        ShowUserReport(report);
        EXPECT_EQ(frame.GetScanHeader().GetScansCoAdded(), 1) << "the scan was discarded: "
                                                              << sandbox.recorder.LastStatus();
        if (!prepared) {
            prepared = setup.Prepare(sandbox.Path("demo-run.bgd"), sandbox.Path("demo.spi"), frame);
            if (!prepared) return nullptr;
        }
        return setup.Quantify(frame);
    }

    CTestSandbox sandbox;
    CDemoSetupRun setup;
    bool prepared = false;
};

const CArbitratedResult* Find(const CResults& record, const std::string& name)
{
    const int i = record.FindArbitratedChemical(name);
    return i < 0 ? nullptr : &record.GetArbitratedResults()[static_cast<size_t>(i)];
}

} // namespace

TEST_F(DemoSceneReadBack, ALiveFrameOfTheSceneReadsBackAgainstTheDemoBackground)
{
    std::map<std::string, double> amounts = DemoSceneBaseAmounts();
    amounts["Methane"] += 60.0;  // a plume passing
    const std::unique_ptr<CResults> results = ReadBack(amounts, 7);
    ASSERT_NE(results, nullptr);
    for (const auto& [name, amount] : amounts) {
        const CArbitratedResult* r = Find(*results, name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_NEAR(r->concentration, amount, std::max(2.0 * r->uncertainty, 0.02 * amount))
            << name << " found " << r->concentration << " +- " << r->uncertainty;
    }
}

// One frame must measure every gas of the scene, not merely detect it: the station's
// uncertainty (three standard deviations) at most a fifth of the amount, in every frame.
TEST_F(DemoSceneReadBack, EveryGasOfTheSceneStandsWellAboveWhatAFrameDetects)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CResults> results = ReadBack(DemoSceneBaseAmounts(), seed);
        ASSERT_NE(results, nullptr);
        for (const auto& [name, amount] : DemoSceneBaseAmounts()) {
            const CArbitratedResult* r = Find(*results, name);
            ASSERT_NE(r, nullptr) << name;
            EXPECT_FALSE(r->belowDetectionLimit) << name << " found " << r->concentration;
            EXPECT_LT(r->uncertainty, 0.2 * amount) << name << " found " << r->concentration << " +- " << r->uncertainty;
        }
    }
}
