#pragma once
// The FTIR waiting queue of the main frame: the live documents that found the FTIR taken, in
// the order they asked, each once, and the start mode of Start all / Step all / Stop all that
// decides whether a release hands the FTIR to the next of them. It points at the documents and
// owns none; a document that closes leaves the queue at once.

#include <deque>
#include <functional>
#include <string>
#include <vector>

class CKavDoc;

class CFtirQueue {
public:
    enum StartMode { kStartNone = 0, kStartAll = 1, kStepAll = 2 };
    using OpenDocuments = std::function<std::vector<CKavDoc*>()>;

    explicit CFtirQueue(OpenDocuments openDocuments) : m_openDocuments(std::move(openDocuments)) {}

    // "Waiting until FTIR is available for document " + name (logged); queued once.
    void QueueDocumentForFtir(CKavDoc& document);
    // Takes the first queued document and runs its step: in start mode 1 the first of the
    // queue, else the first whose own run goes on (started by itself, as a test run is). A
    // document that is no longer open is dropped and the next one is taken.
    void StartNextWaitingDocument();
    // Start all / Step all (mode kStartAll or kStepAll) takes the documents to start: the queued
    // ones first, in queue order, then the other open live documents; never one in playback or
    // one that processes a file. The queue empties and the mode is taken on. When one of them is
    // not ready to start (CheckReadyToStart, whose box names it) none is taken and the queue and
    // start mode stay as they were. Each is started by the caller, if still startable then.
    std::vector<CKavDoc*> TakeDocumentsToStart(int mode);
    // Open, live and not in playback.
    bool IsStartable(CKavDoc* document) const;
    // Every document that Start all would start is ready; the first that is not has said why.
    bool AreAllReadyToStart() const;
    // Stops every open live document; the queue stays as it is.
    void StopAllDocuments();
    // A document that closes.
    void RemoveDocument(const CKavDoc* document);

    int GetStartMode() const { return m_nStartMode; }
    bool IsQueued(const CKavDoc* document) const;
    std::vector<CKavDoc*> GetQueue() const { return {m_queue.begin(), m_queue.end()}; }
    // The open documents.
    std::vector<CKavDoc*> GetOpenDocuments() const { return m_openDocuments(); }
    void Clear() { m_queue.clear(); }

    // The name the station's messages give the document, never empty: its title as its windows
    // show it (the file name); without one, the name its test run gave it, else "Untitled".
    static std::string GetDocumentName(const CKavDoc& document);

private:
    bool IsOpen(const CKavDoc* document) const;
    // The documents Start all reaches, in the order it starts them.
    std::vector<CKavDoc*> DocumentsToStart() const;

    OpenDocuments m_openDocuments;
    std::deque<CKavDoc*> m_queue;
    int m_nStartMode = kStartNone;
};
