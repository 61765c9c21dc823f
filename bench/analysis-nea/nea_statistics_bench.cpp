// The NEA statistics are brought up to date after every frame of a run that may last months:
// one update with 10^3, 10^4 and 10^5 frames already stored, kept up frame by frame, against
// the same statistics computed afresh in two passes.

#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

struct CRun {
    explicit CRun(int frames)
    {
        RegisterNeaNoiseResultsParts();
        SetNeaNoiseParameters(header, CNeaNoiseAlgorithmParameters());
        record = std::make_unique<CResults>(&header, 0, 0, 0);
        for (int k = 0; k < frames; ++k) SetNeaNoiseResults(*record, Next());
    }
    CNeaNoiseOutput Next()
    {
        CNeaNoiseOutput output;
        output.SetScanCount(32);
        for (int i = 0; i < 3; ++i) output.SetRegionOutput(i, {noise(random), bias(random), bias(random)});
        return output;
    }
    std::mt19937 random{7};
    std::lognormal_distribution<double> noise{6.0, 0.2};
    std::normal_distribution<double> bias{0.0, 1.0};
    CResultHdr header;
    std::unique_ptr<CResults> record;
};

void NextFrame(benchmark::State& state)
{
    CRun run(static_cast<int>(state.range(0)));
    const CNeaNoiseOutput frame = run.Next();
    for (auto _ : state) SetNeaNoiseResults(*run.record, frame);
}

void TwoPass(benchmark::State& state)
{
    CRun run(static_cast<int>(state.range(0)));
    CNeaNoiseResults& results = *GetNeaNoiseResults(*run.record);
    for (auto _ : state) {
        results.RecomputeStatistics();
        benchmark::DoNotOptimize(results.GetMean(0));
    }
}

} // namespace

BENCHMARK(NextFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(TwoPass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
