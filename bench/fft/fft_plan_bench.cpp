// Making an engine (its plans and tables) for one length, as callers that make an engine per
// frame or per spectrum do: float and double, real input (even log2) and complex input
// (odd log2), and the float engine's first inverse, which adds the complex plan.
//   build-xxx/bench/fft/fft_bench --benchmark_filter=Plan

#include "core/fft/fft_double.h"
#include "core/fft/fft_float.h"

#include <benchmark/benchmark.h>

namespace {

void FloatEngine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CFftFloat fft(n, kFftRealInput);
        benchmark::DoNotOptimize(&fft);
    }
}

void DoubleEngine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CFftDouble fft(n, kFftRealInput);
        benchmark::DoNotOptimize(&fft);
    }
}

void FloatEngineWithInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<CFftFloat::Complex> input(n, CFftFloat::Complex(1.0f, 0.0f));
    for (auto _ : state) {
        CFftFloat fft(n, kFftComplexInput);
        fft.SetComplexInput(input.data(), n);
        fft.Inverse();
        benchmark::DoNotOptimize(&fft);
    }
}

}  // namespace

BENCHMARK(FloatEngine)->Name("Plan/Float")->Arg(16384)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(DoubleEngine)->Name("Plan/Double")->Arg(16384)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(FloatEngineWithInverse)->Name("Plan/FloatWithInverse")->Arg(16384)->Unit(benchmark::kMicrosecond);
