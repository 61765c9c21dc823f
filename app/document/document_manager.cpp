/*
 * Owns the open documents, each paired with its event target, and answers questions about them by
 * scanning the list. Opening a file creates a listed document first and then loads into it, so a
 * failed load has to take it out again. Closing all goes through a decision object that asks first
 * and then removes the documents one by one.
 */
#include "app/document/document_manager.h"

#include "app/document/close_decision.h"

#include <algorithm>

CDocumentManager::CDocumentManager(CDocumentHosts hosts, EventTargetFactory makeEventTarget)
    : m_hosts(hosts), m_makeEventTarget(std::move(makeEventTarget))
{
}

CDocumentManager::~CDocumentManager()
{
    // Documents go before their event targets.
    for (CEntry& entry : m_documents)
        entry.document.reset();
}

CKavDoc* CDocumentManager::CreateDocument()
{
    if (!m_hosts.station || !m_hosts.windows)
        return nullptr;
    CEntry entry;
    entry.target = m_makeEventTarget ? m_makeEventTarget(m_hosts) : nullptr;
    // The document takes the hosts by reference, so both must outlive it, and a later SetHosts
    // reaches only documents made afterwards.
    entry.document = std::make_unique<CKavDoc>(*m_hosts.station, *m_hosts.windows);
    entry.document->SetEventTarget(entry.target.get());
    // Moving the entry moves only its pointers: the returned address stays valid when the vector
    // grows.
    m_documents.push_back(std::move(entry));
    return m_documents.back().document.get();
}

void CDocumentManager::RemoveDocument(const IDataViewDocument* document)
{
    auto found = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const CEntry& entry) { return &entry.document->Reads() == document; });
    if (found == m_documents.end())
        return;
    // Taken off the list before it is destroyed, so a lookup made during destruction no longer
    // finds it. The document goes first because it was given a raw pointer to the target.
    CEntry entry = std::move(*found);
    m_documents.erase(found);
    entry.document.reset();
    entry.target.reset();
}

std::vector<CKavDoc*> CDocumentManager::GetDocuments() const
{
    // A separate list, which removals do not disturb, though its pointers dangle once their
    // documents are removed.
    std::vector<CKavDoc*> documents;
    for (const CEntry& entry : m_documents)
        documents.push_back(entry.document.get());
    return documents;
}

CKavDoc* CDocumentManager::FindDocument(const std::string& path) const
{
    for (const CEntry& entry : m_documents)
        if (!path.empty() && entry.document->Reads().GetPathName() == path)
            return entry.document.get();
    return nullptr;
}

bool CDocumentManager::IsAnyDocumentBusy() const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [](const CEntry& entry) { return entry.document->Reads().IsBusy(); });
}

bool CDocumentManager::IsAnyDocumentRunning() const
{
    return IsAnyDocumentBusy();
}

bool CDocumentManager::AreAllDocumentsIdle() const
{
    return std::none_of(m_documents.begin(), m_documents.end(), [](const CEntry& entry) {
        const CDocumentRunState& run = entry.document->State().run;
        // Stricter than not busy: a run waiting between frames has IsBusy false but a mode other
        // than kRunStopped, so it is not idle.
        return run.IsBusy() || run.RunMode() != kRunStopped || !run.IsTimerStopped();
    });
}

bool CDocumentManager::IsAnyDocumentCollecting() const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [](const CEntry& entry) { return entry.document->Reads().IsCollectingFromFtir(); });
}

bool CDocumentManager::OpenDocumentFile(const std::string& path)
{
    if (FindDocument(path))
        return true;
    CKavDoc* document = CreateDocument();
    if (!document)
        return false;
    if (!document->Opening().OnOpenDocument(path) || !document->Opening().LocateSourceFiles()) {
        RemoveDocument(&document->Reads());
        return false;
    }
    return true;
}

bool CDocumentManager::CloseAllDocuments()
{
    CCloseDecision decision;
    return decision.Ask(GetDocuments(), kStopForFrameClose) && CloseAllDocuments(decision);
}

bool CDocumentManager::CloseAllDocuments(CCloseDecision& decision)
{
    return decision.CarryOut([this](CKavDoc& document) { RemoveDocument(&document.Reads()); });
}
