#pragma once
// What the application shell asks of the open data documents: how many, whether any runs or
// collects, opening a file and closing them all. The document manager answers it; the shell
// holds it among its service seams (app/shell/service_seams.h) with a default of no documents.

#include <string>

// Open data documents and opening files.
class IDocumentSeam {
public:
    virtual ~IDocumentSeam() = default;
    virtual int CountOpenDocuments() const = 0;
    // Some open data document is busy (a step or a live run) and not waiting for the FTIR.
    virtual bool IsAnyDocumentRunning() const = 0;
    // No open data document is busy, in a run mode or waiting on its timer (also with none).
    virtual bool AreAllDocumentsIdle() const = 0;
    // Some open data document collects from the FTIR, running or not.
    virtual bool IsAnyDocumentCollecting() const = 0;
    // Opens a file as a document; reports its own failure and returns false.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // Closes every document (each stops first); false when one refuses.
    virtual bool CloseAllDocuments() = 0;
};
