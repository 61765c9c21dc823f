#pragma once
// Our computation and FFTW's, timed alternately on the thread's processor clock, one of each per
// iteration, so that a loaded machine slows both alike. The counters: the mean time of each
// (ours_us, fftw_us), the ratio of the means, and the ratio of the fastest of each
// (least_ratio), which interference from other work inflates least.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename Ours, typename Theirs>
void TimeSideBySide(benchmark::State& state, Ours&& runOurs, Theirs&& runTheirs)
{
    double ours = 0.0, theirs = 0.0;
    double oursLeast = 1e9, theirsLeast = 1e9;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        runOurs();
        const double t1 = ThreadSeconds();
        runTheirs();
        const double t2 = ThreadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        oursLeast = std::min(oursLeast, t1 - t0);
        theirsLeast = std::min(theirsLeast, t2 - t1);
    }
    const double count = static_cast<double>(state.iterations());
    state.counters["ours_us"] = 1e6 * ours / count;
    state.counters["fftw_us"] = 1e6 * theirs / count;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
    state.counters["least_ratio"] = theirsLeast > 0.0 ? oursLeast / theirsLeast : 0.0;
}
