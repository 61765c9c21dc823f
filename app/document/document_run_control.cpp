// The run loop of the data document: the run commands, the document timer, one step by the
// kind of document, the playback step and every reason for which a run stops.

#include "app/document/document_run_control.h"

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"

#include "app/document/document_command_ids.h"
#include "app/document/document_host.h"
#include "app/document/document_seams.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/document_texts.h"
#include "app/document/frame_processing.h"
#include "app/document/frame_writer.h"
#include "app/document/live_runs.h"
#include "app/document/output_files.h"
#include "app/document/step_exception.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/results/frame_dependent_block.h"
#include "core/util/kav_file.h"
#include "core/util/out_of_memory.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/execution/algorithms_execution.h"
#include "platform/user_report.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr const char* kStatusItems[] = {"Hardware Status", "Chemical Status"};

void ShowNotInPlayback(const char* command)
{
    ShowMessage(FormatDocumentText(kTextNotInPlayback, command));
}

} // namespace

// --- timer -----------------------------------------------------------------------------------------

bool CDocumentRunControl::StopDocumentTimer()
{
    return m_runState.StopDocumentTimer();
}

bool CDocumentRunControl::IsBusy() const
{
    return m_runState.IsBusy();
}

bool CDocumentRunControl::IsContinuingRun() const
{
    return m_runState.IsContinuing();
}

bool CDocumentRunControl::IsAnotherDocumentOrThisBusy() const
{
    return m_station.IsAnyDocumentBusy();
}

bool CDocumentRunControl::StartRemoteRefreshTimer()
{
    if (!m_profile.remoteViewer || !m_runState.EventTarget())
        return false;
    StopDocumentTimer();
    // A refused follow starts no timer: the run state would not be running under it.
    if (!m_runState.FollowRemote())
        return false;
    return m_runState.StartDocumentTimer(m_station.GetRemoteUpdateInterval(), 1);
}

// --- commands --------------------------------------------------------------------------------------

bool CDocumentRunControl::IsLiveRun() const
{
    return !m_runState.IsPlayback() && m_reads.IsCollectingFromFtir();
}

bool CDocumentRunControl::OnStart()
{
    if (IsLiveRun())
        return !m_runState.IsBusy() && !m_station.IsAnyDocumentBusy() && m_station.LiveRuns().StartAll();
    return !m_runState.IsBusy() && StartProcessing();
}

bool CDocumentRunControl::OnStep()
{
    if (IsLiveRun())
        return !m_runState.IsBusy() && !m_station.IsAnyDocumentBusy() && m_station.LiveRuns().StepAll();
    return !m_runState.IsBusy() && StepProcessing();
}

void CDocumentRunControl::OnStop()
{
    m_windows.SetLastUserStopTime(m_station.GetCurrentTime());
    OnStopRequest();
}

void CDocumentRunControl::OnStopRequest()
{
    if (m_runState.IsPlayback() || !m_reads.IsCollectingFromFtir()) {
        StopProcessing("Stop requested by user", true);
        return;
    }
    WriteStatusLog("Stopping all documents due to user request");
    m_station.LiveRuns().StopAll();
}

bool CDocumentRunControl::CheckReadyToStart()
{
    if (m_runState.IsPlayback())
        return true;
    // Start reaches every live document at once: the box names the one that is not ready.
    const auto notReady = [this](unsigned text) {
        const std::string name = !m_reads.GetTitle().empty() ? m_reads.GetTitle() : m_reads.GetPathName();
        ShowMessage(LoadStringResource(text) + (name.empty() ? "" : "\n\nDocument: " + name));
        return false;
    };
    if (m_reads.IsCollectingFromFtir()) {
        if (!m_spectra.signalInterferogram || !m_spectra.signalInterferogram->IsFtirSetupApplied())
            return notReady(kTextFtirSetupNotComplete);
        if (!m_spectra.signalInterferogram->AreSiteParametersSet())
            return notReady(kTextSiteSetupNotComplete);
    }
    if (m_profile.kind == kProcessingDocument && !m_profile.openedFromFile && !m_profile.analysisSetUp)
        return notReady(kTextAnalysisSetupIncomplete);
    if (!m_station.IsDcsHardwarePresent())
        return true;
    const std::vector<std::string> calculated = m_station.CollectDetectedChemicalNames();
    bool ready = true;
    for (const std::string& name : m_station.GetDcsAssignedNames()) {
        if (std::find(std::begin(kStatusItems), std::end(kStatusItems), name) != std::end(kStatusItems))
            continue;
        if (std::find(calculated.begin(), calculated.end(), name) != calculated.end())
            continue;
        ShowMessage(name + " is assigned to a DCS channel but is not being calculated in any document.");
        ready = false;
    }
    return ready;
}

bool CDocumentRunControl::StartLiveRun(bool continuous) { return StartLiveRun(m_station.LiveRuns(), continuous); }

bool CDocumentRunControl::StartLiveRun(ILiveRuns& runs, bool continuous)
{
    return ArmLiveRun(runs, continuous) && RunLiveStep(runs);
}

bool CDocumentRunControl::ArmLiveRun(ILiveRuns& runs, bool continuous)
{
    // The arming first: a start refused for a step under way leaves the coordinator untouched.
    if (!m_runState.BeginArming())
        return false;
    if (!runs.BeginRun(m_doc))
        return CancelStep("the refused start's arming");
    return ArmBegunRun(continuous);
}

bool CDocumentRunControl::StartProcessing()
{
    if (IsLiveRun())
        return StartLiveRun(true);
    return ArmRun(true) && RunStep(false);
}

bool CDocumentRunControl::StepProcessing()
{
    if (IsLiveRun())
        return StartLiveRun(false);
    if (!ArmRun(false))
        return false;
    const bool stepped = RunStep(false);
    // The phase goes back to stopped whatever the step came to.
    return m_runState.StopAfterStep() && stepped;
}

bool CDocumentRunControl::CancelStep(const char* what)
{
    // Refused (logged) only when no step is under way any more, which is where the end leaves
    // the document: the log says which end found none.
    if (!m_runState.EndStep())
        WriteStatusLog(std::string("Run of the document: ") + what + " had ended already");
    return false;
}

bool CDocumentRunControl::ArmRun(bool continuous)
{
    return m_runState.BeginArming() && ArmBegunRun(continuous);
}

bool CDocumentRunControl::ArmBegunRun(bool continuous)
{
    if (!CheckReadyToStart())
        return CancelStep("the arming of a run not ready");
    if (!continuous) {
        StopDocumentTimer();
        if (!m_runState.Stop())
            return CancelStep("the arming of a refused Step");
    }
    m_windows.RunIdlePass();
    if (m_runState.IsPlayback()) {
        if (continuous)
            m_runState.SetPacing(kPlaybackInterval, 1);
        m_runState.PlayForward();
    } else {
        if (m_profile.kind == kProcessingDocument && m_profile.fromFile && !m_profile.openedFromFile && !m_runState.IsProcessingPrepared()) {
            if (!PrepareRun())
                return CancelStep("the arming of a run whose files were not begun");
        }
        // A single step keeps the pacing it had.
        if (continuous && m_reads.IsCollectingFromFtir()) {
            // One step per collection period. A period of 0 collects back to back: the next
            // collection waits for no tick (a tick count of 0 still steps on every tick).
            const int periodSeconds = m_spectra.processingSource ? m_spectra.processingSource->GetSourceParameters().Acquisition().Instrument().GetDataInterval() : 0;
            m_runState.SetPacing(kCollectionTimerInterval, std::max(0, periodSeconds / (kCollectionTimerInterval / 1000)));
        } else if (continuous) {
            m_runState.SetPacing(kFileProcessingInterval, kDefaultTicksPerStep);
        }
    }
    const bool firstRun = !m_runState.IsRunStarted();
    if (!m_runState.Arm(continuous))
        return CancelStep("the arming of a refused run");
    if (firstRun)
        m_Scheduler.Restart();
    return true;
}

void CDocumentRunControl::StopProcessing(const std::string& reason, bool report)
{
    ++m_stops;
    m_startAfterStep = false;
    WriteStatusLog(reason);
    m_station.RunFaults().NoteRunStopped(reason);
    StopDocumentTimer();
    m_parts.writer.FlushPendingOutputFiles();
    if (m_reads.IsCollectingFromFtir()) {
        m_windows.ClearBeamBlock(m_reads.GetPathName());
        m_station.LiveRuns().Stop(m_doc);
    }
    const bool stopped = m_runState.Stop();
    // A refused stop (logged) reports nothing as stopped.
    if (report && stopped && !m_profile.remoteViewer) {
        if (m_runState.IsBusy() || m_station.IsAnyDocumentBusy())
            ShowStatusMessage("Stop request pending", true);
        else if (m_station.AreAllDocumentsIdle())
            ShowStatusMessage("All operations stopped", true);
    }
    if (m_profile.remoteViewer)
        StartRemoteRefreshTimer();
    m_windows.RunStateChanged();
}

CDocumentRunControl::SStoppedForClose CDocumentRunControl::StopForClose(const std::string& reason)
{
    SStoppedForClose stopped;
    stopped.continuous = m_runState.Phase() == EDocumentRunPhase::kRunning && !m_profile.remoteViewer;
    if (IsLiveRun()) {
        ILiveRuns& runs = m_station.LiveRuns();
        runs.HoldCollectionEnd(m_doc);
        // Another document that frees the FTIR meanwhile does not hand it to this one.
        runs.LeaveFtirQueue(m_doc);
    }
    StopProcessing(reason, true);
    return stopped;
}

bool CDocumentRunControl::TakeUpAfterClose(const SStoppedForClose& stopped, bool restart)
{
    const unsigned stops = m_stops;
    m_station.LiveRuns().ReleaseCollectionEnd(m_doc);
    // A frame that failed to be kept stopped the run for its own reason: that stop stands.
    if (!restart || !stopped.continuous || m_stops != stops)
        return false;
    if (m_runState.IsBusy()) {
        m_startAfterStep = true;
        return true;
    }
    return StartProcessing();
}

// --- the step --------------------------------------------------------------------------------------

void CDocumentRunControl::OnDocumentTimer() { RunStep(false); }

bool CDocumentRunControl::RunStep(bool join)
{
    if (IsLiveRun())
        return RunLiveStep(m_station.LiveRuns());
    if (!EnterStep(join))
        return false;
    try {
        DoProcessingStep();
    } catch (const std::exception& exception) {
        FailStep(exception);
        return false;
    }
    LeaveStep();
    return true;
}

bool CDocumentRunControl::RunLiveStep(ILiveRuns& runs)
{
    // A live step that waits (for a device, for its collection's end) is entered again by its
    // wait's timer; a tick while its step is under way otherwise is refused.
    if (!EnterStep(runs.Phase(m_doc) != ELiveRunPhase::kIdle))
        return false;
    runs.RunStep(m_doc, LiveStep());
    return true;
}

CLiveStep CDocumentRunControl::LiveStep()
{
    return CLiveStep{
        .prepareRun = [this] { return PrepareRun(); },
        .leave = [this] { LeaveStep(); },
        .fail = [this](const std::exception& exception) { FailStep(exception); },
    };
}

bool CDocumentRunControl::EnterStep(bool join)
{
    if (!m_runState.BeginStep(join))
        return false;
    if (!StopDocumentTimer()) {
        CancelStep("the step whose timer did not stop");
        StopProcessing("Stop since stopping the document timer failed", true);
        return false;
    }
    if (m_reads.IsCollectingFromFtir() && !m_station.LiveRuns().IsPositionerMoving(m_doc))
        m_runState.SetCycleStart(m_station.GetCurrentTime());
    return true;
}

void CDocumentRunControl::FailStep(const std::exception& exception)
{
    ReportUnhandledStepException(exception);
    m_station.LiveRuns().ReleaseFtir(m_doc);
    CancelStep("the failed step");
    StopProcessing("Stop due to unhandled exception", true);
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kRunState);
}

void CDocumentRunControl::LeaveStep()
{
    if (!m_profile.openedFromFile && m_reads.IsCollectingFromFtir() && !m_profile.remoteViewer)
        m_station.WriteStationDeviceStatuses();
    if (!(m_reads.IsCollectingFromFtir() && !m_runState.IsPlayback())) {
        // A frame played inside this step (the move to a frame at the end of a file's run) has
        // ended it already. A refused end (logged) starts no next step.
        const bool ended = !m_runState.IsBusy() || m_runState.EndStep();
        if (ended && m_runState.IsContinuing() && !StartStepTimer()) {
            StopProcessing("Stop since starting the document timer failed", true);
            return;
        }
    }
    if (!m_runState.IsContinuing() && m_profile.remoteViewer)
        StartRemoteRefreshTimer();
    if (m_station.AreAllDocumentsIdle() && !m_runState.IsBusy() && m_runState.IsTimerStopped())
        ShowStatusMessage("All operations stopped", true);
    m_windows.RunStateChanged();
    m_reads.UpdateAllViews(nullptr, EUpdateHint::kRunState);
}

void CDocumentRunControl::OnCollectionComplete()
{
    m_station.LiveRuns().CompleteCollection(m_doc);
}

void CDocumentRunControl::DoProcessingStep()
{
    // The step ends once, after this (LeaveStep) or on a failure (FailStep).
    if (m_profile.remoteViewer && !m_station.RemoteFollowing().CheckRemoteUpdates(m_doc))
        return;
    if (m_runState.IsPlayback()) {
        PlaybackStep();
        return;
    }
    // A live step goes through the live runs' coordinator (OnDocumentTimer): what is left here
    // processes a file.
    if (m_profile.kind == kProcessingDocument)
        ProcessDataFileStep();
}

void CDocumentRunControl::ProcessDataFileStep()
{
    const int count = m_reads.GetFrameCount();
    if (m_runState.CurrentFrame() < count && m_runState.AdvanceFrame(count)) {
        if (!ReadSourceFrame()) {
            StopProcessing("Stop collection since reading processing source data failed", true);
            m_windows.PostCommand(ID_RUN_COMPLETED);
            return;
        }
        m_parts.frames.ProcessFrameTimed();
        // The frame is done: the run's progress once its saves reached their files.
        m_parts.writer.AccountFrame();
        if (m_runState.CurrentFrame() < count)
            return;
    }
    // The last frame: the run ends in playback and says so to whoever waits for it.
    OnEnd();
    m_windows.PostCommand(ID_RUN_COMPLETED);
}

bool CDocumentRunControl::ReadSourceFrame()
{
    if ((m_profile.kind == kProcessingDocument && !m_profile.sourceAvailable) ||
        (m_profile.remoteViewer && m_station.IsRemoteUpdateOfResultsOnly()))
        return true;
    if (!m_spectra.processingSource)
        return false;
    const int kind = m_spectra.processingSource->GetDataKind();
    if (kind < kKindInterferogram || kind > kKindAbsorbance)
        return false;
    return ShowUserReportAndPass(m_spectra.processingSource->ReadFrameFromFile(m_runState.CurrentFrame()),
                                 m_spectra.processingSource->GetReport());
}

void CDocumentRunControl::PlaybackStep()
{
    const int count = m_reads.GetFrameCount();
    // Past the last frame (forward from it, or the file holds fewer frames than the frame shown),
    // or at none (a followed station with no frame): there is nothing to show.
    bool past = false;
    if (m_runState.PlaybackDirection() == 1) {
        if (m_runState.CurrentFrame() <= 1 || !m_runState.StepBackFrame()) {
            StopProcessing("Stop playback since in reverse at frame 1", false);
            return;
        }
        past = m_runState.CurrentFrame() > count;
    } else if (m_runState.PlaybackDirection() == 0) {
        // A refused next frame has nothing to show, as past the last.
        past = m_runState.CurrentFrame() >= count || !m_runState.AdvanceFrame(count);
    } else {
        past = m_runState.CurrentFrame() > count || m_runState.CurrentFrame() < 1;
    }
    if (past) {
        StopProcessing("Stop playback since the current frame number is larger than the last frame number", false);
        // The last frame is shown; a file that gives no count keeps the frame it had.
        if (count >= 0)
            RequireRunMove(m_runState.GoToFrame(count, count), "show the last frame");
        return;
    }
    const bool resultsOnly = m_profile.remoteViewer && m_station.IsRemoteUpdateOfResultsOnly();
    if (m_profile.kind != kProcessingDocument) {
        if (!m_spectra.processingSource ||
            !ShowUserReportAndPass(m_spectra.processingSource->ReadFrameFromFile(m_runState.CurrentFrame()),
                                   m_spectra.processingSource->GetReport())) {
            StopProcessing("Stop playback since reading spectrum data failed", true);
            return;
        }
    } else {
        if (!ReadSourceFrame()) {
            StopProcessing("Stop playback since reading processing source data failed", true);
            return;
        }
        if (!m_processing.ReadResultsRecord(m_runState.CurrentFrame())) {
            ShowStatusMessage("Error Occurred Reading Results", true);
            ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_processing.resultsFile->GetFileName());
            StopProcessing("Stop playback since reading the results failed", true);
            return;
        }
        if (m_processing.results->GetFrameTime() != 0 && (!m_profile.sourceAvailable || resultsOnly) && m_spectra.processingSource) {
            m_spectra.processingSource->SetTime(m_processing.results->GetFrameTime());
            const bool carries = m_processing.results->IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters);
            if (carries)
                m_spectra.processingSource->GetScanHeader().SetFromFrameParameters(m_processing.results->GetFrameDependentParameters());
            m_spectra.processingSource->SetValid(carries ? 1 : 0);
        }
    }
    if (!resultsOnly) {
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
            CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
            if (!spectrum || spectrum == m_spectra.processingSource || !m_DataToSave.IsKindSaved(kind))
                continue;
            CKavFile* file = spectrum->GetFile();
            if (!file || !file->IsOpen() || spectrum->GetSourceParameters().Acquisition().GetStopScan() < m_runState.CurrentFrame())
                continue;
            if (!ShowUserReportAndPass(spectrum->ReadFrameFromFile(m_runState.CurrentFrame()), spectrum->GetReport())) {
                StopProcessing("Stop playback since reading saved spectrum data failed", true);
                return;
            }
        }
    }
    m_windows.RefreshSaturationWarning();
    if (m_profile.remoteViewer)
        m_windows.RefreshDetectedChemicals();
    else
        ShowStatusMessage("Results are displayed", true);
}

// --- playback commands -----------------------------------------------------------------------------

bool CDocumentRunControl::OnBackstep()
{
    if (m_runState.IsBusy() || !m_runState.BeginArming())
        return false;
    if (!m_runState.IsPlayback()) {
        ShowNotInPlayback("Backstep");
        return CancelStep("the Backstep outside playback");
    }
    StopProcessing("Stop as part of backstep implementation", false);
    m_runState.PlayOneFrame(1);
    const bool played = RunStep(false);
    return m_runState.EndSingleFrame() && played;
}

bool CDocumentRunControl::OnFastForward()
{
    if (!m_runState.IsPlayback()) {
        ShowNotInPlayback("Fast Forward");
        return false;
    }
    StopProcessing("Stop as part of fast forward implementation", false);
    // A refused move (logged) starts no timer.
    return m_runState.FastForward(m_station.LiveRuns().Phase(m_doc)) &&
           m_runState.StartDocumentTimer(kFastForwardInterval, 1);
}

bool CDocumentRunControl::OnRewind()
{
    if (!m_runState.IsPlayback()) {
        ShowNotInPlayback("Rewind");
        return false;
    }
    StopProcessing("Stop as part of rewind implementation", false);
    return m_runState.Rewind(m_station.LiveRuns().Phase(m_doc)) && m_runState.StartDocumentTimer(kRewindInterval, 1);
}

bool CDocumentRunControl::IsResultsKindSaved() const
{
    return m_DataToSave.IsKindSaved(kSaveResults);
}

void CDocumentRunControl::OnEnd()
{
    if (m_profile.openedFromFile)
        return;
    StopProcessing("Stop since End button was pressed", true);
    if (m_profile.kind == kProcessingDocument && !IsResultsKindSaved()) {
        ShowMessage("Cannot change to playback in a results document when the results data is not being saved.");
        return;
    }
    m_profile.sourceAvailable = !m_reads.IsCollectingFromFtir() ||
                         (m_DataToSave.IsKindSaved(kSaveInterferogram) && m_spectra.processingSource &&
                          !m_spectra.processingSource->GetSourceParameters().Acquisition().GetFilePath().empty());
    bool anyMarked = false;
    if (m_profile.kind == kProcessingDocument) {
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
            CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
            if (!spectrum || spectrum == m_spectra.processingSource || !m_DataToSave.IsKindSaved(kind) ||
                m_DataToSave.GetFilePath(kind).empty())
                continue;
            m_profile.savedForPlayback[static_cast<size_t>(kind)] = true;
            anyMarked = true;
            CKavFile* file = spectrum->GetFile();
            try {
                file->SeekToBegin();
            } catch (const CFileException& error) {
                ShowFileIoError(kTextSeekBegin, m_DataToSave.GetFilePath(kind), error.m_cause);
                return;
            }
            if (!ShowUserReportAndPass(spectrum->ReadHeaderFromFile(), spectrum->GetReport()))
                return;
        }
        m_parts.outputFiles.ConvertDataFilesToSpc();
        if (m_processing.algorithmsExecution->IsAdaptiveBackgroundFilteringSelected()) {
            const std::string results = m_DataToSave.GetFilePath(kSaveResults);
            std::string base = results;
            const size_t dot = base.find_last_of('.');
            const size_t slash = base.find_last_of('/');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                base.resize(dot);
            m_parts.outputFiles.WriteFilteredBackgroundFile(base + COutputFiles::kFilteredFileLetter + ".dat");
        }
    }
    m_runState.SetPlayback(true);
    m_windows.ClearDriveFullWindow();
    if (anyMarked)
        MoveToFrame(m_runState.CurrentFrame());
}

bool CDocumentRunControl::MoveToFrame(int frame)
{
    if (!m_runState.IsPlayback())
        return false;
    const int count = m_reads.GetFrameCount();
    const int target = std::min(std::max(frame, 1), std::max(count, 1));
    // One frame is played towards the target from its neighbour: the first back from the second,
    // or forward from none when there is no second. A refused move plays nothing.
    const bool fromSecond = target == 1 && count >= 2;
    if (!m_runState.GoToFrame(fromSecond ? 2 : target - 1, count))
        return false;
    m_runState.PlayOneFrame(fromSecond ? 1 : 0);
    // Inside a step under way (the end of a file's run) the frame is played within it.
    const bool played = RunStep(true);
    return m_runState.EndSingleFrame() && played;
}

bool CDocumentRunControl::PrepareRun()
{
    return PrepareProcessing() && m_parts.outputFiles.StartOutputFiles();
}

bool CDocumentRunControl::PrepareProcessing()
{
    // The background single beam's computation lets events through: a close they bring waits
    // for it, as it waits for a frame's processing, instead of ending the document under it.
    const CProcessingScope preparing = EnterProcessing();
    m_windows.BeginWaitCursor();
    m_runState.SetProcessingPrepared(
        m_processing.algorithmsExecution->PrepareBackground(m_spectra.background, m_spectra.signalSingleBeam, m_spectra.backgroundSingleBeam,
                                                  m_spectra.absorbance, m_spectra.transmittance));
    ShowUserReport(m_processing.algorithmsExecution->GetReport());
    m_windows.EndWaitCursor();
    // Preparing the background decides whether the NEA noise test runs on its own with CLS; its
    // regions must then be in the results header before the first record is written.
    if (m_runState.IsProcessingPrepared() && m_processing.resultHdr && m_processing.algorithmsExecution->IsNeaNoiseSelected())
        if (const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(
                m_processing.algorithmsExecution->GetSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex)))
            SetNeaNoiseParameters(*m_processing.resultHdr, nea->GetParameters());
    return m_runState.IsProcessingPrepared();
}
