#include "view-document/document_dialogs.h"

IDocumentDialogs& CancellingDocumentDialogs()
{
    // Stateless: every caller may share it.
    static IDocumentDialogs cancelling;
    return cancelling;
}
