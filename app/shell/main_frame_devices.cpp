// The main frame's side of the site devices: the Device Configuration sheet, the advanced
// system configuration and the DCS setup.

#include "app/shell/main_frame.h"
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

#include <QApplication>
#include <QDockWidget>
#include <QStyle>

#include <cstdio>

// --- the device status windows -------------------------------------------------------------------

void CMainFrame::RefreshPositionerStatusWindow()
{
    m_deviceStatusWindows->Refresh(CDeviceStatusWindows::kPositioner, false);
}

void CMainFrame::RefreshLiquidNitrogenStatusWindow()
{
    m_deviceStatusWindows->Refresh(CDeviceStatusWindows::kLiquidNitrogen, false);
}

// --- the hardware states band ----------------------------------------------------------------------

void CMainFrame::CreateHardwareStatesWindow()
{
    m_hardwareStatesDock = new QDockWidget(this);
    m_hardwareStatesDock->setObjectName("HardwareStatesDock");
    // An empty widget replaces the title bar, and with no dock features set the user cannot move,
    // float or close the band.
    m_hardwareStatesDock->setTitleBarWidget(new QWidget(m_hardwareStatesDock));
    m_hardwareStatesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The current machine is passed as a getter, so each call returns the value of that moment; a
    // choice made in the band comes back through SetRemoteMachineName.
    m_wndHardwareStates = new CHardwareStatesWindow(
        m_remoteViews, [this] { return m_strCurrentMachine; }, [this](const std::string& key) { SetRemoteMachineName(key); },
        m_hardwareStatesDock);
    m_wndHardwareStates->Create();
    m_hardwareStatesDock->setWidget(m_wndHardwareStates);
    addDockWidget(Qt::LeftDockWidgetArea, m_hardwareStatesDock);
    // The band sits inside the dock, so it asks for showing or hiding by signal and the dock as a
    // whole follows.
    connect(m_wndHardwareStates, &CHardwareStatesWindow::VisibilityWanted, m_hardwareStatesDock, &QDockWidget::setVisible);
    // Comes after the connection, so a visibility request made during this first layout already
    // reaches the dock.
    m_wndHardwareStates->UpdateLayout();
    // Remote viewing changes the stations the band shows and, from its dialog, its layout.
    m_updateHardwareStates = [this] {
        if (m_wndHardwareStates) m_wndHardwareStates->UpdateStates();
    };
    m_setHardwareButtonLayout = [this](int layout) {
        if (m_wndHardwareStates) m_wndHardwareStates->SetButtonLayout(layout);
    };
}

// --- configuration -------------------------------------------------------------------------------

void CMainFrame::OnDeviceConfiguration()
{
    // Lives until the end of the method, because it makes the pages and is also told the result
    // once the sheet is gone.
    CDeviceConfigurationPages devicePages(m_HardwareState);
    // The FTIR page comes first, followed by the device pages in the order CreatePages returns
    // them.
    std::vector<CDevicePropertyPage*> pages{m_FtirConfiguration->CreateConfigurationPage(m_station->GetFtirDispatch())};
    for (CDevicePropertyPage* page : devicePages.CreatePages())
        pages.push_back(page);
    int result = IDCANCEL;
    {
        // The inner scope destroys the sheet before either EndConfiguration runs; result is
        // declared outside it to survive.
        CDeviceConfigurationSheet sheet(pages, this);
        // A set runner takes the place of the modal exec and its return value is used as it is;
        // the exec result is translated to IDOK or IDCANCEL.
        result = m_sheetRunner ? m_sheetRunner(sheet) : (sheet.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
        sheet.ReleasePages();
    }
    // Both owners are told the result after a cancel too, not only after OK.
    m_FtirConfiguration->EndConfiguration(result);
    devicePages.EndConfiguration(result);
}

void CMainFrame::OnAdvancedSystemConfiguration()
{
    CFtirRawScanAcceptanceParameters acceptance;
    acceptance.ReadProfile();
    // Default-constructed and never read from the profile, so it holds the built-in values beside
    // the stored ones.
    const CFtirRawScanAcceptanceParameters acceptanceDefaults;
    CLiquidNitrogenFillCycleParameters fillCycle;
    fillCycle.Load();
    const CLiquidNitrogenFillCycleParameters fillCycleDefaults;
    CAdvancedSystemConfigurationDialog dialog(fillCycle, fillCycleDefaults, acceptance, acceptanceDefaults, this);
    const int result = m_sheetRunner ? m_sheetRunner(dialog) : (dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
    // Any result but IDOK leaves both stored parameter sets as they were.
    if (result != IDOK)
        return;
    dialog.GetFillCycleParameters().Save();
    dialog.GetAcceptanceParameters().WriteProfile();
}

bool CMainFrame::IsDcsSetupEnabled()
{
    const CKavDoc* document = GetActiveDocument();
    if (!document || document->GetDocumentKind() != kProcessingDocument || !document->IsCollectingFromFtir())
        return false;
    // Missing hardware disables the setup only when the analog signal is attached: no site devices
    // gives true, unattached gives true, attached without DCS hardware gives false.
    return !m_station->GetSiteDevices() || !m_station->GetSiteDevices()->GetAnalogSignal().IsAttached() ||
           m_station->GetSiteDevices()->GetAnalogSignal().IsDcsHardwarePresent();
}

void CMainFrame::OnSetupDcs()
{
    // IsDcsSetupEnabled can be true without site devices, so the pointer is tested again here; the
    // command then ends without a dialog.
    if (m_station->GetSiteDevices())
        RunDcsSetup(m_station->GetSiteDevices()->GetAnalogSignal(), m_station->CollectDetectedChemicalNames(), this);
}
