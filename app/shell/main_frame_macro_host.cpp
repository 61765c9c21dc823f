/*
 * Carries out macro requests on the main frame and runs macro files for the rest of the
 * application. Attach builds the chain: the procedures call the host, the host hands commands to
 * its dispatch, and the dispatch reaches the frame's windows and command table through the windows
 * adapter. Until Attach has run, the interpreter's calls return false or do nothing. The document
 * windows may be absent, so code that needs them tests the pointer first and gives up quietly,
 * reports it, or falls back on the document manager.
 */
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
#include "platform/user_report.h"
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

// Asked of the frame at each use and not kept, so callers must test the result for null every
// time.
CDocumentWindows* CMainFrameMacroWindows::Windows() const { return m_frame.Documents().GetDocumentWindows(); }

bool CMainFrameMacroWindows::HasDocumentWindows() const { return Windows() != nullptr; }

CKavDoc* CMainFrameMacroWindows::ActiveWindowDocument() const
{
    CDocumentWindows* windows = Windows();
    return windows ? windows->GetActiveDocument() : nullptr;
}

void CMainFrameMacroWindows::BringForward(CKavDoc& document)
{
    CDocumentWindows* windows = Windows();
    if (!windows)
        return;
    // A document without frames cannot be brought forward; the calls to front() below rely on this
    // list not being empty.
    const std::vector<CKavFrame*> frames = windows->GetFrames(&document.Reads());
    if (frames.empty())
        return;
    // Frames are switched only when another document is active, so a document already in front
    // keeps whichever of its frames the user chose. The command state is refreshed in both cases.
    if (windows->GetActiveDocument() != &document) {
        windows->SetActiveFrame(frames.front());
        if (QMdiArea* area = m_frame.GetMdiArea())
            area->setActiveSubWindow(frames.front());
    }
    m_frame.Documents().UpdateDocumentCommands();
}

void CMainFrameMacroWindows::ArrangeDocumentWindows(CKavDoc& document)
{
    if (CDocumentWindows* windows = Windows())
        windows->ArrangeDocumentWindows(&document.Reads(), m_frame.GetMdiClientRect());
}

bool CMainFrameMacroWindows::OpenDisplayWindow(unsigned id)
{
    CDocumentWindows* windows = Windows();
    // The id must belong to the display command table. True means that the id was accepted and
    // passed on; the outcome of OpenWindow is not looked at.
    if (!windows || !FindDisplayCommand(id))
        return false;
    windows->OpenWindow(id);
    return true;
}

void CMainFrameMacroWindows::UpdateDocumentCommands() { m_frame.Documents().UpdateDocumentCommands(); }

void CMainFrameMacroWindows::ExecuteCommand(unsigned id) { m_frame.ExecuteCommand(id); }

// The dispatch is built on m_windows, so m_windows must stay declared before m_dispatch in the
// class: members are initialised in declaration order, whatever the order written here.
CMainFrameMacroHost::CMainFrameMacroHost(CMainFrame& frame, CDocumentManager* documents)
    : m_frame(frame), m_documents(documents), m_windows(frame), m_dispatch(m_windows, documents)
{
}

CDocumentWindows* CMainFrameMacroHost::Windows() const { return m_frame.Documents().GetDocumentWindows(); }

void CMainFrameMacroHost::PostCommand(unsigned id)
{
    // The queued connection returns at once and dispatches later from the frame's event loop, so
    // the result of Dispatch is lost. Qt drops the call if the frame is destroyed first, but the
    // lambda uses this host, which must still exist when it runs.
    QMetaObject::invokeMethod(&m_frame, [this, id] { m_dispatch.Dispatch(id); }, Qt::QueuedConnection);
}

// Runs the command before returning, unlike PostCommand, and passes on the dispatch's answer.
bool CMainFrameMacroHost::SendCommand(unsigned id) { return m_dispatch.Dispatch(id); }

void CMainFrameMacroHost::ScheduleCommand(unsigned id, int64_t dueTime) { m_frame.ScheduledCommand().ScheduleCommand(id, dueTime); }

void CMainFrameMacroHost::RepaintAllWindows()
{
    // repaint() paints immediately where update() would wait for the event loop, so a macro
    // statement that keeps the loop busy still shows its effect. The search for children is
    // recursive and reaches nested widgets too.
    m_frame.repaint();
    for (QWidget* child : m_frame.findChildren<QWidget*>())
        child->repaint();
}

// Commands queued by PostCommand can run inside this call, so the caller's documents and windows
// may have changed when it returns.
void CMainFrameMacroHost::DispatchPendingEvents() { QApplication::processEvents(); }

const CProgressDisplay* CMainFrameMacroHost::ProgressDisplay() const { return &m_frame.UiServices().ProgressDisplay(); }
const CSelectedTimeZone* CMainFrameMacroHost::TimeZone() const { return m_frame.UiServices().TimeZone(); }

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
    // With document windows the file opens through them and the commands are refreshed; without
    // them the document manager opens it, and with neither the answer is false.
    if (CDocumentWindows* windows = Windows()) {
        const bool opened = windows->OpenDocumentFile(GetFullPath(path)) != nullptr;
        m_frame.Documents().UpdateDocumentCommands();
        return opened;
    }
    return m_documents && m_documents->OpenDocumentFile(GetFullPath(path));
}

void CMainFrameMacroHost::ActivateDocument(CKavDoc& document) { m_dispatch.ActivateDocument(document); }

unsigned CMainFrameMacroHost::GetWindowCommandId(const std::string& windowName) const
{
    // The leading :: selects the free function; without it the name would find this method and
    // recurse without end.
    return ::GetWindowCommandId(windowName);
}

int CMainFrameMacroHost::CloseDocumentWindows(CKavDoc& document, const std::string& windowName)
{
    CDocumentWindows* windows = Windows();
    if (!windows)
        return 0;
    // Matching frames are gathered before any is closed, so closing cannot disturb the list being
    // walked. The guarded pointers turn null if closing one frame destroys another.
    std::vector<QPointer<CKavFrame>> named;
    for (CKavFrame* frame : windows->GetFrames(&document.Reads()))
        if (frame->GetViewName().toStdString() == windowName)
            named.emplace_back(frame);
    int closed = 0;
    // A frame that refuses to close is not counted: with three matching frames and one refusal the
    // result is 2.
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
    if (!m_frame.GetStation().GetSiteDevices()) return false;
    CAnalogSignal& dcs = m_frame.GetStation().GetSiteDevices()->GetAnalogSignal();
    const bool attached = dcs.AttachDcsServer();
    // The report is shown whether or not the attach succeeded, and the result is taken beforehand.
    ShowAndClearUserReport(dcs.Report());
    return attached;
}

bool CMainFrameMacroHost::IsDcsHardwarePresent() const { return m_frame.GetStation().IsDcsHardwarePresent(); }

std::vector<std::string> CMainFrameMacroHost::CollectDetectedChemicalNames() const
{
    return m_frame.GetStation().CollectDetectedChemicalNames();
}

bool CMainFrameMacroHost::AssignDcsItemToChannel(int board, int channel, const std::string& itemName)
{
    if (!m_frame.GetStation().GetSiteDevices()) return false;
    CAnalogSignal& dcs = m_frame.GetStation().GetSiteDevices()->GetAnalogSignal();
    const bool assigned = dcs.AssignItemToChannel(board, channel, itemName, true);
    ShowAndClearUserReport(dcs.Report());
    return assigned;
}

bool CMainFrameMacroHost::PromptForMacroFile(std::string& path)
{
    CPersistentFileDialog dialog("Macro File", false, true, "mac", "*.mac", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                                 "Macro (*.mac)|*.mac|All files (*.*)|*.*||", &m_frame);
    // On cancel the caller's path is left untouched.
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

CStationMacroInterpreter::CStationMacroInterpreter() = default;

CStationMacroInterpreter::~CStationMacroInterpreter()
{
    // The activity callbacks hold raw pointers to the frame and the procedures, so they are
    // removed before the procedures go. The run faults object must therefore outlive this
    // interpreter.
    if (m_faults)
        m_faults->SetActivity({});
}

void CStationMacroInterpreter::Attach(CMainFrame& frame, CDocumentManager* documents)
{
    // The host comes first because the procedures keep working through it, and the dispatch learns
    // of the procedures last, once they exist.
    m_host = std::make_unique<CMainFrameMacroHost>(frame, documents);
    m_owned = std::make_unique<CKavMacroProcedures>(*m_host, frame.UiServices().LaserWaveNumber(),
                                                    frame.UiServices().RunFaults());
    m_procedures = m_owned.get();
    m_host->Commands().SetProcedures(m_procedures);
    // The run works while a document collects or processes or a wait is scheduled (a macro's
    // Delay, a pass that repeats at the next second, the wait for the documents to stop); a
    // macro that waits for a run that stopped names the cause it stopped for.
    m_faults = &frame.UiServices().RunFaults();
    CMainFrame* owner = &frame;
    CKavMacroProcedures* procedures = m_procedures;
    const CRunFaults* faults = m_faults;
    // An empty string means work is under way; any other text says why nothing is. With idle
    // documents, no schedule timer and a macro still under way, a lastStop of "lamp off" gives
    // "the macro waits for a run that has stopped: lamp off". The second callback asks the
    // procedures to start again.
    m_faults->SetActivity(
        {[owner, procedures, faults]() -> std::string {
             if (!owner->GetStation().AreAllDocumentsIdle() || owner->ScheduledCommand().GetScheduleTimerInterval() != 0)
                 return {};
             if (!procedures->IsMacroUnderWay())
                 return "the macro has ended and no document runs";
             const std::string cause = faults->Progress().lastStop;
             return "the macro waits for a run that has stopped" + (cause.empty() ? std::string() : ": " + cause);
         },
         [procedures] { return procedures->StartAgain(); }});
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
    return m_host && m_host->Commands().HandleMacroCommand(id);
}

void CStationMacroInterpreter::SetLastUserStopTime(int64_t seconds)
{
    if (m_procedures)
        m_procedures->SetLastUserStopTime(seconds);
}

void CStationMacroInterpreter::ForgetDocument(const IDataViewDocument* document)
{
    // The dispatch and the procedures are told separately, so that neither goes on using a
    // document that is going away.
    if (m_host)
        m_host->Commands().ForgetDocument(document);
    if (m_procedures)
        m_procedures->ForgetMacroDocument(document);
}
