#pragma once
// The data document as the views know it: the object they observe, list, read and send
// commands to. It answers IDataViewDocument (and with it CKavApplicationDocument and
// IViewDocument) over the document's state (document_state.h) and keeps the views as its
// observers; the commands by id and a frame's closing go on to the document that owns it, as
// the command target it was handed. DataDocumentOf maps what a view or frame holds back to that
// document.

#include "app/document/document_state.h"
#include "view-document/data_view_document.h"

#include <optional>
#include <string>
#include <vector>

class CKavDoc;

// What the reader passes on to the document that owns it: the views' commands by id and their
// frames' closing (the document answers).
class IDocumentCommandTarget {
public:
    virtual bool HandlesCommand(int id) const = 0;
    virtual bool IsCommandEnabled(int id) const = 0;
    virtual bool IsCommandChecked(int id) const = 0;
    virtual bool OnCommand(int id) = 0;
    // The output files' questions before a frame closes; false keeps it open.
    virtual bool MayCloseFrame() = 0;
    // A frame of the document showing this view name has just been closed.
    virtual void OnFrameClosed(const std::string& viewName) = 0;
    // Its live run waits in the queue for the FTIR.
    virtual bool IsWaitingForFtir() const = 0;

protected:
    ~IDocumentCommandTarget() = default;
};

// Over 60 members: it implements IDataViewDocument, one read per thing a view shows.
class CDocumentViewReads final : public IDataViewDocument {
public:
    // The document is who the views' frames find behind the reader (it is not called here);
    // its commands are passed on to the target.
    CDocumentViewReads(CKavDoc& document, IDocumentCommandTarget& commands, CDataDocumentState& state)
        : m_document(document), m_commands(commands), m_state(state)
    {
    }
    CDocumentViewReads(const CDocumentViewReads&) = delete;
    CDocumentViewReads& operator=(const CDocumentViewReads&) = delete;

    // The data document this reader belongs to.
    CKavDoc& Document() const { return m_document; }

    // --- IViewDocument ---------------------------------------------------------------------
    std::string GetTitle() const override { return m_state.title; }
    std::string GetPathName() const override { return m_state.pathName; }
    // The views that show a window name, and the hidden event view.
    int GetViewCount() const override;
    bool MayCloseFrame() override;
    void OnFrameClosed(const std::string& viewName) override;
    std::optional<CPrintedFile> GetSourceFile() const override;
    std::optional<CPrintedFile> GetBackgroundFile() const override;
    int GetCurrentFrame() const override { return m_state.run.CurrentFrame(); }

    // --- CKavApplicationDocument -------------------------------------------------------------
    const CChemicalDefinitions* GetChemicalDefinitions() const override;
    const CClsAlgorithmParameters* GetClsAlgorithmParameters() const override;
    std::optional<std::vector<CFrequencyRange>> GetClsRegionRanges() const override;
    std::vector<std::string> GetClsChemicalNames() const override;
    const CProcessingSourceParameters* GetProcessingSourceParameters() const override;
    const CAdaptiveBackgroundFilteringAlgorithmParameters* GetAdaptiveBackgroundFilteringParameters() const override;
    const CSpectralLibrarySearchAlgorithmParameters* GetSpectralLibrarySearchParameters() const override;
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id) const override;
    bool IsCommandChecked(int id) const override;
    bool OnCommand(int id) override;

    // --- IDataViewDocument: kind and state ---------------------------------------------------
    int GetDocumentKind() const override { return m_state.profile.kind; }
    bool IsOpenedFromFile() const override { return m_state.profile.openedFromFile; }
    bool IsFromFile() const override { return m_state.profile.fromFile; }
    bool IsRemoteViewer() const override { return m_state.profile.remoteViewer; }
    bool IsPlaybackMode() const override { return m_state.run.IsPlayback(); }
    bool IsCollectingFromFtir() const override
    {
        return !m_state.profile.openedFromFile && !m_state.profile.fromFile;
    }
    bool IsSourceAvailable() const override { return m_state.profile.sourceAvailable; }
    bool IsBackgroundAvailable() const override { return m_state.profile.backgroundAvailable; }
    bool IsBusy() const override { return m_state.run.IsBusy(); }
    int GetRunMode() const override { return m_state.run.RunMode(); }
    bool IsRunStarted() const override { return m_state.run.IsRunStarted(); }
    bool IsProcessingRun() const override
    {
        return m_state.profile.kind == kProcessingDocument && m_state.run.IsRunStarted();
    }
    bool IsShowBackgroundWindows() const override { return m_state.profile.showBackgroundWindows; }
    bool IsWaitingForFtir() const override { return m_commands.IsWaitingForFtir(); }
    int GetFrameCount() const override;

    // --- spectra -----------------------------------------------------------------------------
    CSpectrum* GetProcessingSource() const override { return m_state.spectra.processingSource; }
    CSpectrum* GetBackground() const override { return m_state.spectra.background; }
    CInterferogram* GetSignalInterferogram() const override { return m_state.spectra.signalInterferogram.get(); }
    CInterferogram* GetBackgroundInterferogram() const override
    {
        return m_state.spectra.backgroundInterferogram.get();
    }
    CSingleBeam* GetSignalSingleBeam() const override { return m_state.spectra.signalSingleBeam.get(); }
    CSingleBeam* GetBackgroundSingleBeam() const override { return m_state.spectra.backgroundSingleBeam.get(); }
    CAbsorbance* GetAbsorbance() const override { return m_state.spectra.absorbance.get(); }
    CTransmittance* GetTransmittance() const override { return m_state.spectra.transmittance.get(); }
    CArbitrarySpectrum* GetArbitrarySpectrum() const override { return m_state.spectra.arbitrarySpectrum.get(); }
    CSpectrum* GetKindSpectrum(int kind) const override { return m_state.spectra.GetKindSpectrum(kind); }
    bool GetSpectrumSlot(const CSpectrum* spectrum, int* slot) const override
    {
        return m_state.spectra.GetSpectrumSlot(spectrum, slot);
    }

    // --- results and paths -------------------------------------------------------------------
    CResults* GetResults() const override { return m_state.processing.results.get(); }
    CResultHdr* GetResultHdr() const override { return m_state.processing.resultHdr.get(); }
    bool HasResults() const override { return m_state.processing.results != nullptr; }
    bool IsResultsPlayback() const override
    {
        return m_state.profile.kind == kProcessingDocument && m_state.run.IsPlayback();
    }
    std::string GetResultsFileName() const override;
    bool ReadResultsFrameWeather(int frame, CSpectrum& weather, CUserReport& report) const override;
    CChemicalAlarmLevels GetChemicalAlarmLevels(const std::string& name) const override;
    double GetResultsMolecularMass(const std::string& name) const override;
    bool IsResultsFrameOfLowConfidence() const override;
    std::string GetSpectrumFilePath() const override;
    std::string GetBackgroundPath() const override { return m_state.profile.backgroundPath; }
    std::string GetSourceDataPath() const override { return m_state.profile.sourceDataPath; }
    std::string GetRemoteAccessDefinitionPath() const override
    {
        return m_state.profile.remoteAccessDefinitionPath;
    }

    // --- histories, summaries, tables --------------------------------------------------------
    CConcentrationHistory* GetConcentrationHistory() const override
    {
        return m_state.histories.GetConcentrationHistory();
    }
    CConcentrationHistory* GetLibrarySearchHistory() const override
    {
        return m_state.histories.GetLibrarySearchHistory();
    }
    CConcentrationResultsSummary* GetSummary(int which) const override { return m_state.histories.GetSummary(which); }
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list) override
    {
        return m_state.histories.GetDisplayedChemicals(list);
    }
    CConcentrationAverager* GetAveraging() const override { return m_state.processing.averaging.get(); }
    CMolTrack* GetAlarmTracker() const override { return m_state.processing.alarmTracker.get(); }
    const CDataToSave& GetDataToSave() const override { return m_state.dataToSave; }
    const CAutomaticFileNameScheduler& GetScheduler() const override { return m_state.scheduler; }
    CAlgorithmsExecution* GetAlgorithmsExecution() const override
    {
        return m_state.processing.algorithmsExecution.get();
    }
    CCalGas* GetCalGas() const override { return m_state.processing.calGas.get(); }
    CFtirPeakAmplitudeSearchData* GetPeakAmplitudeSearch() const override
    {
        return m_state.processing.peakAmplitudeSearch.get();
    }
    void SetModifiedFlag(bool modified = true) override { m_state.modified = modified; }
    bool IsModified() const override { return m_state.modified; }

    // --- work the views ask for --------------------------------------------------------------
    bool ComputeConcentrationSummaries(int firstFrame, int lastFrame) override
    {
        return m_state.histories.ComputeConcentrationSummaries(firstFrame, lastFrame);
    }
    bool LoadLibrarySearchHistory(bool& changed) override
    {
        return m_state.histories.LoadLibrarySearchHistory(changed);
    }

private:
    CKavDoc& m_document;
    IDocumentCommandTarget& m_commands;
    CDataDocumentState& m_state;
};

// The data document whose views hold this document (none for another kind of document).
CKavDoc* DataDocumentOf(const IViewDocument* document);
