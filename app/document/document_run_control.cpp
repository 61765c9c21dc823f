// The run loop of the data document: the run commands, the document timer, one step by the
// kind of document, the playback step and every reason for which a run stops.

#include "app/document/kav_doc.h"

#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"

#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/results/frame_dependent_block.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/execution/algorithms_execution.h"

#include <algorithm>
#include <exception>

namespace {

constexpr const char* kStatusItems[] = {"Hardware Status", "Chemical Status"};

void ShowNotInPlayback(const char* command)
{
    ShowMessage(FormatDocumentText(kTextNotInPlayback, command));
}

} // namespace

// --- timer -----------------------------------------------------------------------------------------

bool CKavDoc::StartDocumentTimer(int periodMs, int ticksPerStep)
{
    m_nTimerId = IDocumentEventTarget::kTickTimer;
    if (!m_pTimerView) {
        ShowMessage(LoadStringResource(kTextNoTimerWindow));
        return false;
    }
    const unsigned handle = m_pTimerView->StartTickTimer(m_nTimerId, periodMs, ticksPerStep);
    if (handle == 0) {
        ShowMessage(LoadStringResource(kTextNoTimerAllocated));
        return false;
    }
    m_nTimerHandle = handle;
    m_nTimerInterval = periodMs;
    m_nTicksPerStep = ticksPerStep;
    m_bTimerStopped = false;
    return true;
}

bool CKavDoc::StopDocumentTimer()
{
    if (m_bTimerStopped)
        return true;
    if (!m_pTimerView || !m_pTimerView->KillTickTimer(m_nTimerHandle)) {
        ShowMessage(LoadStringResource(kTextTimerKillFailed));
        return false;
    }
    m_bTimerStopped = true;
    return true;
}

void CKavDoc::StartRemoteRefreshTimer()
{
    if (!m_bRemoteViewer || !m_pTimerView)
        return;
    StopDocumentTimer();
    m_bRunStarted = true;
    m_nRunMode = kRunRunning;
    m_bContinueRun = true;
    m_nPlaybackDirection = 2;
    StartDocumentTimer(m_host.GetRemoteUpdateInterval(), 1);
}

// --- commands --------------------------------------------------------------------------------------

void CKavDoc::OnStart()
{
    if (!m_bPlaybackMode && IsCollectingFromFtir()) {
        if (!m_bBusy && !m_host.IsAnyDocumentBusy())
            m_host.StartAllLiveDocuments();
        return;
    }
    if (!m_bBusy)
        StartProcessing();
}

void CKavDoc::OnStep()
{
    if (!m_bPlaybackMode && IsCollectingFromFtir()) {
        if (!m_bBusy && !m_host.IsAnyDocumentBusy())
            m_host.StepAllLiveDocuments();
        return;
    }
    if (!m_bBusy)
        StepProcessing();
}

void CKavDoc::OnStop()
{
    m_host.SetLastUserStopTime(m_host.GetCurrentTime());
    OnStopRequest();
}

void CKavDoc::OnStopRequest()
{
    if (m_bPlaybackMode || !IsCollectingFromFtir()) {
        StopProcessing("Stop requested by user", true);
        return;
    }
    WriteStatusLog("Stopping all documents due to user request");
    m_host.StopAllDocuments();
}

bool CKavDoc::CheckReadyToStart()
{
    if (m_bPlaybackMode)
        return true;
    if (IsCollectingFromFtir()) {
        if (!m_pSignalInterferogram || !m_pSignalInterferogram->IsFtirSetupApplied()) {
            ShowMessage(LoadStringResource(kTextFtirSetupNotComplete));
            return false;
        }
        if (!m_pSignalInterferogram->AreSiteParametersSet()) {
            ShowMessage(LoadStringResource(kTextSiteSetupNotComplete));
            return false;
        }
    }
    if (m_nDocumentType == kProcessingDocument && !m_bOpenedFromFile && !m_bAnalysisSetUp) {
        ShowMessage(LoadStringResource(kTextAnalysisSetupIncomplete));
        return false;
    }
    if (!m_host.IsDcsHardwarePresent())
        return true;
    const std::vector<std::string> calculated = m_host.CollectDetectedChemicalNames();
    bool ready = true;
    for (const std::string& name : m_host.GetDcsAssignedNames()) {
        if (std::find(std::begin(kStatusItems), std::end(kStatusItems), name) != std::end(kStatusItems))
            continue;
        if (std::find(calculated.begin(), calculated.end(), name) != calculated.end())
            continue;
        ShowMessage(name + " is assigned to a DCS channel but is not being calculated in any document.");
        ready = false;
    }
    return ready;
}

bool CKavDoc::StartProcessing()
{
    m_bBusy = true;
    m_bStopRequested = false;
    if (!CheckReadyToStart()) {
        m_bBusy = false;
        return false;
    }
    m_host.RunIdlePass();
    if (m_bPlaybackMode) {
        m_nTimerInterval = kPlaybackInterval;
        m_nTicksPerStep = 1;
        m_nPlaybackDirection = 0;
    } else {
        if (m_nDocumentType == kProcessingDocument && m_bFromFile && !m_bOpenedFromFile && !m_bProcessingPrepared) {
            if (!PrepareProcessing() || !StartOutputFiles()) {
                m_bBusy = false;
                return false;
            }
        }
        if (IsCollectingFromFtir()) {
            // One step per collection period. A period of 0 collects back to back: the next
            // collection waits for no tick (a tick count of 0 still steps on every tick).
            const int periodSeconds = m_pProcessingSource ? m_pProcessingSource->GetSourceParameters().GetDataInterval() : 0;
            m_nTimerInterval = kCollectionTimerInterval;
            m_nTicksPerStep = std::max(0, periodSeconds / (kCollectionTimerInterval / 1000));
        } else {
            m_nTimerInterval = kFileProcessingInterval;
            m_nTicksPerStep = kDefaultTicksPerStep;
        }
    }
    if (!m_bRunStarted)
        m_Scheduler.Restart();
    m_nRunMode = kRunRunning;
    m_bRunStarted = true;
    m_bContinueRun = true;
    OnDocumentTimer();
    return true;
}

bool CKavDoc::StepProcessing()
{
    m_bBusy = true;
    m_bStopRequested = false;
    if (!CheckReadyToStart()) {
        m_bBusy = false;
        return false;
    }
    StopDocumentTimer();
    m_nRunMode = kRunStopped;
    m_bContinueRun = false;
    m_host.RunIdlePass();
    if (m_bPlaybackMode)
        m_nPlaybackDirection = 0;
    else if (m_nDocumentType == kProcessingDocument && m_bFromFile && !m_bOpenedFromFile && !m_bProcessingPrepared) {
        if (!PrepareProcessing() || !StartOutputFiles()) {
            m_bBusy = false;
            return false;
        }
    }
    if (!m_bRunStarted)
        m_Scheduler.Restart();
    m_bContinueRun = false;
    m_bRunStarted = true;
    OnDocumentTimer();
    m_nRunMode = kRunStopped;
    return true;
}

void CKavDoc::StopProcessing(const std::string& reason, bool report)
{
    WriteStatusLog(reason);
    StopDocumentTimer();
    FlushPendingOutputFiles();
    if (IsCollectingFromFtir()) {
        m_host.ClearBeamBlock(m_strPathName);
        m_bStopRequested = true;
        if (m_bCollecting)
            LiveCollection().StopCollection(*this);
    }
    m_nRunMode = kRunStopped;
    m_bContinueRun = false;
    if (report && !m_bRemoteViewer) {
        if (m_bBusy || m_host.IsAnyDocumentBusy())
            ShowStatusMessage("Stop request pending", true);
        else if (m_host.AreAllDocumentsIdle())
            ShowStatusMessage("All operations stopped", true);
    }
    if (m_bRemoteViewer)
        StartRemoteRefreshTimer();
}

// --- the step --------------------------------------------------------------------------------------

void CKavDoc::OnDocumentTimer()
{
    m_bBusy = true;
    if (!StopDocumentTimer()) {
        m_bBusy = false;
        StopProcessing("Stop since stopping the document timer failed", true);
        return;
    }
    if (IsCollectingFromFtir() && !LiveCollection().IsPositionerMoving(*this))
        m_tCycleStart = m_host.GetCurrentTime();
    try {
        DoProcessingStep();
    } catch (const std::exception& exception) {
        std::string text = exception.what();
        if (text.size() > 255)
            text.resize(255);
        ShowStatusMessage("Exception: " + text, true);
        LiveCollection().ReleaseFtir(*this);
        m_bBusy = false;
        StopProcessing("Stop due to unhandled exception", true);
        UpdateAllViews(nullptr, EUpdateHint::kRunState);
        return;
    }
    if (!m_bOpenedFromFile && IsCollectingFromFtir() && !m_bRemoteViewer)
        m_host.WriteStationDeviceStatuses();
    if (!(IsCollectingFromFtir() && !m_bPlaybackMode)) {
        m_bBusy = false;
        if (m_bContinueRun && !StartDocumentTimer(m_nTimerInterval, m_nTicksPerStep)) {
            StopProcessing("Stop since starting the document timer failed", true);
            return;
        }
    }
    if (!m_bContinueRun && m_bRemoteViewer)
        StartRemoteRefreshTimer();
    if (m_host.AreAllDocumentsIdle() && !m_bBusy && m_bTimerStopped)
        ShowStatusMessage("All operations stopped", true);
    UpdateAllViews(nullptr, EUpdateHint::kRunState);
}

void CKavDoc::OnCollectionComplete()
{
    LiveCollection().OnCollectionComplete(*this);
}

void CKavDoc::DoProcessingStep()
{
    if (m_bRemoteViewer && !RemoteFollowing().CheckRemoteUpdates(*this)) {
        m_bBusy = false;
        return;
    }
    if (m_bPlaybackMode) {
        PlaybackStep();
        m_bBusy = false;
        return;
    }
    if (m_nDocumentType == kProcessingDocument && !IsCollectingFromFtir()) {
        ProcessDataFileStep();
        m_bBusy = false;
        return;
    }
    LiveCollection().DoProcessingStep(*this);
}

void CKavDoc::ProcessDataFileStep()
{
    const int count = GetFrameCount();
    if (m_nCurrentFrame < count) {
        ++m_nCurrentFrame;
        if (!ReadSourceFrame()) {
            StopProcessing("Stop collection since reading processing source data failed", true);
            m_host.PostCommand(ID_RUN_COMPLETED);
            return;
        }
        ProcessFrameTimed();
        if (m_nCurrentFrame < count)
            return;
    }
    // The last frame: the run ends in playback and says so to whoever waits for it.
    OnEnd();
    m_host.PostCommand(ID_RUN_COMPLETED);
}

bool CKavDoc::ReadSourceFrame()
{
    if ((m_nDocumentType == kProcessingDocument && !m_bSourceAvailable) ||
        (m_bRemoteViewer && m_host.IsRemoteUpdateOfResultsOnly()))
        return true;
    if (!m_pProcessingSource)
        return false;
    const int kind = m_pProcessingSource->GetDataKind();
    if (kind < kKindInterferogram || kind > kKindAbsorbance)
        return false;
    return m_pProcessingSource->ReadFrameFromFile(m_nCurrentFrame);
}

bool CKavDoc::ReadResultsRecord(int frame)
{
    return m_pResults && m_pResultsFile->IsOpen() && m_pResults->ReadFrame(*m_pResultsFile, frame);
}

void CKavDoc::PlaybackStep()
{
    if (m_nPlaybackDirection == 1) {
        if (m_nCurrentFrame > 1) {
            --m_nCurrentFrame;
        } else {
            StopProcessing("Stop playback since in reverse at frame 1", false);
            m_bBusy = false;
            return;
        }
    } else if (m_nPlaybackDirection == 0) {
        ++m_nCurrentFrame;
    }
    const int count = GetFrameCount();
    if (m_nCurrentFrame > count) {
        StopProcessing("Stop playback since the current frame number is larger than the last frame number", false);
        m_nCurrentFrame = count;
        return;
    }
    const bool resultsOnly = m_bRemoteViewer && m_host.IsRemoteUpdateOfResultsOnly();
    if (m_nDocumentType != kProcessingDocument) {
        if (!m_pProcessingSource || !m_pProcessingSource->ReadFrameFromFile(m_nCurrentFrame)) {
            StopProcessing("Stop playback since reading spectrum data failed", true);
            m_bBusy = false;
            return;
        }
    } else {
        if (!ReadSourceFrame()) {
            StopProcessing("Stop playback since reading processing source data failed", true);
            return;
        }
        if (!ReadResultsRecord(m_nCurrentFrame)) {
            ShowStatusMessage("Error Occurred Reading Results", true);
            ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_pResultsFile->GetFileName());
            StopProcessing("Stop playback since reading the results failed", true);
            return;
        }
        if (m_pResults->GetFrameTime() != 0 && (!m_bSourceAvailable || resultsOnly) && m_pProcessingSource) {
            m_pProcessingSource->SetTime(m_pResults->GetFrameTime());
            const bool carries = m_pResults->IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters);
            if (carries)
                m_pProcessingSource->GetScanHeader().SetFromFrameParameters(m_pResults->GetFrameDependentParameters());
            m_pProcessingSource->SetValid(carries ? 1 : 0);
        }
    }
    if (!resultsOnly) {
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
            CSpectrum* spectrum = GetKindSpectrum(kind);
            if (!spectrum || spectrum == m_pProcessingSource || !m_DataToSave.IsKindSaved(kind))
                continue;
            CKavFile* file = spectrum->GetFile();
            if (!file || !file->IsOpen() || spectrum->GetSourceParameters().GetStopScan() < m_nCurrentFrame)
                continue;
            if (!spectrum->ReadFrameFromFile(m_nCurrentFrame)) {
                StopProcessing("Stop playback since reading saved spectrum data failed", true);
                return;
            }
        }
    }
    m_host.RefreshSaturationWarning();
    if (m_bRemoteViewer)
        m_host.RefreshDetectedChemicals();
    else
        ShowStatusMessage("Results are displayed", true);
}

// --- playback commands -----------------------------------------------------------------------------

void CKavDoc::OnBackstep()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    if (!m_bPlaybackMode) {
        ShowNotInPlayback("Backstep");
        m_bBusy = false;
        return;
    }
    StopProcessing("Stop as part of backstep implementation", false);
    m_nPlaybackDirection = 1;
    m_bContinueRun = false;
    OnDocumentTimer();
    m_bRunStarted = true;
    m_nRunMode = kRunStopped;
}

void CKavDoc::OnFastForward()
{
    if (!m_bPlaybackMode) {
        ShowNotInPlayback("Fast Forward");
        return;
    }
    StopProcessing("Stop as part of fast forward implementation", false);
    m_nRunMode = kRunFastForward;
    m_nPlaybackDirection = 0;
    m_bContinueRun = true;
    m_bRunStarted = true;
    StartDocumentTimer(kFastForwardInterval, 1);
}

void CKavDoc::OnRewind()
{
    if (!m_bPlaybackMode) {
        ShowNotInPlayback("Rewind");
        return;
    }
    StopProcessing("Stop as part of rewind implementation", false);
    m_nRunMode = kRunRewind;
    m_nPlaybackDirection = 1;
    m_bContinueRun = true;
    StartDocumentTimer(kRewindInterval, 1);
}

bool CKavDoc::IsResultsKindSaved() const
{
    return m_DataToSave.IsKindSaved(kSaveResults);
}

void CKavDoc::OnEnd()
{
    if (m_bOpenedFromFile)
        return;
    StopProcessing("Stop since End button was pressed", true);
    if (m_nDocumentType == kProcessingDocument && !IsResultsKindSaved()) {
        ShowMessage("Cannot change to playback in a results document when the results data is not being saved.");
        return;
    }
    m_bSourceAvailable = !IsCollectingFromFtir() ||
                         (m_DataToSave.IsKindSaved(kSaveInterferogram) && m_pProcessingSource &&
                          !m_pProcessingSource->GetSourceParameters().GetFilePath().empty());
    bool anyMarked = false;
    if (m_nDocumentType == kProcessingDocument) {
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
            CSpectrum* spectrum = GetKindSpectrum(kind);
            if (!spectrum || spectrum == m_pProcessingSource || !m_DataToSave.IsKindSaved(kind) ||
                m_DataToSave.GetFilePath(kind).empty())
                continue;
            m_savedForPlayback[static_cast<size_t>(kind)] = true;
            anyMarked = true;
            CKavFile* file = spectrum->GetFile();
            try {
                file->SeekToBegin();
            } catch (const CFileException& error) {
                ShowFileIoError(kTextSeekBegin, m_DataToSave.GetFilePath(kind), error.m_cause);
                return;
            }
            if (!spectrum->ReadHeaderFromFile())
                return;
        }
        ConvertDataFilesToSpc();
        if (m_pAlgorithmsExecution->IsAdaptiveBackgroundFilteringSelected()) {
            const std::string results = m_DataToSave.GetFilePath(kSaveResults);
            std::string base = results;
            const size_t dot = base.find_last_of('.');
            const size_t slash = base.find_last_of('/');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                base.resize(dot);
            WriteFilteredBackgroundFile(base + kFilteredFileLetter + ".dat");
        }
    }
    m_bPlaybackMode = true;
    m_host.ClearDriveFullWindow();
    if (anyMarked)
        MoveToFrame(m_nCurrentFrame);
}

void CKavDoc::MoveToFrame(int frame)
{
    if (!m_bPlaybackMode)
        return;
    const int count = GetFrameCount();
    int target = std::min(std::max(frame, 1), std::max(count, 1));
    if (target == 1) {
        m_nCurrentFrame = 2;
        m_nPlaybackDirection = 1;
    } else {
        m_nCurrentFrame = target - 1;
        m_nPlaybackDirection = 0;
    }
    m_bContinueRun = false;
    OnDocumentTimer();
    m_bRunStarted = true;
    m_nRunMode = kRunStopped;
}

bool CKavDoc::PrepareProcessing()
{
    m_host.BeginWaitCursor();
    m_bProcessingPrepared =
        m_pAlgorithmsExecution->PrepareBackground(m_pBackground, m_pSignalSingleBeam, m_pBackgroundSingleBeam,
                                                  m_pAbsorbance, m_pTransmittance);
    m_host.EndWaitCursor();
    // Preparing the background decides whether the NEA noise test runs on its own with CLS; its
    // regions must then be in the results header before the first record is written.
    if (m_bProcessingPrepared && m_pResultHdr && m_pAlgorithmsExecution->IsNeaNoiseSelected())
        if (const auto* nea = dynamic_cast<const CNeaNoiseAlgorithm*>(
                m_pAlgorithmsExecution->GetSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex)))
            SetNeaNoiseParameters(*m_pResultHdr, nea->GetParameters());
    return m_bProcessingPrepared;
}
