// Painting the NEA noise table of a month of one-minute frames (43,200 frames, 3 regions) into
// a 1100 x 800 image, at the top and scrolled to the middle of the run: goal under 20 ms.
#include "analysis/nea/ui/nea_noise_view.h"

#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/spectrum.h"

#include "tests/support-qt/fake_data_document.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// 30 days of 24 * 60 frames.
constexpr int kFrames = 43200;

// Builds the document on the first call and shares it, so the frames are stored once for both
// benchmarks and outside their timed loops. The document is never deleted, and source is static
// because the document is given a pointer to it.
CFakeDataDocument& Document()
{
    static CSpectrum source;
    static CFakeDataDocument* document = [] {
        RegisterNeaNoiseResultsParts();
        auto* d = new CFakeDataDocument;
        d->SetChemicals({{"Ammonia", 1.0, 0.1, 0, 0, 0, 17.0f}});
        SetNeaNoiseParameters(*d->GetResultHdr(), CNeaNoiseAlgorithmParameters());
        CNeaNoiseResults* results = GetNeaNoiseResults(*d->GetResults());
        for (int k = 1; k <= kFrames; ++k) {
            CNeaNoiseOutput output;
            output.SetScanCount(32);
            // The first value swings between 15 and 25, out of step between regions; the last
            // falls to -0.02 * 43200 = -864.
            for (int r = 0; r < 3; ++r)
                output.SetRegionOutput(r, CNeaNoiseRegionOutput(20.0 + 5.0 * std::sin(k * 0.01 + r), 0.1 * r, -0.02 * k));
            results->SetFrameOutput(k, output, k == kFrames);
        }
        d->spectra.processingSource = &source;
        return d;
    }();
    return *document;
}

void PaintAt(benchmark::State& state, double scrolled)
{
    // Qt needs the application object before any widget is made.
    BenchApplication();
    CNeaNoiseView view;
    view.SetViewTitle("NEA Noise");
    view.SetDocument(&Document());
    view.resize(1100, 800);
    view.OnInitialUpdate();
    QImage image(1100, 800, QImage::Format_RGB32);
    {
        // The first paint sets the extent, so that the view can scroll.
        QPainter painter(&image);
        view.DrawContents(painter);
    }
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(static_cast<int>(bar->maximum() * scrolled));
    for (auto _ : state) {
        // A new painter for each pass, so that the translation does not add up; it brings the
        // scrolled part of the document to the image's origin.
        QPainter painter(&image);
        painter.translate(-view.GetScrollPosition());
        view.DrawContents(painter);
    }
    // Both rows are inclusive, hence the + 1. Read after the loop, the layout tells how many rows
    // the last paint drew.
    state.counters["rows"] = view.GetLayout().lastRowDrawn - view.GetLayout().firstRowDrawn + 1;
}

void BM_NeaTableTop(benchmark::State& state) { PaintAt(state, 0.0); }
void BM_NeaTableMiddle(benchmark::State& state) { PaintAt(state, 0.5); }
} // namespace

BENCHMARK(BM_NeaTableTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeaTableMiddle)->Unit(benchmark::kMillisecond);
