// A live frame's status messages on the main window's status bar: each message given, then
// painted by a pass of the event loop. The message pane as the program shows it (the usual
// style: a kept layout, its own background), and as the label paints itself (the same style
// passed through a proxy: laid out at every paint, the bar and the window painted under it).
#include "app/shell/main_frame_status_bar.h"
#include "app/shell/remote_view_collection.h"
#include "bench/support/bench_application.h"

#include <QLabel>
#include <QMainWindow>
#include <QProxyStyle>
#include <QStyleFactory>

#include <benchmark/benchmark.h>

namespace {
class CNoMachines : public IStatusBarMachineSource {
public:
    CHardwareState& GetCurrentMachineState() override { return m_state; }
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return m_stations; }

private:
    CHardwareState m_state;
    CRemoteViewCollection m_stations;
};

void BM_FrameOfStatusMessages(benchmark::State& state)
{
    BenchApplication();
    CNoMachines machines;
    QMainWindow window;
    auto* bar = new CMainFrameStatusBar(&window);
    bar->Create(&window, &machines);
    window.setStatusBar(bar);
    window.resize(1200, 600);
    window.show();
    auto* message = bar->findChild<QLabel*>("MessagePane");
    QProxyStyle passing(QStyleFactory::create(QStringLiteral("Fusion")));
    if (state.range(0) == 1) message->setStyle(&passing);
    QCoreApplication::processEvents();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const QString texts[] = {
            QStringLiteral("Starting data collection for frame %1 ...").arg(frame),
            QStringLiteral("Starting weather data collection for 1 seconds"),
            QStringLiteral("Data collection started"),
            QStringLiteral("Data collection complete"),
            QStringLiteral("Processing started for frame %1").arg(frame),
            QStringLiteral("No errors detected in concentration determination algorithms"),
            QStringLiteral("No errors detected in results processing algorithms"),
            QStringLiteral("Detector dewar: 13.98 % full, losing 0.30 %/hour"),
            QStringLiteral("Supply dewar: 90.00 % full, losing 0.00 %/hour"),
        };
        for (const QString& text : texts) {
            bar->SetMessageText(text);
            QCoreApplication::processEvents();
        }
    }
    state.SetLabel(state.range(0) == 0 ? "usual style" : "label's own paint");
}
BENCHMARK(BM_FrameOfStatusMessages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
