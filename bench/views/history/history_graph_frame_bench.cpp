// A live frame of the history graph on the screen (20 chemicals, a window of 300 frames following
// the newest, 1200 x 800): each frame adds its values to the history and the window is painted
// and sent to the screen, either all of it (as before) or only what the frame changed; the same
// for frames that fill a window not yet full; and a tick of the blink, painted whole or only
// where the blinking trace and name are.
#include "views/history/concentration_history_view.h"

#include "bench/support/bench_application.h"
#include "bench/views/paint_clock.h"
#include "tests/support-qt/fake_data_document.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
constexpr int kLiveChemicals = 20;
constexpr int kLiveWindow = 300;

// A run of one-minute frames so far, a daily cycle with ripple per chemical.
class CLiveHistory {
public:
    CLiveHistory()
    {
        std::vector<CFakeChemical> chemicals;
        for (int i = 0; i < kLiveChemicals; ++i) {
            m_names.push_back("Gas " + std::to_string(i));
            chemicals.push_back({m_names.back(), 1.0, 0.1, 0, 0, 0, 30.0f});
        }
        document.SetChemicals(chemicals);
        document.History().RemoveAll();
        for (m_frames = 1; m_frames <= kLiveWindow; ++m_frames) Add(m_frames);
        --m_frames;
        document.GetDisplayedChemicals(kHistoryGraphDisplay) = m_names;
        document.SetCurrentFrame(m_frames);
    }
    void AddFrame()
    {
        Add(++m_frames);
        document.SetCurrentFrame(m_frames);
    }
    // The history again from its first frame, up to `frames`.
    void Restart(int frames)
    {
        document.History().RemoveAll();
        for (m_frames = 1; m_frames <= frames; ++m_frames) Add(m_frames);
        --m_frames;
        document.SetCurrentFrame(m_frames);
    }

    CFakeDataDocument document;

private:
    // Every 100th frame a peak of the same height: the window of 300 always holds three, so that
    // a new frame keeps the scale (a frame that changes it paints the whole graph).
    void Add(int frame)
    {
        for (int i = 0; i < kLiveChemicals; ++i) {
            const double c = frame % 100 == 1 ? 3.0 * (i + 1)
                                              : (i + 1) * (1.0 + std::sin(frame / 1440.0 * 6.2832 + i)) * 0.5 +
                                                    0.1 * std::sin(frame * 0.7 + i);
            document.History().AddFrameResult(m_names[static_cast<size_t>(i)], frame, 1700000000 + 60 * frame, 1, 30.0f,
                                              0.5f, CConcentrationHistoryChemicalInformation(c, 0.1, 0.05 * (i + 1), 0));
        }
    }
    std::vector<std::string> m_names;
    int m_frames = 0;
};

struct CLiveGraph {
    // Made before the widgets.
    QApplication& application = BenchApplication();
    CLiveHistory history;
    CConcentrationHistoryGraphToolBar bar;
    CConcentrationHistoryView view;
    CLiveGraph()
    {
        view.SetHistoryGraphToolBar(&bar);
        view.SetDocument(&history.document);
        view.resize(1200, 800);
        view.show();
        view.OnInitialUpdate();
        QCoreApplication::processEvents();
        // A window of 300 frames (the frames per window grow by steps of 10 from 50).
        for (int i = 0; i < 100 && view.GetFramesPerWindow() < kLiveWindow; ++i) view.HandleCommand(ID_CONTRACT_HORIZONTALLY);
        view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        QCoreApplication::processEvents();
    }
};

void Report(benchmark::State& state, const CPaintClock& clock, int frames, const CConcentrationHistoryView& view)
{
    const double n = std::max(1, frames);
    state.counters["paint_us_per_frame"] = clock.nanoseconds / 1000.0 / n;
    state.counters["painted_share"] = clock.Share(n);
    state.counters["paints_per_frame"] = clock.paints / n;
    state.counters["frames_shown"] = view.GetLastFrame() - view.GetFirstFrame() + 1;
}

void RunLiveFrames(benchmark::State& state, bool changedOnly)
{
    CLiveGraph graph;
    CPaintClock clock(graph.view.viewport());
    int frames = 0;
    for (auto _ : state) {
        graph.history.AddFrame();
        // The document's notice of a new frame; before, it painted the whole window.
        graph.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        if (!changedOnly) graph.view.viewport()->update();
        QCoreApplication::processEvents();
        ++frames;
    }
    Report(state, clock, frames, graph.view);
}

// Frames that land in a window not yet full (the first 300 frames of a run): each draws between
// the last frame and its own, the window and the scale stay.
constexpr int kFillingStart = 10;
constexpr int kFillingFrames = 280;
void RunFillingFrames(benchmark::State& state, bool changedOnly)
{
    CLiveGraph graph;
    graph.history.Restart(kFillingStart);
    graph.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
    QCoreApplication::processEvents();
    CPaintClock clock(graph.view.viewport());
    int frames = 0;
    for (auto _ : state) {
        graph.history.AddFrame();
        graph.view.OnUpdate(nullptr, EUpdateHint::kFrameProcessed);
        if (!changedOnly) graph.view.viewport()->update();
        QCoreApplication::processEvents();
        ++frames;
    }
    Report(state, clock, frames, graph.view);
}

void RunBlinkTicks(benchmark::State& state, bool changedOnly)
{
    CLiveGraph graph;
    graph.view.OnLButtonDown(graph.view.GetLegendNameRects().at(kLiveChemicals / 2).center() -
                             graph.view.GetScrollPosition());
    // The benchmark ticks the blink itself.
    graph.view.GetBlinkTimer()->stop();
    QCoreApplication::processEvents();
    CPaintClock clock(graph.view.viewport());
    int ticks = 0;
    for (auto _ : state) {
        graph.view.OnTimer(CPreviousInterceptsView::kBlinkTimerId);
        if (!changedOnly) graph.view.viewport()->update();
        QCoreApplication::processEvents();
        ++ticks;
    }
    Report(state, clock, ticks, graph.view);
}

// A new frame: the window moves along a frame, painted whole against the plot and the rows under it.
void BM_HistoryGraphFrameWholeRepaint(benchmark::State& state) { RunLiveFrames(state, false); }
void BM_HistoryGraphFrameChangedOnly(benchmark::State& state) { RunLiveFrames(state, true); }
void BM_HistoryGraphFillingWholeRepaint(benchmark::State& state) { RunFillingFrames(state, false); }
void BM_HistoryGraphFillingChangedOnly(benchmark::State& state) { RunFillingFrames(state, true); }
// A tick of the blink: painted whole against the blinking trace and its name.
void BM_HistoryGraphBlinkWholeRepaint(benchmark::State& state) { RunBlinkTicks(state, false); }
void BM_HistoryGraphBlinkChangedOnly(benchmark::State& state) { RunBlinkTicks(state, true); }
} // namespace

BENCHMARK(BM_HistoryGraphFrameWholeRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryGraphFrameChangedOnly)->Unit(benchmark::kMicrosecond);
// A fixed number of frames, so that the window never fills.
BENCHMARK(BM_HistoryGraphFillingWholeRepaint)->Unit(benchmark::kMicrosecond)->Iterations(kFillingFrames);
BENCHMARK(BM_HistoryGraphFillingChangedOnly)->Unit(benchmark::kMicrosecond)->Iterations(kFillingFrames);
BENCHMARK(BM_HistoryGraphBlinkWholeRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryGraphBlinkChangedOnly)->Unit(benchmark::kMicrosecond);
