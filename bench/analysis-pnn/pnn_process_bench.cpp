// One PNN Process of a 32768-point interferogram (the transform of 32768 points, the 101-tap
// filter over every point, the kernel over 20 vectors), and the whole per-frame work of one
// weight file as the neural network does it: read the file, process, write the dumps.
#include "analysis/pnn/pnn.h"
#include "bench/analysis-pnn/bench_folder.h"
#include "data/pnn/pnn_demo_data.h"
#include "platform/atomic_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPoints = 32768;

struct Trained {
    std::string weights;
    std::vector<float> frame;
};

// Writes the filter file, trains on 20 frames and writes the weight file, once for both
// benchmarks. They call it before their loops, so the training is never timed.
const Trained& TrainedWeightFile()
{
    static const Trained trained = [] {
        Trained t;
        const std::string folder = BenchFolder() + "/";
        const CDemoGas* gas = FindDemoGas("Carbon monoxide");
        std::string text;
        char line[64];
        for (float c : PnnBandPassFilter(2080.0, 2210.0)) {
            // Nine significant digits are enough to bring a float back unchanged when the text is
            // read.
            std::snprintf(line, sizeof line, "%.9g\n", c);
            text += line;
        }
        // The engine below is given this file by name, so the program stops rather than train
        // without it.
        if (!WriteFileAtomically(folder + "co.fir", text)) {
            std::fprintf(stderr, "Cannot write %sco.fir\n", folder.c_str());
            std::exit(1);
        }
        t.weights = folder + "co.pnn";
        CPNN engine(t.weights, folder + "co.fir", 2100.0f, 2190.0f, 1500, kPoints, kPoints);
        for (int i = 0; i < 20; ++i) {
            double amount = 0, water = 0;
            unsigned seed = 0;
            PnnTrainingFrameSettings(i, amount, water, seed);
            const auto frame = SynthesisePnnFrame(gas, amount, water, 2e-4, seed, kPoints);
            engine.Train(frame.data(), kPoints);
        }
        engine.WriteWeightsFile();
        // One frame with a fixed seed, so that each pass of both benchmarks processes the same
        // input.
        t.frame = SynthesisePnnFrame(gas, 800.0, 1.0, 2e-4, 99, kPoints);
        return t;
    }();
    return trained;
}

void BM_PnnProcess32768(benchmark::State& state)
{
    const Trained& t = TrainedWeightFile();
    // The weights are read once before the loop, which leaves Process alone to be timed.
    CPNN engine(t.weights);
    if (!engine.ReadWeightsFile()) state.SkipWithError("weight file not read");
    for (auto _ : state) benchmark::DoNotOptimize(engine.Process(t.frame.data(), kPoints));
}
BENCHMARK(BM_PnnProcess32768)->Unit(benchmark::kMillisecond);

void BM_PnnWeightFileFrame32768(benchmark::State& state)
{
    const Trained& t = TrainedWeightFile();
    for (auto _ : state) {
        // A new engine in each pass has to read the weight file again, so its construction and the
        // reading count in the time, unlike in BM_PnnProcess32768.
        CPNN engine(t.weights);
        engine.ReadWeightsFile();
        benchmark::DoNotOptimize(engine.Process(t.frame.data(), kPoints));
    }
}
BENCHMARK(BM_PnnWeightFileFrame32768)->Unit(benchmark::kMillisecond);

} // namespace
