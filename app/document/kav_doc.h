#pragma once
// CKavDoc: the data document. One measurement run bound to its files: it collects a
// background, collects frames with or without processing, processes a data file, shows a
// finished run frame by frame, or follows another station. It runs headless: its timers are on
// an event target (IDocumentEventTarget), what it asks of the main frame goes through
// IDocumentHost, views watch it as IDocumentObserver and read it through IDataViewDocument,
// and menus and macros send its commands by id.
//
// The document mediates between parts that each keep their own state: the run state and the
// tick timer (document_run_state.h), what kind of document it is and where its frames come
// from (document_profile.h), the spectra of the current frame (frame_spectra.h), the
// processing objects and the results file (document_processing.h), the histories and
// summaries (results_histories.h), the processing of a frame (frame_processing.h) and the
// writer of frames to the output files (frame_writer.h). Its live collection (live/) and the
// following of another station (app/remote) are installed as seams (document_seams.h) and
// reach it through its public interface and these parts.
//
// The run loop (Start, Stop, Step, Backstep, Fast Forward, Rewind, End and the playback step)
// is in document_run_control.cpp; opening files in document_opening.cpp; the setup commands
// and the preparation of processing in document_setup.cpp; the output files, their commit
// scheme and rollover in output_files.cpp; the averages and history windows in
// results_histories.cpp; gas calibration and export in document_export.cpp; the commands by
// id in document_commands.cpp.

#include "app/document/document_event_target.h"
#include "app/document/document_host.h"
#include "app/document/document_processing.h"
#include "app/document/document_profile.h"
#include "app/document/document_run_state.h"
#include "app/document/document_seams.h"
#include "app/document/frame_processing.h"
#include "app/document/frame_spectra.h"
#include "app/document/frame_writer.h"
#include "app/document/results_histories.h"
#include "view-document/data_view_document.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "reports/conversion/convert_options.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAbsorbance;
class CAlgorithmsExecution;
class CArbitrarySpectrum;
class CCalGas;
class CConcentrationHistory;
class CConcentrationResultsSummary;
class CFileException;
class CInterferogram;
class CKavFile;
class CMolAvgPtrClass;
class CMolTrack;
class CResultHdr;
class CResults;
class CSingleBeam;
class CSpectrum;
class CTransmittance;

// Command ids of the data document.
enum DocumentCommandId : unsigned {
    ID_SETUP_FTIR = 32768,
    ID_SETUP_SITE = 32769,
    ID_SETUP_CHEMICAL_FAMILIES = 32770,
    ID_SETUP_ANALYSIS = 32774,
    ID_DOC_RUN_START = 32781,
    ID_DOC_RUN_STOP = 32782,
    ID_DOC_RUN_STEP = 32783,
    ID_DOC_RUN_FAST_FORWARD = 32784,
    ID_DOC_RUN_REWIND = 32785,
    ID_DOC_RUN_END = 32786,
    ID_WINDOW_HISTORY_GRAPHIC = 32790,
    ID_TOGGLE_BACKGROUND_WINDOWS = 32800,
    ID_DOC_RUN_BACKSTEP = 32806,
    ID_FILE_EXPORT_DATA = 32858,
    ID_SETUP_PROCESSING_SOURCE = 32861,
    ID_WINDOW_NEA_NOISE = 32866,
    ID_SETUP_AVERAGING = 32868,
    ID_MOVE_TO_FRAME = 32869,
    ID_RUN_COMPLETED = 32873,
    ID_CALCULATE_AVERAGES = 32881,
    ID_SETUP_GAS_CALIBRATION = 32886,
    ID_WINDOW_ARRANGE_ALL = 32893,
    ID_WINDOW_HISTORY_TEXT = 32899,
    ID_START_LN2_FILL = 32919,
    ID_WINDOW_LIBRARY_SEARCH_HISTORY = 32983,
    ID_DOC_FILE_CLOSE = 57602,
    ID_DOC_FILE_SAVE = 57603,
    ID_DOC_FILE_SAVE_AS = 57604,
    // The same run actions by the ids of their names' strings.
    ID_NAMED_START = 2160,
    ID_NAMED_STOP = 2161,
    ID_NAMED_STEP = 2162,
    ID_NAMED_FAST_FORWARD = 2163,
    ID_NAMED_REWIND = 2164,
    ID_NAMED_END = 2165,
    ID_STOP_ALL = 1030,
};

// The source kind of a file: .bgd 0 (not read); .dat by its header's data kind (1
// interferogram, 3 absorbance, 4 transmittance, 5 single beam, 6 any other); .rlt 2; .spc by
// its y type (1 -> 1, 2 -> 3, 128 -> 4, 130 -> 5, any other 6). -1 for another extension.
int SourceKindOfDataKind(int dataKind);
int SourceKindOfSpcYType(int yType);

class CFrameDependentParametersResultsRecord;
class CScanHdr;
// The frame-dependent parameters of a frame's results from its scan header: the weather and
// signal values back from their fixed-point form (/ 512, / 128, / 32, x 0.125).
CFrameDependentParametersResultsRecord FrameParametersFromScanHeader(const CScanHdr& scan);

// The resolution class of r cm-1: floor(log2 r + 0.5).
int ResolutionClass(double resolution);

// The status log starts a new file at a rollover when the elapsed amount exceeds the interval
// times the single-precision 0.9, truncated (3600 gives 3239).
bool IsStatusLogRolloverDue(uint32_t elapsed, uint32_t interval);

class CKavDoc : public IDataViewDocument, public IDocumentEventSink {
public:
    // Pacing (ms) and the default ticks per step.
    static constexpr int kRewindInterval = 200;
    static constexpr int kFastForwardInterval = 200;
    static constexpr int kPlaybackInterval = CDocumentRunState::kPlaybackInterval;
    static constexpr int kCollectionTimerInterval = 1000;
    static constexpr int kFileProcessingInterval = 100;
    static constexpr int kDefaultTicksPerStep = CDocumentRunState::kDefaultTicksPerStep;
    static constexpr char kFilteredFileLetter = 'f';

    // The host answers for the main frame (it must outlive the document).
    explicit CKavDoc(IDocumentHost& host);
    ~CKavDoc() override;
    CKavDoc(const CKavDoc&) = delete;
    CKavDoc& operator=(const CKavDoc&) = delete;

    // The document's event target (its hidden "Timer" view); the document is its sink.
    void SetEventTarget(IDocumentEventTarget* target);
    IDocumentEventTarget* GetEventTarget() const { return m_run.eventTarget; }
    // Where the run is and what its step is doing, with the tick timer that paces it.
    CDocumentRunState& RunState() { return m_run; }
    const CDocumentRunState& RunState() const { return m_run; }
    IDocumentHost& GetHost() const { return m_host; }

    // --- IViewDocument ---------------------------------------------------------------------
    std::string GetTitle() const override { return m_strTitle; }
    // The file-name part of the title (the title until one is set).
    std::string GetTitleBase() const { return m_strTitleBase.empty() ? m_strTitle : m_strTitleBase; }
    std::string GetPathName() const override { return m_strPathName; }
    int GetViewCount() const override;
    void OnFrameClosed(const std::string& viewName) override;
    std::optional<CPrintedFile> GetSourceFile() const override;
    std::optional<CPrintedFile> GetBackgroundFile() const override;
    int GetCurrentFrame() const override { return m_run.currentFrame; }

    // --- CKavApplicationDocument -------------------------------------------------------------
    const CChemicalDefinitions* GetChemicalDefinitions() const override;
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override;
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override;
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const override;
    const CSpectralLibrarySearchAlgorithmParameters* GetSpectralLibrarySearchParameters() const override;
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    bool IsCommandChecked(int id) const override;
    bool OnCommand(int id) override;

    // --- IDataViewDocument -------------------------------------------------------------------
    int GetDocumentKind() const override { return m_profile.kind; }
    bool IsOpenedFromFile() const override { return m_profile.openedFromFile; }
    bool IsFromFile() const override { return m_profile.fromFile; }
    bool IsRemoteViewer() const override { return m_profile.remoteViewer; }
    bool IsPlaybackMode() const override { return m_run.playbackMode; }
    bool IsCollectingFromFtir() const override { return !m_profile.openedFromFile && !m_profile.fromFile; }
    bool IsSourceAvailable() const override { return m_profile.sourceAvailable; }
    bool IsBackgroundAvailable() const override { return m_profile.backgroundAvailable; }
    bool IsBusy() const override { return m_run.busy; }
    // A frame is being processed (its progress lets events through, so a close can arrive
    // meanwhile; the document must not end under it).
    bool IsProcessingFrame() const { return m_run.frameProcessingDepth > 0; }
    int GetRunMode() const override { return m_run.runMode; }
    bool IsRunStarted() const override { return m_run.runStarted; }
    bool IsProcessingRun() const override { return m_profile.kind == kProcessingDocument && m_run.runStarted; }
    bool IsShowBackgroundWindows() const override { return m_profile.showBackgroundWindows; }
    int GetFrameCount() const override;
    CSpectrum* GetProcessingSource() const override { return m_spectra.processingSource; }
    CSpectrum* GetBackground() const override { return m_spectra.background; }
    CInterferogram* GetSignalInterferogram() const override { return m_spectra.signalInterferogram.get(); }
    CInterferogram* GetBackgroundInterferogram() const override { return m_spectra.backgroundInterferogram.get(); }
    CSingleBeam* GetSignalSingleBeam() const override { return m_spectra.signalSingleBeam.get(); }
    CSingleBeam* GetBackgroundSingleBeam() const override { return m_spectra.backgroundSingleBeam.get(); }
    CAbsorbance* GetAbsorbance() const override { return m_spectra.absorbance.get(); }
    CTransmittance* GetTransmittance() const override { return m_spectra.transmittance.get(); }
    CArbitrarySpectrum* GetArbitrarySpectrum() const override { return m_spectra.arbitrarySpectrum.get(); }
    CSpectrum* GetKindSpectrum(int kind) const override { return m_spectra.GetKindSpectrum(kind); }
    bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const override
    {
        return m_spectra.GetSpectrumSlot(spectrum, slot);
    }
    CResults* GetResults() const override { return m_processing.results.get(); }
    CResultHdr* GetResultHdr() const override { return m_processing.resultHdr.get(); }
    bool HasResults() const override { return m_processing.results != nullptr; }
    bool IsResultsPlayback() const override { return m_profile.kind == kProcessingDocument && m_run.playbackMode; }
    std::string GetResultsFileName() const override;
    std::string GetSpectrumFilePath() const override;
    std::string GetBackgroundPath() const override { return m_profile.backgroundPath; }
    std::string GetSourceDataPath() const override { return m_profile.sourceDataPath; }
    std::string GetRemoteAccessDefinitionPath() const override { return m_profile.remoteAccessDefinitionPath; }
    CConcentrationHistory* GetConcentrationHistory() const override { return m_histories.GetConcentrationHistory(); }
    CConcentrationHistory* GetLibrarySearchHistory() const override { return m_histories.GetLibrarySearchHistory(); }
    CConcentrationResultsSummary* GetSummary(int which) const override { return m_histories.GetSummary(which); }
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        return m_histories.GetDisplayedChemicals(list);
    }
    CMolAvgPtrClass* GetAveraging() const override { return m_processing.averaging.get(); }
    CMolTrack* GetAlarmTracker() const override { return m_processing.alarmTracker.get(); }
    const CDataToSave& GetDataToSave() const override { return m_DataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_Scheduler; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override { return m_processing.algorithmsExecution.get(); }
    CCalGas* GetCalGas() const override { return m_processing.calGas.get(); }
    CFtirPeakAmplitudeSearchData* GetPeakAmplitudeSearch() const override
    {
        return m_processing.peakAmplitudeSearch.get();
    }
    bool ComputeConcentrationSummaries(int firstFrame, int lastFrame) override
    {
        return m_histories.ComputeConcentrationSummaries(firstFrame, lastFrame);
    }
    bool LoadLibrarySearchHistory(bool& changed) override { return m_histories.LoadLibrarySearchHistory(changed); }

    // --- IDocumentEventSink ------------------------------------------------------------------
    void OnDocumentTimer() override;
    void OnCollectionComplete() override;
    bool StopDocumentTimer() override;
    bool IsContinuingRun() const override { return m_run.continueRun; }

    // --- document state ------------------------------------------------------------------------
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    bool IsAnalysisSetUp() const { return m_profile.analysisSetUp; }
    bool IsTimerStopped() const { return m_run.timerStopped; }
    bool IsCollecting() const { return m_run.collecting; }
    void SetBusy(bool busy) { m_run.busy = busy; }
    void SetCurrentFrame(int frame) { m_run.currentFrame = frame; }
    CDataToSave& GetDataToSave() { return m_DataToSave; }
    CAutomaticFileNameScheduler& GetScheduler() { return m_Scheduler; }
    CKavFile* GetResultsFile() const { return m_processing.resultsFile.get(); }
    CAbsorbance* GetAbsorbanceBeforeModifying() const { return m_spectra.absorbanceBeforeModifying.get(); }
    // The parts of the document, for its live collection, its follower and its tests: the
    // spectra of the current frame, its processing objects and what kind of document it is.
    CFrameSpectra& Spectra() { return m_spectra; }
    CDocumentProcessing& Processing() { return m_processing; }
    CDocumentProfile& Profile() { return m_profile; }
    void SetConvertToAsciiOptions(const CConvertResultsToDelimitedAsciiTextOptions& options)
    {
        m_frames.SetConvertToAsciiOptions(options);
    }
    const CConvertResultsToDelimitedAsciiTextOptions& GetConvertOptions() const { return m_frames.GetConvertOptions(); }
    // Conversion of the results to text every n saved frames (on when n > 0).
    void SetConvertEveryFrames(bool on, int frames) { m_frames.SetConvertEveryFrames(on, frames); }

    // --- setters of the document factory ---------------------------------------------------
    void SetFromFile(bool fromFile) { m_profile.fromFile = fromFile; }
    // Creation choice 0 to 3 (3 processes a data file: kind 2 and the from-file flag).
    void SetDocumentType(int creationKind);
    void SetProcessingSourcePath(const std::string& path) { m_profile.sourceDataPath = path; }
    bool SetRemoteViewer(bool remote, const std::string& definitionPath);
    // What the class library's new document does.
    bool OnNewDocument();

    // --- run control -------------------------------------------------------------------------
    void OnStart();
    void OnStep();
    void OnStop();
    void OnStopRequest();
    void OnBackstep();
    void OnFastForward();
    void OnRewind();
    void OnEnd();
    bool StartProcessing();
    bool StepProcessing();
    void StopProcessing(const std::string& reason, bool report);
    void StartRemoteRefreshTimer();
    void DoProcessingStep();
    void MoveToFrame(int frame);
    bool CheckReadyToStart();
    bool ReadSourceFrame();
    bool PrepareProcessing();

    // --- processing and saving a frame -----------------------------------------------------
    // The processing of a frame, and the writer of the frames to the output files.
    CFrameProcessor& Frames() { return m_frames; }
    CFrameWriter& Writer() { return m_writer; }

    // --- opening files -----------------------------------------------------------------------
    bool GetFileSourceKind(const std::string& path, int& kind, CFileException* error, bool alwaysOpen);
    bool IdentifySourceFile(const std::string& path);
    bool CreateSourceSpectrum(int kind);
    bool OnOpenDocument(const std::string& path);
    bool LocateSourceFiles();
    bool OpenBackgroundFile(const std::string& path, int kind);
    bool CreateDataKindSpectrum(int kind);
    bool OpenNewFile(const std::string& path);
    void UpdateTitle();

    // --- setup commands ----------------------------------------------------------------------
    void OnSetupFtir();
    void ApplyFtirSetup();
    void OnSetupSite();
    void AttachSiteDevices();
    void OnSetupAnalysis();
    bool InitializeProcessing();
    void RefreshAnalysisWindows();
    static bool CheckBackgroundFrequencyRange(const CProcessingSourceParameters& source,
                                              const CProcessingSourceParameters& background);
    void OnSetupProcessingSourceParameters();
    void OnSetupAveraging();
    void OnMoveToFrameCommand();
    void OnStartLn2Fill();

    // --- output files ------------------------------------------------------------------------
    bool OnSaveDocument(const std::string& path);
    virtual bool SaveOutputFileAs(const std::string& newPath, const std::string& oldPath, CKavFile& file, int fileKind,
                                  CSpectrum* spectrum);
    // framesNow: the frames or records the file counts now, to say what No discards.
    virtual bool ConfirmOutputFileChanges(const std::string& path, CKavFile& file, int fileKind, int framesNow);
    virtual bool SaveOpenedFileAs(const std::string& path);
    bool SaveModified();
    bool CanCloseFrame();
    void OnFileClose();
    void OnCloseDocument();
    bool StartOutputFiles();
    bool ChangeFilePaths();
    // The live step changes to new files when the schedule says so, at frame 32767, or while a
    // rollover that could not make its files waits to be retried.
    bool IsRolloverDue(int frame) const;
    void ConvertDataFilesToSpc();
    bool WriteFilteredBackgroundFile(const std::string& path);
    // Gives every saved kind of the table a new automatic path that names no existing file,
    // taking the next default file number (logged) while one does; false when the scheduler
    // is off or no free number was found.
    bool ApplyFreeAutomaticFileNames(CDataToSave& table);

    // --- histories, averages, calibration, export -------------------------------------------
    // The histories and summaries over the document's frames.
    CResultsHistories& Histories() { return m_histories; }
    void OnCalculateConcentrationAverages();
    void OnSetupGasCalibration();
    void OnExportData();
    bool ExportData(const CExportDataChoice& choice);
    // The window commands: load what the window shows when in playback, then show it.
    void OnShowHistoryWindow(unsigned commandId);

private:
    // Run control helpers.
    void PlaybackStep();
    void ProcessDataFileStep();
    bool ReReadCurrentFrame();
    bool IsResultsKindSaved() const;
    bool IsAnotherDocumentOrThisBusy() const { return m_host.IsAnyDocumentBusy(); }
    bool IsCommandEnabledForRun(int id) const;
    // Output file helpers.
    bool MatchHeaderToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool TruncateToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool WriteOpenedSourceFramesTo(const std::string& path);
    bool RewriteOpenedSourceFile(const std::string& path);

    // Looks for a file until it is found: with the prompt option, the Yes/No/Cancel box and the
    // open-file dialog; false for Cancel, available cleared for No (or without the option).
    bool LocateFile(std::string& path, unsigned promptId, const std::string& dialogTitle,
                    const std::string& defaultExtension, const std::string& initialName, const char* filter,
                    bool& available);
    bool OpenSpectrumFileOf(CSpectrum& spectrum, const std::string& path, unsigned flags);
    std::string GetMemoryErrorSource() const { return "KavDoc"; }
    void ShowMemoryError(int line);
    // What the histories read of the results file and tell the document.
    CResultsHistories::CResultsRecords HistoriesRecords();
    // What the writer asks of the run.
    CFrameWriter::CRunLink WriterLink();

    IDocumentHost& m_host;

    CDocumentRunState m_run;

    // Document.
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    std::string m_strTitleBase;
    bool m_bTitleBaseSet = false;
    CDocumentProfile m_profile;

    CFrameSpectra m_spectra;

    CDocumentProcessing m_processing;
    CResultsHistories m_histories;
    CFrameWriter m_writer;

    // Files and tables.
    CAutomaticFileNameScheduler m_Scheduler;
    CDataToSave m_DataToSave;
    CFrameProcessor m_frames;
    // A rollover that could not make its new files is retried at the next frame.
    bool m_bRolloverPending = false;
};
