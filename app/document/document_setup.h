#pragma once
// The setups of a data document: FTIR, site and analysis, the preparation of processing that
// checks the background against the source and builds what a run needs, the processing-source
// parameters, averaging, move-to-frame and LN2 fill commands.

#include "app/document/document_links.h"

class CProcessingSourceParameters;

class CDocumentSetup : public CDocumentLinks {
public:
    explicit CDocumentSetup(CKavDoc& doc) : CDocumentLinks(doc) {}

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
};
