// The main frame's side of the site devices: the "Positioner" and "LN2 Status" windows, the
// Device Configuration sheet, the advanced system configuration and the DCS setup.

#include "app/shell/main_frame.h"

#include "app/document/kav_doc.h"
#include "app/document/live/station_site_devices.h"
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

namespace {

constexpr int kPositionerWindowOffset = 101;
constexpr int kLn2WindowOffset = 131;

} // namespace

// --- the status windows --------------------------------------------------------------------------

void CMainFrame::GetPositionerStatusTexts(const CPositioner& positioner, std::string& labels, std::string& values)
{
    labels = "Status: \nAzimuth: \nElevation: ";
    values = positioner.GetStatusText();
    const float azimuth = positioner.GetCurrentAzimuth();
    const float elevation = positioner.GetCurrentElevation();
    if (positioner.IsPositionKnown() && CPositioner::IsValidPositionerAngle(azimuth) &&
        CPositioner::IsValidPositionerAngle(elevation))
        values += StringPrintf("\n%.3f", azimuth) + StringPrintf("\n%.3f", elevation);
    else
        values += "\nN/A\nN/A";
}

void CMainFrame::GetLiquidNitrogenStatusTexts(const CLiquidNitrogenController& ln2, int64_t now, std::string& labels,
                                              std::string& values)
{
    labels = "Status: \nDetector dewar: \n  Level: \n  Loss rate: ";
    values = ln2.GetStatusText();
    const bool valid = ln2.AreReadingsValid();
    // The server gives loss rates per hour; the window shows them per day.
    if (valid)
        values += StringPrintf("\n\n%.2f %%", ln2.GetDetectorLevel()) +
                  StringPrintf("\n%.2f %%/day", ln2.GetDetectorLossRatePerDay());
    else
        values += "\n\nN/A\nN/A";
    if (ln2.IsProbe2ReportedValid() && ln2.IsProbe2Connected()) {
        labels += "\nSupply dewar: \n  Level: \n  Loss rate: ";
        if (valid) {
            const float supply = ln2.GetSupplyLevel();
            values += StringPrintf("\n\n%.2f %%", supply);
            if (supply < CLiquidNitrogenController::kEmptyLevel)
                values += " (EMPTY)";
            else if (supply < ln2.GetProbe2WarningLevel())
                values += " (LOW)";
            values += StringPrintf("\n%.2f %%/day", ln2.GetSupplyLossRatePerDay());
        } else {
            values += "\n\nN/A\nN/A";
        }
    }
    labels += "\nSuppressed until: ";
    values += ln2.GetSuppressionEnd() > now ? "\n" + FormatClockTime(ln2.GetSuppressionEnd()) : std::string("\nN/A");
}

void CMainFrame::ShowStatusWindow(CDataTipWindow*& window, const QString& title, int rightOffset, bool always)
{
    if (!window) {
        window = new CDataTipWindow();
        if (!window->Create(this, title, true, true, MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 225))) {
            delete window;
            window = nullptr;
            return;
        }
    }
    if (!always && CDataTipWindow::GetVisibleSetting(title) == 0)
        return;
    std::string labels, values;
    CHardwareState& machine = GetCurrentMachineState();
    if (window == m_wndPositionerStatus) {
        if (const CPositioner* positioner = machine.GetPositioner())
            GetPositionerStatusTexts(*positioner, labels, values);
    } else if (const CLiquidNitrogenController* ln2 = machine.GetLiquidNitrogenController()) {
        GetLiquidNitrogenStatusTexts(*ln2, m_clock(), labels, values);
    }
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    window->Show(topLeft.x() + width() - rightOffset, topLeft.y() + caption, QString::fromStdString(labels),
                 QString::fromStdString(values));
}

void CMainFrame::RefreshPositionerStatusWindow()
{
    ShowStatusWindow(m_wndPositionerStatus, QStringLiteral("Positioner"), kPositionerWindowOffset, false);
}

void CMainFrame::RefreshLiquidNitrogenStatusWindow()
{
    ShowStatusWindow(m_wndLn2Status, QStringLiteral("LN2 Status"), kLn2WindowOffset, false);
}

void CMainFrame::OnWindowPositioner()
{
    ShowStatusWindow(m_wndPositionerStatus, QStringLiteral("Positioner"), kPositionerWindowOffset, true);
}

void CMainFrame::OnWindowLiquidNitrogen()
{
    ShowStatusWindow(m_wndLn2Status, QStringLiteral("LN2 Status"), kLn2WindowOffset, true);
}

// --- the hardware states band ----------------------------------------------------------------------

void CMainFrame::CreateHardwareStatesWindow()
{
    m_hardwareStatesDock = new QDockWidget(this);
    m_hardwareStatesDock->setObjectName("HardwareStatesDock");
    m_hardwareStatesDock->setTitleBarWidget(new QWidget(m_hardwareStatesDock));
    m_hardwareStatesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_wndHardwareStates = new CHardwareStatesWindow(
        m_remoteViews, [this] { return m_strCurrentMachine; }, [this](const std::string& key) { SetRemoteMachineName(key); },
        m_hardwareStatesDock);
    m_wndHardwareStates->Create();
    m_hardwareStatesDock->setWidget(m_wndHardwareStates);
    addDockWidget(Qt::LeftDockWidgetArea, m_hardwareStatesDock);
    connect(m_wndHardwareStates, &CHardwareStatesWindow::VisibilityWanted, m_hardwareStatesDock, &QDockWidget::setVisible);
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
    CDeviceConfigurationPages devicePages(m_HardwareState);
    std::vector<CDevicePropertyPage*> pages{m_FtirConfiguration->CreateConfigurationPage(GetFtirDispatch())};
    for (CDevicePropertyPage* page : devicePages.CreatePages())
        pages.push_back(page);
    int result = IDCANCEL;
    {
        CDeviceConfigurationSheet sheet(pages, this);
        result = m_sheetRunner ? m_sheetRunner(sheet) : (sheet.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
        sheet.ReleasePages();
    }
    m_FtirConfiguration->EndConfiguration(result);
    devicePages.EndConfiguration(result);
}

void CMainFrame::OnAdvancedSystemConfiguration()
{
    CFtirRawScanAcceptanceParameters acceptance;
    acceptance.ReadProfile();
    const CFtirRawScanAcceptanceParameters acceptanceDefaults;
    CLiquidNitrogenFillCycleParameters fillCycle;
    fillCycle.Load();
    const CLiquidNitrogenFillCycleParameters fillCycleDefaults;
    CAdvancedSystemConfigurationDialog dialog(fillCycle, fillCycleDefaults, acceptance, acceptanceDefaults, this);
    const int result = m_sheetRunner ? m_sheetRunner(dialog) : (dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL);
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
    return !m_pSiteDevices || !m_pSiteDevices->GetAnalogSignal().IsAttached() ||
           m_pSiteDevices->GetAnalogSignal().IsDcsHardwarePresent();
}

void CMainFrame::OnSetupDcs()
{
    if (m_pSiteDevices)
        RunDcsSetup(m_pSiteDevices->GetAnalogSignal(), CollectDetectedChemicalNames(), this);
}
