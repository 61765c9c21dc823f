#pragma once
// The setups of a data document: FTIR, site and analysis, the preparation of processing that
// checks the background against the source and builds what a run needs, the processing-source
// parameters, averaging, move-to-frame and LN2 fill commands.

#include "app/document/document_links.h"

#include <functional>
#include <utility>

class CDocumentOpening;
class CProcessingSourceParameters;

// The resolution class of r cm-1: floor(log2 r + 0.5).
int ResolutionClass(double resolution);

class CDocumentSetup : public CDocumentLinks {
public:
    // The setup reads the background through the opening and retitles the document by it; the
    // move-to-frame command moves the run (the document wires it to its run control).
    CDocumentSetup(const SDocumentLinks& links, CDocumentOpening& opening, std::function<void(int frame)> moveToFrame)
        : CDocumentLinks(links), m_opening(opening), m_moveToFrame(std::move(moveToFrame))
    {
    }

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

private:
    CDocumentOpening& m_opening;
    std::function<void(int frame)> m_moveToFrame;
};
