// One library search frame: the CLS of all eleven built-in chemical sets on one absorbance,
// with the region solvers kept from the frame before (as in a run).
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "bench/analysis-pnn/bench_folder.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/file_locations.h"
#include "core/util/frequency_range.h"
#include "data/demo-library/demo_library.h"
#include "data/library-sets/library_sets_model.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Builds one absorbance spectrum from a flat 0.05, two gases, water and noise. The fixed seed
// gives the same noise at each start, so that timings of different runs can be compared.
CAbsorbance Mixture()
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<double> values(static_cast<std::size_t>(axis.count), 0.05);
    // Both names must be in the library, because the result of the lookup is dereferenced at once.
    for (const auto& g : {std::make_pair("Carbon Monoxide", 300.0), std::make_pair("Methane", 900.0)}) {
        const auto a = DemoGasAbsorbance(*FindLibraryGas(g.first), g.second, axis);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] += a[i];
    }
    const auto water = DemoGasAbsorbance(DemoWater(), 60.0, axis);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 3e-4);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] += water[i] + noise(random);
    CAbsorbance a;
    // The axis is set with the same count that sizes the data below, so that each value belongs to
    // one point of the axis.
    a.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 3);
    a.GetSourceParameters().Acquisition().SetDataKind(3);
    a.AllocateData(axis.count);
    for (int i = 0; i < axis.count; ++i) (*a.GetData())[static_cast<uint32_t>(i)] = values[static_cast<std::size_t>(i)];
    a.SetComputed(1);
    return a;
}

void BM_LibrarySearchFrame(benchmark::State& state)
{
    // Called first, since it points the settings folders into the temporary folder before the
    // locations are stored below.
    const std::string root = BenchFolder();
    std::string error;
    // SkipWithError marks the run as failed but does not leave the function; the timed loop then
    // makes no pass.
    if (!WriteLibraryReferences(root + "/", error)) state.SkipWithError(error.c_str());
    CFileLocations locations;
    auto entries = locations.MakeWorkingCopy();
    entries[CFileLocations::kReferenceLibraryRoot].currentFolder = root;
    entries[CFileLocations::kReferenceLibraryRoot].usesDefault = false;
    locations.StoreWorkingCopy(entries);

    CAbsorbance absorbance = Mixture();
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    // Points count from 0, so the last one is count - 1 and the range covers the whole axis.
    const CFrequencyRange range(axis.first, axis.Wavenumber(axis.count - 1));
    // Made outside the loop because it keeps the solvers; a new one in each pass would add their
    // building to the time.
    CSpectralLibrarySearchAlgorithm algorithm;
    CToolBarProgressMeterCallback progress;  // no bar, no events
    if (!algorithm.Validate(&absorbance, &range, progress)) state.SkipWithError("validation failed");
    // The first frame builds the solvers.
    algorithm.RunConcentrationDetermination(&absorbance, nullptr, nullptr, nullptr, &absorbance, nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(algorithm.RunConcentrationDetermination(&absorbance, nullptr, nullptr, nullptr,
                                                                         &absorbance, nullptr, nullptr));
    state.counters["sets"] = algorithm.GetParameters().GetChemicalSetCount();
}
BENCHMARK(BM_LibrarySearchFrame)->Unit(benchmark::kMillisecond);

} // namespace
