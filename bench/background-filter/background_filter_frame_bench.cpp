// Adaptive background filtering of demo-station frames (5400 points, the demo CLS setup):
// clean frames averaged into the background, with the check against the upwind background
// that every eighth such frame brings, and frames whose tagged chemical is removed and the
// frame quantified again before it is averaged.

#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "data/demo-library/demo_library.h"
#include "processing/background-filter/adaptive_background_filtering_engine.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "platform/user_report.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

struct DemoStation {
    DemoStation()
    {
        folder = (std::filesystem::temp_directory_path() / ("abf_bench_" + std::to_string(::getpid()))).string();
        std::string error;
        if (!WriteDemoLibrary(folder, error)) std::abort();
        auto setup = std::make_unique<CClsInput>();
        if (!MakeDemoClsInput(folder + "/", *setup)) std::abort();
        cls.SetSetup(std::move(setup));
        cls.SetSelected(true);
        if (!SetClsParameters(header, cls.GetSetup())) std::abort();
        CAdaptiveBackgroundFilteringAlgorithmParameters p;
        p.chemicalsToSubtract = {"Carbon monoxide"};
        p.upwindDirectionLowerLimit = 300.0f;
        p.upwindDirectionUpperLimit = 60.0f;
        SetAdaptiveBackgroundFilteringParameters(header, p);
        axis = DemoLibraryAxis();
        water = DemoGasAbsorbance(DemoWater(), 2000.0, axis);
        co = DemoGasAbsorbance(*FindDemoGas("Carbon monoxide"), 1.0, axis);
    }
    ~DemoStation() { std::filesystem::remove_all(folder); }

    CSingleBeam Frame(double coAmount)
    {
        std::normal_distribution<double> noise(0.0, 2e-4);
        CSingleBeam s;
        s.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 2);
        s.GetSourceParameters().Acquisition().SetDataKind(2);
        s.AllocateData(axis.count);
        for (int i = 0; i < axis.count; ++i) {
            const double x = axis.Wavenumber(i);
            (*s.GetData())[i] = (0.05 + std::exp(-std::pow((x - 1900.0) / 1400.0, 2))) *
                                std::pow(10.0, -(water[i] + coAmount * co[i])) * (1.0 + noise(random));
        }
        s.SetComputed(1);
        return s;
    }
    // A record as the CLS leaves it: the averages and the arbitrated results made from them.
    std::unique_ptr<CResults> Record(const CSpectrum& absorbance)
    {
        cls.RunConcentrationDetermination(const_cast<CSpectrum*>(&absorbance), nullptr, nullptr, nullptr,
                                          const_cast<CSpectrum*>(&absorbance), nullptr, nullptr);
        auto r = std::make_unique<CResults>(&header, cls.GetSetup()->GetQuantifiedCount(),
                                            cls.GetSetup()->GetChemicalCount(), cls.GetSetup()->GetRegionCount());
        cls.StoreResults(*r);
        r->InitializeArbitratedResults();
        return r;
    }

    std::string folder;
    CCLSAlgorithm cls;
    CResultHdr header;
    CDemoLibraryAxis axis;
    std::vector<double> water, co;
    std::mt19937 random{3};
};

DemoStation& Station()
{
    static DemoStation station;
    return station;
}

struct Prepared {
    CSingleBeam signal;
    CAbsorbance absorbance;
    std::unique_ptr<CResults> record;
};

Prepared Prepare(DemoStation& station, const CSingleBeam& background, double coAmount)
{
    Prepared p{station.Frame(coAmount), CAbsorbance(station.axis.count, background), nullptr};
    p.absorbance.GetSourceParameters().Acquisition().SetDataKind(3);
    CUserReport report;
    p.absorbance.ComputeFromSingleBeams(&p.signal, &background, true, report);
    p.record = station.Record(p.absorbance);
    return p;
}

// Eight clean frames per iteration: seven averaged, the eighth also checked against upwind.
void BM_CleanFramesWithTheirCheck(benchmark::State& state)
{
    DemoStation& station = Station();
    CSingleBeam background = station.Frame(0.0);
    std::vector<Prepared> frames;
    for (int k = 0; k < 8; ++k) frames.push_back(Prepare(station, background, 0.0));
    CAdaptiveBackgroundFilteringEngine engine;
    CAdaptiveBackgroundFilteringOutput output;
    for (auto _ : state) {
        for (Prepared& f : frames)
            engine.Run(&station.cls, &f.signal, f.record.get(), &background, &f.absorbance, output, nullptr);
        benchmark::DoNotOptimize(output);
    }
    state.SetItemsProcessed(state.iterations() * 8);
    state.counters["averaged"] = output.backgroundUpdated ? 1 : 0;
}
BENCHMARK(BM_CleanFramesWithTheirCheck)->Unit(benchmark::kMillisecond);

// A frame with tagged CO: the reference subtracted, the signal rebuilt, the frame quantified
// again. The frame is prepared afresh outside the timing each time, since the run changes it.
void BM_FrameWithATaggedChemical(benchmark::State& state)
{
    DemoStation& station = Station();
    CSingleBeam background = station.Frame(0.0);
    const Prepared original = Prepare(station, background, 400.0);
    CAdaptiveBackgroundFilteringEngine engine;
    CAdaptiveBackgroundFilteringOutput output;
    for (auto _ : state) {
        state.PauseTiming();
        CSingleBeam signal(original.signal);
        CAbsorbance absorbance(original.absorbance);
        CResults record(&station.header, original.record->GetArbitratedCount(),
                        original.record->GetClsRegionChemicalCount(), original.record->GetClsRegionCount());
        record.GetArbitratedResults() = original.record->GetArbitratedResults();
        record.GetClsAverages() = original.record->GetClsAverages();
        record.SetValid(1);
        CSingleBeam b(background);
        state.ResumeTiming();
        engine.Run(&station.cls, &signal, &record, &b, &absorbance, output, nullptr);
        benchmark::DoNotOptimize(output);
    }
    // 1 each when CO was found in the frame and the frame was cleaned and averaged.
    state.counters["detected"] = original.record->AnyChemicalDetected() ? 1 : 0;
    state.counters["averaged"] = output.backgroundUpdated ? 1 : 0;
}
BENCHMARK(BM_FrameWithATaggedChemical)->Unit(benchmark::kMillisecond);

} // namespace
