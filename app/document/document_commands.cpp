// The data document's commands by id: which it handles, when each is enabled, and running it.

#include "app/document/kav_doc.h"

#include "app/document/document_host.h"
#include "core/interferogram/interferogram.h"
#include "processing/execution/algorithms_execution.h"

namespace {

// Splits off the ids that follow the run rules. HandlesCommand, IsCommandEnabled and OnCommand all
// branch on this answer first, so a new run id has to be added here as well as to the switches in
// IsCommandEnabledForRun and OnRunCommand.
bool IsRunCommand(int id)
{
    switch (id) {
    case ID_DOC_RUN_START: case ID_NAMED_START:
    case ID_DOC_RUN_STOP: case ID_NAMED_STOP:
    case ID_DOC_RUN_STEP: case ID_NAMED_STEP:
    case ID_DOC_RUN_BACKSTEP:
    case ID_DOC_RUN_FAST_FORWARD: case ID_NAMED_FAST_FORWARD:
    case ID_DOC_RUN_REWIND: case ID_NAMED_REWIND:
    case ID_DOC_RUN_END: case ID_NAMED_END:
        return true;
    default: return false;
    }
}

} // namespace

// OnCommand asks this before its own switch, so an id that has a case there but is not listed here
// is refused without reaching it.
bool CKavDoc::HandlesCommand(int id) const
{
    // The test is a range over the order of the document kinds: a kind placed between these two
    // bounds takes the run commands too, and one outside them takes none.
    if (IsRunCommand(id))
        return m_state.profile.kind >= kBackgroundDocument && m_state.profile.kind <= kOtherSpectrumDocument;
    switch (id) {
    case ID_STOP_ALL:
    case ID_SETUP_FTIR: case ID_SETUP_SITE: case ID_SETUP_CHEMICAL_FAMILIES: case ID_SETUP_ANALYSIS:
    case ID_TOGGLE_BACKGROUND_WINDOWS: case ID_DOC_FILE_SAVE: case ID_DOC_FILE_SAVE_AS:
    case ID_SETUP_PROCESSING_SOURCE: case ID_SETUP_AVERAGING: case ID_MOVE_TO_FRAME: case ID_CALCULATE_AVERAGES:
    case ID_SETUP_GAS_CALIBRATION: case ID_WINDOW_HISTORY_TEXT: case ID_WINDOW_HISTORY_GRAPHIC:
    case ID_WINDOW_NEA_NOISE: case ID_WINDOW_LIBRARY_SEARCH_HISTORY: case ID_START_LN2_FILL:
    case ID_DOC_FILE_CLOSE: case ID_FILE_EXPORT_DATA:
        return true;
    default: return false;
    }
}

// Three rule sets apply in turn: a background document has its own short list and returns early, a
// playback is judged by its position in the file, and a live document by its run mode and by what
// the station is doing.
bool CKavDoc::IsCommandEnabledForRun(int id) const
{
    const bool anyBusy = m_state.run.IsBusy() || m_station.IsAnyDocumentBusy();
    const int frame = m_state.run.CurrentFrame();
    if (m_state.profile.kind == kBackgroundDocument) {
        switch (id) {
        case ID_DOC_RUN_START: case ID_NAMED_START:
        case ID_DOC_RUN_STEP: case ID_NAMED_STEP:
            // Unlike the other kinds, a background document is not held back by another busy
            // document; it must only be live, stopped and not yet started.
            return !m_state.run.IsPlayback() && m_state.run.RunMode() == kRunStopped && !m_state.run.IsRunStarted();
        case ID_DOC_RUN_STOP: case ID_NAMED_STOP:
            return !m_state.run.IsPlayback() && m_state.run.RunMode() == kRunRunning;
        default: return false;
        }
    }
    switch (id) {
    case ID_DOC_RUN_START: case ID_NAMED_START:
    case ID_DOC_RUN_STEP: case ID_NAMED_STEP:
        // The conditional binds last, so the two halves are separate: a playback can start or step
        // unless it is at its last frame, whatever else is busy, while a live document must be
        // stopped with no document busy.
        return m_state.run.IsPlayback() ? !m_reads.IsAtLastFrame() : m_state.run.RunMode() == kRunStopped && !anyBusy;
    case ID_DOC_RUN_STOP: {
        // The menu and tool bar offer Stop when there is something to stop: this document's run
        // or step, or, for a live document (whose Stop stops every document), any document's.
        // The named command stays open to callers at all times.
        const bool thisRuns = m_state.run.IsBusy() || m_state.run.RunMode() != kRunStopped || !m_state.run.IsTimerStopped();
        if (!m_state.run.IsPlayback() && m_reads.IsCollectingFromFtir())
            return thisRuns || !m_station.AreAllDocumentsIdle();
        return thisRuns;
    }
    case ID_NAMED_STOP:
        return true;
    case ID_DOC_RUN_BACKSTEP:
        // Stepping back needs an earlier frame to go to: at frame 1 the command is off, at frame 2
        // it is on.
        return m_state.run.IsPlayback() && frame > 1;
    case ID_DOC_RUN_FAST_FORWARD: case ID_NAMED_FAST_FORWARD:
        // Stays available while a playback runs at normal speed, and goes off only at the last
        // frame or when fast forward is already the mode.
        return m_state.run.IsPlayback() && !m_reads.IsAtLastFrame() && m_state.run.RunMode() != kRunFastForward;
    case ID_DOC_RUN_REWIND: case ID_NAMED_REWIND:
        return m_state.run.IsPlayback() && frame > 1 && m_state.run.RunMode() != kRunRewind;
    case ID_DOC_RUN_END: case ID_NAMED_END:
        // End is for live runs that have at least one frame; with the current frame still 0 there
        // is nothing to end.
        return !m_state.run.IsPlayback() && frame > 0;
    default: return false;
    }
}

// Only reports what should be offered. OnCommand and OnRunCommand check HandlesCommand but not
// this, so a caller that sends a disabled command still reaches its handler.
bool CKavDoc::IsCommandEnabled(int id) const
{
    if (IsRunCommand(id))
        return HandlesCommand(id) && IsCommandEnabledForRun(id);
    const bool processing = m_state.profile.kind == kProcessingDocument;
    // Dereferenced ahead of the switch, so the execution object must exist for every non-run id,
    // even those whose case does not use it.
    const CAlgorithmsExecution& execution = *m_state.processing.algorithmsExecution;
    switch (id) {
    case ID_STOP_ALL:
        return true;
    case ID_SETUP_FTIR:
    case ID_SETUP_SITE:
        return !m_state.profile.openedFromFile && m_reads.IsCollectingFromFtir() && !m_state.run.IsRunStarted();
    case ID_SETUP_CHEMICAL_FAMILIES:
    case ID_SETUP_ANALYSIS:
        return processing && !m_state.profile.openedFromFile && !m_state.run.IsRunStarted();
    case ID_TOGGLE_BACKGROUND_WINDOWS:
        return processing && !m_state.profile.backgroundPath.empty();
    case ID_DOC_FILE_SAVE:
        // Save depends on unsaved changes alone and stays available during a run, in contrast to
        // Save As below.
        return m_state.modified;
    case ID_DOC_FILE_SAVE_AS:
        // Save As moves the output files to another name: not under a run that appends to them.
        return m_state.modified && !m_state.run.IsBusy() && m_state.run.RunMode() == kRunStopped &&
               m_state.run.IsTimerStopped();
    case ID_SETUP_PROCESSING_SOURCE:
    case ID_DOC_FILE_CLOSE:
    case ID_FILE_EXPORT_DATA:
        return true;
    case ID_SETUP_AVERAGING:
        return processing && !m_state.run.IsPlayback() && !m_state.run.IsRunStarted();
    case ID_MOVE_TO_FRAME:
        return m_state.run.IsPlayback();
    case ID_CALCULATE_AVERAGES:
        return processing && m_state.run.IsPlayback();
    case ID_SETUP_GAS_CALIBRATION:
        return execution.IsConcentrationAlgorithmSelected() && !m_state.run.IsRunStarted() &&
               m_reads.IsCollectingFromFtir();
    case ID_WINDOW_HISTORY_TEXT:
    case ID_WINDOW_HISTORY_GRAPHIC:
    case ID_WINDOW_NEA_NOISE:
    case ID_WINDOW_LIBRARY_SEARCH_HISTORY:
        return processing;
    case ID_START_LN2_FILL:
        // The source is tested first because the next operand reaches through it; a document
        // without a processing source gets false instead of a null access.
        return m_state.spectra.processingSource &&
               m_state.spectra.processingSource->GetSourceParameters().Acquisition().Instrument().GetUseLiquidNitrogenController() &&
               m_station.SiteDevices().IsLiquidNitrogenControllerConnected();
    default: return false;
    }
}

bool CKavDoc::IsCommandChecked(int id) const
{
    return id == ID_TOGGLE_BACKGROUND_WINDOWS && m_state.profile.showBackgroundWindows;
}

// Returns the handler's own answer for start, step and the playback moves. Stop and End give no
// result, so they count as made once called.
bool CKavDoc::OnRunCommand(int id)
{
    // The first test keeps out ids that belong to OnCommand, the second refuses run ids for
    // document kinds that take no run commands.
    if (!IsRunCommand(id) || !HandlesCommand(id))
        return false;
    switch (id) {
    case ID_DOC_RUN_START: case ID_NAMED_START: return m_runControl.OnStart();
    case ID_DOC_RUN_STEP: case ID_NAMED_STEP: return m_runControl.OnStep();
    case ID_DOC_RUN_BACKSTEP: return m_runControl.OnBackstep();
    case ID_DOC_RUN_FAST_FORWARD: case ID_NAMED_FAST_FORWARD: return m_runControl.OnFastForward();
    case ID_DOC_RUN_REWIND: case ID_NAMED_REWIND: return m_runControl.OnRewind();
    case ID_DOC_RUN_STOP: case ID_NAMED_STOP: m_runControl.OnStop(); return true;
    case ID_DOC_RUN_END: case ID_NAMED_END: m_runControl.OnEnd(); return true;
    default: return false;
    }
}

bool CKavDoc::OnCommand(int id)
{
    if (!HandlesCommand(id))
        return false;
    // Whether a run command was made is OnRunCommand's answer, for a caller that acts on it (a
    // macro); here the answer is that the document took the command: a refusal is in the status
    // log or its box.
    if (IsRunCommand(id)) {
        OnRunCommand(id);
        return true;
    }
    switch (id) {
    case ID_STOP_ALL: m_runControl.OnStopRequest(); break;
    case ID_SETUP_FTIR: m_setup.OnSetupFtir(); break;
    case ID_SETUP_SITE: m_setup.OnSetupSite(); break;
    case ID_SETUP_CHEMICAL_FAMILIES: break; // no action is attached to it
    case ID_SETUP_ANALYSIS: m_setup.OnSetupAnalysis(); break;
    case ID_TOGGLE_BACKGROUND_WINDOWS:
        m_state.profile.showBackgroundWindows = !m_state.profile.showBackgroundWindows;
        // The flag is flipped before the views are told, so a view that reads it during the update
        // finds the new value.
        m_reads.UpdateAllViews(nullptr, EUpdateHint::kDisplay);
        break;
    case ID_DOC_FILE_SAVE: m_outputFiles.OnSaveDocument(m_state.pathName); break;
    case ID_DOC_FILE_SAVE_AS: {
        // The path comes from the main frame's save dialog; without one the document saves in
        // place.
        std::string path = m_state.pathName;
        // The path starts as the current one, and a false answer leaves the document unsaved.
        if (m_windows.PromptForSaveAsPath(m_reads, path))
            m_outputFiles.OnSaveDocument(path);
        break;
    }
    case ID_SETUP_PROCESSING_SOURCE: m_setup.OnSetupProcessingSourceParameters(); break;
    case ID_SETUP_AVERAGING: m_setup.OnSetupAveraging(); break;
    case ID_MOVE_TO_FRAME: m_setup.OnMoveToFrameCommand(); break;
    case ID_CALCULATE_AVERAGES: m_resultsCommands.OnCalculateConcentrationAverages(); break;
    case ID_SETUP_GAS_CALIBRATION: m_resultsCommands.OnSetupGasCalibration(); break;
    case ID_WINDOW_HISTORY_TEXT:
    case ID_WINDOW_HISTORY_GRAPHIC:
    case ID_WINDOW_NEA_NOISE:
    // Four commands share one handler, which gets the id to tell the windows apart.
    case ID_WINDOW_LIBRARY_SEARCH_HISTORY: m_resultsCommands.OnShowHistoryWindow(static_cast<unsigned>(id)); break;
    case ID_START_LN2_FILL: m_setup.OnStartLn2Fill(); break;
    case ID_DOC_FILE_CLOSE:
        // While a frame is being processed, the window host is first asked to close after that
        // frame. If it accepts, nothing is closed here; if it declines, or no frame is in
        // progress, the close goes ahead at once.
        if (!m_state.run.IsProcessingFrame() || !m_windows.CloseAfterFrame(m_reads))
            m_outputFiles.OnFileClose();
        break;
    case ID_FILE_EXPORT_DATA: m_resultsCommands.OnExportData(); break;
    default: return false;
    }
    return true;
}
