// The main frame's side of live collection: the FTIR waiting queue, the live collection and
// the site devices installed for the data documents, Start all / Step all / Stop all, the FTIR
// server connection with the file-server program it needs, the DCS outputs the documents ask
// for and the views of the collecting document brought to the top.

#include "app/shell/main_frame.h"

#include "app/document/document_manager.h"
#include "app/document/ftir_queue.h"
#include "app/document/live/live_collection.h"
#include "app/document/live/station_site_devices.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "core/util/system_utils.h"
#include "devices/ui/ftir_configuration_page.h"
#include "plotting/frame/kav_frame.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "views/status/status_view.h"

#include <QMdiArea>

#include <csignal>
#include <stdexcept>

void CMainFrame::CreateLiveCollection()
{
    m_FtirConfiguration = std::make_unique<CFtirEcotConfiguration>();
    m_FtirQueue = std::make_unique<CFtirQueue>([this] { return GetOpenDataDocuments(); });
    auto devices = std::make_unique<CStationSiteDevices>(m_HardwareState);
    auto live = std::make_unique<CLiveCollection>(*m_FtirQueue, devices->GetDeviceSet(), true);
    m_pSiteDevices = devices.get();
    m_pLiveCollection = live.get();
    InstallSiteDevices(std::move(devices));
    InstallLiveCollection(std::move(live));
    // The status view's hardware gains come from the FTIR server.
    CStatusView::SetHardwareGainSource([this](int gain) {
        CFtirDeviceDispatch* ftir = GetFtirDispatch();
        if (!ftir)
            throw std::runtime_error("no FTIR server connection");
        return ftir->GetHardwareGain(static_cast<short>(gain));
    });
}

void CMainFrame::DestroyLiveCollection()
{
    CStatusView::SetHardwareGainSource(nullptr);
    // The queue empties without touching the documents; the live collection goes before the
    // site devices it points at, and those (which stop a running fill) before the devices.
    if (m_FtirQueue)
        m_FtirQueue->Clear();
    if (&LiveCollection() == m_pLiveCollection)
        InstallLiveCollection(nullptr);
    if (&SiteDevices() == m_pSiteDevices)
        InstallSiteDevices(nullptr);
    m_pLiveCollection = nullptr;
    m_pSiteDevices = nullptr;
}

std::vector<CKavDoc*> CMainFrame::GetOpenDataDocuments() const
{
    if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        return manager->GetDocuments();
    return {};
}

CFtirDeviceDispatch* CMainFrame::GetFtirDispatch() const
{
    return m_pLiveCollection ? m_pLiveCollection->GetFtir() : nullptr;
}

void CMainFrame::ConnectFtirServer(bool failureToLog)
{
    if (!GetFtirDispatch()) {
        if (failureToLog)
            ShowStatusMessage("Error attaching to the FTIR server", true);
        else
            ShowMessage("Error attaching to the FTIR server");
    }
    if (!m_FtirConfiguration->GetLaunch())
        return;
    CProcessInformation process;
    if (LaunchProcess(m_FtirConfiguration->GetPath(), true, true, process))
        m_nFileServerProcessId = process.processId;
    else
        WriteStatusLog("The file server program " + m_FtirConfiguration->GetPath() + " could not be started.");
}

// --- what the documents ask ----------------------------------------------------------------------

void CMainFrame::StartAllLiveDocuments()
{
    if (m_FtirQueue)
        m_FtirQueue->StartWaitingDocumentsNow();
}

void CMainFrame::StepAllLiveDocuments()
{
    if (m_FtirQueue)
        m_FtirQueue->StepWaitingDocumentsNow();
}

void CMainFrame::StopAllDocuments()
{
    if (m_FtirQueue)
        m_FtirQueue->StopAllDocuments();
}

bool CMainFrame::IsFtirServerAvailable() const { return GetFtirDispatch() != nullptr; }

bool CMainFrame::IsDcsHardwarePresent() const { return m_pSiteDevices && m_pSiteDevices->IsDcsHardwarePresent(); }

std::vector<std::string> CMainFrame::GetDcsAssignedNames() const
{
    return m_pSiteDevices ? m_pSiteDevices->GetDcsAssignedNames() : std::vector<std::string>{};
}

std::vector<std::string> CMainFrame::CollectDetectedChemicalNames() const
{
    return CStationSiteDevices::CollectAnalyteNames(GetOpenDataDocuments());
}

void CMainFrame::UpdateDcsOutputs()
{
    if (m_pSiteDevices)
        m_pSiteDevices->UpdateDcsOutputs(GetOpenDataDocuments());
}

void CMainFrame::BringViewFramesToTop(IDataViewDocument& document)
{
    if (!m_bSwitchToCollectingViews || !m_documentWindows)
        return;
    for (CKavFrame* frame : m_documentWindows->GetFrames(&document))
        if (frame->isVisible())
            frame->raise();
}
