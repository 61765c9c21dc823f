#pragma once
// The results commands of a data document: the concentration averages over the frames, the
// history windows (loading what they show in playback), gas calibration and the export of data.

#include "app/document/document_links.h"

struct CExportDataChoice;

class CResultsCommands : public CDocumentLinks {
public:
    explicit CResultsCommands(CKavDoc& doc) : CDocumentLinks(doc) {}

    void OnCalculateConcentrationAverages();
    void OnSetupGasCalibration();
    void OnExportData();
    bool ExportData(const CExportDataChoice& choice);
    // The window commands: load what the window shows when in playback, then show it.
    void OnShowHistoryWindow(unsigned commandId);
    // Reads the current frame again (its spectra and record) after a load over the frames.
    bool ReReadCurrentFrame();
};
