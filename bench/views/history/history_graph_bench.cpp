// Drawing the concentration history graph of a month of one-minute frames (43,200 frames x 20
// chemicals) with the whole run in the window into a 1200 x 800 image: a repaint as blinking
// makes every 250 ms.
#include "views/history/concentration_history_view.h"

#include "tests/support-qt/fake_data_document.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
constexpr int kFrames = 43200;
constexpr int kChemicals = 20;

CFakeDataDocument& Document()
{
    static CFakeDataDocument* document = [] {
        auto* d = new CFakeDataDocument;
        std::vector<CFakeChemical> chemicals;
        std::vector<std::string> names;
        for (int i = 0; i < kChemicals; ++i) {
            names.push_back("Gas" + std::to_string(i));
            chemicals.push_back({names.back(), 1.0, 0.1, 0, 0, 0, 30.0f});
        }
        d->SetChemicals(chemicals);
        d->History().RemoveAll();
        for (int f = 1; f <= kFrames; ++f)
            for (int i = 0; i < kChemicals; ++i) {
                // A daily cycle with noise-like ripple; every chemical now and then below its limit.
                const double c = (i + 1) * (1.0 + std::sin(f / 1440.0 * 6.2832 + i)) + 0.3 * std::sin(f * 0.7 + i);
                d->History().AddFrameResult(names[static_cast<size_t>(i)], f, 1700000000 + 60 * f, 1, 30.0f, 0.5f,
                                            CConcentrationHistoryChemicalInformation(c, 0.1, 0.2 * (i + 1), 0));
            }
        d->GetDisplayedChemicals(kHistoryGraphDisplay) = names;
        d->SetCurrentFrame(kFrames / 2);
        return d;
    }();
    return *document;
}

// The view with the whole run in its window.
void Prepare(CConcentrationHistoryView& view, CConcentrationHistoryGraphToolBar& bar, QImage& image)
{
    view.SetHistoryGraphToolBar(&bar);
    view.SetDocument(&Document());
    view.OnInitialUpdate();
    view.resize(1200, 800);
    {
        QPainter painter(&image);
        view.DrawContents(painter);
    }
    for (int i = 0; i < 1000; ++i) {
        CCommandUi ui;
        view.UpdateCommandUi(ID_CONTRACT_HORIZONTALLY, ui);
        if (!ui.enabled) break;
        view.HandleCommand(ID_CONTRACT_HORIZONTALLY);
    }
}

// A repaint with the data unchanged, as blinking makes every 250 ms.
void BM_HistoryGraphWholeMonth(benchmark::State& state)
{
    BenchApplication();
    CConcentrationHistoryGraphToolBar bar;
    CConcentrationHistoryView view;
    QImage image(1200, 800, QImage::Format_RGB32);
    Prepare(view, bar, image);
    for (auto _ : state) {
        QPainter painter(&image);
        view.DrawContents(painter);
    }
    state.counters["frames_shown"] = view.GetLastFrame() - view.GetFirstFrame() + 1;
}
BENCHMARK(BM_HistoryGraphWholeMonth)->Unit(benchmark::kMillisecond);

// A drawing after the document's update notice (a new frame): the history is read again.
void BM_HistoryGraphWholeMonthAfterUpdate(benchmark::State& state)
{
    BenchApplication();
    CConcentrationHistoryGraphToolBar bar;
    CConcentrationHistoryView view;
    QImage image(1200, 800, QImage::Format_RGB32);
    Prepare(view, bar, image);
    for (auto _ : state) {
        view.OnUpdate(nullptr, EUpdateHint::kFullRefresh);
        QPainter painter(&image);
        view.DrawContents(painter);
    }
}
BENCHMARK(BM_HistoryGraphWholeMonthAfterUpdate)->Unit(benchmark::kMillisecond);
} // namespace
