// The devices in the main window (see station_device_windows.h).

#include "app/shell/station_device_windows.h"

#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/remote_viewing.h"
#include "app/station/station.h"

#include "app/document/kav_doc.h"
#include "app/document/live/station_site_devices.h"
#include "app/shell/device_status_windows.h"
#include "app/shell/hardware_states_window.h"
#include "core/interferogram/raw_scan_acceptance_parameters.h"
#include "core/util/string_printf.h"
#include "devices/site/device.h"
#include "devices/site/device_clock.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/ln2_fill_cycle_parameters.h"
#include "devices/site/positioner.h"
#include "devices/ui/advanced_system_configuration_dialog.h"
#include "devices/ui/dcs_dialog.h"
#include "devices/ui/device_configuration_pages.h"
#include "devices/ui/device_configuration_sheet.h"
#include "devices/ui/ftir_configuration_page.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/dialog_ids.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <QApplication>
#include <QDockWidget>
#include <QStyle>
#include <QTimer>

#include <cstdio>

// Both machine names start equal, so the local devices are current until another station is
// chosen. The status windows receive functions rather than a fixed state, so each refresh asks
// anew which machine is current.
CStationDeviceWindows::CStationDeviceWindows(CMainFrame& frame, CStation& station, CRemoteViewCollection& remoteViews,
                                             IDeviceClock* deviceClock)
    : m_HardwareState(station.GetDispatchFactory(), CDeviceServices{&m_devicesDisplays, this, deviceClock, &frame.UiServices().ProgressDisplay()}), m_strCurrentMachine("LocalMachine"),
      m_strLocalMachine("LocalMachine"), m_frame(frame), m_station(&station),
      m_remoteViews(remoteViews),
      m_deviceStatusWindows(std::make_unique<CDeviceStatusWindows>(
          frame, [this]() -> CHardwareState& { return GetCurrentMachineState(); },
          [this] { return m_station->GetCurrentTime(); }))
{
    // The windows arranged over the document area are arranged again when the corner the
    // status windows take comes, goes or changes its size, so that none lies under them; after
    // the placing is done.
    connect(m_deviceStatusWindows.get(), &CDeviceStatusWindows::CornerResized, this, [this] {
        QTimer::singleShot(0, this, [this] { m_frame.Documents().OnArrangeCommand(ID_WINDOW_ARRANGE_ALL); });
    });
}

// The devices go after the windows (members in reverse order): a fill stopped on the way
// refreshes nothing.
CStationDeviceWindows::~CStationDeviceWindows() { StopDisplays(); }

void CStationDeviceWindows::CDevicesDisplays::RefreshDeviceIndicator(int kind)
{
    // The devices refresh their displays through this object and not directly. While m_on is false
    // a call ends here without touching m_windows, which matters during destruction, when the
    // windows go before the devices. The two methods below follow the same rule.
    if (m_on) m_windows.RefreshDeviceIndicator(kind);
}

void CStationDeviceWindows::CDevicesDisplays::RefreshPositionerStatusWindow()
{
    if (m_on) m_windows.RefreshPositionerStatusWindow();
}

void CStationDeviceWindows::CDevicesDisplays::RefreshLiquidNitrogenStatusWindow()
{
    if (m_on) m_windows.RefreshLiquidNitrogenStatusWindow();
}

void CStationDeviceWindows::StatusLine(const std::string& text, bool log) { ShowStatusMessage(text, log); }

void CStationDeviceWindows::Alert(const std::string& text) { ShowMessage(text); }

// Must run before OnDeviceConfiguration, which uses the object without testing for null.
void CStationDeviceWindows::CreateFtirConfiguration() { m_FtirConfiguration = std::make_unique<CFtirEcotConfiguration>(); }

// --- the device status windows -------------------------------------------------------------------

void CStationDeviceWindows::RefreshPositionerStatusWindow()
{
    m_deviceStatusWindows->Refresh(CDeviceStatusWindows::kPositioner, false);
}

void CStationDeviceWindows::RefreshLiquidNitrogenStatusWindow()
{
    m_deviceStatusWindows->Refresh(CDeviceStatusWindows::kLiquidNitrogen, false);
}

// --- the hardware states band ----------------------------------------------------------------------

void CStationDeviceWindows::CreateHardwareStatesWindow()
{
    m_hardwareStatesDock = new QDockWidget(&m_frame);
    // QMainWindow identifies docks by object name when it saves and restores its layout, so
    // changing this name loses the saved place.
    m_hardwareStatesDock->setObjectName("HardwareStatesDock");
    // An empty widget replaces the standard title bar; with no dock features set either, the user
    // cannot move, float or close the band.
    m_hardwareStatesDock->setTitleBarWidget(new QWidget(m_hardwareStatesDock));
    m_hardwareStatesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_wndHardwareStates = new CHardwareStatesWindow(
        m_remoteViews, [this] { return m_strCurrentMachine; }, [this](const std::string& key) { SetRemoteMachineName(key); },
        m_hardwareStatesDock);
    m_wndHardwareStates->Create();
    m_hardwareStatesDock->setWidget(m_wndHardwareStates);
    m_frame.addDockWidget(Qt::LeftDockWidgetArea, m_hardwareStatesDock);
    // Shows or hides the whole dock, since hiding only the inner window would leave an empty dock
    // behind. The connection is made before the UpdateLayout call below, so a visibility wish
    // raised there is not lost.
    connect(m_wndHardwareStates, &CHardwareStatesWindow::VisibilityWanted, m_hardwareStatesDock, &QDockWidget::setVisible);
    m_wndHardwareStates->UpdateLayout();
    // Remote viewing changes the stations the band shows and, from its dialog, its layout.
    m_frame.RemoteViewing().m_updateHardwareStates = [this] {
        if (m_wndHardwareStates) m_wndHardwareStates->UpdateStates();
    };
    m_frame.RemoteViewing().m_setHardwareButtonLayout = [this](int layout) {
        if (m_wndHardwareStates) m_wndHardwareStates->SetButtonLayout(layout);
    };
}

// --- configuration -------------------------------------------------------------------------------

void CStationDeviceWindows::OnDeviceConfiguration()
{
    CDeviceConfigurationPages devicePages(m_HardwareState);
    // The FTIR page comes first and the device pages follow in the order CreatePages returns them.
    std::vector<CDevicePropertyPage*> pages{m_FtirConfiguration->CreateConfigurationPage(m_station->GetFtirDispatch())};
    for (CDevicePropertyPage* page : devicePages.CreatePages())
        pages.push_back(page);
    // The result starts as cancel and outlives the inner block. That block destroys the sheet
    // before the EndConfiguration calls, and ReleasePages comes first so that the pages do not go
    // with the sheet.
    int result = IDCANCEL;
    {
        CDeviceConfigurationSheet sheet(pages, &m_frame);
        // A runner, when set, takes the place of the modal dialog and supplies the result itself;
        // otherwise the Qt result is translated to IDOK or IDCANCEL.
        result = m_sheetRunner ? m_sheetRunner(sheet) : (sheet.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
        sheet.ReleasePages();
    }
    // Both owners of pages are told the result even on cancel, so each can finish with the pages
    // it created.
    m_FtirConfiguration->EndConfiguration(result);
    devicePages.EndConfiguration(result);
}

void CStationDeviceWindows::OnAdvancedSystemConfiguration()
{
    CFtirRawScanAcceptanceParameters acceptance;
    acceptance.ReadProfile();
    // An object that is never loaded holds the built-in values, so the dialog receives the stored
    // settings and the defaults side by side.
    const CFtirRawScanAcceptanceParameters acceptanceDefaults;
    CLiquidNitrogenFillCycleParameters fillCycle;
    fillCycle.Load();
    const CLiquidNitrogenFillCycleParameters fillCycleDefaults;
    CAdvancedSystemConfigurationDialog dialog(fillCycle, fillCycleDefaults, acceptance, acceptanceDefaults, &m_frame);
    const int result = m_sheetRunner ? m_sheetRunner(dialog) : (dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
    if (result != IDOK)
        return;
    // The edited values are read back from the dialog; the local objects still hold what was
    // loaded. On cancel neither set is stored.
    dialog.GetFillCycleParameters().Save();
    dialog.GetAcceptanceParameters().WriteProfile();
}

bool CStationDeviceWindows::IsDcsSetupEnabled()
{
    const CKavDoc* document = m_frame.Documents().GetActiveDocument();
    // Setup needs an active processing document that is collecting from the FTIR; the tests run in
    // this order so that a missing document is never dereferenced.
    if (!document || document->Reads().GetDocumentKind() != kProcessingDocument ||
        !document->Reads().IsCollectingFromFtir())
        return false;
    // The hardware rules the command out only when an attached analog signal reports that no DCS
    // hardware is present. With no site devices, or with the signal not attached, the command
    // stays enabled.
    return !m_station->GetSiteDevices() || !m_station->GetSiteDevices()->GetAnalogSignal().IsAttached() ||
           m_station->GetSiteDevices()->GetAnalogSignal().IsDcsHardwarePresent();
}

void CStationDeviceWindows::OnSetupDcs()
{
    if (m_station->GetSiteDevices())
        RunDcsSetup(m_station->GetSiteDevices()->GetAnalogSignal(), m_station->CollectDetectedChemicalNames(), &m_frame);
}

void CStationDeviceWindows::RefreshDeviceIndicator(int kind)
{
    // A device can report before the frame has a status bar or after it has lost it, so the call
    // is then dropped.
    if (m_frame.GetStatusBar()) m_frame.GetStatusBar()->RefreshDeviceIndicator(kind);
}

CHardwareState& CStationDeviceWindows::GetCurrentMachineState()
{
    // The local machine is answered at once. For a remote one, its own state is used while it is
    // attached; otherwise the first attached station in the collection takes over.
    if (m_strCurrentMachine != m_strLocalMachine) {
        CRemoteViewEntry* entry = m_remoteViews.Lookup(m_strCurrentMachine);
        if (entry && entry->attached) return entry->hardwareState;
        for (const auto& station : m_remoteViews.Entries()) {
            if (!station->attached) continue;
            // This getter can therefore change the current machine. Switching refreshes the status
            // windows, which may call back in here; that inner call finds the new name attached
            // and returns, so the recursion ends.
            SetRemoteMachineName(station->key);
            return station->hardwareState;
        }
    }
    // When no remote station is attached, the local state stands in but the chosen name is kept,
    // so that station is current again once it attaches.
    return m_HardwareState;
}

void CStationDeviceWindows::SetRemoteMachineName(const std::string& key)
{
    // The name must be stored before the refreshes, because the status windows look up the current
    // machine while they redraw.
    m_strCurrentMachine = key;
    RefreshPositionerStatusWindow();
    RefreshLiquidNitrogenStatusWindow();
    if (m_frame.GetStatusBar()) m_frame.GetStatusBar()->update();
    m_frame.update();
}
