/*
 * Stands in for a data document by answering the views from plain members that a test fills in.
 * SetChemicals builds the header, the frame's record, the history and the CLS parameters from one
 * list, so that they agree with each other, while the public state and spectra members are handed
 * out by the getters just as the test set them. Those members are independent: setting one does
 * not adjust another, so the test has to keep them consistent. Services that a view test does not
 * need answer with null, false or an empty path.
 */
#pragma once
// A data document for view tests, on the read-only interface the views read: a results header
// with chemical definitions, one frame's results record (with its results statistics block for
// the low-confidence mark), processing-source parameters, a small concentration history, CLS
// parameters and the displayed-chemical lists. Its state (kind, playback, remote viewing,
// collection, processing run, background file, frames) and its spectra are set by the test;
// the spectra stay owned by the caller (tests/support-qt/fixtures builds real ones). Views
// register as observers; UpdateAllViews reaches them as the real document does.

#include "view-document/data_view_document.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/arbitrated_result.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"
#include "core/results/concentration_history.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One chemical of the fixture: its definition (molecular mass, warning and trigger) and its
// result in the current frame.
struct CFakeChemical {
    std::string name;
    double concentration = 0.0;
    double uncertainty = 0.0;
    // Passed on unchanged to the arbitrated result, as is the invalid mark below; the fixture does
    // not derive it from the concentration.
    int16_t belowDetectionLimit = 0;
    float warning = 0.0f;
    float trigger = 0.0f;
    float molecularMass = 0.0f;
    int16_t invalid = 0;
    // When false, the chemical gets a result, a history entry and CLS parameters but no definition
    // in the header, for testing how a view treats a chemical it cannot look up.
    bool defined = true;
};

// A forward declaration is enough, because the class is used here only as a reference parameter.
class CUserReport;

class CFakeDataDocument : public IDataViewDocument {
public:
    // A new document has neither header nor record, so HasResults is false and GetResults is null
    // until SetChemicals is called.
    CFakeDataDocument() = default;

    // Rebuilds header, record, history and CLS names from the chemicals (history and CLS
    // parameters list them in the given order; the record holds them in the same order).
    void SetChemicals(const std::vector<CFakeChemical>& chemicals, bool lowConfidence = false)
    {
        // The header comes first because the record is constructed with its address.
        m_header = std::make_unique<CResultHdr>();
        auto subHeader = std::make_unique<CChemicalDefinitionsResultsFileHeader>();
        for (const CFakeChemical& c : chemicals)
            if (c.defined)
                subHeader->definitions.Add(
                    c.name, CChemicalDefinition(c.name, "", c.molecularMass, c.warning, c.trigger, 1, 1, true, 0.0f));
        // The definitions must be complete by now: the move hands the sub-header over to the
        // header and leaves the local pointer empty.
        m_header->SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), 1);
        // Sized for all the chemicals, including undefined ones, since the loop below writes one
        // result per index.
        m_results = std::make_unique<CResults>(m_header.get(), static_cast<int>(chemicals.size()), 0, 0);
        m_results->SetValid(1);
        for (size_t i = 0; i < chemicals.size(); ++i) {
            const CFakeChemical& c = chemicals[i];
            m_results->GetArbitratedResults()[i] =
                CArbitratedResult(c.name, c.concentration, c.uncertainty, 0.0, c.belowDetectionLimit, c.invalid, 0);
        }
        // Has to follow the creation of the record; without one the call returns without effect.
        SetLowConfidence(lowConfidence);
        // History and CLS parameters are members that live on between calls, unlike the header and
        // record, which are replaced. Without clearing them, the chemicals of an earlier call
        // would remain.
        m_history.RemoveAll();
        m_cls.RemoveAll();
        for (const CFakeChemical& c : chemicals) {
            m_history.AddFrameResult(c.name, 1, 0, 1, c.molecularMass, 0.0f,
                                     CConcentrationHistoryChemicalInformation(c.concentration, c.uncertainty, 0.0, 0));
            m_cls.SetChemicalParameters(c.name, CClsChemicalAlgorithmParameters());
        }
        // Frame 1 fits the default frame count of 1; a test with more frames sets state.frameCount
        // itself.
        m_currentFrame = 1;
    }
    // Sets the mark that IsResultsFrameOfLowConfidence reads back from the record. Does nothing if
    // there is no record or it has no statistics block.
    void SetLowConfidence(bool on)
    {
        if (!m_results) return;
        if (auto* statistics = m_results->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)) {
            statistics->output.anomaly = on;
            // The block is flagged for false as well as true, so that switching the mark off
            // leaves a block that says so rather than no block.
            m_results->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
        }
    }
    // Removes the record but keeps the header: HasResults stays true while GetResults returns
    // null, the molecular mass reads 0 and no frame counts as low in confidence.
    void DropResults() { m_results.reset(); }

    // Takes ownership of the header; passing null makes HasResults false.
    void SetHeader(std::unique_ptr<CResultHdr> header) { m_header = std::move(header); }
    // Not checked against state.frameCount, so a test can also set a frame outside the run.
    void SetCurrentFrame(int frame) { m_currentFrame = frame; }
    // Gives the test write access to what the views get as const through GetDataToSave.
    CDataToSave& DataToSave() { return m_dataToSave; }

    // The state the views read; the defaults are a processing run's results opened from a file
    // and played back.
    struct CState {
        int kind = kProcessingDocument;
        bool busy = false;
        bool waitingForFtir = false;
        bool openedFromFile = true;
        bool remoteViewer = false;
        bool playback = true;
        bool collectingFromFtir = false;
        bool processingRun = false;
        bool sourceAvailable = true;
        bool backgroundAvailable = false;
        int frameCount = 1;
    } state;
    // The spectra (not owned); none by default.
    struct CSpectra {
        // Raw pointers, never deleted here: the caller keeps each spectrum alive for as long as a
        // view may ask for it.
        CSpectrum* processingSource = nullptr;
        CSpectrum* background = nullptr;
        CInterferogram* signalInterferogram = nullptr;
        CInterferogram* backgroundInterferogram = nullptr;
        CSingleBeam* signalSingleBeam = nullptr;
        CSingleBeam* backgroundSingleBeam = nullptr;
        CAbsorbance* absorbance = nullptr;
        CTransmittance* transmittance = nullptr;
        CArbitrarySpectrum* arbitrary = nullptr;
    } spectra;
    // Public, so a test can check directly whether a view called SetModifiedFlag.
    bool modified = false;

    CProcessingSourceParameters& SourceParameters() { return m_source; }
    CConcentrationHistory& History() { return m_history; }

    // --- IViewDocument -------------------------------------------------------------------------
    std::string GetTitle() const override { return "run1.dat"; }
    std::string GetPathName() const override { return "/data/run1.dat"; }
    // Counts the registered observers, so a view is included once it has registered.
    int GetViewCount() const override { return GetObserverCount(); }
    int GetCurrentFrame() const override { return m_currentFrame; }

    // --- CKavApplicationDocument ----------------------------------------------------------------
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override { return &m_cls; }
    std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const override { return m_cls.GetRegionRanges(); }
    std::vector<std::string> GetClsChemicalNames() const override { return m_cls.GetNames(); }
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override { return &m_source; }

    // --- IDataViewDocument ----------------------------------------------------------------------
    int GetDocumentKind() const override { return state.kind; }
    bool IsOpenedFromFile() const override { return state.openedFromFile; }
    // Fixed, and not tied to state.openedFromFile, which is a separate question on this interface.
    bool IsFromFile() const override { return false; }
    bool IsRemoteViewer() const override { return state.remoteViewer; }
    bool IsPlaybackMode() const override { return state.playback; }
    bool IsCollectingFromFtir() const override { return state.collectingFromFtir; }
    bool IsSourceAvailable() const override { return state.sourceAvailable; }
    bool IsBackgroundAvailable() const override { return state.backgroundAvailable; }
    bool IsBusy() const override { return state.busy; }
    bool IsWaitingForFtir() const override { return state.waitingForFtir; }
    // The run mode is always stopped, even with state.processingRun set; only IsProcessingRun
    // follows the state.
    int GetRunMode() const override { return kRunStopped; }
    bool IsRunStarted() const override { return false; }
    bool IsProcessingRun() const override { return state.processingRun; }
    bool IsShowBackgroundWindows() const override { return false; }
    int GetFrameCount() const override { return state.frameCount; }
    CSpectrum* GetProcessingSource() const override { return spectra.processingSource; }
    // Does not look at state.backgroundAvailable, so a test that wants both the spectrum and the
    // availability sets both.
    CSpectrum* GetBackground() const override { return spectra.background; }
    CInterferogram* GetSignalInterferogram() const override { return spectra.signalInterferogram; }
    CInterferogram* GetBackgroundInterferogram() const override { return spectra.backgroundInterferogram; }
    CSingleBeam* GetSignalSingleBeam() const override { return spectra.signalSingleBeam; }
    CSingleBeam* GetBackgroundSingleBeam() const override { return spectra.backgroundSingleBeam; }
    CAbsorbance* GetAbsorbance() const override { return spectra.absorbance; }
    CTransmittance* GetTransmittance() const override { return spectra.transmittance; }
    CArbitrarySpectrum* GetArbitrarySpectrum() const override { return spectra.arbitrary; }
    // Maps the kinds 0 to 4 to the spectra. The processing source, the background, the background
    // interferogram and the arbitrary spectrum have no kind and cannot be reached this way.
    CSpectrum* GetKindSpectrum(int kind) const override
    {
        switch (kind) {
        case 0: return spectra.signalInterferogram;
        case 1: return spectra.backgroundSingleBeam;
        case 2: return spectra.signalSingleBeam;
        case 3: return spectra.absorbance;
        case 4: return spectra.transmittance;
        default: return nullptr;
        }
    }
    // The reverse of GetKindSpectrum: compares addresses, not contents, and reports the kind as
    // the slot, so the background single beam gives 1. If one object is set for two kinds, the
    // lower one wins. On failure the slot is left untouched.
    bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const override
    {
        // The bound must match the cases of GetKindSpectrum. The null test in the condition keeps
        // a null argument from matching a kind whose spectrum is not set.
        for (int kind = 0; kind < 5; ++kind)
            if (spectrum && GetKindSpectrum(kind) == spectrum) {
                // The slot pointer is optional, for callers that only ask whether the spectrum has
                // a slot.
                if (slot) *slot = kind;
                return true;
            }
        return false;
    }
    void SetModifiedFlag(bool on) override { modified = on; }
    bool IsModified() const override { return modified; }
    CResults* GetResults() const override { return m_results.get(); }
    CResultHdr* GetResultHdr() const override { return m_header.get(); }
    // Judged by the header alone, so it can be true without a current record.
    bool HasResults() const override { return m_header != nullptr; }
    bool IsResultsPlayback() const override { return true; }
    std::string GetResultsFileName() const override { return "/data/run1.rlt"; }
    bool ReadResultsFrameWeather(int, CSpectrum&, CUserReport&) const override { return false; }
    // Takes the levels from the header's definition; a chemical without one, such as one with
    // defined = false, gets default-initialised levels.
    CChemicalAlarmLevels GetChemicalAlarmLevels(const std::string& name) const override
    {
        const CChemicalDefinition* definition = LookupChemicalDefinition(name, GetResultHdr());
        return definition ? CChemicalAlarmLevels{definition->warningLevel, definition->triggerLevel} : CChemicalAlarmLevels{};
    }
    // Asks the header the record was built with, and gives 0 when there is no record.
    double GetResultsMolecularMass(const std::string& name) const override
    {
        return m_results ? GetChemicalMolecularMass(name, m_results->GetHeader()) : 0.0;
    }
    bool IsResultsFrameOfLowConfidence() const override { return m_results && IsLowConfidenceFrame(*m_results); }
    std::string GetSpectrumFilePath() const override { return "/data/run1.dat"; }
    std::string GetBackgroundPath() const override { return {}; }
    std::string GetSourceDataPath() const override { return "/data/run1.dat"; }
    std::string GetRemoteAccessDefinitionPath() const override { return {}; }
    // The interface has a const getter that returns a writable history, hence the cast; the views
    // and the test share this one object.
    CConcentrationHistory* GetConcentrationHistory() const override
    {
        return const_cast<CConcentrationHistory*>(&m_history);
    }
    CConcentrationHistory* GetLibrarySearchHistory() const override { return nullptr; }
    CConcentrationResultsSummary* GetSummary(int) const override { return nullptr; }
    // Returns the list itself, so a view's edits persist in the document. at() throws for a value
    // beyond the number of lists instead of reading past the array.
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        return m_displayed.at(static_cast<size_t>(list));
    }
    CConcentrationAverager* GetAveraging() const override { return nullptr; }
    CMolTrack* GetAlarmTracker() const override { return nullptr; }
    const CDataToSave& GetDataToSave() const override { return m_dataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_scheduler; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override { return nullptr; }
    CCalGas* GetCalGas() const override { return nullptr; }
    bool ComputeConcentrationSummaries(int, int) override { return false; }
    bool LoadLibrarySearchHistory(bool& changed) override
    {
        // Written even though nothing is loaded, so the caller never reads an unset flag.
        changed = false;
        return false;
    }

private:
    // Declared before the record, which refers to it: members are destroyed in reverse order, so
    // the record goes first.
    std::unique_ptr<CResultHdr> m_header;
    std::unique_ptr<CResults> m_results;
    CProcessingSourceParameters m_source;
    CConcentrationHistory m_history;
    CClsAlgorithmParameters m_cls;
    std::array<std::vector<std::string>, kDisplayedChemicalLists> m_displayed;
    CDataToSave m_dataToSave;
    CAutomaticFileNameScheduler m_scheduler;
    // Zero until SetChemicals or SetCurrentFrame is called.
    int m_currentFrame = 0;
};
