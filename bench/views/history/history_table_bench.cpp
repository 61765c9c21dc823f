// The concentration history table of a month of one-minute frames (43,200 frames x 20
// chemicals) painted at frame 21,600 into a 1200 x 800 image.
#include "views/history/concentration_history_text_view.h"

#include "tests/support-qt/fake_data_document.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
CFakeDataDocument& TableDocument()
{
    // Filled on the first call and kept until the process ends, so the 864,000 insertions (43,200
    // x 20) are paid once and not at each run of the benchmark function.
    static CFakeDataDocument* document = [] {
        auto* d = new CFakeDataDocument;
        std::vector<CFakeChemical> chemicals;
        std::vector<std::string> names;
        for (int i = 0; i < 20; ++i) {
            names.push_back("Gas" + std::to_string(i));
            chemicals.push_back({names.back(), 1.0, 0.1, 0, 0, 0, 30.0f});
        }
        d->SetChemicals(chemicals);
        d->History().RemoveAll();
        for (int f = 1; f <= 43200; ++f)
            for (int i = 0; i < 20; ++i)
                d->History().AddFrameResult(names[static_cast<size_t>(i)], f, 1700000000 + 60 * f, 1, 30.0f, 0.5f,
                                            CConcentrationHistoryChemicalInformation(1.0 + std::sin(f * 0.01 + i), 0.1,
                                                                                     0.5, 0));
        d->GetDisplayedChemicals(kHistoryTableDisplay) = names;
        return d;
    }();
    return *document;
}

void BM_HistoryTableAtFrame21600(benchmark::State& state)
{
    BenchApplication();
    CConcentrationHistoryTextView view;
    view.SetDocument(&TableDocument());
    view.OnInitialUpdate();
    view.resize(1200, 800);
    QImage image(1200, 800, QImage::Format_RGB32);
    {
        // The first paint runs untimed, so work done only once stays out of the figure. The braces
        // end this painter before the loop opens another on the same image, since an image takes
        // one active painter at a time.
        QPainter painter(&image);
        view.DrawContents(painter);
    }
    // Half the scroll range puts the window near the middle of the table: frame 21,600 of 43,200.
    view.ScrollBy(Qt::Vertical, QAbstractSlider::SliderMove,
                  CConcentrationUnitsFontLargeScrollView::kScrollRange / 2);
    for (auto _ : state) {
        QPainter painter(&image);
        view.DrawContents(painter);
    }
    const QFontMetrics fm(view.GetScreenTextFont());
    // Scroll offset over line height gives the row at the top; the max keeps a zero height from
    // dividing.
    state.counters["first_row"] = view.GetPosition().y() / std::max(1, fm.height());
}
BENCHMARK(BM_HistoryTableAtFrame21600)->Unit(benchmark::kMillisecond);
} // namespace
