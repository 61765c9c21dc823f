#include "app/macro/macro_command_dispatch.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/macro/kav_macro_procedures.h"
#include "app/macro/macro_command_ids.h"

#include <algorithm>

CMacroCommandDispatch::CMacroCommandDispatch(IMacroCommandWindows& windows, const CDocumentManager* documents)
    : m_windows(windows), m_documents(documents)
{
}

std::vector<CKavDoc*> CMacroCommandDispatch::OpenDocuments() const
{
    return m_documents ? m_documents->GetDocuments() : std::vector<CKavDoc*>{};
}

bool CMacroCommandDispatch::IsOpen(const CKavDoc* document) const
{
    if (!document)
        return false;
    const std::vector<CKavDoc*> documents = OpenDocuments();
    return std::find(documents.begin(), documents.end(), document) != documents.end();
}

CKavDoc* CMacroCommandDispatch::ActiveDocument() const
{
    // The document the macro activated keeps the commands the macro posted, whatever window
    // the user clicks before they arrive.
    if (IsOpen(m_active))
        return m_active;
    if (m_windows.HasDocumentWindows())
        return m_windows.ActiveWindowDocument();
    const std::vector<CKavDoc*> documents = OpenDocuments();
    return documents.empty() ? nullptr : documents.back();
}

void CMacroCommandDispatch::ActivateDocument(CKavDoc& document)
{
    m_active = &document;
    m_windows.BringForward(document);
}

void CMacroCommandDispatch::ForgetDocument(const IDataViewDocument* document)
{
    if (m_active && &m_active->Reads() == document)
        m_active = nullptr;
}

bool CMacroCommandDispatch::Dispatch(unsigned id)
{
    switch (id) {
    case ID_RUN_COMPLETED:
    case ID_WAIT_FOR_DOCUMENTS_IDLE:
    case ID_RUN_MACRO:
        if (m_procedures)
            m_windows.ExecuteCommand(id);
        return true;
    case ID_STOP_ALL:
    case ID_DOC_RUN_START:
    case ID_DOC_FILE_SAVE:
    case ID_DOC_FILE_CLOSE: {
        // A Start that was not made (a step under way, the document not ready, a refused move)
        // is the macro's failure.
        bool made = true;
        if (CKavDoc* document = ActiveDocument()) {
            if (document == m_active)
                ActivateDocument(*document);
            if (id == ID_DOC_RUN_START)
                made = document->OnRunCommand(static_cast<int>(id));
            else
                document->OnCommand(static_cast<int>(id));
        }
        m_windows.UpdateDocumentCommands();
        return made;
    }
    case ID_WINDOW_ARRANGE_DOCUMENT:
        if (m_windows.HasDocumentWindows()) {
            if (CKavDoc* document = ActiveDocument())
                m_windows.ArrangeDocumentWindows(*document);
            return true;
        }
        break;
    default:
        // A window of the active document, brought forward or made.
        if (m_windows.HasDocumentWindows() && m_windows.OpenDisplayWindow(id)) {
            m_windows.UpdateDocumentCommands();
            return true;
        }
        break;
    }
    // Stop and the other run commands included: the frame's menus send them to the document of
    // the active window while it enables them, not to the macro's document.
    m_windows.ExecuteCommand(id);
    return true;
}

bool CMacroCommandDispatch::HandleMacroCommand(unsigned id)
{
    if (!m_procedures)
        return false;
    switch (id) {
    case ID_RUN_MACRO: m_procedures->OnRunMacro(); return true;
    case ID_RUN_COMPLETED: m_procedures->OnMacroComplete(); return true;
    case ID_WAIT_FOR_DOCUMENTS_IDLE: m_procedures->OnWaitForDocumentsIdle(); return true;
    case ID_STOP_ALL: Dispatch(id); return true;
    default: return false;
    }
}

void CMacroCommandsWithoutWindows::ExecuteCommand(unsigned id)
{
    if (m_dispatch)
        (void)m_dispatch->HandleMacroCommand(id);
}
