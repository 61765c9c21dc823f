// A frame of the concentrations chart on the screen (20 chemicals, 1200 x 800, 3D bars with
// numbers): one chemical's value changes and the window is painted and sent to the screen,
// either all of it or only what the frame changed.
#include "views/concentrations/current_intercepts_view.h"

#include "bench/support/bench_application.h"
#include "bench/views/paint_clock.h"
#include "tests/views/report_document.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {
constexpr int kChemicals = 20;

void RunFrames(benchmark::State& state, bool changedOnly)
{
    BenchApplication();
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
    CReportDocument document;
    std::vector<CFakeChemical> chemicals;
    for (int i = 0; i < kChemicals; ++i)
        chemicals.push_back({"Gas " + std::to_string(i), 5.0 + i, 0.1, 0, 20.0f, 100.0f, 20.0f});
    document.SetReport(chemicals);
    CConcentrationsView view;
    view.SetViewTitle("Concentrations Graphic");
    view.SetDocument(&document);
    view.resize(1200, 800);
    view.show();
    view.OnInitialUpdate();
    view.SetSortKind(kSortDefaultOrder);
    view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
    QCoreApplication::processEvents();
    CPaintClock clock(view.viewport());
    int frame = 0;
    for (auto _ : state) {
        // One value moves a little each frame, within the scale.
        const int changed = frame % kChemicals;
        document.Record().GetArbitratedResults()[changed].concentration =
            5.0 + changed + (frame / kChemicals % 2 ? 0.7 : 0.0);
        ++frame;
        if (changedOnly) view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        else view.viewport()->update();
        QCoreApplication::processEvents();
    }
    clock.Report(state, std::max(1, frame));
}

// What a frame cost before: the whole window painted again.
void BM_ChartFrameWholeRepaint(benchmark::State& state) { RunFrames(state, false); }
// A frame's update asking for the bars and numbers it changed only.
void BM_ChartFrameChangedOnly(benchmark::State& state) { RunFrames(state, true); }
} // namespace

BENCHMARK(BM_ChartFrameWholeRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartFrameChangedOnly)->Unit(benchmark::kMicrosecond);
