#pragma once
// The open data documents of the station, in the order they were opened, each with its event
// target. It answers the application shell's questions about them (IDocumentSeam) and what a
// document asks about the others (busy, idle, collecting).

#include "app/document/document_event_target.h"
#include "app/document/kav_doc.h"
#include "app/document/open_documents_seam.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCloseDecision;

class CDocumentManager : public IDocumentSeam {
public:
    using EventTargetFactory = std::function<std::unique_ptr<IDocumentEventTarget>(CDocumentHosts hosts)>;

    // The hosts are given to every document; the factory makes each document's event target. A
    // manager made before its station gets them with SetHosts (the station gives them); until
    // it has both it makes no document.
    CDocumentManager(CDocumentHosts hosts, EventTargetFactory makeEventTarget);
    void SetHosts(CDocumentHosts hosts) { m_hosts = hosts; }
    CDocumentHosts GetHosts() const { return m_hosts; }
    ~CDocumentManager() override;
    // An event target as the documents get, for a timer of the station's own (none without
    // a factory).
    std::unique_ptr<IDocumentEventTarget> MakeEventTarget() const
    {
        return m_makeEventTarget ? m_makeEventTarget(m_hosts) : nullptr;
    }

    // A new, empty document with its event target, at the end of the list; none without a
    // host.
    CKavDoc* CreateDocument();
    // Removes and destroys the document the views know as this one (nothing happens for one
    // that is not listed).
    void RemoveDocument(const IDataViewDocument* document);
    // Documents in the order they were opened.
    std::vector<CKavDoc*> GetDocuments() const;
    // The open document whose path is the path (exact comparison), or none.
    CKavDoc* FindDocument(const std::string& path) const;
    bool IsAnyDocumentBusy() const;

    // --- IDocumentSeam -------------------------------------------------------------------------
    int CountOpenDocuments() const override { return static_cast<int>(m_documents.size()); }
    bool IsAnyDocumentRunning() const override;
    bool AreAllDocumentsIdle() const override;
    bool IsAnyDocumentCollecting() const override;
    // Opens a results, data, background or SPC file as a document, or finds it open; the
    // document's own messages report failures.
    bool OpenDocumentFile(const std::string& path) override;
    // Every document is asked about its files first; only when none cancels do they stop and
    // close. False when one was cancelled (nothing changed) or could not close.
    bool CloseAllDocuments() override;
    // Closes the documents as the decision's answers say (asked before).
    bool CloseAllDocuments(CCloseDecision& decision);

private:
    struct CEntry {
        std::unique_ptr<IDocumentEventTarget> target;
        std::unique_ptr<CKavDoc> document;
    };
    CDocumentHosts m_hosts;
    EventTargetFactory m_makeEventTarget;
    std::vector<CEntry> m_documents;
};
