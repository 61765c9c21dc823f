#pragma once
// What the views read of a data document's spectra, processing objects, results and histories,
// answered over its state parts (document_parts.h, which answers the reads of the run state,
// the profile, the paths and the tables). The data document derives from it, since views,
// frames and the document manager know a document as one object: the one they observe, list
// and send commands to.

#include "app/document/document_parts.h"

#include <optional>
#include <string>
#include <vector>

class CDocumentViewReads : public CDocumentParts {
public:
    // --- IViewDocument ---------------------------------------------------------------------
    std::optional<CPrintedFile> GetSourceFile() const override;
    std::optional<CPrintedFile> GetBackgroundFile() const override;

    // --- CKavApplicationDocument -------------------------------------------------------------
    const CChemicalDefinitions* GetChemicalDefinitions() const override;
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override;
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override;
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const override;
    const CSpectralLibrarySearchAlgorithmParameters* GetSpectralLibrarySearchParameters() const override;

    // --- IDataViewDocument -------------------------------------------------------------------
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
    std::string GetResultsFileName() const override;
    std::string GetSpectrumFilePath() const override;
    CConcentrationHistory* GetConcentrationHistory() const override { return m_histories.GetConcentrationHistory(); }
    CConcentrationHistory* GetLibrarySearchHistory() const override { return m_histories.GetLibrarySearchHistory(); }
    CConcentrationResultsSummary* GetSummary(int which) const override { return m_histories.GetSummary(which); }
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        return m_histories.GetDisplayedChemicals(list);
    }
    CMolAvgPtrClass* GetAveraging() const override { return m_processing.averaging.get(); }
    CMolTrack* GetAlarmTracker() const override { return m_processing.alarmTracker.get(); }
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

protected:
    CDocumentViewReads(IDocumentHost& host, CResultsHistories::CResultsRecords records)
        : CDocumentParts(host, std::move(records))
    {
    }
};
