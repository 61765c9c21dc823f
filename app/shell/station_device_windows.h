#pragma once
// The devices in the main window: the machine whose devices show (the local one or a followed
// station), its status bar indicators, the "Positioner" and "LN2 Status" windows, the hardware
// states band at the left, and the device configuration: Options > Device Configuration...,
// Options > Advanced System Configuration... and Setup > Distributed Control System....

#include "app/shell/main_frame_status_bar.h"
#include "devices/site/device_displays.h"
#include "devices/site/device_services.h"
#include "devices/site/hardware_state.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class CDeviceStatusWindows;
class CFtirEcotConfiguration;
class CHardwareStatesWindow;
class CMainFrame;
class CRemoteViewCollection;
class CStation;
class QDialog;
class QDockWidget;

// The local machine's devices are made here, handed these windows as their displays and as
// their listener (their status lines go to the status bar and the log, their alerts to a box),
// and the clock given.
class CStationDeviceWindows : public QObject,
                              public IStatusBarMachineSource,
                              public IDeviceDisplays,
                              public IDeviceListener {
public:
    CStationDeviceWindows(CMainFrame& frame, CStation& station, CRemoteViewCollection& remoteViews,
                          IDeviceClock* deviceClock = nullptr);
    ~CStationDeviceWindows() override;

    // The state of the machine whose devices show: a followed station's while one is chosen and
    // attached, else the first attached one, else the local machine's.
    CHardwareState& GetCurrentMachineState() override;
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return m_remoteViews; }
    void SetRemoteMachineName(const std::string& key);
    // The devices' displays: the status bar's indicators and the "Positioner" and "LN2 Status"
    // windows, whose refresh shows the new texts while the window's "Visible" setting is on
    // (Window > Positioner and Window > Liquid Nitrogen Controller show them always).
    void RefreshDeviceIndicator(int kind) override;
    void RefreshPositionerStatusWindow() override;
    void RefreshLiquidNitrogenStatusWindow() override;
    // The devices' own refreshes reach the windows between these (from the main frame's
    // making until it goes).
    void StartDisplays() { m_devicesDisplays.m_on = true; }
    void StopDisplays() { m_devicesDisplays.m_on = false; }
    // What the devices tell the user.
    void StatusLine(const std::string& text, bool log) override;
    void Alert(const std::string& text) override;
    CDeviceStatusWindows& GetDeviceStatusWindows() const { return *m_deviceStatusWindows; }
    // The hardware states band at the left, in a dock of its own.
    void CreateHardwareStatesWindow();
    CHardwareStatesWindow* GetHardwareStatesWindow() const { return m_wndHardwareStates; }
    QDockWidget* GetHardwareStatesDock() const { return m_hardwareStatesDock; }

    // The FTIR server's configuration (launch, path, its configuration page), read when the
    // window is made.
    void CreateFtirConfiguration();
    CFtirEcotConfiguration& GetFtirConfiguration() { return *m_FtirConfiguration; }
    // Options > Device Configuration...: the FTIR page, then the local machine's device pages;
    // each ends with the sheet's result (Cancel writes nothing). The sheet runs through the
    // runner, which tests replace (it returns 1 for OK, 2 for Cancel).
    void OnDeviceConfiguration();
    using SheetRunner = std::function<int(QDialog& sheet)>;
    void SetSheetRunner(SheetRunner runner) { m_sheetRunner = std::move(runner); }
    // Options > Advanced System Configuration...: the raw-scan acceptance and fill-cycle values.
    void OnAdvancedSystemConfiguration();
    // Setup > Distributed Control System...
    void OnSetupDcs();
    bool IsDcsSetupEnabled();

private:
    // What the devices refresh: these windows, while they are there.
    struct CDevicesDisplays : IDeviceDisplays {
        explicit CDevicesDisplays(CStationDeviceWindows& windows) : m_windows(windows) {}
        void RefreshDeviceIndicator(int kind) override;
        void RefreshPositionerStatusWindow() override;
        void RefreshLiquidNitrogenStatusWindow() override;
        CStationDeviceWindows& m_windows;
        bool m_on = false;
    };
    CDevicesDisplays m_devicesDisplays{*this};

public:
    // The local machine's devices.
    CHardwareState m_HardwareState;
    std::string m_strCurrentMachine;
    const std::string m_strLocalMachine;

private:
    CMainFrame& m_frame;
    CStation* m_station;
    CRemoteViewCollection& m_remoteViews;
    std::unique_ptr<CDeviceStatusWindows> m_deviceStatusWindows;
    CHardwareStatesWindow* m_wndHardwareStates = nullptr;
    QDockWidget* m_hardwareStatesDock = nullptr;
    std::unique_ptr<CFtirEcotConfiguration> m_FtirConfiguration;
    SheetRunner m_sheetRunner;
};
