/*
 * Passes what a data document asks of the user interface on to the part of the main frame that can
 * do it, so that the documents need no knowledge of windows. The host holds references to the
 * frame and the service seams, and both must outlive it. Document windows and warning windows are
 * looked up anew on every request and may be absent, in which case the request does nothing or
 * takes a fallback. Requests run within the caller's call, except for posted commands and updates
 * of the command states, which wait for the event loop.
 */
#include "app/shell/main_frame_document_host.h"

#include "app/shell/file_commands.h"

#include "app/document/document_command_ids.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"
#include "app/shell/kav_app.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/option_commands.h"
#include "app/shell/warning_windows.h"
#include "app/shell/service_seams.h"
#include "app/shell/ui_services.h"
#include "app/shell/ui_services.h"
#include "app/station/station.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_arrangement.h"
#include "platform/status_reporting.h"
#include "devices/diagnostics/drive_space.h"
#include "devices/diagnostics/ui/drive_full_window.h"
#include "plotting/frame/kav_frame.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// The position of a name in EventNames() is the event number that IsEnabled and PlayEvent take, so
// the third name gives 2. The match is exact, and an unknown name gives -1, which the callers
// below pass on unchecked.
int SoundEventIndex(const std::string& name)
{
    const auto& names = CSoundConfiguration::EventNames();
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name)
            return static_cast<int>(k);
    return -1;
}

} // namespace

// --- commands and the document's windows -------------------------------------------------------------

void CMainFrameDocumentHost::PostCommand(unsigned id)
{
    // The queued call captures the frame and not this host, so it does not depend on the host's
    // lifetime. Qt drops it if the frame is destroyed first. The command runs after the caller has
    // returned to the event loop.
    CMainFrame* frame = &m_frame;
    QMetaObject::invokeMethod(frame, [frame, id] { frame->ExecuteCommand(id); }, Qt::QueuedConnection);
}

// Unlike PostCommand, this acts before it returns. Two arrange commands are told apart here; any
// other id is taken as that of a window to open for the document.
void CMainFrameDocumentHost::SendCommand(IDataViewDocument& document, unsigned id)
{
    CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
    if (!windows)
        return;
    if (id == ID_WINDOW_ARRANGE_ALL)
        windows->ArrangeAllDocumentWindows(m_frame.GetMdiClientRect());
    else if (id == ID_WINDOW_ARRANGE_DOCUMENT)
        windows->ArrangeDocumentWindows(&document, m_frame.GetMdiClientRect());
    else
        windows->OpenWindow(id, &document);
}

void CMainFrameDocumentHost::ShowDocumentWindow(IDataViewDocument& document, unsigned commandId)
{
    if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
        windows->OpenWindow(commandId, &document);
}

void CMainFrameDocumentHost::CloseDocumentWindows(IDataViewDocument& document, const std::string& windowName)
{
    if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
        windows->CloseWindow(QString::fromStdString(windowName), &document);
}

// With document windows the close goes through them; without them the document is just taken out
// of the manager. The reference is not used after that, since the document may be gone, and the
// commands are updated for whatever document is active now.
void CMainFrameDocumentHost::CloseDocument(IDataViewDocument& document)
{
    if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
        windows->CloseDocument(document);
    else if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        manager->RemoveDocument(&document);
    m_frame.Documents().UpdateDocumentCommands();
}

// False tells the caller that nothing was scheduled, because there are no document windows to wait
// on. True means that the close is pending, not that it has happened.
bool CMainFrameDocumentHost::CloseAfterFrame(IDataViewDocument& document)
{
    CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
    if (!windows)
        return false;
    ShowStatusMessage("The document closes once the frame being processed is done", false);
    // The callback holds this host, which must therefore still exist when the frame is done. It
    // closes through the document's own Close command.
    windows->CloseAfterFrame(document, [this](CKavDoc& closing) {
        closing.OnCommand(ID_DOC_FILE_CLOSE);
        m_frame.Documents().UpdateDocumentCommands();
    });
    return true;
}

// The path goes in as the starting suggestion and is overwritten once the user has chosen; after a
// cancel it keeps its value.
bool CMainFrameDocumentHost::PromptForSaveAsPath(IDataViewDocument&, std::string& path)
{
    const std::optional<std::string> chosen = m_frame.Files().ChooseSaveAsPath(path);
    if (!chosen)
        return false;
    path = *chosen;
    return true;
}

IDocumentDialogs& CMainFrameDocumentHost::DocumentDialogs() { return m_frame.UiServices().DocumentDialogs(); }

SLongWorkDisplay CMainFrameDocumentHost::LongWork() const { return m_frame.UiServices().LongWork(); }
DiskSpaceQuery CMainFrameDocumentHost::DiskSpace() const { return m_frame.UiServices().DiskSpace(); }
SNetworkShares CMainFrameDocumentHost::NetworkShares() const { return m_frame.UiServices().NetworkShares(); }

// UiServices keeps the object and hands out a reference, so the pointer is not null and the caller
// must not delete it.
const CProgressDisplay* CMainFrameDocumentHost::ProgressDisplay() const { return &m_frame.UiServices().ProgressDisplay(); }

const CUserEditors* CMainFrameDocumentHost::AlgorithmEditors() const { return &m_frame.UiServices().AlgorithmEditors(); }
CMemoryPool* CMainFrameDocumentHost::MemoryPool() const { return m_frame.UiServices().MemoryPool(); }
const CSelectedTimeZone* CMainFrameDocumentHost::TimeZone() const { return m_frame.UiServices().TimeZone(); }

bool CMainFrameDocumentHost::IsMenuOpen() const { return m_frame.m_bInMenuLoop != 0; }

void CMainFrameDocumentHost::RunIdlePass()
{
    m_frame.UpdateCommandStates();
    // repaint() paints at once, where update() would wait for the event loop that the caller is
    // still keeping busy.
    m_frame.repaint();
    // The pass comes in the middle of a start or a step; their states once it is over.
    QTimer::singleShot(0, &m_frame, [frame = QPointer<CMainFrame>(&m_frame)] {
        if (frame) frame->UpdateCommandStates();
    });
}

// For three changes in a row, the first sets the flag and queues an update, and the next two
// return at the flag. One update then shows the state after all three.
void CMainFrameDocumentHost::RunStateChanged()
{
    // Many changes in one pass of the event loop make one update.
    if (*m_commandUpdatePending)
        return;
    *m_commandUpdatePending = true;
    // The flag is cleared before the update, so a change reported while the states are being
    // updated queues another pass instead of being lost.
    QTimer::singleShot(0, &m_frame, [pending = m_commandUpdatePending, frame = QPointer<CMainFrame>(&m_frame)] {
        *pending = false;
        if (frame)
            frame->UpdateCommandStates();
    });
}

void CMainFrameDocumentHost::BringViewFramesToTop(IDataViewDocument& document)
{
    CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
    if (!m_frame.Options().m_bSwitchToCollectingViews || !windows)
        return;
    // Hidden frames are left alone. Each raise puts its frame above the earlier ones, so the last
    // visible frame of the list ends on top.
    for (CKavFrame* frame : windows->GetFrames(&document))
        if (frame->isVisible())
            frame->raise();
}

void CMainFrameDocumentHost::UpdateViewFrameTitles(IDataViewDocument& document)
{
    CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
    if (!windows)
        return;
    // Retitling goes by view name and document, so each name is wanted once: two frames of one
    // view and one of another make two calls.
    std::vector<QString> names;
    for (CKavFrame* frame : windows->GetFrames(&document))
        if (std::find(names.begin(), names.end(), frame->GetViewName()) == names.end())
            names.push_back(frame->GetViewName());
    for (const QString& name : names)
        windows->RetitleViewFrames(name, &document);
}

std::string CMainFrameDocumentHost::FormatViewTitle(const std::string& fileName, const std::string& locationName) const
{
    const CStationOptions& options = m_frame.GetStation().options;
    // The leading :: is needed, because inside this class the plain name finds this two-argument
    // method and hides the free function.
    return ::FormatViewTitle(fileName, locationName, options.includeDocumentFileNameInViewTitles,
                             options.includeRetroLocationNameInViewTitles);
}

double CMainFrameDocumentHost::GetDetectionMagnitude() const { return m_frame.Analysis().GetDetectionMagnitude(); }

// --- the station's windows and sounds -----------------------------------------------------------------

int CMainFrameDocumentHost::SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                                          uint64_t fullThreshold)
{
    // The state is worked out before the window is looked up, so the caller gets its answer even
    // when there is no disk-full window.
    const int state = ClassifyDriveSpace(freeBytes, lowThreshold, fullThreshold);
    if (CDriveFullWindow* window = m_frame.WarningWindows().GetDriveFullWindow())
        window->SetDriveState(path, state);
    return state;
}

void CMainFrameDocumentHost::ClearDriveFullWindow()
{
    if (CDriveFullWindow* window = m_frame.WarningWindows().GetDriveFullWindow())
        window->ClearAndHide();
}

bool CMainFrameDocumentHost::IsSoundEnabled(const std::string& event) const
{
    return m_frame.Options().GetSoundConfiguration().IsEnabled(SoundEventIndex(event));
}

void CMainFrameDocumentHost::PlaySoundEvent(const std::string& event)
{
    m_frame.Options().GetSoundConfiguration().PlayEvent(SoundEventIndex(event));
}

void CMainFrameDocumentHost::RefreshDetectedChemicals()
{
    if (CDetectedChemicalsWindow* window = m_frame.WarningWindows().GetDetectedChemicalsWindow())
        window->Refresh();
}

void CMainFrameDocumentHost::RefreshSaturationWarning()
{
    if (CSaturationWarningWindow* window = m_frame.WarningWindows().GetSaturationWarningWindow())
        window->Refresh();
}

void CMainFrameDocumentHost::ClearBeamBlock(const std::string& documentPath) { m_frame.WarningWindows().ClearBeamBlock(documentPath); }

// --- the application above the documents ----------------------------------------------------------------

void CMainFrameDocumentHost::SetLastUserStopTime(int64_t seconds)
{
    // The time is kept in two places. The application object may not exist, but the macro
    // interpreter is called without a test and must be set in the seams.
    if (CKavApp* app = CKavApp::Instance())
        app->m_tLastUserStopTime = seconds;
    m_seams.macroInterpreter->SetLastUserStopTime(seconds);
}

void CMainFrameDocumentHost::ForgetDocument(IDataViewDocument& document)
{
    m_seams.macroInterpreter->ForgetDocument(&document);
}
