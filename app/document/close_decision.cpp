// Closing several documents as one decision: questions first, then the stops and the files.

#include "app/document/close_decision.h"

#include "app/document/kav_doc.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"

void CCloseDecision::Drop() { m_plans.clear(); }

bool CCloseDecision::Ask(const std::vector<CKavDoc*>& documents)
{
    m_plans.clear();
    for (CKavDoc* document : documents) {
        CClosePlan plan;
        if (!document->OutputFiles().AskCloseQuestions(plan)) {
            m_plans.clear();
            bool running = false;
            for (CKavDoc* each : documents) {
                const CDocumentRunState& run = each->State().run;
                running = running || run.IsBusy() || run.RunMode() != kRunStopped || each->RunControl().IsCollectingFrame();
            }
            ShowStatusMessage(running ? "Exit cancelled; collection goes on." : "Exit cancelled.", false);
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
        document->OutputFiles().OnCloseDocument();
        if (closeOne)
            closeOne(*document);
        // A stopping program's close moves on: it is given more time.
        ReportStopProgress();
    }
    Drop();
    return true;
}
