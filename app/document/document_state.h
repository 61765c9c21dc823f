#pragma once
// The state of a data document, owned by it as one plain object: where the run is and what its
// step is doing (with the tick timer that paces it), what kind of document it is, the spectra
// of the current frame, the processing objects and results file, the histories and summaries
// over its frames, the table of what to save with its automatic file names, and the path,
// title and modified flag. The document's command parts change it (document_links.h), the run
// state only through the run control; the views read it through the document's reader
// (document_view_reads.h).

#include "app/document/document_host.h"
#include "app/document/document_processing.h"
#include "app/document/document_profile.h"
#include "app/document/document_run_state.h"
#include "app/document/frame_spectra.h"
#include "app/document/results_histories.h"
#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"

#include <string>
#include <utility>

struct CDataDocumentState {
    CDataDocumentState(IDocumentWindowHost& host, CResultsHistories::CResultsRecords records)
        : processing(host.ProgressDisplay(), host.AlgorithmEditors(), host.MemoryPool()), histories(host, std::move(records))
    {
    }
    CDataDocumentState(const CDataDocumentState&) = delete;
    CDataDocumentState& operator=(const CDataDocumentState&) = delete;

private:
    // The run control alone changes the run state (its transitions are its methods); a test's
    // table of cases sets one directly (tests/app/document/document_test_support.h).
    friend class CDocumentRunControl;
    friend class CKavDocTestAccess;
    CDocumentRunState m_run;

public:
    // Everyone else reads the run state here.
    const CDocumentRunState& run{m_run};
    // (In this order: the histories go before the processing objects they read.)
    std::string pathName;
    std::string title;
    bool modified = false;
    CDocumentProfile profile;
    CFrameSpectra spectra;
    CDocumentProcessing processing;
    CResultsHistories histories;
    CAutomaticFileNameScheduler scheduler;
    CDataToSave dataToSave;
};
