// The engineering-notation text of a result value, which the results conversion writes for
// every concentration: values across the magnitudes results take, 3 and 6 digits.
//   build-xxx/bench/results/core_results_bench --benchmark_filter=Engineering

#include "core/util/number_format.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_FormatEngineeringNotation(benchmark::State& state)
{
    const int digits = static_cast<int>(state.range(0));
    std::vector<double> values;
    for (int i = 0; i < 1024; ++i) values.push_back((i % 2 ? -1.0 : 1.0) * (1.0 + 0.37 * i) * std::pow(10.0, i % 19 - 9));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatEngineeringNotation(values[i], digits));
        i = (i + 1) % values.size();
    }
}

}  // namespace

BENCHMARK(BM_FormatEngineeringNotation)->Arg(3)->Arg(6);
