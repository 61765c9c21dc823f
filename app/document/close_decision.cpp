// Closing several documents as one decision: questions first, then the stops and the files.

#include "app/document/close_decision.h"

#include "app/document/kav_doc.h"
#include "platform/status_reporting.h"

#include <algorithm>

CCloseDecision::~CCloseDecision() { Drop(); }

void CCloseDecision::Hold(const std::vector<CKavDoc*>& documents)
{
    for (CKavDoc* document : documents) {
        if (std::find(m_held.begin(), m_held.end(), document) != m_held.end())
            continue;
        document->RunControl().HoldForCloseQuestions();
        m_held.push_back(document);
    }
}

void CCloseDecision::Release(CKavDoc& document, bool closing)
{
    auto found = std::find(m_held.begin(), m_held.end(), &document);
    if (found == m_held.end())
        return;
    m_held.erase(found);
    if (IsOpen(&document))
        document.RunControl().ResumeAfterCloseQuestions(closing);
}

bool CCloseDecision::IsOpen(const CKavDoc* document) const
{
    if (!m_openDocuments)
        return true;
    const std::vector<CKavDoc*> open = m_openDocuments();
    return std::find(open.begin(), open.end(), document) != open.end();
}

void CCloseDecision::Drop()
{
    m_plans.clear();
    // A document's resumed step may end in a close of its own: each is taken from the list
    // before it runs on.
    while (!m_held.empty()) {
        CKavDoc* document = m_held.front();
        m_held.erase(m_held.begin());
        if (IsOpen(document))
            document->RunControl().ResumeAfterCloseQuestions(false);
    }
}

bool CCloseDecision::Ask(const std::vector<CKavDoc*>& documents)
{
    m_plans.clear();
    Hold(documents);
    for (CKavDoc* document : documents) {
        CClosePlan plan;
        if (!document->OutputFiles().AskCloseQuestions(plan)) {
            m_plans.clear();
            bool running = false;
            for (CKavDoc* each : documents) {
                const CDocumentRunState& run = each->State().run;
                running = running || run.busy || run.runMode != kRunStopped || each->RunControl().IsCollectingFrame();
            }
            ShowStatusMessage(running ? "Exit cancelled; collection goes on." : "Exit cancelled.", false);
            Drop();
            return false;
        }
        m_plans.emplace_back(document, std::move(plan));
    }
    return true;
}

bool CCloseDecision::CarryOut(const std::string& stopReason, const std::function<void(CKavDoc&)>& closeOne)
{
    for (auto& [document, plan] : m_plans) {
        if (!document->OutputFiles().CarryOutClose(plan, stopReason)) {
            Drop();
            return false;
        }
        Release(*document, true);
        document->OutputFiles().OnCloseDocument();
        if (closeOne)
            closeOne(*document);
    }
    m_plans.clear();
    Drop();
    return true;
}
