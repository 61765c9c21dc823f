// The demo run opens with the station's own readers: class-0 interferogram frames a minute
// apart and a one-frame background on the same axis; the demo library's setup finds in a
// frame the gases it was made with.

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "data/demo-library/demo_library.h"
#include "data/demo-run/demo_run.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "simulators/scene/demo_gases.h"
#include "tests/support/demo_setup_run.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kClassZero = 15798.0 / 32768.0;
constexpr int kPoints = 28671;


} // namespace

TEST(DemoRun, FilesOpenWithTheStationsReaders)
{
    CTestSandbox sandbox;
    const std::string folder = sandbox.Path("run");
    std::string error;
    ASSERT_TRUE(WriteDemoRun(folder, 3, error)) << error;

    struct Case {
        std::string path;
        int frames;
        int64_t firstTime;
    };
    for (const Case& c : {Case{folder + "/demo-run.dat", 3, kDemoRunStart},
                          Case{folder + "/demo-run.bgd", 1, kDemoRunStart - kDemoRunInterval}}) {
        CProcessingSourceParameters header;
        ASSERT_TRUE(ReadProcessingSourceParameters(c.path, header, CShownReport())) << c.path;
        EXPECT_EQ(header.Acquisition().GetDataKind(), 1) << c.path;
        EXPECT_EQ(header.Axis().GetPointCount(), kPoints) << c.path;
        EXPECT_DOUBLE_EQ(header.Axis().GetResolution(), kClassZero) << c.path;
        EXPECT_EQ(header.Acquisition().GetStopScan(), c.frames) << c.path;
        EXPECT_EQ(header.Acquisition().Instrument().GetIntegerType(), 3) << c.path;
        EXPECT_EQ(fs::file_size(c.path), 512u + c.frames * (64u + 4u * kPoints)) << c.path;

        for (int n = 1; n <= c.frames; ++n) {
            CInterferogram frame;
            ASSERT_TRUE(ReadInterferogramFrame(c.path, n, frame)) << c.path << " frame " << n;
            EXPECT_EQ(frame.GetScanHeader().GetScanNumber(), n);
            EXPECT_EQ(frame.GetTime(nullptr), c.firstTime + (n - 1) * kDemoRunInterval) << c.path << " frame " << n;
            // The centre burst where the station puts it, on a frame of its own.
            EXPECT_EQ(frame.GetCollectionBuffer().IndexOfMaxAbs(0, kPoints - 1), 256u) << c.path << " frame " << n;
            EXPECT_TRUE(frame.HasExpectedPointCount());
        }
        CInterferogram beyond;
        EXPECT_FALSE(ReadInterferogramFrame(c.path, c.frames + 1, beyond)) << c.path;
    }
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 2u); // the two frames beyond the ends
    EXPECT_TRUE(fs::exists(folder + "/demo-run.dat"));
    EXPECT_FALSE(fs::exists(folder + "/demo-run.dat.partial"));
}

// Every gas comes and goes within the run the build makes; the scenes repeat after a cycle while
// the times go on.
TEST(DemoRun, GasesComeAndGoAndScenesRepeatAfterACycle)
{
    for (const CDemoGas& gas : DemoGases()) {
        bool present = false, absent = false;
        for (int n = 1; n <= kDemoRunFrames; ++n) {
            const double amount = DemoRunFrame(n).amounts.at(gas.name);
            EXPECT_GE(amount, 0.0);
            (amount > 0.0 ? present : absent) = true;
        }
        EXPECT_TRUE(present && absent) << gas.name;
    }
    for (int n : {1, 7, kDemoRunFrames, kDemoRunCycle}) {
        const CDemoRunFrame frame = DemoRunFrame(n), again = DemoRunFrame(n + kDemoRunCycle);
        EXPECT_EQ(again.amounts, frame.amounts) << n;
        EXPECT_EQ(again.water, frame.water) << n;
        EXPECT_EQ(again.time, frame.time + kDemoRunCycle * kDemoRunInterval) << n;
    }
}

// A shorter scene cycle repeats the samples after it, while the frames' numbers and times go on.
TEST(DemoRun, AShorterSceneCycleRepeatsTheSamplesAndKeepsTheTimesGoing)
{
    CTestSandbox sandbox;
    std::string error;
    ASSERT_TRUE(WriteDemoRun(sandbox.Dir(), 5, error, 2)) << error;
    const std::string run = sandbox.Path("demo-run.dat");
    std::vector<std::vector<float>> samples;
    for (int n = 1; n <= 5; ++n) {
        CInterferogram frame;
        ASSERT_TRUE(ReadInterferogramFrame(run, n, frame)) << n;
        EXPECT_EQ(frame.GetScanHeader().GetScanNumber(), n);
        EXPECT_EQ(frame.GetTime(nullptr), kDemoRunStart + (n - 1) * kDemoRunInterval) << n;
        const float* data = frame.GetCollectionBuffer().GetData();
        samples.emplace_back(data, data + kPoints);
    }
    EXPECT_NE(samples[1], samples[0]);
    EXPECT_EQ(samples[2], samples[0]);
    EXPECT_EQ(samples[3], samples[1]);
    EXPECT_EQ(samples[4], samples[0]);
}

TEST(DemoRun, RefusesFrameCountsAFileCannotHoldAndFoldersItCannotMake)
{
    CTestSandbox sandbox;
    ASSERT_TRUE(WriteTextFile(sandbox.Path("plain"), "x"));
    struct Case {
        std::string folder;
        int frames;
        int sceneCycle = kDemoRunCycle;
    };
    for (const Case& c : {Case{sandbox.Path("a"), 0}, Case{sandbox.Path("b"), kDemoRunMaximumFrames + 1},
                          Case{sandbox.Path("plain") + "/run", 1}, Case{sandbox.Path("c"), 3, 0},
                          Case{sandbox.Path("d"), 3, kDemoRunCycle + 1}}) {
        std::string error;
        EXPECT_FALSE(WriteDemoRun(c.folder, c.frames, error, c.sceneCycle)) << c.folder;
        EXPECT_FALSE(error.empty()) << c.folder;
        EXPECT_FALSE(fs::exists(c.folder + "/demo-run.dat")) << c.folder;
    }
}

// The demo setup on the run's background quantifies frames of the run: each gas within two
// uncertainties of the amount it was made with (as the main road finds for its own frames);
// gases not there below their detection limits.
TEST(DemoRun, TheDemoSetupFindsTheGasesOfAFrame)
{
    CTestSandbox sandbox;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
    ASSERT_TRUE(WriteDemoRun(sandbox.Dir(), kDemoRunFrames, error)) << error;
    const std::string run = sandbox.Path("demo-run.dat"), background = sandbox.Path("demo-run.bgd");

    CInterferogram source;
    ASSERT_TRUE(ReadInterferogramFrame(run, 1, source));
    CDemoSetupRun setup;
    ASSERT_TRUE(setup.Prepare(background, sandbox.Path("demo.spi"), source));
    for (int n : {1, 13, kDemoRunFrames}) {
        CInterferogram frame;
        ASSERT_TRUE(ReadInterferogramFrame(run, n, frame)) << n;
        const std::unique_ptr<CResults> results = setup.Quantify(frame);
        ASSERT_NE(results, nullptr) << n;
        const CResults& record = *results;
        const CDemoRunFrame made = DemoRunFrame(n);
        for (const CDemoGas& gas : DemoGases()) {
            const int i = record.FindArbitratedChemical(gas.name);
            ASSERT_GE(i, 0) << gas.name;
            const CArbitratedResult& r = record.GetArbitratedResults()[static_cast<size_t>(i)];
            const double expected = made.amounts.at(gas.name);
            if (expected == 0.0) {
                EXPECT_NE(r.belowDetectionLimit, 0) << gas.name << " frame " << n;
            }
            EXPECT_NEAR(r.concentration, expected, 2.0 * r.uncertainty)
                << gas.name << " frame " << n << " found " << r.concentration << " +- " << r.uncertainty;
        }
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}
