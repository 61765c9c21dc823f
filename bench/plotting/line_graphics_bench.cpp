// Drawing a 32768-point curve with its axes and labels into a 1200 x 800 image: with the
// window's Y range already known (a repaint), after a scale command (the range read from the
// data again) and after the view is told of new data. Beside them the anchor: the same values
// into the same plot area by a plain per-column minimum and maximum, one vertical line a column
// (joined to the column before), with no axes or text, the least a drawing of more points than
// pixels can cost.
#include "plotting/graph/line_graphics.h"
#include "bench/support/bench_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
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
    CCurveSamples GetCurveSamples(int) override { return {m_values.data(), nullptr}; }
    const std::vector<double>& Values() const { return m_values; }

private:
    std::vector<double> m_values;
};

// A repaint of what was drawn, a draw after the Y range is read again, and a draw of new data
// (the view told its data changed, as with each frame).
enum class EDraw { Repaint, Rescan, NewData };

void Draw(benchmark::State& state, EDraw draw)
{
    BenchApplication();
    CBenchPlot plot(32768);
    QImage image(1200, 800, QImage::Format_RGB32);
    {
        QPainter warm(&image);
        plot.DrawContents(warm);
    }
    for (auto _ : state) {
        if (draw == EDraw::Rescan) plot.ComputeYRange(true);
        if (draw == EDraw::NewData) plot.InvalidatePlot();
        image.fill(Qt::white);
        QPainter painter(&image);
        plot.DrawContents(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["y_range_scans"] = plot.GetYRangeScanCount();
}

void BM_Repaint32768Points(benchmark::State& state) { Draw(state, EDraw::Repaint); }
void BM_DrawAfterRescan32768Points(benchmark::State& state) { Draw(state, EDraw::Rescan); }
void BM_DrawNewData32768Points(benchmark::State& state) { Draw(state, EDraw::NewData); }

void BM_ColumnMinMaxAnchor32768Points(benchmark::State& state)
{
    BenchApplication();
    CBenchPlot plot(32768);
    QImage image(1200, 800, QImage::Format_RGB32);
    {
        QPainter warm(&image);
        plot.DrawContents(warm);
    }
    // The plot area and the range the view drew with.
    const CPlotLayout l = plot.GetLayout();
    const std::vector<double>& values = plot.Values();
    const double top = plot.GetTop(), bottom = plot.GetBottom();
    const double toColumn = static_cast<double>(l.width) / static_cast<double>(values.size() - 1);
    const double toPixel = l.height / (top - bottom);
    std::vector<int> low(static_cast<size_t>(l.width) + 1), high(low.size()), last(low.size());
    std::vector<QLine> lines(low.size());
    for (auto _ : state) {
        image.fill(Qt::white);
        std::fill(low.begin(), low.end(), INT_MAX);
        std::fill(high.begin(), high.end(), INT_MIN);
        for (size_t i = 0; i < values.size(); ++i) {
            const auto c = static_cast<size_t>(static_cast<double>(i) * toColumn);
            const int y = static_cast<int>(l.y0 - (values[i] - bottom) * toPixel);
            low[c] = std::min(low[c], y);
            high[c] = std::max(high[c], y);
            last[c] = y;
        }
        size_t n = 0;
        int previous = INT_MIN;
        for (size_t c = 0; c < low.size(); ++c) {
            if (low[c] > high[c]) continue;
            const int from = previous == INT_MIN ? low[c] : std::min(low[c], previous);
            const int to = previous == INT_MIN ? high[c] : std::max(high[c], previous);
            lines[n++] = QLine(l.x0 + static_cast<int>(c), from, l.x0 + static_cast<int>(c), to);
            previous = last[c];
        }
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        painter.drawLines(lines.data(), static_cast<int>(n));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["columns"] = static_cast<double>(l.width + 1);
}
} // namespace

BENCHMARK(BM_Repaint32768Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAfterRescan32768Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawNewData32768Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnMinMaxAnchor32768Points)->Unit(benchmark::kMillisecond);
