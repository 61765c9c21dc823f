#include "app/document/ftir_queue.h"

#include "app/document/kav_doc.h"
#include "platform/status_reporting.h"

#include <algorithm>

std::string CFtirQueue::GetDocumentName(const CKavDoc& document) { return document.Opening().GetTitleBase(); }

bool CFtirQueue::IsOpen(const CKavDoc* document) const
{
    const std::vector<CKavDoc*> open = m_openDocuments ? m_openDocuments() : std::vector<CKavDoc*>{};
    return std::find(open.begin(), open.end(), document) != open.end();
}

bool CFtirQueue::IsQueued(const CKavDoc* document) const
{
    return std::find(m_queue.begin(), m_queue.end(), document) != m_queue.end();
}

void CFtirQueue::QueueDocumentForFtir(CKavDoc& document)
{
    ShowStatusMessage("Waiting until FTIR is available for document " + GetDocumentName(document), true);
    if (!IsQueued(&document))
        m_queue.push_back(&document);
}

void CFtirQueue::StartNextWaitingDocument()
{
    if (m_nStartMode != kStartAll)
        return;
    while (!m_queue.empty()) {
        CKavDoc* document = m_queue.front();
        m_queue.pop_front();
        if (!IsOpen(document))
            continue;
        ShowStatusMessage("FTIR is available, starting document " + GetDocumentName(*document), true);
        if (IDocumentEventTarget* target = document->GetEventTarget())
            target->RunNow();
        return;
    }
}

void CFtirQueue::StartAll(int mode)
{
    m_nStartMode = mode;
    std::deque<CKavDoc*> waiting;
    waiting.swap(m_queue);
    std::vector<CKavDoc*> started;
    auto start = [&](CKavDoc* document) {
        if (!IsOpen(document) || document->Reads().IsPlaybackMode() || !document->Reads().IsCollectingFromFtir())
            return;
        if (std::find(started.begin(), started.end(), document) != started.end())
            return;
        started.push_back(document);
        if (mode == kStartAll)
            document->RunControl().StartProcessing();
        else
            document->RunControl().StepProcessing();
    };
    for (CKavDoc* document : waiting)
        start(document);
    for (CKavDoc* document : m_openDocuments ? m_openDocuments() : std::vector<CKavDoc*>{})
        start(document);
}

void CFtirQueue::StartWaitingDocumentsNow() { StartAll(kStartAll); }
void CFtirQueue::StepWaitingDocumentsNow() { StartAll(kStepAll); }

void CFtirQueue::StopAllDocuments()
{
    m_nStartMode = kStartNone;
    for (CKavDoc* document : m_openDocuments ? m_openDocuments() : std::vector<CKavDoc*>{})
        if (!document->Reads().IsPlaybackMode() && document->Reads().IsCollectingFromFtir())
            document->RunControl().StopProcessing("Stop from StopAllDocuments", true);
}

void CFtirQueue::RemoveDocument(const CKavDoc* document)
{
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), document), m_queue.end());
}
