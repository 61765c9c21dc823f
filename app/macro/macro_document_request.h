#pragma once
// A macro's new document as the document factory's request (app/document/document_factory.h):
// every host that makes the document, with windows or without, asks for the same one.

#include "app/document/new_document_request.h"
#include "app/macro/macro_host.h"

CNewDocumentRequest NewDocumentRequestOf(const SNewDocumentRequest& request);
