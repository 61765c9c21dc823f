#include "app/document/live/station_site_devices.h"
#include "app/shell/main_frame_macro_host.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/macro/macro_document_request.h"
#include "app/shell/command_ids.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/scheduled_command.h"
#include "app/station/station.h"
#include "app/windows/display_commands.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_names.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/path_utils.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/persistent_file_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cctype>

CMainFrameMacroHost::CMainFrameMacroHost(CMainFrame& frame, CDocumentManager* documents,
                                         CKavMacroProcedures*& procedures)
    : m_frame(frame), m_documents(documents), m_procedures(procedures)
{
}

CDocumentWindows* CMainFrameMacroHost::Windows() const { return m_frame.Documents().GetDocumentWindows(); }

bool CMainFrameMacroHost::IsOpen(const CKavDoc* document) const
{
    if (!document || !m_documents)
        return false;
    const std::vector<CKavDoc*> documents = m_documents->GetDocuments();
    return std::find(documents.begin(), documents.end(), document) != documents.end();
}

CKavDoc* CMainFrameMacroHost::ActiveDocument() const
{
    // The document the macro activated keeps the commands the macro posted, whatever window
    // the user clicks before they arrive.
    if (IsOpen(m_active))
        return m_active;
    if (CDocumentWindows* windows = Windows())
        return windows->GetActiveDocument();
    if (!m_documents)
        return nullptr;
    const std::vector<CKavDoc*> documents = m_documents->GetDocuments();
    return documents.empty() ? nullptr : documents.back();
}

void CMainFrameMacroHost::ForgetDocument(const IDataViewDocument* document)
{
    if (m_active && &m_active->Reads() == document)
        m_active = nullptr;
}

void CMainFrameMacroHost::Dispatch(unsigned id)
{
    switch (id) {
    case ID_RUN_COMPLETED:
    case ID_WAIT_FOR_DOCUMENTS_IDLE:
    case ID_RUN_MACRO:
        if (m_procedures)
            m_frame.ExecuteCommand(id);
        return;
    case ID_STOP_ALL:
    case ID_DOC_RUN_START:
    case ID_DOC_FILE_SAVE:
    case ID_DOC_FILE_CLOSE:
        if (CKavDoc* document = ActiveDocument()) {
            if (document == m_active)
                ActivateDocument(*document);
            document->OnCommand(static_cast<int>(id));
        }
        m_frame.Documents().UpdateDocumentCommands();
        return;
    case ID_WINDOW_ARRANGE_DOCUMENT:
        if (CDocumentWindows* windows = Windows()) {
            if (CKavDoc* document = ActiveDocument())
                windows->ArrangeDocumentWindows(&document->Reads(), m_frame.GetMdiClientRect());
            return;
        }
        break;
    default:
        if (CDocumentWindows* windows = Windows(); windows && FindDisplayCommand(id)) {
            // A window of the active document, brought forward or made.
            windows->OpenWindow(id);
            m_frame.Documents().UpdateDocumentCommands();
            return;
        }
        break;
    }
    m_frame.ExecuteCommand(id);
}

void CMainFrameMacroHost::PostCommand(unsigned id)
{
    QMetaObject::invokeMethod(&m_frame, [this, id] { Dispatch(id); }, Qt::QueuedConnection);
}

void CMainFrameMacroHost::SendCommand(unsigned id) { Dispatch(id); }

void CMainFrameMacroHost::ScheduleCommand(unsigned id, int64_t dueTime) { m_frame.ScheduledCommand().ScheduleCommand(id, dueTime); }

void CMainFrameMacroHost::RepaintAllWindows()
{
    m_frame.repaint();
    for (QWidget* child : m_frame.findChildren<QWidget*>())
        child->repaint();
}

void CMainFrameMacroHost::DispatchPendingEvents() { QApplication::processEvents(); }

int64_t CMainFrameMacroHost::GetCurrentTime() const { return m_frame.GetStation().GetCurrentTime(); }

bool CMainFrameMacroHost::AreAllDocumentsIdle() const { return m_frame.GetStation().AreAllDocumentsIdle(); }

CKavDoc* CMainFrameMacroHost::CreateNewDocument(const SNewDocumentRequest& request)
{
    CDocumentWindows* windows = Windows();
    if (!windows) {
        ShowMessage("Cannot create the document " + request.documentPath +
                    ": this Sorvane has no document windows.");
        return nullptr;
    }
    const CNewDocumentRequest made = NewDocumentRequestOf(request);
    // An existing results file is asked about as for File New: a user at the station answers;
    // unattended (SORVANE_UNATTENDED) the question is answered No without waiting and the file kept.
    auto* document = DataDocumentOf(windows->CreateNewDocument(made));
    m_frame.Documents().UpdateDocumentCommands();
    return document;
}

bool CMainFrameMacroHost::ValidateProcessingSourceFile(const std::string& path)
{
    return CDocumentWindows::ValidateProcessingSourceFile(path);
}

bool CMainFrameMacroHost::OpenDocumentFile(const std::string& path)
{
    if (CDocumentWindows* windows = Windows()) {
        const bool opened = windows->OpenDocumentFile(GetFullPath(path)) != nullptr;
        m_frame.Documents().UpdateDocumentCommands();
        return opened;
    }
    return m_documents && m_documents->OpenDocumentFile(GetFullPath(path));
}

void CMainFrameMacroHost::ActivateDocument(CKavDoc& document)
{
    m_active = &document;
    CDocumentWindows* windows = Windows();
    if (!windows)
        return;
    const std::vector<CKavFrame*> frames = windows->GetFrames(&document.Reads());
    if (frames.empty())
        return;
    if (windows->GetActiveDocument() != &document) {
        windows->SetActiveFrame(frames.front());
        if (QMdiArea* area = m_frame.GetMdiArea())
            area->setActiveSubWindow(frames.front());
    }
    m_frame.Documents().UpdateDocumentCommands();
}

unsigned CMainFrameMacroHost::GetWindowCommandId(const std::string& windowName) const
{
    return ::GetWindowCommandId(windowName);
}

int CMainFrameMacroHost::CloseDocumentWindows(CKavDoc& document, const std::string& windowName)
{
    CDocumentWindows* windows = Windows();
    if (!windows)
        return 0;
    std::vector<QPointer<CKavFrame>> named;
    for (CKavFrame* frame : windows->GetFrames(&document.Reads()))
        if (frame->GetViewName().toStdString() == windowName)
            named.emplace_back(frame);
    int closed = 0;
    for (const QPointer<CKavFrame>& frame : named)
        if (frame && frame->close()) {
            // Gone at once, as a frame sent its close is: the next statement sees it no more.
            QCoreApplication::sendPostedEvents(frame.data(), QEvent::DeferredDelete);
            ++closed;
        }
    m_frame.Documents().UpdateDocumentCommands();
    return closed;
}

void CMainFrameMacroHost::RunAlignment() { m_frame.ExecuteCommand(ID_TOOLS_ALIGNMENT); }

void CMainFrameMacroHost::RunNeaNoiseTest() { m_frame.ExecuteCommand(ID_TOOLS_NEA_NOISE_TEST); }

bool CMainFrameMacroHost::IsDcsServerAttached() const
{
    return m_frame.GetStation().GetSiteDevices() && m_frame.GetStation().GetSiteDevices()->GetAnalogSignal().IsAttached();
}

bool CMainFrameMacroHost::AttachDcsServer()
{
    return m_frame.GetStation().GetSiteDevices() && m_frame.GetStation().GetSiteDevices()->GetAnalogSignal().AttachDcsServer();
}

bool CMainFrameMacroHost::IsDcsHardwarePresent() const { return m_frame.GetStation().IsDcsHardwarePresent(); }

std::vector<std::string> CMainFrameMacroHost::CollectDetectedChemicalNames() const
{
    return m_frame.GetStation().CollectDetectedChemicalNames();
}

bool CMainFrameMacroHost::AssignDcsItemToChannel(int board, int channel, const std::string& itemName)
{
    return m_frame.GetStation().GetSiteDevices() &&
           m_frame.GetStation().GetSiteDevices()->GetAnalogSignal().AssignItemToChannel(board, channel, itemName, true);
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
    m_owned = std::make_unique<CKavMacroProcedures>(*m_host, frame.UiServices().LaserWaveNumber());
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
    case ID_RUN_MACRO: m_procedures->OnRunMacro(); return true;
    case ID_RUN_COMPLETED: m_procedures->OnMacroComplete(); return true;
    case ID_WAIT_FOR_DOCUMENTS_IDLE: m_procedures->OnWaitForDocumentsIdle(); return true;
    case ID_STOP_ALL: m_host->Dispatch(id); return true;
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
