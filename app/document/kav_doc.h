#pragma once
// CKavDoc: the data document. One measurement run bound to its files: it collects a
// background, collects frames with or without processing, processes a data file, shows a
// finished run frame by frame, or follows another station. It runs headless: its timers are on
// an event target (IDocumentEventTarget), what it asks of the main frame goes through
// IDocumentHost, views watch it as IDocumentObserver and read it through IDataViewDocument,
// and menus and macros send its commands by id.
//
// The run loop (Start, Stop, Step, Backstep, Fast Forward, Rewind, End, the document timer and
// the playback step) is in document_run_control.cpp; processing and saving a frame in
// frame_processing.cpp; opening files in document_opening.cpp; the setup commands and the
// preparation of processing in document_setup.cpp; the output files, their commit scheme and
// rollover in output_files.cpp; the histories, summaries, averages, gas calibration and export
// in results_histories.cpp; the commands by id in document_commands.cpp.

#include "app/document/document_event_target.h"
#include "app/document/document_host.h"
#include "app/document/document_seams.h"
#include "view-document/data_view_document.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "core/util/toolbar_progress_meter_callback.h"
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
    static constexpr int kPlaybackInterval = 1500;
    static constexpr int kCollectionTimerInterval = 1000;
    static constexpr int kFileProcessingInterval = 100;
    static constexpr int kDefaultTicksPerStep = 1;
    // Disk thresholds: 5 % of the disk is low, 500000 bytes is full.
    static constexpr uint64_t kDiskFullBytes = 500000;
    static constexpr char kFilteredFileLetter = 'f';

    // The host answers for the main frame (it must outlive the document).
    explicit CKavDoc(IDocumentHost& host);
    ~CKavDoc() override;
    CKavDoc(const CKavDoc&) = delete;
    CKavDoc& operator=(const CKavDoc&) = delete;

    // The document's event target (its hidden "Timer" view); the document is its sink.
    void SetEventTarget(IDocumentEventTarget* target);
    IDocumentEventTarget* GetEventTarget() const { return m_pTimerView; }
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
    int GetCurrentFrame() const override { return m_nCurrentFrame; }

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
    int GetDocumentKind() const override { return m_nDocumentType; }
    bool IsOpenedFromFile() const override { return m_bOpenedFromFile; }
    bool IsFromFile() const override { return m_bFromFile; }
    bool IsRemoteViewer() const override { return m_bRemoteViewer; }
    bool IsPlaybackMode() const override { return m_bPlaybackMode; }
    bool IsCollectingFromFtir() const override { return !m_bOpenedFromFile && !m_bFromFile; }
    bool IsSourceAvailable() const override { return m_bSourceAvailable; }
    bool IsBackgroundAvailable() const override { return m_bBackgroundAvailable; }
    bool IsBusy() const override { return m_bBusy; }
    // A frame is being processed (its progress lets events through, so a close can arrive
    // meanwhile; the document must not end under it).
    bool IsProcessingFrame() const { return m_nFrameProcessingDepth > 0; }
    int GetRunMode() const override { return m_nRunMode; }
    bool IsRunStarted() const override { return m_bRunStarted; }
    bool IsProcessingRun() const override { return m_nDocumentType == kProcessingDocument && m_bRunStarted; }
    bool IsShowBackgroundWindows() const override { return m_bShowBackgroundWindows; }
    int GetFrameCount() const override;
    CSpectrum* GetProcessingSource() const override { return m_pProcessingSource; }
    CSpectrum* GetBackground() const override { return m_pBackground; }
    CInterferogram* GetSignalInterferogram() const override { return m_pSignalInterferogram.get(); }
    CInterferogram* GetBackgroundInterferogram() const override { return m_pBackgroundInterferogram.get(); }
    CSingleBeam* GetSignalSingleBeam() const override { return m_pSignalSingleBeam.get(); }
    CSingleBeam* GetBackgroundSingleBeam() const override { return m_pBackgroundSingleBeam.get(); }
    CAbsorbance* GetAbsorbance() const override { return m_pAbsorbance.get(); }
    CTransmittance* GetTransmittance() const override { return m_pTransmittance.get(); }
    CArbitrarySpectrum* GetArbitrarySpectrum() const override { return m_pArbitrarySpectrum.get(); }
    CSpectrum* GetKindSpectrum(int kind) const override;
    bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const override;
    CResults* GetResults() const override { return m_pResults.get(); }
    CResultHdr* GetResultHdr() const override { return m_pResultHdr.get(); }
    bool HasResults() const override { return m_pResults != nullptr; }
    bool IsResultsPlayback() const override { return m_nDocumentType == kProcessingDocument && m_bPlaybackMode; }
    std::string GetResultsFileName() const override;
    std::string GetSpectrumFilePath() const override;
    std::string GetBackgroundPath() const override { return m_strBackgroundPath; }
    std::string GetSourceDataPath() const override { return m_strSourceDataPath; }
    std::string GetRemoteAccessDefinitionPath() const override { return m_strRemoteAccessDefinitionPath; }
    CConcentrationHistory* GetConcentrationHistory() const override { return m_pHistory.get(); }
    CConcentrationHistory* GetLibrarySearchHistory() const override { return m_pLibrarySearchHistory.get(); }
    CConcentrationResultsSummary* GetSummary(int which) const override;
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override;
    CMolAvgPtrClass* GetAveraging() const override { return m_pAveraging.get(); }
    CMolTrack* GetAlarmTracker() const override { return m_pAlarmTracker.get(); }
    const CDataToSave& GetDataToSave() const override { return m_DataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_Scheduler; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override { return m_pAlgorithmsExecution.get(); }
    CCalGas* GetCalGas() const override { return m_pCalGas.get(); }
    CFtirPeakAmplitudeSearchData* GetPeakAmplitudeSearch() const override { return m_pPeakAmplitudeSearch.get(); }
    bool ComputeConcentrationSummaries(int firstFrame, int lastFrame) override;
    bool LoadLibrarySearchHistory(bool& changed) override;

    // --- IDocumentEventSink ------------------------------------------------------------------
    void OnDocumentTimer() override;
    void OnCollectionComplete() override;
    bool StopDocumentTimer() override;
    bool IsContinuingRun() const override { return m_bContinueRun; }

    // --- document state ------------------------------------------------------------------------
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void SetPathName(const std::string& path) { m_strPathName = path; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    bool IsAnalysisSetUp() const { return m_bAnalysisSetUp; }
    bool IsProcessingPrepared() const { return m_bProcessingPrepared; }
    bool IsTimerStopped() const { return m_bTimerStopped; }
    bool IsStopRequested() const { return m_bStopRequested; }
    bool IsCollecting() const { return m_bCollecting; }
    void SetCollecting(bool collecting) { m_bCollecting = collecting; }
    void SetBusy(bool busy) { m_bBusy = busy; }
    int GetPlaybackDirection() const { return m_nPlaybackDirection; }
    int GetTimerInterval() const { return m_nTimerInterval; }
    int GetTicksPerStep() const { return m_nTicksPerStep; }
    bool HasCurrentFrame() const { return m_nCurrentFrame > 0; }
    void SetCurrentFrame(int frame) { m_nCurrentFrame = frame; }
    CDataToSave& GetDataToSave() { return m_DataToSave; }
    CAutomaticFileNameScheduler& GetScheduler() { return m_Scheduler; }
    CKavFile* GetResultsFile() const { return m_pResultsFile.get(); }
    CAbsorbance* GetAbsorbanceBeforeModifying() const { return m_pAbsorbanceBeforeModifying.get(); }
    // The spectrum that is written to the kind's data file (kind 3: the absorbance as it was
    // before the results-modifying chain).
    CSpectrum* GetSpectrumToSave(int kind) const;
    void SetConvertToAsciiOptions(const CConvertResultsToDelimitedAsciiTextOptions& options) { m_ConvertOptions = options; }
    const CConvertResultsToDelimitedAsciiTextOptions& GetConvertOptions() const { return m_ConvertOptions; }
    // Conversion of the results to text every n saved frames (on when n > 0).
    void SetConvertEveryFrames(bool on, int frames);
    CToolBarProgressMeterCallback& GetProgressCallback() { return m_ProgressCallback; }

    // --- setters of the document factory ---------------------------------------------------
    void SetFromFile(bool fromFile) { m_bFromFile = fromFile; }
    // Creation choice 0 to 3 (3 processes a data file: kind 2 and the from-file flag).
    void SetDocumentType(int creationKind);
    void SetProcessingSourcePath(const std::string& path) { m_strSourceDataPath = path; }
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
    // Period in ms and ticks per step of the tick timer.
    bool StartDocumentTimer(int periodMs, int ticksPerStep);
    void StartRemoteRefreshTimer();
    void DoProcessingStep();
    void MoveToFrame(int frame);
    bool CheckReadyToStart();
    bool ReadSourceFrame();
    bool PrepareProcessing();

    // --- processing and saving a frame -----------------------------------------------------
    void ProcessFrame();
    void ProcessFrameTimed();
    bool SaveFrameData(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    bool SaveFrameResults();
    enum FrameSave { kFrameWritten, kFrameSkipped, kFrameFailed };
    // SaveFrameData as an outcome: written, skipped for a full disk (the run goes on), failed.
    FrameSave SaveFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    bool CheckDiskSpace(const std::string& path);
    void PlayAlarmSounds();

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

    // --- histories, summaries, averages, calibration, export -------------------------------
    bool EnsureConcentrationHistory();
    bool EnsureConcentrationSummaries();
    bool EnsureLibrarySearchHistory();
    bool LoadResultsHistory();
    bool AddLibrarySearchResultsToHistory(const std::vector<std::string>& wanted, int frame, const CResults* results,
                                          CConcentrationHistory* history);
    void OnCalculateConcentrationAverages();
    void OnSetupGasCalibration();
    void OnExportData();
    bool ExportData(const CExportDataChoice& choice);
    // The window commands: load what the window shows when in playback, then show it.
    void OnShowHistoryWindow(unsigned commandId);

private:
    friend class CKavDocTestAccess;
    friend class CLiveCollection;
    friend class CRemoteFollowing;

    // Run control helpers.
    void PlaybackStep();
    void ProcessDataFileStep();
    bool ReadResultsRecord(int frame);
    bool ReReadCurrentFrame();
    bool IsResultsKindSaved() const;
    bool IsAnotherDocumentOrThisBusy() const { return m_host.IsAnyDocumentBusy(); }
    bool IsCommandEnabledForRun(int id) const;
    // Output file helpers.
    bool MatchHeaderToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool TruncateToCheckpoint(CKavFile& file, int fileKind, const std::string& path);
    bool WriteOpenedSourceFramesTo(const std::string& path);
    bool RewriteOpenedSourceFile(const std::string& path);

    void ConvertResultsToText();
    // Looks for a file until it is found: with the prompt option, the Yes/No/Cancel box and the
    // open-file dialog; false for Cancel, available cleared for No (or without the option).
    bool LocateFile(std::string& path, unsigned promptId, const std::string& dialogTitle,
                    const std::string& defaultExtension, const std::string& initialName, const char* filter,
                    bool& available);
    bool OpenSpectrumFileOf(CSpectrum& spectrum, const std::string& path, unsigned flags);
    bool SaveFrameDataReported(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    void FlushOutputFile(CKavFile& file);
    // The flushes a file run left for later, done now (the end of a run, a stop).
    void FlushPendingOutputFiles();
    std::string GetMemoryErrorSource() const { return "KavDoc"; }
    void ShowMemoryError(int line);

    IDocumentHost& m_host;

    // Run state.
    bool m_bPlaybackMode = true;
    int m_nRunMode = kRunStopped;
    bool m_bBusy = false;
    int m_nFrameProcessingDepth = 0;
    bool m_bContinueRun = false;
    bool m_bRunStarted = false;
    bool m_bTimerStopped = true;
    unsigned m_nTimerId = 1;
    unsigned m_nTimerHandle = 1;
    int m_nTimerInterval = kPlaybackInterval;
    int m_nTicksPerStep = kDefaultTicksPerStep;
    int m_nPlaybackDirection = 0;
    int m_nCurrentFrame = 0;
    bool m_bStopRequested = false;
    bool m_bCollecting = false;
    bool m_bProcessingPrepared = false;
    int64_t m_tCycleStart = 0;
    IDocumentEventTarget* m_pTimerView = nullptr;

    // Document.
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    int m_nDocumentType = kCollectionDocument;
    bool m_bFromFile = false;
    bool m_bOpenedFromFile = false;
    bool m_bShowBackgroundWindows = false;
    bool m_bAnalysisSetUp = false;
    bool m_bSourceAvailable = true;
    bool m_bBackgroundAvailable = true;
    bool m_bRemoteViewer = false;
    std::string m_strRemoteAccessDefinitionPath;
    std::string m_strBackgroundPath;
    std::string m_strSourceDataPath;
    std::string m_strTitleBase;
    bool m_bTitleBaseSet = false;
    // Saved kinds marked for playback by End.
    std::array<bool, 5> m_savedForPlayback{};

    // Spectra.
    CSpectrum* m_pProcessingSource = nullptr;
    CSpectrum* m_pBackground = nullptr;
    std::unique_ptr<CInterferogram> m_pSignalInterferogram;
    std::unique_ptr<CInterferogram> m_pBackgroundInterferogram;
    std::unique_ptr<CSingleBeam> m_pSignalSingleBeam;
    std::unique_ptr<CSingleBeam> m_pBackgroundSingleBeam;
    std::unique_ptr<CAbsorbance> m_pAbsorbance;
    std::unique_ptr<CTransmittance> m_pTransmittance;
    std::unique_ptr<CArbitrarySpectrum> m_pArbitrarySpectrum;
    std::unique_ptr<CAbsorbance> m_pAbsorbanceBeforeModifying;

    // Results and processing.
    std::unique_ptr<CKavFile> m_pResultsFile;
    std::unique_ptr<CResultHdr> m_pResultHdr;
    std::unique_ptr<CResults> m_pResults;
    std::unique_ptr<CAlgorithmsExecution> m_pAlgorithmsExecution;
    std::unique_ptr<CMolTrack> m_pAlarmTracker;
    std::unique_ptr<CMolAvgPtrClass> m_pAveraging;
    std::unique_ptr<CCalGas> m_pCalGas;
    std::unique_ptr<CFtirPeakAmplitudeSearchData> m_pPeakAmplitudeSearch;
    std::unique_ptr<CConcentrationResultsSummary> m_pSummaryA;
    std::unique_ptr<CConcentrationResultsSummary> m_pSummaryB;
    std::unique_ptr<CConcentrationHistory> m_pHistory;
    std::unique_ptr<CConcentrationHistory> m_pLibrarySearchHistory;
    double m_dLibrarySearchMagnitude = 0.0;
    std::array<std::vector<std::string>, kDisplayedChemicalLists> m_displayedChemicals;

    // Files and tables.
    CAutomaticFileNameScheduler m_Scheduler;
    CDataToSave m_DataToSave;
    CToolBarProgressMeterCallback m_ProgressCallback;
    bool m_bConvertResultsToText = false;
    int m_nConvertEveryFrames = 0;
    CConvertResultsToDelimitedAsciiTextOptions m_ConvertOptions = CConvertResultsToDelimitedAsciiTextOptions::DocumentDefaults();
    std::unique_ptr<CKavFile> m_ResultsTextFile;
    // A rollover that could not make its new files is retried at the next frame.
    bool m_bRolloverPending = false;
    std::chrono::steady_clock::time_point m_lastFlush{};
    bool m_bFlushPending = false;
};
