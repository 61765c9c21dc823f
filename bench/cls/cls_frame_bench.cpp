// One CLS frame of the demo setup: every region solved with cached solvers, averaged,
// confirmed. The first frame of a run, which also reads the reference files, is measured
// apart.

#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "data/demo-library/demo_library.h"
#include "processing/cls/cls_output.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/cls/cls_setup_terms.h"
#include "processing/cls_setup/cls_input.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

// Both benchmarks measure the same synthetic frame, built once: the demo library is written to a
// temporary folder, the setup terms are made from it, and an absorbance is summed from the demo
// gases, water and noise. They differ in how long the solver collection lives: kept across
// iterations for the cached case, new in each for the first-frame case.
struct DemoFrame {
    DemoFrame()
    {
        // The process id keeps two runs at the same time out of each other's folder, which the
        // destructor deletes.
        folder = (std::filesystem::temp_directory_path() / ("cls_bench_" + std::to_string(::getpid()))).string();
        std::string error;
        if (!WriteDemoLibrary(folder, error)) std::abort();
        CClsInput input;
        if (!MakeDemoClsInput(folder + "/", input)) std::abort();
        terms = MakeClsSetupTerms(input);
        const CDemoLibraryAxis axis = DemoLibraryAxis();
        CProcessingSourceParameters& p = absorbance.GetSourceParameters();
        p.Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 3);
        p.Acquisition().SetDataKind(3);
        absorbance.AllocateData(axis.count);
        std::vector<double> values(axis.count, 0.08);
        // Taken by index in the order of DemoGases(), so the list must be at least as long as that
        // collection.
        const double amounts[] = {180, 60, 900, 45, 120, 25, 70, 150};
        for (size_t k = 0; k < DemoGases().size(); ++k) {
            const auto a = DemoGasAbsorbance(DemoGases()[k], amounts[k], axis);
            for (int i = 0; i < axis.count; ++i) values[i] += a[i];
        }
        const auto water = DemoGasAbsorbance(DemoWater(), 40000, axis);
        // The fixed seed gives the same noise in every run, so timings compare like with like.
        std::mt19937 random(1);
        std::normal_distribution<double> noise(0.0, 3e-4);
        for (int i = 0; i < axis.count; ++i) (*absorbance.GetData())[i] = values[i] + water[i] + noise(random);
        absorbance.SetComputed(1);
    }
    ~DemoFrame() { std::filesystem::remove_all(folder); }
    std::string folder;
    CClsSetupTerms terms;
    CAbsorbance absorbance;
};

DemoFrame& Frame()
{
    // Built on the first call, which both benchmarks make before their timed loop; destroyed at
    // exit, so the reference files stay readable until then.
    static DemoFrame frame;
    return frame;
}

void BM_ClsFrameDemoSetup(benchmark::State& state)
{
    DemoFrame& f = Frame();
    CClsRegionCollection solvers;
    {
        // This untimed run fills the solvers that the loop reuses; without it the first iteration
        // would also pay for reading the reference files.
        CClsOutput first(f.terms.GetChemicalCount(), f.terms.GetRegionCount(), false);
        if (first.Run(f.terms, f.absorbance.GetSourceParameters(), f.absorbance, solvers, 1, nullptr) != 0)
            state.SkipWithError("the demo frame did not quantify");
    }
    for (auto _ : state) {
        CClsOutput out(f.terms.GetChemicalCount(), f.terms.GetRegionCount(), false);
        benchmark::DoNotOptimize(out.Run(f.terms, f.absorbance.GetSourceParameters(), f.absorbance, solvers, 1, nullptr));
    }
}
BENCHMARK(BM_ClsFrameDemoSetup)->Unit(benchmark::kMicrosecond);

void BM_ClsFirstFrameWithReferenceFiles(benchmark::State& state)
{
    DemoFrame& f = Frame();
    for (auto _ : state) {
        // Declared inside the loop so that no solver survives from the previous iteration.
        CClsRegionCollection solvers;
        CClsOutput out(f.terms.GetChemicalCount(), f.terms.GetRegionCount(), false);
        benchmark::DoNotOptimize(out.Run(f.terms, f.absorbance.GetSourceParameters(), f.absorbance, solvers, 1, nullptr));
    }
}
BENCHMARK(BM_ClsFirstFrameWithReferenceFiles)->Unit(benchmark::kMicrosecond);

} // namespace
