#include "view-document/document_dialogs.h"

namespace {
struct CInstalledDialogs {
    std::unique_ptr<IDocumentDialogs> installed;
    IDocumentDialogs fallback;
};

CInstalledDialogs& Dialogs()
{
    static CInstalledDialogs dialogs;
    return dialogs;
}
} // namespace

IDocumentDialogs& DocumentDialogs()
{
    CInstalledDialogs& dialogs = Dialogs();
    return dialogs.installed ? *dialogs.installed : dialogs.fallback;
}

void InstallDocumentDialogs(std::unique_ptr<IDocumentDialogs> dialogs) { Dialogs().installed = std::move(dialogs); }
