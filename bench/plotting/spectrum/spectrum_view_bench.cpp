// Drawing the demo frame's absorbance (resampled to 32768 points) and its signal interferogram
// (the whole collection buffer, 32767 samples) into a 1200 x 800 image: a repaint with the
// window's Y range known, and a draw after a scale command (the range read from the data again).
#include "plotting/spectrum/interferogram_view.h"
#include "plotting/spectrum/spectrum_view.h"

#include "tests/support-qt/fixtures/demo_frame_fixture.h"

#include "core/interferogram/interferogram.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
CDemoFrameDocument& Document()
{
    static CDemoFrameDocument* document = [] {
        auto* d = new CDemoFrameDocument(1);
        d->state.playback = false;
        d->ResampleAbsorbance(32768);
        d->SignalInterferogram().GetSourceParameters().Axis().SetFrequencyAxis(15798.0 / 32768.0, CInterferogram::kBufferSize,
                                                                        0.0, 1);
        return d;
    }();
    return *document;
}

template <class View>
void Draw(benchmark::State& state, bool rescan)
{
    BenchApplication();
    View view;
    view.SetDocument(&Document());
    view.resize(1200, 800);
    QImage image(1200, 800, QImage::Format_RGB32);
    {
        QPainter warm(&image);
        view.DrawContents(warm);
    }
    for (auto _ : state) {
        if (rescan) view.ComputeYRange(true);
        QPainter painter(&image);
        view.DrawContents(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = view.GetVisibleCount();
}

void BM_AbsorbanceRepaint(benchmark::State& state) { Draw<CAbsorbanceSpectrumView>(state, false); }
void BM_AbsorbanceAfterRescan(benchmark::State& state) { Draw<CAbsorbanceSpectrumView>(state, true); }
void BM_SignalInterferogramRepaint(benchmark::State& state) { Draw<CInterferogramView>(state, false); }
void BM_SignalInterferogramAfterRescan(benchmark::State& state) { Draw<CInterferogramView>(state, true); }
} // namespace

BENCHMARK(BM_AbsorbanceRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsorbanceAfterRescan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalInterferogramRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalInterferogramAfterRescan)->Unit(benchmark::kMillisecond);
