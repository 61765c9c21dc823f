// Speed of the pieces that run for every frame: the CLS matrix inversion, taking and giving
// back pool buffers, and one status log line (written and flushed to disk).

#include "core/util/memory_pool.h"
#include "core/util/square_matrix.h"
#include "core/util/status_message_log.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

static void BM_SquareMatrixInvert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CSquareMatrix m(n);
    // Symmetric and diagonally dominant, as normal equations of well-separated references are.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m[r][c] = r == c ? n + 1.0 : 1.0 / (1 + r + c);
    for (auto _ : state) {
        std::unique_ptr<CSquareMatrix> inverse = m.Invert();
        benchmark::DoNotOptimize(inverse.get());
    }
}
BENCHMARK(BM_SquareMatrixInvert)->Arg(4)->Arg(16)->Arg(64);

static void BM_MemoryPoolReuse(benchmark::State& state)
{
    CMemoryPool pool;
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        float* a = pool.Allocate(count, 4, true);
        float* b = pool.Allocate(count / 2, 8, false);
        benchmark::DoNotOptimize(a);
        pool.Release(b);
        pool.Release(a);
    }
}
BENCHMARK(BM_MemoryPoolReuse)->Arg(32768)->Arg(65536);

static void BM_StatusLogLine(benchmark::State& state)
{
    char pattern[] = "/tmp/sorvane-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    ::setenv("SORVANE_MACHINE_CONFIG", pattern, 1);
    {
        CStatusMessageLog log([&] { return folder; });
        log.Open(0);
        for (auto _ : state) log.Write("Frame 123 processed, 4 chemicals above their limits");
    }
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}
BENCHMARK(BM_StatusLogLine);
