// The whole per-frame chain on the demo station: a class-0 interferogram (0.482 cm-1) becomes a
// single beam, is aligned on the water lines, gives the absorbance against the prepared
// background, is quantified by the demo CLS setup, and its record is appended to a results
// file. Frames per second are the items per second. The parts are measured apart too.
//
// The whole chain's records with the plain loops and the vectorised ones (the absorbance's log10,
// the transforms) are compared before timing: within 1e-5 of the largest concentration, else
// the benchmark fails (counter loops_difference).
//
// The station's class-0 frame holds 28671 samples (a 32768-point single beam); a frame of 16384
// samples is measured as well (the transform pads it to the same single beam). The NEA noise
// test runs with the CLS setup (its automatic run): its frame-to-frame ratios come from the
// frame's absorbance and the previous frame's. The frame repeats, so those ratios are all 1 and
// its absorbance is whole at once; frames that differ form only the points its fits read.
//
// A month of one-minute frames reprocessed: 43,200 frames (sixteen different ones in turn) through
// the three chains, every record appended and synced, one core, timed by the wall clock:
//   taskset -c 3 build-xxx/bench/chains/chains_bench --benchmark_filter=Month
// The resident set is read before the run, after its first day and at its end (memory flat:
// the growth after the first day stays near zero). MonthOfFrames/1440 is one day of it.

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
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "core/util/vector_dispatch.h"
#include "data/demo-library/demo_library.h"
#include "processing/alignment/water_line_alignment.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"
#include "platform/user_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

constexpr double kClassZero = 15798.0 / 32768.0;

// A frame of the scene, with detector noise of the given level when a seed is given.
void FillFrame(CInterferogram& frame, const CSceneSettings& settings, int points, unsigned seed = 0)
{
    CSceneSettings s = settings;
    s.pointCount = points;
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZero, points, 0.0, 1);
    auto samples = scene.Interferogram(256, 1.5);
    if (seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> noise(0.0, 2e-5);
        for (float& v : samples) v += static_cast<float>(noise(random));
    }
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

CSceneSettings Scene(double shift, double scale = 1.0)
{
    CSceneSettings s;
    s.laserWaveNumber = 15798.0 * (1.0 - shift);
    s.waterAmount = 4.0;
    for (const auto& [name, amount] : {std::pair<const char*, double>{"Carbon monoxide", 40}, {"Methane", 70},
                                       {"Nitrous oxide", 20}, {"Ammonia", 10}})
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount * scale)) s.gases.push_back(g);
    return s;
}

long ResidentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A demo station in a temporary folder: its own settings, the library, a prepared run.
struct CStation {
    CStation()
    {
        folder = (std::filesystem::temp_directory_path() / ("chains_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder + "/config");
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        ::setenv("SORVANE_MACHINE_CONFIG", (folder + "/config").c_str(), 1);
        std::string error;
        if (!WriteDemoLibrary(folder, error)) std::abort();
        CFileLocations locations;
        auto entries = locations.MakeWorkingCopy();
        entries[CFileLocations::kReferenceLibraryRoot].currentFolder = folder;
        entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
        if (!locations.StoreWorkingCopy(entries)) std::abort();

        FillFrame(source, Scene(2e-5), 28671);
        execution.Setup(0, "", folder + "/demo.spi", &source);
        CSignalProcessingInformation& set = execution.GetSignalProcessingInformation();
        CUserReport validation;
        const bool valid = set.ValidateAlgorithms(&source, nullptr, false, validation);
        ShowUserReport(validation);
        if (!valid) std::abort();
        CInterferogram backgroundFrame;
        FillFrame(backgroundFrame, Scene(0.0), 28671);
        const bool prepared = execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance);
        ShowUserReport(execution.GetReport());
        if (!prepared) std::abort();
        setup = set.GetClsAlgorithm()->GetSetup();
        header.SetProcessingSourceParameters(source.GetSourceParameters());
        SetClsParameters(header, setup);
        SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters());
        // The NEA noise test runs automatically beside the CLS and keeps its part of the records.
        const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
        if (!nea || !nea->IsSelected()) std::abort();
        SetNeaNoiseParameters(header, nea->GetParameters());
        OpenResultsFile("run.rlt");
    }
    ~CStation()
    {
        file.Close();
        std::filesystem::remove_all(folder);
    }

    // A new results file with the run's header.
    void OpenResultsFile(const std::string& name)
    {
        file.Close();
        header.SetRecordCount(0);
        if (!file.Open(folder + "/" + name, CFile::modeCreate | CFile::modeReadWrite) || !header.Write(file))
            std::abort();
    }

    // One frame through the three chains into the results file (its arbitrated results into
    // arbitrated when given).
    bool Process(CInterferogram& frame, uint32_t frameTime = 0, std::vector<CArbitratedResult>* arbitrated = nullptr)
    {
        CResults record(&header, setup->GetQuantifiedCount(), setup->GetChemicalCount(), setup->GetRegionCount());
        record.SetFrameTime(frameTime);
        const SFrameRoadOutcome road = RunFrameRoad(
            execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()}, &record,
            ShownFrameRoad());
        const bool ok = road.Succeeded();
        if (arbitrated) *arbitrated = record.GetArbitratedResults();
        return AppendResultsRecord(file, header, record, &frame.GetSourceParameters()) && ok;
    }

    std::string folder;
    CInterferogram source;
    CAlgorithmsExecution execution;
    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    const CClsInput* setup = nullptr;
    CResultHdr header;
    CKavFile file;
};

CStation& Station()
{
    static CStation station;
    return station;
}

// The frame's results with the plain loops (the library's log10, the plain transforms) and with
// the vectorised ones: the largest difference of a concentration or its uncertainty, relative
// to the largest concentration or uncertainty of the record (a frame whose gases are all near
// zero has uncertainties far above its concentrations, and they move with the transforms too). The float transforms set it (about 3e-6; the
// log10 alone stays within 1e-12 relative): the records stand when it is within 1e-5.
constexpr double kLoopsTolerance = 1e-5;

double LargestDifferenceOfTheLoops(CStation& station, CInterferogram& frame)
{
    std::vector<CArbitratedResult> plain, vectorised;
    AllowAvx2Loops(false);
    station.Process(frame, 0, &plain);
    station.Process(frame, 0, &plain);  // the NEA test's previous frame is this frame in both
    AllowAvx2Loops(true);
    station.Process(frame, 0, &vectorised);
    if (plain.size() != vectorised.size() || plain.empty()) return 1.0;
    double scale = 0.0, largest = 0.0;
    for (const CArbitratedResult& r : plain)
        scale = std::max({scale, std::fabs(r.concentration), std::fabs(r.uncertainty)});
    for (size_t i = 0; i < plain.size(); ++i) {
        largest = std::max(largest, std::fabs(plain[i].concentration - vectorised[i].concentration));
        largest = std::max(largest, std::fabs(plain[i].uncertainty - vectorised[i].uncertainty));
    }
    return scale > 0.0 ? largest / scale : largest;
}

void BM_WholeChain(benchmark::State& state)
{
    CStation& station = Station();
    CInterferogram frame;
    FillFrame(frame, Scene(2e-5), static_cast<int>(state.range(0)));
    if (!station.Process(frame)) state.SkipWithError("the frame was not processed without errors");
    const double difference = LargestDifferenceOfTheLoops(station, frame);
    state.counters["loops_difference"] = difference;
    if (!(difference <= kLoopsTolerance)) {
        state.SkipWithError("the vectorised loops change the records beyond their tolerance");
    }
    for (auto _ : state) benchmark::DoNotOptimize(station.Process(frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeChain)->Arg(28671)->Arg(16384)->Unit(benchmark::kMillisecond);

// Frames of one-minute steps into a new results file: sixteen frames of different amounts,
// shifts and noise in turn. Items per second are frames per second of the wall clock.
void BM_MonthOfFrames(benchmark::State& state)
{
    CStation& station = Station();
    constexpr int kKinds = 16;
    std::vector<CInterferogram> frames(kKinds);
    for (int k = 0; k < kKinds; ++k)
        FillFrame(frames[k], Scene(2e-5 * (1.0 + 0.05 * (k % 5)), 0.5 + 0.1 * k), 28671, 100 + k);
    const long count = state.range(0);
    const long firstDay = std::min<long>(count, 1440);
    long failed = 0, before = 0, afterFirstDay = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        station.OpenResultsFile("month.rlt");
        before = ResidentKilobytes();
        state.ResumeTiming();
        for (long i = 0; i < count; ++i) {
            if (!station.Process(frames[static_cast<size_t>(i % kKinds)], 1800000000u + 60u * static_cast<uint32_t>(i)))
                ++failed;
            if (i + 1 == firstDay) afterFirstDay = ResidentKilobytes();
        }
        after = ResidentKilobytes();
    }
    if (failed) state.SkipWithError("frames were not processed without errors");
    if (station.header.GetRecordCount() != count) state.SkipWithError("records are missing from the results file");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["rss_before_kB"] = static_cast<double>(before);
    state.counters["rss_first_day_kB"] = static_cast<double>(afterFirstDay);
    state.counters["rss_end_kB"] = static_cast<double>(after);
}
BENCHMARK(BM_MonthOfFrames)->Arg(1440)->Arg(43200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_SingleBeam(benchmark::State& state)
{
    CStation& station = Station();
    CUserReport report;
    for (auto _ : state) {
        report.Clear();
        benchmark::DoNotOptimize(station.signal->ComputeFromInterferogram(station.source, 1, report));
    }
}
BENCHMARK(BM_SingleBeam)->Unit(benchmark::kMillisecond);

void BM_WaterLineAlignment(benchmark::State& state)
{
    CStation& station = Station();
    CUserReport computed;
    station.signal->ComputeFromInterferogram(station.source, 1, computed);
    CSingleBeam beam(*station.signal);
    CWaterLineAlignment engine;
    CUserReport report;
    for (auto _ : state) {
        state.PauseTiming();
        beam = *station.signal;
        report.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(beam.AlignWaterLinesWithDefaults(engine, nullptr, report));
    }
}
BENCHMARK(BM_WaterLineAlignment)->Unit(benchmark::kMillisecond);

// One region of the alignment resampled (4096 points, 64-fold) at a slope of range(0) / 10^4
// steps per cm-1: 53 is the demo frame's shift (about six residues read), 300 a shift six times
// that.
void BM_WaterLineResampling(benchmark::State& state)
{
    CStation& station = Station();
    CUserReport computed;
    station.signal->ComputeFromInterferogram(station.source, 1, computed);
    CWaterLineAlignment engine;
    CDoubleVector out(station.signal->GetData()->GetCount());
    const double slope = static_cast<double>(state.range(0)) * 1e-4;
    for (auto _ : state)
        if (!engine.ResampleRegion(2374.1836853, 4096, slope, CWaterLineAlignment::kInterpolationFactor,
                                   *station.signal, out, nullptr))
            state.SkipWithError("the region was not resampled");
}
BENCHMARK(BM_WaterLineResampling)->Arg(53)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_AbsorbanceAndCls(benchmark::State& state)
{
    CStation& station = Station();
    CUserReport computed;
    station.signal->ComputeFromInterferogram(station.source, 1, computed);
    CCLSAlgorithm& cls = *station.execution.GetSignalProcessingInformation().GetClsAlgorithm();
    CUserReport report;
    for (auto _ : state) {
        station.absorbance->ComputeFromSingleBeams(station.signal.get(), station.background.get(), true, report);
        benchmark::DoNotOptimize(cls.RunConcentrationDetermination(&station.source, nullptr, station.signal.get(),
                                                                   station.background.get(), station.absorbance.get(),
                                                                   station.transmittance.get(), nullptr));
    }
}
BENCHMARK(BM_AbsorbanceAndCls)->Unit(benchmark::kMillisecond);

}  // namespace
