// The whole per-frame chain on the demo station: a class-0 interferogram (0.482 cm-1) becomes a
// single beam, is aligned on the water lines, gives the absorbance against the prepared
// background, is quantified by the demo CLS setup, and its record is appended to a results
// file. Frames per second are the items per second. The parts are measured apart too.
//
// The station's class-0 frame holds 28671 samples (a 32768-point single beam); a frame of 16384
// samples is measured as well (the transform pads it to the same single beam).

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/absorbance.h"
#include "core/util/file.h"
#include "core/util/file_locations.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "data/demo-library/demo_library.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "simulators/scene/demo_gases.h"
#include "simulators/scene/scene_synthesiser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr double kClassZero = 15798.0 / 32768.0;

void FillFrame(CInterferogram& frame, const CSceneSettings& settings, int points)
{
    CSceneSettings s = settings;
    s.pointCount = points;
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().SetFrequencyAxis(kClassZero, points, 0.0, 1);
    const auto samples = scene.Interferogram(256, 1.5);
    std::copy(samples.begin(), samples.end(), frame.GetCollectionBuffer().GetData());
    frame.SetComputed(1);
}

CSceneSettings Scene(double shift)
{
    CSceneSettings s;
    s.laserWaveNumber = 15798.0 * (1.0 - shift);
    s.waterAmount = 4.0;
    for (const auto& [name, amount] : {std::pair<const char*, double>{"Carbon monoxide", 40}, {"Methane", 70},
                                       {"Nitrous oxide", 20}, {"Ammonia", 10}})
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount)) s.gases.push_back(g);
    return s;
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
        if (!set.ValidateAlgorithms(&source, nullptr, false)) std::abort();
        CInterferogram backgroundFrame;
        FillFrame(backgroundFrame, Scene(0.0), 28671);
        if (!execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance))
            std::abort();
        setup = set.GetClsAlgorithm()->GetSetup();
        header.SetProcessingSourceParameters(source.GetSourceParameters());
        SetClsParameters(header, setup);
        SetWaterLineAlignmentParameters(header, set.GetWaterLineAlignmentAlgorithm()->GetParameters());
        // The NEA noise test runs with CLS: its records need its regions in the header.
        if (const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
            nea && nea->IsSelected())
            SetNeaNoiseParameters(header, nea->GetParameters());
        if (!file.Open(folder + "/run.rlt", CFile::modeCreate | CFile::modeReadWrite) || !header.Write(file))
            std::abort();
    }
    ~CStation()
    {
        file.Close();
        std::filesystem::remove_all(folder);
    }

    // One frame through the three chains into the results file.
    bool Process(CInterferogram& frame)
    {
        CResults record(&header, setup->GetQuantifiedCount(), setup->GetChemicalCount(), setup->GetRegionCount());
        bool ok = execution.RunConcentrationDetermination(&frame, background.get(), signal.get(), absorbance.get(),
                                                          transmittance.get(), &record, nullptr);
        record.InitializeArbitratedResults();
        ok = execution.RunResultsModifying(&frame, background.get(), signal.get(), absorbance.get(),
                                           transmittance.get(), &record, nullptr) && ok;
        ok = execution.RunResultsProcessing(&frame, background.get(), signal.get(), absorbance.get(),
                                            transmittance.get(), &record, nullptr) && ok;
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

void BM_WholeChain(benchmark::State& state)
{
    CStation& station = Station();
    CInterferogram frame;
    FillFrame(frame, Scene(2e-5), static_cast<int>(state.range(0)));
    if (!station.Process(frame)) state.SkipWithError("the frame was not processed without errors");
    for (auto _ : state) benchmark::DoNotOptimize(station.Process(frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeChain)->Arg(28671)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_SingleBeam(benchmark::State& state)
{
    CStation& station = Station();
    for (auto _ : state) benchmark::DoNotOptimize(station.signal->ComputeFromInterferogram(station.source, 1));
}
BENCHMARK(BM_SingleBeam)->Unit(benchmark::kMillisecond);

void BM_WaterLineAlignment(benchmark::State& state)
{
    CStation& station = Station();
    station.signal->ComputeFromInterferogram(station.source, 1);
    CSingleBeam beam(*station.signal);
    for (auto _ : state) {
        state.PauseTiming();
        beam = *station.signal;
        state.ResumeTiming();
        benchmark::DoNotOptimize(beam.AlignWaterLinesWithDefaults(nullptr));
    }
}
BENCHMARK(BM_WaterLineAlignment)->Unit(benchmark::kMillisecond);

void BM_AbsorbanceAndCls(benchmark::State& state)
{
    CStation& station = Station();
    station.signal->ComputeFromInterferogram(station.source, 1);
    CCLSAlgorithm& cls = *station.execution.GetSignalProcessingInformation().GetClsAlgorithm();
    for (auto _ : state) {
        station.absorbance->ComputeFromSingleBeams(station.signal.get(), station.background.get(), true);
        benchmark::DoNotOptimize(cls.RunConcentrationDetermination(&station.source, nullptr, station.signal.get(),
                                                                   station.background.get(), station.absorbance.get(),
                                                                   station.transmittance.get(), nullptr));
    }
}
BENCHMARK(BM_AbsorbanceAndCls)->Unit(benchmark::kMillisecond);

}  // namespace
