// Start-up to the shown main window: the application object, command line, splash, main frame
// with menus, tool bar and status bar, the status log, the desktop registration check and the
// service connections (connected stand-ins, so that no box waits for a click), then the window
// shown and painted. Run with QT_QPA_PLATFORM=offscreen.
#include "app/shell/kav_app.h"
#include "app/shell/main_frame.h"
#include "platform/settings_store.h"
#include "bench/support/bench_application.h"
#include "tests/app/main/application_ui.h"
#include "tests/app/main/quiet_services.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
void BM_StartUpToShownWindow(benchmark::State& state)
{
    BenchApplication();
    QTemporaryDir sandbox;
    const std::string dir = sandbox.path().toStdString();
    for (const char* sub : {"config", "data", "machine"}) QDir().mkpath(QString::fromStdString(dir + "/" + sub));
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("SORVANE_MACHINE_CONFIG", (dir + "/machine").c_str(), 1);
    ResetSettingsStores();
    const QString keep = QDir::currentPath();
    const std::vector<std::string> arguments = {"-StartIn:" + dir};

    for (auto _ : state) {
        CUiServices ui(ApplicationUiParts());
        auto app = std::make_unique<CKavApp>(ui, QuietServices());
        if (!app->InitInstance(arguments)) state.SkipWithError("start-up failed");
        QCoreApplication::processEvents(); // the window is shown and painted
        benchmark::DoNotOptimize(app->GetMainFrame()->isVisible());
        state.PauseTiming();
        app->GetMainFrame()->close();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    QDir::setCurrent(keep);
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
