#include "app/document/live/station_site_devices.h"
#include "app/shell/main_frame_macro_host.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"
#include "app/shell/main_frame.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/persistent_file_dialog.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <filesystem>

CMainFrameMacroHost::CMainFrameMacroHost(CMainFrame& frame, CDocumentManager* documents,
                                         CKavMacroProcedures*& procedures)
    : m_frame(frame), m_documents(documents), m_procedures(procedures)
{
}

CKavDoc* CMainFrameMacroHost::ActiveDocument() const
{
    if (m_active || !m_documents)
        return m_active;
    const std::vector<CKavDoc*> documents = m_documents->GetDocuments();
    return documents.empty() ? nullptr : documents.back();
}

void CMainFrameMacroHost::ForgetDocument(const IDataViewDocument* document)
{
    if (m_active && static_cast<const IDataViewDocument*>(m_active) == document)
        m_active = nullptr;
}

void CMainFrameMacroHost::Dispatch(unsigned id)
{
    switch (id) {
    case CKavMacroProcedures::kMacroComplete:
    case CKavMacroProcedures::kWaitForDocumentsIdle:
    case CKavMacroProcedures::kRunMacro:
        if (m_procedures)
            m_frame.ExecuteCommand(id);
        return;
    case CKavMacroProcedures::kStopAllRuns:
    case CKavMacroProcedures::kRunStart:
    case CKavMacroProcedures::kFileSaveActive:
    case CKavMacroProcedures::kFileCloseActive:
        if (CKavDoc* document = ActiveDocument())
            document->OnCommand(static_cast<int>(id));
        return;
    default: m_frame.ExecuteCommand(id); return;
    }
}

void CMainFrameMacroHost::PostCommand(unsigned id)
{
    QMetaObject::invokeMethod(&m_frame, [this, id] { Dispatch(id); }, Qt::QueuedConnection);
}

void CMainFrameMacroHost::SendCommand(unsigned id) { Dispatch(id); }

void CMainFrameMacroHost::ScheduleCommand(unsigned id, int64_t dueTime) { m_frame.ScheduleCommand(id, dueTime); }

void CMainFrameMacroHost::RepaintAllWindows()
{
    m_frame.repaint();
    for (QWidget* child : m_frame.findChildren<QWidget*>())
        child->repaint();
}

void CMainFrameMacroHost::DispatchPendingEvents() { QApplication::processEvents(); }

int64_t CMainFrameMacroHost::GetCurrentTime() const { return m_frame.GetCurrentTime(); }

bool CMainFrameMacroHost::AreAllDocumentsIdle() const { return m_frame.AreAllDocumentsIdle(); }

CKavDoc* CMainFrameMacroHost::CreateNewDocument(const SNewDocumentRequest& request)
{
    ShowMessage("Cannot create the document " + request.documentPath +
                ": this version of Sorvane cannot make new documents yet.");
    return nullptr;
}

bool CMainFrameMacroHost::ValidateProcessingSourceFile(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return true;
    ShowMessage("Cannot open the processing source file " + path + ".");
    return false;
}

bool CMainFrameMacroHost::OpenDocumentFile(const std::string& path)
{
    if (!m_documents || !m_documents->OpenDocumentFile(path))
        return false;
    m_active = m_documents->FindDocument(path);
    return true;
}

void CMainFrameMacroHost::ActivateDocument(CKavDoc& document) { m_active = &document; }

unsigned CMainFrameMacroHost::GetWindowCommandId(const std::string&) const
{
    return 0;  // no document windows yet: every name is reported as unknown
}

int CMainFrameMacroHost::CloseDocumentWindows(CKavDoc&, const std::string&)
{
    return 0;  // no document windows yet
}

void CMainFrameMacroHost::RunAlignment() { m_frame.ExecuteCommand(ID_TOOLS_ALIGNMENT); }

void CMainFrameMacroHost::RunNeaNoiseTest() { m_frame.ExecuteCommand(ID_TOOLS_NEA_NOISE_TEST); }

bool CMainFrameMacroHost::IsDcsServerAttached() const
{
    return m_frame.GetSiteDevices() && m_frame.GetSiteDevices()->GetAnalogSignal().IsAttached();
}

bool CMainFrameMacroHost::AttachDcsServer()
{
    return m_frame.GetSiteDevices() && m_frame.GetSiteDevices()->GetAnalogSignal().AttachDcsServer();
}

bool CMainFrameMacroHost::IsDcsHardwarePresent() const { return m_frame.IsDcsHardwarePresent(); }

std::vector<std::string> CMainFrameMacroHost::CollectDetectedChemicalNames() const
{
    return m_frame.CollectDetectedChemicalNames();
}

bool CMainFrameMacroHost::AssignDcsItemToChannel(int board, int channel, const std::string& itemName)
{
    return m_frame.GetSiteDevices() &&
           m_frame.GetSiteDevices()->GetAnalogSignal().AssignItemToChannel(board, channel, itemName, true);
}

bool CMainFrameMacroHost::PromptForMacroFile(std::string& path)
{
    CPersistentFileDialog dialog("Macro File", false, true, "mac", "*.mac", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                                 "Macro (*.mac)|*.mac|All files (*.*)|*.*||", &m_frame);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

CStationMacroInterpreter::CStationMacroInterpreter() = default;
CStationMacroInterpreter::~CStationMacroInterpreter() = default;

void CStationMacroInterpreter::Attach(CMainFrame& frame, CDocumentManager* documents)
{
    m_host = std::make_unique<CMainFrameMacroHost>(frame, documents, m_procedures);
    m_owned = std::make_unique<CKavMacroProcedures>(*m_host);
    m_procedures = m_owned.get();
}

bool CStationMacroInterpreter::RunMacroFile(const std::string& path)
{
    if (!m_procedures) {
        ShowMessage("The macro " + path + " was not run: the main window is not there yet.");
        return false;
    }
    return m_procedures->StartFromCommandLine(path, false);  // the start-up announced it
}

bool CStationMacroInterpreter::HandleCommand(unsigned id)
{
    if (!m_procedures)
        return false;
    switch (id) {
    case CKavMacroProcedures::kRunMacro: m_procedures->OnRunMacro(); return true;
    case CKavMacroProcedures::kMacroComplete: m_procedures->OnMacroComplete(); return true;
    case CKavMacroProcedures::kWaitForDocumentsIdle: m_procedures->OnWaitForDocumentsIdle(); return true;
    case CKavMacroProcedures::kStopAllRuns: m_host->Dispatch(id); return true;
    default: return false;
    }
}

void CStationMacroInterpreter::SetLastUserStopTime(int64_t seconds)
{
    if (m_procedures)
        m_procedures->SetLastUserStopTime(seconds);
}

void CStationMacroInterpreter::ForgetDocument(const IDataViewDocument* document)
{
    if (m_host)
        m_host->ForgetDocument(document);
    if (m_procedures)
        m_procedures->ForgetMacroDocument(document);
}
