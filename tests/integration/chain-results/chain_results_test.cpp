// The results the chains give for a run of demo frames stay what they were when they were
// pinned: the frames go through the three chains with the demo setup (water-line alignment, CLS,
// the NEA noise test's automatic run), every record is appended to a results file, read back,
// and each number it holds is compared with pinned_results.txt within 1e-12 of its size; flags
// and counts are compared exactly. Changes to the arithmetic under the chains (transforms,
// logarithms, alignment) must keep the results within that bound.
//
// The chains amplify rounding: the single beam is computed in single precision and the
// alignment makes discrete choices (the interpolated minimum of each water line, the rounded
// shift of each point), so a change of the last bit of a transform moves concentrations by parts
// in 1e5. The transforms' vectorised copies fuse multiplications and additions, the plain copies
// do not, so each has its own pinned file (pinned_results_avx2.txt, pinned_results_plain.txt);
// both were pinned with the Debian 12 compiler, and another compiler may fuse differently.
//
// To pin anew after a deliberate change of results, run the test with
// SORVANE_PIN_CHAIN_RESULTS=<folder>: it writes the files there and skips.

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/fft/fft_kernels.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/absorbance.h"
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace {

constexpr double kLaser = 15798.0;
constexpr double kClassZero = kLaser / 32768.0;
constexpr int kPoints = 28671;
constexpr double kRelativeBound = 1e-12;

struct CFrameKind {
    std::map<std::string, double> amounts;
    double water;
    double shift;
};

const std::vector<CFrameKind>& Frames()
{
    static const std::vector<CFrameKind> frames = {
        {{{"Carbon monoxide", 40}, {"Nitrous oxide", 20}, {"Methane", 70}, {"Ammonia", 10}}, 400.0, 2e-5},
        {{{"Carbon monoxide", 65}, {"Methane", 95}, {"Nitric oxide", 15}}, 350.0, 2.2e-5},
        {{{"Nitrous oxide", 25}, {"Methane", 45}, {"Ammonia", 5}, {"Nitric oxide", 50}}, 450.0, 1.8e-5},
        {{{"Ethylene", 30}, {"Hydrogen chloride", 12}}, 380.0, 2.5e-5},
        {{{"Sulfur hexafluoride", 2}, {"Carbon monoxide", 10}}, 420.0, 1.5e-5},
        {{}, 300.0, 2e-5},
    };
    return frames;
}

// A frame of the scene with a little detector noise; the instrument's laser is off by the
// relative shift.
void MakeFrame(CInterferogram& frame, const CFrameKind& kind, unsigned seed)
{
    CSceneSettings s;
    s.laserWaveNumber = kLaser * (1.0 - kind.shift);
    s.waterAmount = kind.water / kDemoWaterPpmMetresPerUnit;
    for (const auto& [name, amount] : kind.amounts)
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount)) s.gases.push_back(g);
    for (const CSceneGas& g : DemoSceneGases(DemoWater(), kind.water)) s.gases.push_back(g);
    s.pointCount = kPoints;
    std::vector<float> samples = CSceneSynthesiser(s).Interferogram(256, 1.5);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 2e-5);
    for (float& v : samples) v += static_cast<float>(noise(random));
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, kPoints, 0.0, 1);
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

// A number of a record: whole numbers (flags, counts) compare exactly.
struct CValue {
    std::string key;
    double value;
    bool whole;
};

void AddClsRecord(std::vector<CValue>& out, const std::string& key, const CClsResultRecord& r)
{
    out.push_back({key + " concentration", r.GetConcentration(), false});
    out.push_back({key + " uncertainty", r.GetUncertainty(), false});
    out.push_back({key + " detection limit term", r.GetDetectionLimitTerm(), false});
    out.push_back({key + " below detection limit", static_cast<double>(r.GetBelowDetectionLimit()), true});
    out.push_back({key + " status", static_cast<double>(r.GetStatus()), true});
    out.push_back({key + " invalid", static_cast<double>(r.GetInvalid()), true});
    out.push_back({key + " saturated", static_cast<double>(r.GetSaturated()), true});
}

void AddNeaOutput(std::vector<CValue>& out, const std::string& key, const CNeaNoiseRegionOutput* r)
{
    out.push_back({key + " present", r ? 1.0 : 0.0, true});
    if (!r) return;
    out.push_back({key + " noise", r->noise, false});
    out.push_back({key + " bias", r->bias, false});
    out.push_back({key + " slope", r->slope, false});
}

// Every number of a record read back from the results file.
std::vector<CValue> RecordValues(const CResults& record, const std::vector<std::string>& chemicals)
{
    std::vector<CValue> out;
    out.push_back({"valid", static_cast<double>(record.GetValid()), true});
    out.push_back({"frame time", static_cast<double>(record.GetFrameTime()), true});
    for (const CArbitratedResult& r : record.GetArbitratedResults()) {
        const std::string key = "arbitrated " + r.GetName();
        out.push_back({key + " concentration", r.concentration, false});
        out.push_back({key + " uncertainty", r.uncertainty, false});
        out.push_back({key + " detection limit term", r.detectionLimitTerm, false});
        out.push_back({key + " below detection limit", static_cast<double>(r.belowDetectionLimit), true});
        out.push_back({key + " invalid", static_cast<double>(r.invalid), true});
        out.push_back({key + " saturated", static_cast<double>(r.saturated), true});
    }
    const auto& averages = record.GetClsAverages();
    for (size_t c = 0; c < averages.size(); ++c)
        AddClsRecord(out, "average " + std::to_string(c), averages[c]);
    const CClsRegionTable& regions = record.GetClsRegionResults();
    for (size_t c = 0; c < regions.size(); ++c)
        for (size_t r = 0; r < regions[c].size(); ++r)
            AddClsRecord(out, "region " + (c < chemicals.size() ? chemicals[c] : std::to_string(c)) + " " +
                                  std::to_string(r),
                         regions[c][r]);
    const auto* aligned = record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment);
    out.push_back({"aligned", aligned && aligned->output.aligned ? 1.0 : 0.0, true});
    const CNeaNoiseResults* nea = GetNeaNoiseResults(record);
    out.push_back({"nea present", nea ? 1.0 : 0.0, true});
    if (nea) {
        out.push_back({"nea current frame", static_cast<double>(nea->GetCurrentFrame()), true});
        out.push_back({"nea pass", nea->GetPassFlag() ? 1.0 : 0.0, true});
        const CNeaNoiseOutput* frame = nea->GetFrameOutput(nea->GetCurrentFrame());
        for (int i = 0; i < nea->GetRegions().GetRegionCount(); ++i) {
            const std::string key = "nea region " + std::to_string(i);
            AddNeaOutput(out, key + " frame", frame ? frame->GetRegionOutput(i) : nullptr);
            AddNeaOutput(out, key + " minimum", nea->GetMinimum(i));
            AddNeaOutput(out, key + " maximum", nea->GetMaximum(i));
            AddNeaOutput(out, key + " mean", nea->GetMean(i));
            AddNeaOutput(out, key + " standard deviation", nea->GetStandardDeviation(i));
        }
    }
    return out;
}

std::string FormatValues(const std::vector<std::vector<CValue>>& records)
{
    std::string text;
    char number[64];
    for (size_t k = 0; k < records.size(); ++k)
        for (const CValue& v : records[k]) {
            std::snprintf(number, sizeof number, "%.17g", v.value);
            text += std::to_string(k + 1) + "\t" + v.key + "\t" + number + "\n";
        }
    return text;
}

// The demo station in the sandbox.
void InstallDemoStation(CTestSandbox& sandbox)
{
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = sandbox.Dir();
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    ASSERT_TRUE(locations.StoreWorkingCopy(entries));
}

// The demo frames through the chains into run.rlt, and every record read back.
std::vector<std::vector<CValue>> RunDemoFrames(CTestSandbox& sandbox)
{
    std::vector<std::vector<CValue>> records;
    CInterferogram source;
    MakeFrame(source, Frames()[0], 1);
    CAlgorithmsExecution execution;
    execution.Setup(0, "", sandbox.Path("demo.spi"), &source);
    CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
    EXPECT_TRUE(set.ValidateAlgorithms(&source, nullptr, false, CShownReport()));
    CInterferogram backgroundFrame;
    MakeFrame(backgroundFrame, {{}, 300.0, 0.0}, 99);
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    EXPECT_TRUE(execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance));
    ShowUserReport(execution.GetReport());
    const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
    EXPECT_TRUE(nea && nea->IsSelected()) << "the NEA noise test runs beside the CLS";
    if (!nea || !signal) return records;

    const CClsInput& setup = *set.GetClsAlgorithm()->GetSetup();
    CResultHdr header;
    header.SetProcessingSourceParameters(source.GetSourceParameters());
    EXPECT_TRUE(SetClsParameters(header, &setup));
    EXPECT_TRUE(SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters()));
    SetNeaNoiseParameters(header, nea->GetParameters());
    CKavFile file;
    EXPECT_TRUE(file.Open(sandbox.Path("run.rlt"), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_TRUE(header.Write(file));
    const auto& frames = Frames();
    for (size_t k = 0; k < frames.size(); ++k) {
        CInterferogram frame;
        MakeFrame(frame, frames[k], 10 + static_cast<unsigned>(k));
        CResults record(&header, setup.GetQuantifiedCount(), setup.GetChemicalCount(), setup.GetRegionCount());
        record.SetFrameTime(1800000000u + 60u * static_cast<uint32_t>(k));
        const SFrameRoadOutcome road = RunFrameRoad(
            execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()}, &record,
            ShownFrameRoad());
        EXPECT_TRUE(road.Succeeded() && road.analysed) << "frame " << k;
        EXPECT_TRUE(AppendResultsRecord(file, header, record, &frame.GetSourceParameters())) << "frame " << k;
    }
    file.Close();

    std::vector<std::string> chemicals;
    for (int c = 0; c < setup.GetChemicalCount(); ++c) chemicals.push_back(setup.GetChemical(c)->GetName());
    CKavFile stored;
    EXPECT_TRUE(stored.Open(sandbox.Path("run.rlt"), CFile::modeRead | CFile::shareDenyNone));
    CResultHdr storedHeader;
    EXPECT_TRUE(storedHeader.Read(stored));
    EXPECT_EQ(storedHeader.GetRecordCount(), static_cast<int32_t>(frames.size()));
    for (size_t k = 0; k < frames.size(); ++k) {
        CResults record(&storedHeader, setup.GetQuantifiedCount(), setup.GetChemicalCount(), setup.GetRegionCount());
        EXPECT_TRUE(record.ReadFrame(stored, static_cast<int>(k) + 1));
        records.push_back(RecordValues(record, chemicals));
    }
    return records;
}

// Compares the records with a pinned file.
void ExpectPinned(const std::vector<std::vector<CValue>>& records, const std::string& name)
{
    SCOPED_TRACE(name);
    std::istringstream pinned(ReadTextFile(SourceDir() + "/tests/integration/chain-results/" + name));
    std::string line;
    size_t compared = 0, numbers = 0, computed = 0;
    double largest = 0.0;
    for (size_t k = 0; k < records.size(); ++k)
        for (const CValue& v : records[k]) {
            ASSERT_TRUE(std::getline(pinned, line)) << "pinned_results.txt ends before frame " << k + 1 << " " << v.key;
            const size_t a = line.find('\t'), b = line.rfind('\t');
            ASSERT_TRUE(a != std::string::npos && b > a) << line;
            ASSERT_EQ(line.substr(0, a), std::to_string(k + 1)) << line;
            ASSERT_EQ(line.substr(a + 1, b - a - 1), v.key) << line;
            const double expected = std::strtod(line.c_str() + b + 1, nullptr);
            ++compared;
            if (v.whole) {
                EXPECT_EQ(v.value, expected) << "frame " << k + 1 << " " << v.key;
                continue;
            }
            ASSERT_TRUE(std::isfinite(expected)) << line;
            ++numbers;
            if (expected != 0.0) ++computed;
            const double difference = std::fabs(v.value - expected);
            if (expected != 0.0) largest = std::max(largest, difference / std::fabs(expected));
            EXPECT_LE(difference, kRelativeBound * std::fabs(expected))
                << "frame " << k + 1 << " " << v.key << ": " << v.value << " pinned " << expected;
        }
    EXPECT_FALSE(std::getline(pinned, line)) << "pinned_results.txt holds more: " << line;
    // The run measured something: concentrations, uncertainties and noise, not only zeros.
    EXPECT_GT(computed, numbers / 4) << computed << " of " << numbers;
    std::printf("%s: %zu values compared, largest relative difference %.3g\n", name.c_str(), compared, largest);
}

// Restores the vectorised transforms however the test ends.
struct CPlainTransforms {
    CPlainTransforms() { fft_detail::AllowAvx2(false); }
    ~CPlainTransforms() { fft_detail::AllowAvx2(true); }
};

TEST(ChainResults, TheDemoFramesGiveThePinnedResults)
{
    CTestSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(InstallDemoStation(sandbox));
    const char* pin = std::getenv("SORVANE_PIN_CHAIN_RESULTS");
    for (const bool vectorised : {true, false}) {
        if (vectorised && !fft_detail::UseAvx2()) continue;
        const std::string name = vectorised ? "pinned_results_avx2.txt" : "pinned_results_plain.txt";
        std::vector<std::vector<CValue>> records;
        if (vectorised) {
            records = RunDemoFrames(sandbox);
        } else {
            CPlainTransforms plain;
            records = RunDemoFrames(sandbox);
        }
        ASSERT_EQ(records.size(), Frames().size());
        if (pin)
            ASSERT_TRUE(WriteTextFile(std::string(pin) + "/" + name, FormatValues(records)));
        else
            ExpectPinned(records, name);
    }
    if (pin) GTEST_SKIP() << "pinned values written to " << pin;
}

}  // namespace
