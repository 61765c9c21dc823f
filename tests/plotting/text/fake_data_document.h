/*
 * Builds a small in-memory results document from a list of chemicals, so that a view can be tested
 * without a data file or a running instrument. SetChemicals is the one step that fills it: it
 * replaces the header and the record, then refills the history and the CLS parameters, and the
 * getters hand out pointers or references to those same members. The other setters adjust or drop
 * parts of that state afterwards. Nothing here notifies the views, so a test that changes the
 * document under a live view has to call UpdateAllViews itself.
 */
#pragma once
// A data document for view tests, on the read-only interface the views read: a results header
// with chemical definitions, one frame's results record (with its results statistics block for
// the low-confidence mark), processing-source parameters, a small concentration history, CLS
// parameters and the displayed-chemical lists. Everything else answers "none". Views register
// as observers; UpdateAllViews reaches them as the real document does.

#include "app/document/view_document.h"
#include "core/results/arbitrated_result.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"
#include "reports/summaries/concentration_history.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// One chemical of the fixture: its definition (molecular mass, warning and trigger) and its
// result in the current frame.
struct CFakeChemical {
    // The key that ties a chemical's definition, result, history and CLS entry together.
    std::string name;
    double concentration = 0.0;
    double uncertainty = 0.0;
    // Reaches the record only; the history entry is built without it, and the same goes for
    // invalid.
    int16_t belowDetectionLimit = 0;
    // Warning and trigger go into the definition only, so they have no effect when defined is
    // false.
    float warning = 0.0f;
    float trigger = 0.0f;
    float molecularMass = 0.0f;
    int16_t invalid = 0;
    // When false, the chemical has a result, a history and CLS parameters but no definition. Of
    // three chemicals with the second undefined, the record still has slots 0 to 2 while only the
    // first and third are added as definitions, so positions in the two need not agree.
    bool defined = true;
};

// Before the first SetChemicals the header and record are null and the current frame is 0,
// although GetFrameCount already answers 1.
class CFakeDataDocument : public IDataViewDocument {
public:
    CFakeDataDocument() { RegisterReportResultsFileParts(); }

    // Rebuilds header, record, history and CLS names from the chemicals (history and CLS
    // parameters list them in the given order; the record holds them in the same order).
    void SetChemicals(const std::vector<CFakeChemical>& chemicals, bool lowConfidence = false)
    {
        m_header = std::make_unique<CResultHdr>();
        auto subHeader = std::make_unique<CChemicalDefinitionsResultsFileHeader>();
        for (const CFakeChemical& c : chemicals)
            if (c.defined)
                subHeader->definitions.Add(
                    c.name, CChemicalDefinition(c.name, "", c.molecularMass, c.warning, c.trigger, 1, 1, true, 0.0f));
        m_header->SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), 1);
        // The record is given a raw pointer to the header, so the header has to exist first and
        // outlive it. It is sized for the whole list, undefined chemicals included, because the
        // loop below writes one slot for each.
        m_results = std::make_unique<CResults>(m_header.get(), static_cast<int>(chemicals.size()), 0, 0);
        m_results->SetValid(1);
        for (size_t i = 0; i < chemicals.size(); ++i) {
            const CFakeChemical& c = chemicals[i];
            m_results->GetArbitratedResults()[i] =
                CArbitratedResult(c.name, c.concentration, c.uncertainty, 0.0, c.belowDetectionLimit, c.invalid, 0);
        }
        // Has to follow the creation of the record: without one the call does nothing, and a mark
        // set on the previous record is gone with it.
        SetLowConfidence(lowConfidence);
        // Emptied first so that a second call leaves only the chemicals of the new list.
        m_history.RemoveAll();
        m_cls.RemoveAll();
        for (const CFakeChemical& c : chemicals) {
            m_history.AddFrameResult(c.name, 1, 0, 1, c.molecularMass, 0.0f,
                                     CConcentrationHistoryChemicalInformation(c.concentration, c.uncertainty, 0.0, 0));
            m_cls.SetChemicalParameters(c.name, CClsChemicalAlgorithmParameters());
        }
        m_currentFrame = 1;
    }
    // Sets or clears the anomaly in the current record; without a record or a statistics block it
    // quietly changes nothing.
    void SetLowConfidence(bool on)
    {
        if (!m_results) return;
        if (auto* statistics = m_results->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics)) {
            statistics->output.anomaly = on;
            // Set to 1 for on and off alike, so off means statistics that report no anomaly, not
            // missing statistics.
            m_results->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
        }
    }
    // Leaves the header and history in place: HasResults stays true while GetResults returns null.
    // Pointers taken earlier from GetResults are invalid afterwards.
    void DropResults() { m_results.reset(); }

    // The same object GetProcessingSourceParameters returns, so edits show at the next read.
    // SetChemicals does not reset it.
    CProcessingSourceParameters& SourceParameters() { return m_source; }
    CConcentrationHistory& History() { return m_history; }

    // --- IViewDocument -------------------------------------------------------------------------
    std::string GetTitle() const override { return "run1.dat"; }
    std::string GetPathName() const override { return "/data/run1.dat"; }
    int GetViewCount() const override { return GetObserverCount(); }
    int GetCurrentFrame() const override { return m_currentFrame; }

    // --- CKavApplicationDocument ----------------------------------------------------------------
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override { return &m_cls; }
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override { return &m_source; }

    // --- IDataViewDocument ----------------------------------------------------------------------
    int GetDocumentKind() const override { return kProcessingDocument; }
    bool IsOpenedFromFile() const override { return true; }
    bool IsFromFile() const override { return false; }
    bool IsRemoteViewer() const override { return false; }
    bool IsPlaybackMode() const override { return true; }
    bool IsCollectingFromFtir() const override { return false; }
    bool IsSourceAvailable() const override { return true; }
    bool IsBackgroundAvailable() const override { return false; }
    bool IsBusy() const override { return false; }
    int GetRunMode() const override { return kRunStopped; }
    bool IsRunStarted() const override { return false; }
    bool IsProcessingRun() const override { return false; }
    bool IsShowBackgroundWindows() const override { return false; }
    int GetFrameCount() const override { return 1; }
    CSpectrum* GetProcessingSource() const override { return nullptr; }
    CSpectrum* GetBackground() const override { return nullptr; }
    CInterferogram* GetSignalInterferogram() const override { return nullptr; }
    CInterferogram* GetBackgroundInterferogram() const override { return nullptr; }
    CSingleBeam* GetSignalSingleBeam() const override { return nullptr; }
    CSingleBeam* GetBackgroundSingleBeam() const override { return nullptr; }
    CAbsorbance* GetAbsorbance() const override { return nullptr; }
    CTransmittance* GetTransmittance() const override { return nullptr; }
    CArbitrarySpectrum* GetArbitrarySpectrum() const override { return nullptr; }
    CSpectrum* GetKindSpectrum(int) const override { return nullptr; }
    // The slot argument is left unwritten, so a caller may read it only after a true answer.
    bool GetSpectrumSlot(const CSpectrum*, int*) const override { return false; }
    CResults* GetResults() const override { return m_results.get(); }
    CResultHdr* GetResultHdr() const override { return m_header.get(); }
    // Depends on the header alone, not on the record.
    bool HasResults() const override { return m_header != nullptr; }
    bool IsResultsPlayback() const override { return true; }
    std::string GetResultsFileName() const override { return "/data/run1.rlt"; }
    std::string GetSpectrumFilePath() const override { return "/data/run1.dat"; }
    std::string GetBackgroundPath() const override { return {}; }
    std::string GetSourceDataPath() const override { return "/data/run1.dat"; }
    std::string GetRemoteAccessDefinitionPath() const override { return {}; }
    CConcentrationHistory* GetConcentrationHistory() const override
    {
        // In a const method the member itself is const, but the interface asks for a mutable
        // pointer. Writing through it is well defined as long as the document object was not
        // created const.
        return const_cast<CConcentrationHistory*>(&m_history);
    }
    CConcentrationHistory* GetLibrarySearchHistory() const override { return nullptr; }
    CConcentrationResultsSummary* GetSummary(int) const override { return nullptr; }
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        // The caller gets the stored list itself, so its edits last, even across SetChemicals. A
        // list value outside the array makes at() throw instead of reading past the end.
        return m_displayed.at(static_cast<size_t>(list));
    }
    CMolAvgPtrClass* GetAveraging() const override { return nullptr; }
    CMolTrack* GetAlarmTracker() const override { return nullptr; }
    const CDataToSave& GetDataToSave() const override { return m_dataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_scheduler; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override { return nullptr; }
    CCalGas* GetCalGas() const override { return nullptr; }
    bool ComputeConcentrationSummaries(int, int) override { return false; }
    bool LoadLibrarySearchHistory(bool& changed) override
    {
        // Written even on failure, so the caller never reads an unset flag.
        changed = false;
        return false;
    }

private:
    // Declared before m_results because members are destroyed in reverse order: the record goes
    // first, while the header it was given still exists.
    std::unique_ptr<CResultHdr> m_header;
    std::unique_ptr<CResults> m_results;
    CProcessingSourceParameters m_source;
    CConcentrationHistory m_history;
    CClsAlgorithmParameters m_cls;
    std::array<std::vector<std::string>, kDisplayedChemicalLists> m_displayed;
    CDataToSave m_dataToSave;
    CAutomaticFileNameScheduler m_scheduler;
    int m_currentFrame = 0;
};
