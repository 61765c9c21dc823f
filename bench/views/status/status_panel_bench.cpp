// A live frame of the status panel on the screen (the main window's left fifth, 215 x 687): the
// frame number, the interferogram's number, the time and the co-added scans change; the document
// tells its views twice, as a live run does (once processed, once saved), and the panel is
// painted and sent to the screen, either all of it or only the lines the frame changed.
#include "views/status/status_view.h"

#include "bench/support/bench_application.h"
#include "bench/views/paint_clock.h"
#include "tests/views/report_document.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {
void RunFrames(benchmark::State& state, bool changedOnly)
{
    BenchApplication();
    CConcentrationUnitsFontScrollView::ResetGlobalViewOptions();
    CReportDocument document;
    document.SetReport({{"Carbon monoxide", 1.0, 0.1, 0, 20.0f, 100.0f, 20.0f}});
    CStatusView view;
    view.SetDocument(&document);
    view.resize(215, 687);
    view.show();
    view.OnInitialUpdate();
    view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
    QCoreApplication::processEvents();
    CPaintClock clock(view.viewport());
    CScanHdr& scan = document.Spectrum().GetScanHeader();
    int frame = 1;
    for (auto _ : state) {
        ++frame;
        document.SetCurrentFrame(frame);
        scan.SetScanNumber(static_cast<uint32_t>(frame));
        scan.SetScansCoAdded(16 + frame % 3);
        document.Spectrum().SetTime(1'700'000'000 + 60 * frame);
        for (int notice = 0; notice < 2; ++notice) view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        if (!changedOnly) view.viewport()->update();
        QCoreApplication::processEvents();
    }
    clock.Report(state, std::max(1, frame - 1));
}

// The whole panel painted at every frame.
void BM_StatusPanelFrameWholeRepaint(benchmark::State& state) { RunFrames(state, false); }
// A frame's notices asking for the lines it changed only.
void BM_StatusPanelFrameChangedOnly(benchmark::State& state) { RunFrames(state, true); }
} // namespace

BENCHMARK(BM_StatusPanelFrameWholeRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusPanelFrameChangedOnly)->Unit(benchmark::kMicrosecond);
