#pragma once
// Where a command the macro language sends or posts goes: the macro's own three ("Complete", the
// wait for idle documents, "Macro...") to the procedures through the main window's command
// table, Stop all, Start, Save and Close to the macro's document, the arrangement of the
// document's windows and the display commands to the document windows, every other command to
// the main window's command table.
//
// The document the macro activated (its own document) receives the run and file commands the
// macro sends or posts, even when the user clicked another window meanwhile; without one (never
// activated, or closed since) they go to the document of the active window, or, in a station
// without document windows, to the document opened last.
//
// The program's main frame and a station without windows (tests, the macro fuzz target) run this
// same dispatch; only the window side differs (IMacroCommandWindows).

#include <vector>

class CDocumentManager;
class CKavDoc;
class CKavMacroProcedures;
class IDataViewDocument;

// The main window as the dispatch sees it.
class IMacroCommandWindows {
public:
    virtual ~IMacroCommandWindows() = default;

    // The station shows its documents in windows (the main frame's document windows).
    virtual bool HasDocumentWindows() const = 0;
    // The document of the active window; null when none is active.
    virtual CKavDoc* ActiveWindowDocument() const = 0;
    // The document's first window comes to the top.
    virtual void BringForward(CKavDoc& document) = 0;
    virtual void ArrangeDocumentWindows(CKavDoc& document) = 0;
    // Opens (or brings forward) the active document's window of a display command; false when the
    // id is not one.
    virtual bool OpenDisplayWindow(unsigned id) = 0;
    // The menus and tool bar follow the documents' states.
    virtual void UpdateDocumentCommands() = 0;
    // The main window's command table: the command runs when it is there and enabled.
    virtual void ExecuteCommand(unsigned id) = 0;
};

class CMacroCommandDispatch {
public:
    // documents may be null (a frame without a document manager).
    CMacroCommandDispatch(IMacroCommandWindows& windows, const CDocumentManager* documents);

    // Set once the procedures exist; before that the macro's own commands are dropped.
    void SetProcedures(CKavMacroProcedures* procedures) { m_procedures = procedures; }

    // Carries a command out: the macro's own, the document's run and file commands, or the frame's.
    // False when Start reached a document that did not start, or found none.
    bool Dispatch(unsigned id);
    // The main window's command table entry of the macro's own commands and of Stop all; false for
    // any other id, or before the procedures exist.
    bool HandleMacroCommand(unsigned id);

    // The document becomes the macro's own and its window comes to the top.
    void ActivateDocument(CKavDoc& document);
    // The document the run and file commands go to; null when no document is open.
    CKavDoc* ActiveDocument() const;
    // A document that closes is the macro's own no more.
    void ForgetDocument(const IDataViewDocument* document);

private:
    bool IsOpen(const CKavDoc* document) const;
    std::vector<CKavDoc*> OpenDocuments() const;

    IMacroCommandWindows& m_windows;
    const CDocumentManager* m_documents;
    CKavMacroProcedures* m_procedures = nullptr;
    CKavDoc* m_active = nullptr;
};

// The window side of a station without document windows: no window to bring forward or
// arrange, and a command table that holds only the macro's own commands and Stop all (there are
// no menus for a document's commands).
class CMacroCommandsWithoutWindows : public IMacroCommandWindows {
public:
    void Attach(CMacroCommandDispatch& dispatch) { m_dispatch = &dispatch; }

    bool HasDocumentWindows() const override { return false; }
    CKavDoc* ActiveWindowDocument() const override { return nullptr; }
    void BringForward(CKavDoc&) override {}
    void ArrangeDocumentWindows(CKavDoc&) override {}
    bool OpenDisplayWindow(unsigned) override { return false; }
    void UpdateDocumentCommands() override {}
    void ExecuteCommand(unsigned id) override;

private:
    CMacroCommandDispatch* m_dispatch = nullptr;
};
