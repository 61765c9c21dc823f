// Transforms of 16384 and 32768 points: our float engine's real-input transform and FFTW's
// real-to-complex transform of the same length, run one after the other in the same program.
//   build-xxx/bench/fft/fft_bench --benchmark_filter=Transform
//
// Transform/Ratio/... times our double engine's real forward transform (the values loaded, the
// transform, its spectrum) and FFTW's double r2c transform (MEASURE plan, the values copied in),
// and likewise our float engine's real forward transform and FFTW's float r2c, alternately,
// transform for transform, on the thread's processor clock, so that a loaded machine slows both
// alike: the counters are the mean time of each and their ratio, and the ratio of the fastest
// transform of each (least_ratio), which interference from other work inflates least.
//   taskset -c 3 build-xxx/bench/fft/fft_bench --benchmark_filter=Ratio --benchmark_repetitions=5

#include "bench/fft/side_by_side.h"
#include "core/fft/fft_double.h"
#include "core/fft/fft_float.h"
#include "core/util/memory_pool.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

// The program hands every engine its one pool; so does the benchmark.
CMemoryPool& ProgramPool()
{
    static CMemoryPool pool;
    return pool;
}

std::vector<float> Signal(int n)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = std::sin(0.01f * i) + 0.25f * std::cos(0.37f * i);
    return v;
}

void OurForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = Signal(n);
    CFftFloat fft(n, kFftRealInput, &ProgramPool());
    std::vector<float> work(n);
    for (auto _ : state) {
        work = signal;
        fft.Forward(work.data());
        benchmark::DoNotOptimize(work.data());
    }
}

// The engine's real transform into the packed form, the counterpart of FFTW's r2c.
void OurForwardPacked(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = Signal(n);
    CFftFloat fft(n, kFftRealInput, &ProgramPool());
    std::vector<float> work(n);
    for (auto _ : state) {
        work = signal;
        fft.ForwardPacked(work.data(), work.data());
        benchmark::DoNotOptimize(work.data());
    }
}

void OurForwardComplexOutput(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = Signal(n);
    CFftFloat fft(n, kFftRealInput, &ProgramPool());
    fft.EnableComplexOutput(1);
    std::vector<float> work(n);
    for (auto _ : state) {
        work = signal;
        fft.Forward(work.data());
        benchmark::DoNotOptimize(fft.GetComplexOutput());
    }
}

void OurDoubleForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto s = Signal(n);
    std::vector<double> signal(s.begin(), s.end());
    CFftDouble fft(n, kFftRealInput, nullptr, &ProgramPool());
    for (auto _ : state) {
        fft.SetRealInput(signal.data(), n);
        fft.Forward();
        benchmark::DoNotOptimize(fft.GetKind() == kFftRealInput ? static_cast<const void*>(fft.GetPackedOutput()) : static_cast<const void*>(fft.GetComplexOutput()));
    }
}

void FftwForward(benchmark::State& state, unsigned flags)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = Signal(n);
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, flags);
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), in);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void FftwForwardMeasure(benchmark::State& state) { FftwForward(state, FFTW_MEASURE); }
void FftwForwardEstimate(benchmark::State& state) { FftwForward(state, FFTW_ESTIMATE); }

void FftwDoubleForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto s = Signal(n);
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        std::copy(s.begin(), s.end(), in);
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

// Our float engine's packed real transform (the counterpart of FFTW's r2c) and FFTW's float r2c
// (MEASURE plan, the values copied in), alternately, on the thread's processor clock.
void FloatVersusFftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = Signal(n);
    CFftFloat fft(n, kFftRealInput, &ProgramPool());
    std::vector<float> work(n);
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    TimeSideBySide(
        state,
        [&] {
            std::copy(signal.begin(), signal.end(), work.begin());
            fft.Forward(work.data());
            benchmark::DoNotOptimize(work.data());
        },
        [&] {
            std::copy(signal.begin(), signal.end(), in);
            fftwf_execute(plan);
            benchmark::DoNotOptimize(out);
        });
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void DoubleVersusFftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto s = Signal(n);
    const std::vector<double> signal(s.begin(), s.end());
    CFftDouble fft(n, kFftRealInput, nullptr, &ProgramPool());
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    TimeSideBySide(
        state,
        [&] {
            fft.SetRealInput(signal.data(), n);
            fft.Forward();
            benchmark::DoNotOptimize(fft.GetKind() == kFftRealInput ? static_cast<const void*>(fft.GetPackedOutput())
                                                                     : static_cast<const void*>(fft.GetComplexOutput()));
        },
        [&] {
            std::copy(signal.begin(), signal.end(), in);
            fftw_execute(plan);
            benchmark::DoNotOptimize(out);
        });
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

}  // namespace

BENCHMARK(DoubleVersusFftw)->Name("Transform/Ratio/DoubleVersusFftwMeasure")->Arg(16384)->Arg(32768)->Arg(65536);
BENCHMARK(FloatVersusFftw)->Name("Transform/Ratio/FloatVersusFftwMeasure")->Arg(16384)->Arg(32768)->Arg(65536);
BENCHMARK(OurForward)->Name("Transform/Ours/Float")->Arg(16384)->Arg(32768);
BENCHMARK(OurForwardPacked)->Name("Transform/Ours/FloatPacked")->Arg(16384)->Arg(32768);
BENCHMARK(OurForwardComplexOutput)->Name("Transform/Ours/FloatComplexOutput")->Arg(16384)->Arg(32768);
BENCHMARK(FftwForwardMeasure)->Name("Transform/Fftw/FloatMeasure")->Arg(16384)->Arg(32768);
BENCHMARK(FftwForwardEstimate)->Name("Transform/Fftw/FloatEstimate")->Arg(16384)->Arg(32768);
BENCHMARK(OurDoubleForward)->Name("Transform/Ours/Double")->Arg(16384)->Arg(32768);
BENCHMARK(FftwDoubleForward)->Name("Transform/Fftw/DoubleMeasure")->Arg(16384)->Arg(32768);
