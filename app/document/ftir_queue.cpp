#include "app/document/ftir_queue.h"

#include "app/document/kav_doc.h"
#include "platform/status_reporting.h"

#include <algorithm>

std::string CFtirQueue::GetDocumentName(const CKavDoc& document)
{
    // A document without a file or title has windows titled by their view names alone: a test
    // run's document goes by its run's window ("Alignment"), any other by "Untitled".
    const std::string title = document.Opening().GetTitleBase();
    if (!title.empty())
        return title;
    const std::string& untitled = document.Opening().GetUntitledName();
    return untitled.empty() ? "Untitled" : untitled;
}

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
    for (auto each = m_queue.begin(); each != m_queue.end();) {
        CKavDoc* document = *each;
        if (!IsOpen(document)) {
            each = m_queue.erase(each);
            continue;
        }
        // Outside Start all, a document whose own run goes on (a test run started by itself)
        // is still handed the FTIR; one that was stopped keeps its place.
        if (m_nStartMode != kStartAll && !document->RunControl().IsContinuingRun()) {
            ++each;
            continue;
        }
        m_queue.erase(each);
        ShowStatusMessage("FTIR is available, starting document " + GetDocumentName(*document), true);
        if (IDocumentEventTarget* target = document->GetEventTarget())
            target->RunNow();
        return;
    }
}

bool CFtirQueue::IsStartable(CKavDoc* document) const
{
    return IsOpen(document) && !document->Reads().IsPlaybackMode() && document->Reads().IsCollectingFromFtir();
}

std::vector<CKavDoc*> CFtirQueue::DocumentsToStart() const
{
    std::vector<CKavDoc*> documents;
    auto add = [&](CKavDoc* document) {
        if (!IsStartable(document))
            return;
        if (std::find(documents.begin(), documents.end(), document) == documents.end())
            documents.push_back(document);
    };
    for (CKavDoc* document : m_queue)
        add(document);
    for (CKavDoc* document : m_openDocuments ? m_openDocuments() : std::vector<CKavDoc*>{})
        add(document);
    return documents;
}

bool CFtirQueue::AreAllReadyToStart() const
{
    for (CKavDoc* document : DocumentsToStart())
        if (!document->RunControl().CheckReadyToStart())
            return false;
    return true;
}

std::vector<CKavDoc*> CFtirQueue::TakeDocumentsToStart(int mode)
{
    // A Start that cannot start every live document starts none of them.
    if (!AreAllReadyToStart())
        return {};
    std::vector<CKavDoc*> documents = DocumentsToStart();
    m_nStartMode = mode;
    m_queue.clear();
    return documents;
}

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
