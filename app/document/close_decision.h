#pragma once
// Closing several documents as one decision (the program's exit): every document's run is
// stopped first, then every question of every document is asked, each counting what its file
// holds then (nothing is added to a file while the questions are up). Only when none was
// cancelled are the files changed and the documents closed; a Cancel starts every run the
// stop ended again where it stopped, in the same files.

#include "app/document/close_texts.h"
#include "app/document/document_run_control.h"
#include "app/document/output_files.h"

#include <functional>
#include <string>
#include <vector>

class CKavDoc;

class CCloseDecision {
public:
    CCloseDecision() = default;
    // Answers asked but not carried out: the documents go on as after a Cancel.
    ~CCloseDecision();
    CCloseDecision(const CCloseDecision&) = delete;
    CCloseDecision& operator=(const CCloseDecision&) = delete;

    // Stops every document (the reason goes to the log), then asks each one's close questions
    // in turn; false at the first Cancel, with nothing changed, every stopped run started again
    // and the status line saying so.
    bool Ask(const std::vector<CKavDoc*>& documents, const std::string& stopReason);
    // Each document's files are handled as answered, and closeOne closes it. False when one
    // could not be closed: it stays open, stopped, and those after it go on as after a Cancel.
    bool CarryOut(const std::function<void(CKavDoc&)>& closeOne);

private:
    struct SDocument {
        CKavDoc* document = nullptr;
        CDocumentRunControl::SStoppedForClose stopped;
        CClosePlan plan;
    };
    // The documents not carried out go on: their held frames are taken and their runs start
    // again; true when one did.
    bool TakeUpRemaining();

    std::vector<SDocument> m_documents;
};
