#pragma once
// What the views read of a data document (CKavDoc). IViewDocument (view_document.h) is what
// every view's frame needs of any document; CKavApplicationDocument adds what the views of
// both document classes read; IDataViewDocument adds the data document's own state, spectra,
// results, histories and tables. A view recognises a data document by a dynamic_cast of its
// document to IDataViewDocument.
//
// Pointers stay owned by the document and are valid until its next update notice; none is
// given where the document has no such object. The spectra, results and header are mutable
// because plot and text views call their (non-const) accessors; views do not change them.

#include "view-document/kav_application_document.h"

#include <string>
#include <vector>

class CAbsorbance;
class CAlgorithmsExecution;
class CArbitrarySpectrum;
class CAutomaticFileNameScheduler;
class CCalGas;
class CConcentrationHistory;
class CConcentrationResultsSummary;
class CDataToSave;
class CFtirPeakAmplitudeSearchData;
class CInterferogram;
class CConcentrationAverager;
class CMolTrack;
class CResultHdr;
class CResults;
class CSingleBeam;
class CSpectrum;
class CTransmittance;
class CUserReport;

// The lists of displayed chemicals a data document keeps for its chemical-sort views; sort
// commands rewrite them in place.
enum EDisplayedChemicals : int {
    kConcentrationsDisplay = 0,   // concentrations tables and bar charts
    kConcentrationRoseDisplay,    // concentration roses
    kTextResultsDisplay,          // text results view
    kHistoryTableDisplay,         // concentration history table
    kHistoryGraphDisplay,         // concentration history graph
    kLibrarySearchDisplay,        // spectral library search graphic view
    kLibrarySearchHistoryDisplay, // spectral library search history view
    kDisplayedChemicalLists
};

// Document kinds of a data document (GetDocumentKind). A new document is 0, 1 or 2; a
// document opened from a file has the file's source kind, 0 to 6.
enum EDataDocumentKind : int {
    kBackgroundDocument = 0,     // background collection; opened: a background file
    kCollectionDocument = 1,     // collection without processing; opened: interferograms
    kProcessingDocument = 2,     // collect and process, process a data file; opened: results
    kAbsorbanceSourceDocument = 3,
    kTransmittanceSourceDocument = 4,
    kSingleBeamSourceDocument = 5,
    kOtherSpectrumDocument = 6,
};

// Run modes (GetRunMode).
enum EDocumentRunMode : int { kRunStopped = 0, kRunRunning = 1, kRunFastForward = 2, kRunRewind = 3 };

class IDataViewDocument : public CKavApplicationDocument {
public:
    // --- kind and state --------------------------------------------------------------------
    int GetDocumentType() const override { return kDataDocument; }
    virtual int GetDocumentKind() const = 0;
    virtual bool IsOpenedFromFile() const = 0;
    // A new processing document that processes a data file.
    virtual bool IsFromFile() const = 0;
    virtual bool IsRemoteViewer() const = 0;
    virtual bool IsPlaybackMode() const = 0;
    // Neither opened from a file nor processing one.
    virtual bool IsCollectingFromFtir() const = 0;
    // The frames come from a stored file (opened from one or processing one).
    virtual bool IsStoredData() const { return !IsCollectingFromFtir(); }
    // The processing-source and background files were found (cleared when the user declined
    // to locate a missing file).
    virtual bool IsSourceAvailable() const = 0;
    virtual bool IsBackgroundAvailable() const = 0;
    virtual bool IsBusy() const = 0;
    virtual int GetRunMode() const = 0;
    virtual bool IsRunStarted() const = 0;
    // A processing document (kind 2) that has been started: its frames are being processed.
    virtual bool IsProcessingRun() const = 0;
    virtual bool IsShowBackgroundWindows() const = 0;
    // A live document whose run waits in the queue for the FTIR another document holds.
    virtual bool IsWaitingForFtir() const { return false; }
    bool HasCurrentFrame() const { return GetCurrentFrame() > 0; }
    // Frames of the processing source's file (0 without a source).
    virtual int GetFrameCount() const = 0;
    // Current frame 0 or 1; current frame not 0 and at least the frame count.
    bool IsAtFirstFrame() const { return GetCurrentFrame() <= 1; }
    bool IsAtLastFrame() const { return GetCurrentFrame() != 0 && GetCurrentFrame() >= GetFrameCount(); }

    // --- spectra ---------------------------------------------------------------------------
    // The spectrum whose frames the document processes or shows (every data document has
    // one; its processing-source parameters serve unit conversion and time zones).
    virtual CSpectrum* GetProcessingSource() const = 0;
    // The background interferogram or single beam; none without one.
    virtual CSpectrum* GetBackground() const = 0;
    virtual CInterferogram* GetSignalInterferogram() const = 0;
    virtual CInterferogram* GetBackgroundInterferogram() const = 0;
    virtual CSingleBeam* GetSignalSingleBeam() const = 0;
    virtual CSingleBeam* GetBackgroundSingleBeam() const = 0;
    virtual CAbsorbance* GetAbsorbance() const = 0;
    virtual CTransmittance* GetTransmittance() const = 0;
    virtual CArbitrarySpectrum* GetArbitrarySpectrum() const = 0;
    // 0 signal interferogram, 1 background single beam, 2 signal single beam, 3 absorbance,
    // 4 transmittance; none for any other kind.
    virtual CSpectrum* GetKindSpectrum(int kind) const = 0;
    // True with the slot 0 to 4 when the spectrum is one of the five above.
    virtual bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const = 0;

    // --- results ---------------------------------------------------------------------------
    // The current frame's record (none before the first frame) and the results header (none
    // when the document has no results).
    virtual CResults* GetResults() const = 0;
    virtual CResultHdr* GetResultHdr() const = 0;
    virtual bool HasResults() const = 0;
    // The document plays back a results file.
    virtual bool IsResultsPlayback() const = 0;
    // The results file of a kind-2 document (its path name); other kinds show "The document
    // type Is not recognized." and give an empty path.
    virtual std::string GetResultsFileName() const = 0;
    // Results frame `frame` read back from the results file for its weather: the processing
    // source's parameters, the frame's time and its weather. False with the reader's messages in
    // report when the file or frame cannot be read, with an empty report when the document has
    // no results file or the file fewer frames.
    virtual bool ReadResultsFrameWeather(int frame, CSpectrum& weather, CUserReport& report) const = 0;
    // What the chemical lists read of the results, answered here so that the windows need not
    // read the header's chemical definitions or the record's blocks themselves: the warning and
    // trigger levels of the chemical's definition in the results header (0 and 0 when it defines
    // no such chemical); the molecular mass of the chemical in the current record's header (0:
    // none); whether the current record's results statistics mark the frame as of low confidence.
    struct CChemicalAlarmLevels {
        double warning = 0.0;
        double trigger = 0.0;
    };
    virtual CChemicalAlarmLevels GetChemicalAlarmLevels(const std::string& name) const = 0;
    virtual double GetResultsMolecularMass(const std::string& name) const = 0;
    virtual bool IsResultsFrameOfLowConfidence() const = 0;
    // Kinds 0 and 1: the document's path name; kind 2: the processing-source data path.
    virtual std::string GetSpectrumFilePath() const = 0;
    virtual std::string GetBackgroundPath() const = 0;
    virtual std::string GetSourceDataPath() const = 0;
    // The followed station's remote access definition file (empty for a local document).
    virtual std::string GetRemoteAccessDefinitionPath() const = 0;

    // --- histories, summaries, tables ------------------------------------------------------
    virtual CConcentrationHistory* GetConcentrationHistory() const = 0;
    virtual CConcentrationHistory* GetLibrarySearchHistory() const = 0;
    // Summary 0 (A) and 1 (B); none for another index.
    virtual CConcentrationResultsSummary* GetSummary(int which) const = 0;
    virtual std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) = 0;
    // The averaging engine (none when averaging is not set up).
    virtual CConcentrationAverager* GetAveraging() const = 0;
    virtual CMolTrack* GetAlarmTracker() const = 0;
    virtual const CDataToSave& GetDataToSave() const = 0;
    virtual const CAutomaticFileNameScheduler& GetScheduler() const = 0;
    // The processing setup and runner (its algorithm set is in chain order).
    virtual CAlgorithmsExecution* GetAlgorithmsExecution() const = 0;
    virtual CCalGas* GetCalGas() const = 0;
    // The FTIR peak amplitude search of the document (data documents own one).
    virtual CFtirPeakAmplitudeSearchData* GetPeakAmplitudeSearch() const { return nullptr; }

    // The document's modified mark (a view that changes a spectrum, as truncation does, sets it).
    virtual void SetModifiedFlag(bool /*modified*/) {}
    virtual bool IsModified() const { return false; }

    // --- work the views ask for ------------------------------------------------------------
    // Rebuilds both concentration summaries from the stored frames first..last (clamped to
    // 1..the results file's frames); false when last < first (with its message) or the
    // document does not play back a results file.
    virtual bool ComputeConcentrationSummaries(int firstFrame, int lastFrame) = 0;
    // Brings the library search history up to the frames recorded so far; changed tells
    // whether frames were added or the history rebuilt.
    virtual bool LoadLibrarySearchHistory(bool& changed) = 0;
};
