// Interferogram to single beam at 16384 and 32768 points: the Forman (one pass) and Mertz
// phase corrections on a synthesised interferogram, and the whole CSingleBeam computation of an
// interferogram frame, beside FFTW's real-to-complex transform of the interferogram's length.
//   build-xxx/bench/fft/fft_bench --benchmark_filter=SingleBeam
//
// SingleBeam/Ratio/... times the whole single beam of the station's frame (28671 samples) and
// FFTW's float r2c of its padded length alternately, as Transform/Ratio/... does.

#include "bench/fft/side_by_side.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/util/float_array.h"
#include "simulators/scene/scene_presets.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

std::vector<float> SceneInterferogram(int n)
{
    return CSceneSynthesiser(SharpWaterScene(n)).Interferogram(256, 2.0);
}

void Forman(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto ifg = SceneInterferogram(n);
    CFormanPhaseCorrection forman(n);
    std::vector<double> out(forman.GetOutputLength());
    for (auto _ : state) {
        forman.CorrectAndTransform(ifg.data(), out.data(), 1, kFormanSquaredParabolicWindow);
        benchmark::DoNotOptimize(out.data());
    }
}

void Mertz(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto ifg = SceneInterferogram(n);
    CMertz mertz(n, 1);
    std::vector<double> out(mertz.GetFftLength() / 2);
    for (auto _ : state) {
        mertz.Transform(ifg.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void WholeSingleBeam(benchmark::State& state, int method)
{
    const int n = static_cast<int>(state.range(0));
    const auto samples = SceneInterferogram(n);
    CInterferogram ifg;
    ifg.GetSourceParameters().Axis().SetResolution(16384.0 / n);
    std::copy(samples.begin(), samples.end(), ifg.GetCollectionBuffer().GetData());
    CSingleBeam beam;
    CUserReport report;
    for (auto _ : state) {
        report.Clear();
        if (!beam.ComputeFromInterferogram(ifg, method, report)) state.SkipWithError("single beam failed");
        benchmark::DoNotOptimize(beam.GetData());
    }
}

void FftwReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto signal = SceneInterferogram(std::min(n, 32768));
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        std::fill(in, in + n, 0.0f);
        std::copy(signal.begin(), signal.begin() + std::min<size_t>(signal.size(), n), in);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

// The station's frame of n samples (the class-0 axis: a laser sampling of 15798 cm-1 over 32768).
void FillStationFrame(CInterferogram& ifg, const std::vector<float>& samples)
{
    const int n = static_cast<int>(samples.size());
    ifg.GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 32768.0, n, 0.0, 1);
    std::copy(samples.begin(), samples.end(), ifg.GetCollectionBuffer().GetData());
    ifg.SetComputed(1);
}

// Our side of the ratio below alone, for profiling the single beam of the station's frame.
void StationFrame(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto samples = SceneInterferogram(n);
    CInterferogram ifg;
    FillStationFrame(ifg, samples);
    CSingleBeam beam;
    CUserReport report;
    for (auto _ : state) {
        report.Clear();
        if (!beam.ComputeFromInterferogram(ifg, 1, report)) state.SkipWithError("single beam failed");
        benchmark::DoNotOptimize(beam.GetData());
    }
}

// The whole single beam of a frame (Forman, one pass) and FFTW's float r2c of the length the
// frame is padded to (twice the power of two at or above the sample count), alternately on the
// thread's processor clock: the station's frame of 28671 samples is padded to 65536.
void SingleBeamVersusFftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto samples = SceneInterferogram(n);
    CInterferogram ifg;
    FillStationFrame(ifg, samples);
    if (ifg.GetSourceParameters().Axis().GetPointCount() != n) state.SkipWithError("the frame is not of n samples");
    CSingleBeam beam;
    CUserReport report;
    int padded = 512;
    while (padded < n) padded *= 2;
    padded *= 2;
    float* in = fftwf_alloc_real(padded);
    fftwf_complex* out = fftwf_alloc_complex(padded / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(padded, in, out, FFTW_MEASURE);
    TimeSideBySide(
        state,
        [&] {
            report.Clear();
            if (!beam.ComputeFromInterferogram(ifg, 1, report)) state.SkipWithError("single beam failed");
            benchmark::DoNotOptimize(beam.GetData());
        },
        [&] {
            std::fill(in + n, in + padded, 0.0f);
            std::copy(samples.begin(), samples.end(), in);
            fftwf_execute(plan);
            benchmark::DoNotOptimize(out);
        });
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

}  // namespace

BENCHMARK(SingleBeamVersusFftw)->Name("SingleBeam/Ratio/WholeFormanVersusFftwPadded")->Arg(28671);
BENCHMARK(StationFrame)->Name("SingleBeam/Ours/StationFrame")->Arg(28671);
BENCHMARK(Forman)->Name("SingleBeam/Ours/FormanOnePass")->Arg(16384)->Arg(32768);
BENCHMARK(Mertz)->Name("SingleBeam/Ours/Mertz")->Arg(16384)->Arg(32768);
BENCHMARK_CAPTURE(WholeSingleBeam, forman, 1)->Name("SingleBeam/Ours/WholeForman")->Arg(16384);
BENCHMARK_CAPTURE(WholeSingleBeam, mertz, 0)->Name("SingleBeam/Ours/WholeMertz")->Arg(16384);
BENCHMARK(FftwReal)->Name("SingleBeam/Fftw/RealTransform")->Arg(16384)->Arg(32768)->Arg(65536);
