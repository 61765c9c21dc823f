// What the data documents ask of the main frame. The frame's windows of the later subsystems
// (disk-full window, sounds, warning windows, DCS, beam block, the station's definition file)
// answer through IDocumentHost's defaults until they come.

#include "app/shell/main_frame.h"

#include "app/document/document_manager.h"
#include "app/shell/kav_app.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "core/util/status_message_log.h"
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"

void CMainFrame::PostCommand(unsigned commandId)
{
    QMetaObject::invokeMethod(this, [this, commandId] { ExecuteCommand(commandId); }, Qt::QueuedConnection);
}

std::string CMainFrame::GetReferenceLibraryRoot() const
{
    return m_FileLocations.GetPath(CFileLocations::kReferenceLibraryRoot);
}

void CMainFrame::CloseDocument(IDataViewDocument& document)
{
    if (m_documentWindows)
        m_documentWindows->CloseDocument(document);
    else if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        manager->RemoveDocument(&document);
    UpdateDocumentCommands();
}

bool CMainFrame::GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const
{
    if (!m_StatusMessageLog || !m_StatusMessageLog->IsOpen())
        return false;
    openingTime = m_StatusMessageLog->GetOpeningTime();
    scanNumber = m_StatusMessageLog->GetOpeningScanNumber();
    return true;
}

void CMainFrame::RestartStatusLog(uint16_t scanNumber)
{
    if (m_StatusMessageLog)
        m_StatusMessageLog->Open(scanNumber);
}

void CMainFrame::SetLastUserStopTime(int64_t seconds)
{
    if (CKavApp* app = CKavApp::Instance())
        app->m_tLastUserStopTime = seconds;
    m_seams.macroInterpreter->SetLastUserStopTime(seconds);
}

void CMainFrame::ForgetDocument(IDataViewDocument& document)
{
    m_seams.macroInterpreter->ForgetDocument(&document);
}

void CMainFrame::RefreshDetectedChemicals()
{
    if (m_wndDetectedChemicals)
        m_wndDetectedChemicals->Refresh();
}

void CMainFrame::RefreshSaturationWarning()
{
    if (m_wndSaturationWarning)
        m_wndSaturationWarning->Refresh();
}
