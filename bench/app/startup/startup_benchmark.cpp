// Start-up to the shown main window: the application object, command line, splash, main frame
// with menus, tool bar and status bar, the status log, the desktop registration check and the
// service connections (connected stand-ins, so that no box waits for a click), then the window
// shown and painted. Run with QT_QPA_PLATFORM=offscreen.
#include "devices/dispatch/dispatch_factory.h"
#include "app/shell/kav_app.h"
#include "app/shell/main_frame.h"
#include "platform/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
class ConnectedDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string& version) override
    {
        version = "1.0";
        return true;
    }
};

// An FTIR server that is always there and answers nothing else; no other server is there.
class ConnectedFtir : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        return std::make_unique<CIdleFtir>();
    }

private:
    class CIdleFtir : public CFtirDeviceDispatch {
    public:
        bool IsAllocated(short) override { return false; }
        short Allocate(short) override { return 0; }
        short Deallocate(short) override { return 0; }
        short StartCollection(short, bool, bool, short, int32_t, short) override { return 0; }
        short StopCollection(short) override { return 0; }
        short SetNotifyWindow(short, int32_t) override { return 0; }
        short GetAllocationId() override { return 1; }
        int32_t GetFullScaleCount(short) override { return 262144; }
        float GetFullScaleVoltage(short) override { return 10.0f; }
        double GetLaserWavenumber() override { return 15798.0; }
        short GetVersionMajor() override { return 1; }
        short GetVersionMinor() override { return 0; }
        short GetVersionRevision() override { return 0; }
        int32_t GetTimeoutCalibrationLoopCount() override { return 0; }
        int32_t GetTimeoutStartScanLoopCount() override { return 0; }
        int32_t GetLastTimeoutDelayCount() override { return 0; }
        int32_t GetLastTimeoutMaximumDelayCount() override { return 0; }
        double GetHardwareGain(short) override { return 1.0; }
    };
};

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "app_startup_benchmark";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_StartUpToShownWindow(benchmark::State& state)
{
    Application();
    QTemporaryDir sandbox;
    const std::string dir = sandbox.path().toStdString();
    for (const char* sub : {"config", "data", "machine"}) QDir().mkpath(QString::fromStdString(dir + "/" + sub));
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("SORVANE_MACHINE_CONFIG", (dir + "/machine").c_str(), 1);
    ResetSettingsStores();
    const QString keep = QDir::currentPath();
    const std::vector<std::string> arguments = {"-StartIn:" + dir};
    ConnectedFtir ftir;
    CScopedDispatchFactory scopedFtir(ftir);

    for (auto _ : state) {
        CServiceSeams seams;
        seams.chemicalDatabase = std::make_unique<ConnectedDatabase>();
        auto app = std::make_unique<CKavApp>(std::move(seams));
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
