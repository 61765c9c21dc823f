#pragma once
// The state parts of a data document and the document's own fields: the run state, what kind
// of document it is, the spectra of the current frame, the processing objects, the histories,
// the table of what to save with its automatic file names, and the path, title and modified
// flag. It answers the views' reads of the run state, the profile, the paths and the tables;
// the reads of the spectra and results are in document_view_reads.h, and the command parts of
// the document (document_links.h) work on these parts.

#include "app/document/document_processing.h"
#include "app/document/document_profile.h"
#include "app/document/document_run_state.h"
#include "app/document/frame_spectra.h"
#include "app/document/results_histories.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "view-document/data_view_document.h"

#include <string>
#include <utility>

class CAbsorbance;
class CKavFile;
class IDocumentHost;

class CDocumentParts : public IDataViewDocument {
public:
    // --- the views' reads of the state ----------------------------------------------------
    std::string GetTitle() const override { return m_strTitle; }
    std::string GetPathName() const override { return m_strPathName; }
    int GetCurrentFrame() const override { return m_run.currentFrame; }
    int GetDocumentKind() const override { return m_profile.kind; }
    bool IsOpenedFromFile() const override { return m_profile.openedFromFile; }
    bool IsFromFile() const override { return m_profile.fromFile; }
    bool IsRemoteViewer() const override { return m_profile.remoteViewer; }
    bool IsPlaybackMode() const override { return m_run.playbackMode; }
    bool IsCollectingFromFtir() const override { return !m_profile.openedFromFile && !m_profile.fromFile; }
    bool IsSourceAvailable() const override { return m_profile.sourceAvailable; }
    bool IsBackgroundAvailable() const override { return m_profile.backgroundAvailable; }
    bool IsBusy() const override { return m_run.busy; }
    int GetRunMode() const override { return m_run.runMode; }
    bool IsRunStarted() const override { return m_run.runStarted; }
    bool IsProcessingRun() const override { return m_profile.kind == kProcessingDocument && m_run.runStarted; }
    bool IsShowBackgroundWindows() const override { return m_profile.showBackgroundWindows; }
    bool IsResultsPlayback() const override { return m_profile.kind == kProcessingDocument && m_run.playbackMode; }
    std::string GetBackgroundPath() const override { return m_profile.backgroundPath; }
    std::string GetSourceDataPath() const override { return m_profile.sourceDataPath; }
    std::string GetRemoteAccessDefinitionPath() const override { return m_profile.remoteAccessDefinitionPath; }
    const CDataToSave& GetDataToSave() const override { return m_DataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_Scheduler; }
    bool IsModified() const override { return m_bModified; }
    void SetModifiedFlag(bool modified = true) override { m_bModified = modified; }

    // --- the parts -------------------------------------------------------------------------
    // Where the run is and what its step is doing, with the tick timer that paces it.
    CDocumentRunState& RunState() { return m_run; }
    const CDocumentRunState& RunState() const { return m_run; }
    // What kind of document it is, the spectra of the current frame, its processing objects
    // and the histories and summaries over its frames.
    CDocumentProfile& Profile() { return m_profile; }
    CFrameSpectra& Spectra() { return m_spectra; }
    CDocumentProcessing& Processing() { return m_processing; }
    CResultsHistories& Histories() { return m_histories; }
    CDataToSave& GetDataToSave() { return m_DataToSave; }
    CAutomaticFileNameScheduler& GetScheduler() { return m_Scheduler; }

    void SetPathName(const std::string& path) { m_strPathName = path; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    bool IsAnalysisSetUp() const { return m_profile.analysisSetUp; }
    bool IsTimerStopped() const { return m_run.timerStopped; }
    bool IsCollecting() const { return m_run.collecting; }
    // A frame is being processed (its progress lets events through, so a close can arrive
    // meanwhile; the document must not end under it).
    bool IsProcessingFrame() const { return m_run.frameProcessingDepth > 0; }
    void SetBusy(bool busy) { m_run.busy = busy; }
    void SetCurrentFrame(int frame) { m_run.currentFrame = frame; }
    CKavFile* GetResultsFile() const { return m_processing.resultsFile.get(); }
    CAbsorbance* GetAbsorbanceBeforeModifying() const { return m_spectra.absorbanceBeforeModifying.get(); }

protected:
    CDocumentParts(IDocumentHost& host, CResultsHistories::CResultsRecords records)
        : m_histories(host, std::move(records))
    {
    }

    CDocumentRunState m_run;
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    CDocumentProfile m_profile;
    CFrameSpectra m_spectra;
    CDocumentProcessing m_processing;
    CResultsHistories m_histories;
    CAutomaticFileNameScheduler m_Scheduler;
    CDataToSave m_DataToSave;
};
