// Closing several documents as one decision: the stops first, then the questions, then the files.

#include "app/document/close_decision.h"

#include "app/document/close_texts.h"
#include "app/document/kav_doc.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"

CCloseDecision::~CCloseDecision() { TakeUpRemaining(); }

bool CCloseDecision::TakeUpRemaining()
{
    bool restarted = false;
    // Taken from the list first: a document's frame taken now may show a box.
    while (!m_documents.empty()) {
        const SDocument each = m_documents.front();
        m_documents.erase(m_documents.begin());
        restarted = each.document->RunControl().TakeUpAfterClose(each.stopped, true) || restarted;
    }
    return restarted;
}

bool CCloseDecision::Ask(const std::vector<CKavDoc*>& documents, const std::string& stopReason)
{
    TakeUpRemaining();
    for (CKavDoc* document : documents)
        m_documents.push_back({document, document->RunControl().StopForClose(stopReason), {}});
    for (SDocument& each : m_documents) {
        if (!each.document->OutputFiles().AskCloseQuestions(each.plan)) {
            const bool restarted = TakeUpRemaining();
            ShowOutcomeMessage(CloseCancelledText(true, restarted), restarted);
            return false;
        }
    }
    return true;
}

bool CCloseDecision::CarryOut(const std::function<void(CKavDoc&)>& closeOne)
{
    while (!m_documents.empty()) {
        const SDocument each = m_documents.front();
        m_documents.erase(m_documents.begin());
        if (!each.document->OutputFiles().CarryOutClose(each.plan)) {
            each.document->RunControl().TakeUpAfterClose(each.stopped, false);
            TakeUpRemaining();
            return false;
        }
        each.document->OutputFiles().OnCloseDocument();
        if (closeOne)
            closeOne(*each.document);
        // A stopping program's close moves on: it is given more time.
        ReportStopProgress();
    }
    return true;
}
