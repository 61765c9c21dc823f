// Drawing a 32768-point curve with its axes and labels into a 1200 x 800 image, once with the
// window's Y range already known (a repaint) and once after a scale command (the range read from
// the data again).
#include "plotting/graph/line_graphics.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {
class CBenchPlot : public CLineGraphics {
public:
    explicit CBenchPlot(int n) : m_values(static_cast<size_t>(n))
    {
        for (int i = 0; i < n; ++i)
            m_values[static_cast<size_t>(i)] =
                std::sin(i * 0.031) * std::exp(-std::fabs(i - n / 2.0) / (n / 8.0)) + 0.02 * std::sin(i * 2.3);
        SetPointCount(static_cast<unsigned>(n));
    }
    void DrawContents(QPainter& painter) override
    {
        if (!IsWindowSet()) ShowAllPoints();
        DrawCurrentGraph(painter);
    }
    bool HasData() override { return true; }
    double GetY(int index, int) override { return m_values[static_cast<size_t>(index)]; }
    QString GetYAxisTitle() override { return "Signal"; }
    QString GetXAxisTitle() override { return "Point"; }

private:
    std::vector<double> m_values;
};

void Draw(benchmark::State& state, bool rescan)
{
    BenchApplication();
    CBenchPlot plot(32768);
    QImage image(1200, 800, QImage::Format_RGB32);
    {
        QPainter warm(&image);
        plot.DrawContents(warm);
    }
    for (auto _ : state) {
        if (rescan) plot.ComputeYRange(true);
        image.fill(Qt::white);
        QPainter painter(&image);
        plot.DrawContents(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["y_range_scans"] = plot.GetYRangeScanCount();
}

void BM_Repaint32768Points(benchmark::State& state) { Draw(state, false); }
void BM_DrawAfterRescan32768Points(benchmark::State& state) { Draw(state, true); }
} // namespace

BENCHMARK(BM_Repaint32768Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAfterRescan32768Points)->Unit(benchmark::kMillisecond);
