#pragma once
// The chemical setup document (a .spi file opened on its own) comes from the chemical setup
// subsystem, whose factory the program's CUiServices makes and the document windows are given.
// Without one they say that such documents cannot be opened in this version.

#include <memory>
#include <string>

class CKavApplicationDocument;

class IChemicalSetupDocumentFactory {
public:
    virtual ~IChemicalSetupDocumentFactory() = default;
    // Reads the file into a new document of kind 4 (GetDocumentType() == 4); null when it
    // cannot be read, after the reason was shown to the user.
    virtual std::unique_ptr<CKavApplicationDocument> OpenChemicalSetupDocument(const std::string& path) = 0;
    // A new, empty chemical setup (File New); null when none can be made, after the reason was
    // shown to the user.
    virtual std::unique_ptr<CKavApplicationDocument> NewChemicalSetupDocument() = 0;
};
