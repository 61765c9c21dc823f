#pragma once
// The window host of a station without a main window: a posted command, a window, a dialog or
// a sound has nowhere to go. The disk state is still classified, so that the documents skip
// their saves on a full disk, and a document that closes leaves the list of open documents.

#include "app/document/document_host.h"

class CDocumentManager;

class CNoDocumentWindows : public IDocumentWindowHost {
public:
    // The documents a closing document leaves (none: it stays listed).
    explicit CNoDocumentWindows(CDocumentManager* documents = nullptr) : m_documents(documents) {}

    void PostCommand(unsigned /*id*/) override {}
    bool IsMenuOpen() const override { return false; }
    int SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                      uint64_t fullThreshold) override;
    void CloseDocument(IDataViewDocument& document) override;

private:
    CDocumentManager* m_documents;
};
