/*
 * Puts the document together from its parts and governs its beginning and its end. The parts reach
 * one another through small stored functions that look up the state when called, so they see the
 * current frame and results objects and not those of construction time. A closing window first
 * passes MayCloseFrame, which can refuse or put off the close; OnFrameClosed then stops the run
 * and has the document closed once no window is left. The destructor cuts the timer off, writes
 * out what is pending and then takes the document out of the station's parts.
 */
#include "app/document/kav_doc.h"

#include "devices/diagnostics/cal_gas.h"
#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "app/document/live_runs.h"
#include "analysis/alarms/mol_track.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/interferogram/interferogram.h"
#include "devices/diagnostics/peak_amplitude_search.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/concentration_averager.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <cmath>
#include <new>

// --- construction --------------------------------------------------------------------------------

CKavDoc::CKavDoc(IStationHost& station, IDocumentWindowHost& windows)
    : m_station(station),
      m_windows(windows),
      m_state(windows, HistoriesRecords(*this)),
      m_reads(*this, *this, m_state),
      m_writer(windows, m_state.processing, m_state.spectra, WriterLink()),
      m_frames(station, windows,
               {m_state.run, m_state.profile, m_state.spectra, m_state.processing, m_state.histories, m_writer,
                m_state.dataToSave, m_state.scheduler, m_state.pathName,
                [this] { return m_runControl.EnterProcessing(); }},
               [this] { m_reads.UpdateAllViews(nullptr, EUpdateHint::kFrameProcessed); }),
      m_runControl(*this, {m_frames, m_writer, m_outputFiles}, Links()),
      m_opening(*this, {m_runControl, m_outputFiles}, Links()),
      m_setup(Links(), m_opening, [this](int frame) { m_runControl.MoveToFrame(frame); }),
      m_outputFiles(Links(), m_writer, OutputFilesLink()),
      m_resultsCommands(Links(), m_outputFiles, [this] { return m_runControl.EnterProcessing(); })
{
    // The scheduler reads the station's time through this function, so a host with a settable time
    // steers the schedule as well.
    m_state.scheduler.SetClock([this] { return m_station.GetCurrentTime(); });
}

// The functions capture the document only: they are called once it is whole.
CResultsHistories::CResultsRecords CKavDoc::HistoriesRecords(CKavDoc& doc)
{
    // This runs inside the initialiser of m_state, before m_reads, m_runControl and
    // m_resultsCommands are constructed. The body may therefore store functions but not call them.
    CResultsHistories::CResultsRecords records;
    records.isResultsPlayback = [&doc] { return doc.m_reads.IsResultsPlayback(); };
    records.isProcessingDocument = [&doc] { return doc.m_state.profile.kind == kProcessingDocument; };
    records.isRemoteViewer = [&doc] { return doc.m_state.profile.remoteViewer; };
    // File and header are handed out by dereferencing, so both objects must exist when a history
    // asks for them; the record below is passed as a pointer and may be null.
    records.file = [&doc]() -> CKavFile& { return *doc.m_state.processing.resultsFile; };
    records.header = [&doc]() -> CResultHdr& { return *doc.m_state.processing.resultHdr; };
    records.record = [&doc] { return doc.m_state.processing.results.get(); };
    records.readRecord = [&doc](int frame) { return doc.m_state.processing.ReadResultsRecord(frame); };
    records.reReadCurrentFrame = [&doc] { return doc.m_resultsCommands.ReReadCurrentFrame(); };
    records.currentFrame = [&doc] { return doc.m_state.run.CurrentFrame(); };
    records.enterProcessing = [&doc] { return doc.m_runControl.EnterProcessing(); };
    records.historyChanged = [&doc] { doc.m_reads.UpdateAllViews(nullptr, EUpdateHint::kHistory); };
    records.memoryError = [&doc](int line) { doc.ShowMemoryError(line); };
    return records;
}

// The writer is constructed before the run control that stop calls. That order works because these
// functions are stored during construction and called later.
CFrameWriter::CRunLink CKavDoc::WriterLink()
{
    CFrameWriter::CRunLink link;
    link.currentFrame = [this] { return m_state.run.CurrentFrame(); };
    link.isLive = [this] { return m_reads.IsCollectingFromFtir(); };
    link.stop = [this](const std::string& reason) { m_runControl.StopProcessing(reason, true); };
    link.modified = [this] { m_reads.SetModifiedFlag(); };
    link.outputGone = [this](const std::string& path) { m_station.RunFaults().ReportOutputGone(path); };
    // The explicit return type matters: without it the lambda would return a copy of the faults
    // instead of a reference to the station's object.
    link.faults = [this]() -> const CRunFaults& { return m_station.RunFaults(); };
    return link;
}

// The functions capture the document only: they are called once it is whole.
COutputFiles::CRunLink CKavDoc::OutputFilesLink()
{
    COutputFiles::CRunLink link;
    // Stops the run now and returns the function that takes it up again, or not, after the close.
    // The stopped state is captured by value because it has to outlive this call; the document is
    // captured by pointer, so the function must not be called after the document's end.
    link.stopForClose = [this](const std::string& reason) -> std::function<bool(bool)> {
        const CDocumentRunControl::SStoppedForClose stopped = m_runControl.StopForClose(reason);
        return [this, stopped](bool restart) { return m_runControl.TakeUpAfterClose(stopped, restart); };
    };
    link.isResultsKindSaved = [this] { return m_runControl.IsResultsKindSaved(); };
    link.restartFrameCount = [this] { m_runControl.RestartFrameCount(); };
    link.writeCollectionStartTime = [this] { return m_station.LiveRuns().WriteCollectionStartTime(*this); };
    link.updateTitle = [this] { m_opening.UpdateTitle(); };
    return link;
}

CKavDoc::~CKavDoc()
{
    // The sink goes first, so that no timer event reaches the run control while the rest is taken
    // down.
    if (m_state.run.EventTarget())
        m_state.run.EventTarget()->SetSink(nullptr);
    // Needs the writer and the state whole, which they are until this body ends; the members are
    // destroyed after it.
    m_writer.FlushPendingOutputFiles();
    // A document closed inside its step (after "Close even though frame processing is
    // active?") leaves "Stop request pending" up: once what the step had under way has ended
    // and no other document runs, the station says it has stopped (a positioner move still
    // followed says so when it ends).
    const bool inStep = m_state.run.IsBusy();
    ILiveRuns& runs = m_station.LiveRuns();
    // The station's parts know the document by its address, so they must let go of it before that
    // address becomes invalid.
    runs.Close(*this);
    m_station.RemoteFollowing().ForgetDocument(*this);
    m_windows.ClearDriveFullWindow();
    if (inStep && m_station.AreAllDocumentsIdle() && !runs.IsFollowingPositioner())
        ShowStatusMessage("All operations stopped", true);
}

void CKavDoc::SetEventTarget(IDocumentEventTarget* target)
{
    // The destructor still calls the attached target, so a target must not end before the document
    // while it is attached.
    m_runControl.AttachEventTarget(target);
}

bool CKavDoc::OnNewDocument()
{
    m_state.profile.openedFromFile = false;
    m_runControl.SetPlaybackMode(false);
    m_state.profile.showBackgroundWindows = false;
    // Comes last, so that the reset already finds a document that is neither in playback nor
    // opened from a file. Its result is the answer for the new document.
    return m_runControl.ResetRun();
}

void CKavDoc::SetDocumentType(int creationKind)
{
    switch (creationKind) {
    case 0: m_state.profile.kind = kBackgroundDocument; break;
    case 1: m_state.profile.kind = kCollectionDocument; break;
    case 2: m_state.profile.kind = kProcessingDocument; break;
    // The flag is set here but not cleared by the other choices: choice 2 after choice 3 leaves
    // fromFile true until SetFromFile(false).
    case 3:
        m_state.profile.kind = kProcessingDocument;
        m_state.profile.fromFile = true;
        break;
    default: break;
    }
}

bool CKavDoc::SetRemoteViewer(bool remote, const std::string& definitionPath)
{
    // Refuses before anything is written, so the profile keeps its earlier flag and path together.
    // With remote false an empty path is accepted, and a given one is stored all the same.
    if (remote && definitionPath.empty())
        return false;
    m_state.profile.remoteViewer = remote;
    m_state.profile.remoteAccessDefinitionPath = definitionPath;
    return true;
}

void CKavDoc::ShowMemoryError(int line)
{
    ShowDocumentMemoryError(line);
}

// --- views ---------------------------------------------------------------------------------------

bool CKavDoc::MayCloseFrame()
{
    // Closing its last windows closes the document, with its questions and its files: during a
    // frame's processing that waits, as File Close does, and the window stays until then.
    if (m_state.run.IsProcessingFrame() && !m_outputFiles.ClosesFrameAlone() && m_windows.CloseAfterFrame(m_reads))
        return false;
    // Also reached during a frame's processing when the window host does not take the close on for
    // later; the questions are then asked at once.
    return m_outputFiles.CanCloseFrame();
}

bool CKavDoc::IsWaitingForFtir() const
{
    // The phase counts only for a document that collects from the FTIR; others are not waiting,
    // whatever phase the coordinator gives for them.
    return m_reads.IsCollectingFromFtir() && m_station.LiveRuns().Phase(*this) == ELiveRunPhase::kWaiting;
}

void CKavDoc::OnFrameClosed(const std::string& viewName)
{
    // The hidden event view is part of the count: 2 means that one window is left and the document
    // goes on, 1 that none is.
    if (m_reads.GetViewCount() > 1)
        return; // the main frame renumbers the remaining frames of that name
    // Only the hidden event view is left: the document closes with it.
    (void)viewName;
    m_runControl.StopProcessing("Stop since closing a frame window", true);
    // Must stay the last statement: the host may destroy this document in the call. The run is
    // stopped before it for the same reason.
    m_windows.CloseDocument(m_reads);
}


