// The main road without a window: a synthesised open-path scene becomes interferograms, the
// chains turn each into a single beam, align it on the water lines, form the absorbance
// against the background and quantify it with the demo library's setup; every frame's record
// goes to a results file and is read back.

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "platform/status_reporting.h"
#include "processing/alignment/water_line_alignment.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "core/util/progress_display.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/shown_frame_road.h"
#include "tests/support/shown_report.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

constexpr double kRoadLaser = 15798.0;
constexpr double kRoadClassZero = kRoadLaser / 32768.0;  // 0.482 cm-1
constexpr int kClassZeroPoints = 28671;

// Keeps the status log lines while it lives.
class CStatusLines : public IStatusLogSink {
public:
    CStatusLines() : m_previous(GetStatusLogSink()), m_previousOn(GetLogStatusMessages())
    {
        SetStatusLogSink(this);
        SetLogStatusMessages(true);
    }
    ~CStatusLines() override
    {
        SetStatusLogSink(m_previous);
        SetLogStatusMessages(m_previousOn);
    }
    void Write(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;

private:
    IStatusLogSink* m_previous;
    bool m_previousOn;
};

// A frame of the scene as the FTIR gives it: the station's point count for the resolution,
// the centre burst at index 256, a little detector noise.
void MakeFrame(CInterferogram& frame, const CSceneSettings& settings, double resolution, int points, unsigned seed,
               double noiseLevel = 2e-5, int fineness = 4)
{
    // The scene is drawn on a grid finer than the single beam's, so that its narrow lines are
    // sampled well and a shifted instrument sees the same lines shifted; the frame takes the
    // first samples of the longer interferogram.
    CSceneSettings s = settings;
    s.pointCount = fineness * points;
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(resolution, points, 0.0, 1);
    frame.GetSourceParameters().Acquisition().SetFilePath("scene.dat");
    std::vector<float> samples = scene.Interferogram(256, 1.5);
    samples.resize(static_cast<size_t>(points));
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, noiseLevel);
    for (float& v : samples) v += static_cast<float>(noise(random));
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

// The scene of a frame: the demo gases in the amounts given (ppm*m), water, and an
// instrument whose laser is off by the relative shift, so that every feature appears at
// x (1 + shift) on the station's axis.
CSceneSettings Scene(const std::map<std::string, double>& amounts, double water, double shift)
{
    CSceneSettings s;
    s.laserWaveNumber = kRoadLaser * (1.0 - shift);
    s.waterAmount = water / kDemoWaterPpmMetresPerUnit;
    for (const auto& [name, amount] : amounts) {
        const CDemoGas* gas = FindDemoGas(name);
        for (const CSceneGas& g : DemoSceneGases(*gas, amount)) s.gases.push_back(g);
    }
    for (const CSceneGas& g : DemoSceneGases(DemoWater(), water)) s.gases.push_back(g);
    return s;
}

// The mean offset (steps of 1/64 point) of the water lines in a single beam.
double MeanWaterLineOffset(const CSpectrum& beam)
{
    double sum = 0.0;
    for (double p : DefaultWaterLinePositions()) {
        double offset = 0.0;
        CUserReport report;
        EXPECT_TRUE(CWaterLineAlignment::FindLineOffset(p, beam, offset, report));
        sum += offset;
    }
    return sum / DefaultWaterLinePositions().size();
}

class MainRoad : public ::testing::Test {
protected:
    // The demo library, the reference library root pointing at it.
    void InstallDemoStation()
    {
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));
    }
    CTestSandbox sandbox;
    CStatusLines log;
};

TEST_F(MainRoad, FramesOfAShiftedSceneAreAlignedAndQuantifiedIntoTheResultsFile)
{
    const double shift = 2e-5;  // 0.053 cm-1 at 2650 cm-1, about 14 steps
    const double step = kRoadClassZero / 2.0 / 64.0;
    const std::vector<std::map<std::string, double>> amounts = {
        {{"Carbon monoxide", 40}, {"Nitrous oxide", 20}, {"Methane", 70}, {"Ammonia", 10}, {"Nitric oxide", 30}},
        {{"Carbon monoxide", 65}, {"Nitrous oxide", 15}, {"Methane", 95}, {"Ammonia", 18}, {"Nitric oxide", 15}},
        {{"Carbon monoxide", 22}, {"Nitrous oxide", 25}, {"Methane", 45}, {"Ammonia", 5}, {"Nitric oxide", 50}},
    };
    const double waters[] = {400.0, 350.0, 450.0};
    ASSERT_NO_FATAL_FAILURE(InstallDemoStation());

    // The run: the demo setup for an interferogram source, validated, the background prepared.
    CInterferogram source;
    MakeFrame(source, Scene(amounts[0], waters[0], shift), kRoadClassZero, kClassZeroPoints, 1);
    CAlgorithmsExecution execution;
    execution.Setup(0, sandbox.Path("background.bgd"), sandbox.Path("demo.spi"), &source);
    ASSERT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();
    CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
    ASSERT_TRUE(execution.IsClsSelected());
    ASSERT_TRUE(set.GetAlgorithm(kWaterLineAlignmentIndex)->IsSelected());
    ASSERT_TRUE(set.ValidateAlgorithms(&source, nullptr, false, CShownReport())) << sandbox.recorder.BoxTexts().size();

    CInterferogram backgroundFrame;
    MakeFrame(backgroundFrame, Scene({}, 300.0, 0.0), kRoadClassZero, kClassZeroPoints, 99);
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance));
    ShowUserReport(execution.GetReport());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "Background single beam aligned to water lines"),
              log.lines.end());

    // The results file of the run.
    const CClsInput& setup = *set.GetClsAlgorithm()->GetSetup();
    CResultHdr header;
    header.SetProcessingSourceParameters(source.GetSourceParameters());
    ASSERT_TRUE(SetClsParameters(header, &setup));
    ASSERT_TRUE(SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters()));
    // With CLS selected the NEA noise test runs with every frame: its regions go with the file.
    const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
    ASSERT_NE(nea, nullptr);
    ASSERT_TRUE(nea->IsSelected());
    SetNeaNoiseParameters(header, nea->GetParameters());
    const int analytes = setup.GetQuantifiedCount();
    CKavFile file;
    ASSERT_TRUE(file.Open(sandbox.Path("run.rlt"), CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(header.Write(file));

    for (size_t k = 0; k < amounts.size(); ++k) {
        CInterferogram frame;
        MakeFrame(frame, Scene(amounts[k], waters[k], shift), kRoadClassZero, kClassZeroPoints, 10 + k);
        CSingleBeam unaligned(32768, frame);
        ASSERT_TRUE(unaligned.ComputeFromInterferogram(frame, set.GetPhaseCorrectionMethod(), CShownReport()));

        CResults record(&header, analytes, setup.GetChemicalCount(), setup.GetRegionCount());
        record.SetFrameTime(1800000000u + 60u * static_cast<uint32_t>(k));
        const SFrameRoadOutcome road = RunFrameRoad(
            execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()}, &record,
            ShownFrameRoad());
        EXPECT_TRUE(road.Succeeded()) << "frame " << k;
        EXPECT_TRUE(road.analysed) << "frame " << k;

        // The shift was found and taken out.
        EXPECT_NEAR(MeanWaterLineOffset(unaligned), 2650.0 * shift / step, 2.0) << "frame " << k;
        EXPECT_NEAR(MeanWaterLineOffset(*signal), 0.0, 2.0) << "frame " << k;
        ASSERT_TRUE(AppendResultsRecord(file, header, record, &frame.GetSourceParameters()));
    }
    file.Close();

    // Every stored record holds the frame's amounts within its uncertainties (three standard
    // deviations of the fit). The library's references are what the station measures of
    // 100 ppm*m; the apparent absorbance of lines narrower than the resolution grows a little
    // less than the amount, so the frames' smaller amounts read a few per cent high (methane,
    // which shares a region with water, a little low), up to 1.5 uncertainties here, and two
    // are allowed. Gases that are not there read below their detection limits.
    CKavFile stored;
    ASSERT_TRUE(stored.Open(sandbox.Path("run.rlt"), CFile::modeRead | CFile::shareDenyNone));
    CResultHdr storedHeader;
    ASSERT_TRUE(storedHeader.Read(stored));
    ASSERT_EQ(storedHeader.GetRecordCount(), static_cast<int32_t>(amounts.size()));
    for (size_t k = 0; k < amounts.size(); ++k) {
        CResults record(&storedHeader, analytes, setup.GetChemicalCount(), setup.GetRegionCount());
        ASSERT_TRUE(record.ReadFrame(stored, static_cast<int>(k) + 1));
        EXPECT_EQ(record.GetFrameTime(), 1800000000u + 60u * k);
        const auto* aligned = record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment);
        ASSERT_NE(aligned, nullptr);
        EXPECT_TRUE(record.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
        EXPECT_TRUE(aligned->output.aligned) << "frame " << k;
        for (const CDemoGas& gas : DemoGases()) {
            const int i = record.FindArbitratedChemical(gas.name);
            ASSERT_GE(i, 0) << gas.name;
            const CArbitratedResult& r = record.GetArbitratedResults()[static_cast<size_t>(i)];
            const auto known = amounts[k].find(gas.name);
            const double expected = known == amounts[k].end() ? 0.0 : known->second;
            EXPECT_GT(r.uncertainty, 0.0) << gas.name;
            if (expected == 0.0) {
                EXPECT_NE(r.belowDetectionLimit, 0) << gas.name << " frame " << k;
            }
            EXPECT_NEAR(r.concentration, expected, 2.0 * r.uncertainty)
                << gas.name << " frame " << k << " found " << r.concentration << " +- " << r.uncertainty;
        }
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

// At 1 cm-1 the alignment does not apply: frames pass with their single beam as computed, a
// record that says "not aligned" and no message about it.
TEST_F(MainRoad, AtOneWavenumberFramesPassUnalignedAndWithoutAMessage)
{
    const double resolution = 2.0 * kRoadClassZero;  // class 1
    CInterferogram frame;
    MakeFrame(frame, Scene({{"Methane", 600}}, 400.0, 2e-5), resolution, 16384, 5, 2e-5, 1);
    CAlgorithmsExecution execution;
    CSignalProcessingInformation set;  // the alignment alone
    execution.SetupFromSpectrum(1, "", &frame, set);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    CSingleBeam signal(16384, frame), plain(16384, frame);
    ASSERT_TRUE(plain.ComputeFromInterferogram(frame, execution.GetSignalProcessingInformation().GetPhaseCorrectionMethod(), CShownReport()));
    CResultHdr header;
    CResults record(&header, 0, 0, 0);
    sandbox.recorder.Clear();
    log.lines.clear();
    const SFrameRoadOutcome road = RunFrameRoad(execution, {&frame, nullptr, &signal}, &record, ShownFrameRoad());
    EXPECT_TRUE(road.determined);
    EXPECT_FALSE(road.analysed) << "no concentration algorithm: the record stops after the determination";
    for (uint32_t i = 0; i < 16384; i += 97) ASSERT_EQ((*signal.GetData())[i], (*plain.GetData())[i]) << i;
    ASSERT_TRUE(record.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
    EXPECT_FALSE(record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment)->output.aligned);
    EXPECT_EQ(log.lines, std::vector<std::string>{"No errors detected in concentration determination algorithms"});
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

}  // namespace

namespace {
// The tool bar as a run's work draws on it: the caption of each bar and its last position.
class CBarTrace : public IProgressToolBar {
public:
    bool StartProgress(const std::string& caption, unsigned, ProgressColor, ProgressColor) override
    {
        if (active) return false;
        active = true;
        captions.push_back(caption);
        position = 0.0f;
        return true;
    }
    bool SetProgress(float to) override { return active && (position = to, true); }
    bool OffsetProgress(float by) override { return active && (position += by, true); }
    float GetProgress() const override { return active ? position : 0.0f; }
    void EndProgress() override
    {
        if (active) lastPositions.push_back(position);
        active = false;
    }
    bool active = false;
    float position = 0.0f;
    std::vector<std::string> captions;
    std::vector<float> lastPositions;
};
} // namespace

// The validation and the background preparation of a run show their bars on the display the run
// was handed and let events through there alone: the computation never pumps the interaction in
// place itself.
TEST_F(MainRoad, LongWorkReportsThroughTheDisplayItWasHandedAndPumpsNothingItself)
{
    ASSERT_NO_FATAL_FAILURE(InstallDemoStation());
    CBarTrace bar;
    int pumps = 0;
    CProgressDisplay display([&pumps] { ++pumps; });
    display.ShowOn(&bar);

    CInterferogram source;
    MakeFrame(source, Scene({{"Carbon monoxide", 40}}, 400.0, 0.0), kClassZero, kClassZeroPoints, 1);
    CAlgorithmsExecution execution({}, &display);
    execution.Setup(0, sandbox.Path("background.bgd"), sandbox.Path("demo.spi"), &source);
    ASSERT_TRUE(execution.GetSignalProcessingInformation().ValidateAlgorithms(&source, nullptr, false, CShownReport()));
    const int validationPumps = pumps;

    CInterferogram backgroundFrame;
    MakeFrame(backgroundFrame, Scene({}, 300.0, 0.0), kClassZero, kClassZeroPoints, 99);
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance));
    ShowUserReport(execution.GetReport());

    EXPECT_EQ(bar.captions, (std::vector<std::string>{"Validating CLS:", "Background:"}));
    EXPECT_EQ(bar.lastPositions, (std::vector<float>{100.0f, 100.0f})) << "each bar is completed, then ended";
    EXPECT_FALSE(bar.active);
    EXPECT_GT(validationPumps, 0) << "the validation lets events through its progress object";
    EXPECT_GT(pumps, validationPumps) << "so does the background's alignment";
    EXPECT_EQ(sandbox.recorder.pumps, 0) << "the interaction in place is never pumped by the computation";
}
