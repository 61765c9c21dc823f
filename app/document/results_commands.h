#pragma once
// The results commands of a data document: the concentration averages over the frames, the
// history windows (loading what they show in playback), gas calibration and the export of data.

#include "app/document/document_links.h"
#include "app/document/processing_scope.h"

#include <functional>
#include <utility>

class COutputFiles;
struct CExportDataChoice;

class CResultsCommands : public CDocumentLinks {
public:
    // The export names its file against the output files' (and asks theirs before a replace); a
    // load over the stored records raises the run's depth of frame work while it reads.
    CResultsCommands(const SDocumentLinks& links, COutputFiles& outputFiles, std::function<CProcessingScope()> enterProcessing)
        : CDocumentLinks(links), m_outputFiles(outputFiles), m_enterProcessing(std::move(enterProcessing))
    {
    }

    void OnCalculateConcentrationAverages();
    void OnSetupGasCalibration();
    void OnExportData();
    bool ExportData(const CExportDataChoice& choice);
    // The window commands: load what the window shows when in playback, then show it.
    void OnShowHistoryWindow(unsigned commandId);
    // Reads the current frame again (its spectra and record) after a load over the frames.
    bool ReReadCurrentFrame();

private:
    COutputFiles& m_outputFiles;
    std::function<CProcessingScope()> m_enterProcessing;
};
