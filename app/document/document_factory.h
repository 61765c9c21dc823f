#pragma once
// The one place that makes a new data document and wires it as its request says: the automatic
// file names, the document's kind and files, its processing source, the file-name scheduler,
// what it saves and its conversions. Windows are not its business: File New (app/windows) adds
// them to what it made; the macro procedures and a station without windows use it as it is.

#include "app/document/new_document_request.h"

#include <functional>

class CDocumentManager;
class CKavDoc;
class IDataViewDocument;

// What a caller chooses of the factory's work beyond each request.
struct CDocumentFactoryOptions {
    // Makes the new, empty document; none: the manager makes it. A caller whose documents live
    // elsewhere (a test's station with its fakes and its manual clock) makes it there, and the
    // factory still checks the request's files and sets the document up.
    std::function<CKavDoc*()> makeDocument;
};

class CDocumentFactory {
public:
    // close closes a document with its windows (an open document of the same file, or the new
    // one when its files cannot be made); without it the document only leaves the manager.
    explicit CDocumentFactory(CDocumentManager& documents, std::function<void(IDataViewDocument&)> close = {},
                              CDocumentFactoryOptions options = {});

    // A new data document of kind 0 to 3; none (after its box) when it cannot be made. An open
    // document of the same file is closed first, unless it is busy: its files are kept and
    // nothing is made.
    CKavDoc* CreateDocument(const CNewDocumentRequest& request);

private:
    void Close(IDataViewDocument& document);

    CDocumentManager& m_documents;
    std::function<void(IDataViewDocument&)> m_close;
    CDocumentFactoryOptions m_options;
};
