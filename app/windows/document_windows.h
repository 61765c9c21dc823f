#pragma once
// The documents of the station with their windows: creating a new data document, opening a
// file or bringing an open one forward, the default windows of each document kind, showing a
// window by its command, arranging and titling frames, and closing documents with their frames.
// With a document area the frames are its sub-windows; without one (tests, macros without a
// main window) they are kept as frames of their own, never shown.

#include "app/document/document_manager.h"
#include "app/document/new_document_request.h"
#include "app/windows/recent_file_list.h"
#include "app/windows/view_registry.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKavFrame;
class IChemicalSetupDocumentFactory;
class CKavView;
class QMdiArea;
class QMdiSubWindow;
struct CArrangedFrame;

// Scrolls the area's view as little as shows the window (its top-left first when it does not
// fit): a window activated where the view does not reach would change the menus and nothing
// the user can see.
void ScrollAreaToShow(QMdiArea& area, const QMdiSubWindow& window);

// Over 60 members: it opens every kind of window a data document has, one command per kind.
class CDocumentWindows {
public:
    // The area may be null (no main window). The host's view-title options title the frames.
    // Each view made is given the context's services (view_registry.h).
    CDocumentWindows(CDocumentManager& documents, QMdiArea* area = nullptr, CViewContext views = {});
    ~CDocumentWindows();
    CDocumentWindows(const CDocumentWindows&) = delete;
    CDocumentWindows& operator=(const CDocumentWindows&) = delete;

    CDocumentManager& GetDocumentManager() { return m_documents; }

    // --- documents -------------------------------------------------------------------------
    // A new document with its files and windows: a data document for kinds 0 to 3, a chemical
    // setup (through the installed factory) for kind 4; none (after its box) when it cannot be
    // made.
    CKavApplicationDocument* CreateNewDocument(const CNewDocumentRequest& request);
    // Opens a path (absolute form) or brings its open document forward; none on failure. A
    // document opened this way enters the recent-file list; a path that fails to open leaves it.
    CKavApplicationDocument* OpenDocumentFile(const std::string& path);
    CKavApplicationDocument* OpenOrActivateDocument(const std::string& path, bool remote,
                                                    const std::string& definitionPath);
    // The open data document or chemical setup of the path.
    CKavApplicationDocument* FindOpenDocument(const std::string& path) const;
    // Whether the file can be processed: a .dat or .spc of interferograms, single beams or
    // absorbances; false after a box saying why not.
    static bool ValidateProcessingSourceFile(const std::string& path);
    // Who opens a remote access definition file (.rad) for viewing; without one such a file is
    // refused with a box.
    void SetRemoteDefinitionOpener(std::function<void(const std::string&)> opener) { m_remoteOpener = std::move(opener); }
    // Where other windows take the document area's top-right corner (in its viewport's
    // coordinates; empty: nowhere): the arrangements keep the document windows clear of it.
    void SetKeptCorner(std::function<QRect()> corner) { m_keptCorner = std::move(corner); }
    // Where chemical setup documents come from (not owned); none: they are not available.
    void SetChemicalSetupDocuments(IChemicalSetupDocumentFactory* factory) { m_chemicalSetups = factory; }
    // Who shows the context menu of the views made from now on (none: they show none).
    using ViewContextMenuHandler = std::function<void(CKavView& view, const QPoint& globalPos)>;
    void SetViewContextMenuHandler(ViewContextMenuHandler handler) { m_viewContextMenu = std::move(handler); }
    // File Open's list: paths of unknown extension are refused with a box, the rest opened.
    void OpenDocumentFiles(const std::vector<std::string>& paths);
    // The "Status" window, then the default windows of the document's kind, then Arrange All.
    void CreateDocumentWindows(CKavDoc& document);
    // The "Chemical Setup" window of a chemical setup document, then Arrange All.
    void CreateChemicalSetupWindows(CKavApplicationDocument& setup);
    // Closes the document's frames and the document (no questions).
    void CloseDocument(IDataViewDocument& document);
    // A close asked for while the document processes a frame: `close` runs once the frame is
    // done, if the document is still open then.
    void CloseAfterFrame(IDataViewDocument& document, std::function<void(CKavDoc&)> close);
    void CloseChemicalSetup(CKavApplicationDocument& setup);
    // The open chemical setup documents in the order they were opened.
    std::vector<CKavApplicationDocument*> GetChemicalSetups() const;
    // Data documents and chemical setups.
    int CountOpenDocuments() const;
    // Closes every document: each stops and is asked about its files; false (the rest stay
    // open) when one answers Cancel.
    // Asks every document first, then closes them all (see CCloseDecision).
    bool CloseAllDocuments();
    bool CloseAllDocuments(CCloseDecision& decision);

    // --- windows ---------------------------------------------------------------------------
    // The document's first frame of the window name, brought to the top (restored when
    // minimised) when it is visible; none when the document has no such window.
    CKavFrame* ActivateDocumentView(const QString& windowName, IDataViewDocument* document = nullptr);
    // A frame with a new view of the class (a stand-in when no maker is registered) for the
    // document (the active one when none is given); not activating: made hidden and disabled.
    CKavFrame* CreateDocumentView(const QString& windowName, const QString& viewClass, IDataViewDocument* document,
                                  bool activate);
    // A display command (ID_WINDOW_CONCENTRATIONS, ...) for the document (the active one when
    // none is given): its window brought forward, or made. False when the command is not enabled.
    bool OpenWindow(unsigned commandId, IDataViewDocument* document = nullptr);
    bool IsDisplayCommandEnabled(unsigned commandId, const IDataViewDocument* document = nullptr) const;
    // Closes the document's first frame of the window name.
    void CloseWindow(const QString& windowName, IDataViewDocument* document = nullptr);
    // The arrangement commands ID_WINDOW_ARRANGE_DOCUMENT, ID_WINDOW_ORIGINAL_DOCUMENT and
    // ID_WINDOW_ARRANGE_ALL in the client rectangle (the area's when not given).
    void ArrangeDocumentWindows(IDataViewDocument* document = nullptr, QRect client = {});
    void ArrangeOriginalDocumentWindows(IDataViewDocument* document = nullptr, QRect client = {});
    void ArrangeAllDocumentWindows(QRect client = {});
    // Frame titles: document title (from the view-title options) and window name, numbered
    // when several frames of the document show that name.
    void RetitleViewFrames(const QString& windowName, CKavApplicationDocument* document);
    void UpdateAllViewTitles();
    // Every view of every document shows its document again.
    void UpdateAllDocumentViews();

    // The area's view moved as little as shows the document's windows (their top-left first when
    // they do not fit): for windows a document opens and arranges after it was made.
    void ScrollToDocumentWindows(const CKavApplicationDocument& document) { ScrollIntoView(GetFrames(&document)); }
    // The frames of a document in creation order (all documents when none is given).
    std::vector<CKavFrame*> GetFrames(const CKavApplicationDocument* document = nullptr) const;
    // The frame of every data document's first shown window, in the order the frames were made.
    CKavFrame* GetFirstShownFrame(const CKavApplicationDocument* document) const;
    // The document of the active frame (the last activated one without an area).
    CKavDoc* GetActiveDocument() const;
    void SetActiveFrame(CKavFrame* frame);
    CKavFrame* GetActiveFrame() const;
    // The data document a frame belongs to (none for a chemical setup's frame).
    CKavDoc* GetFrameDocument(const CKavFrame* frame) const;
    // The recent data-file list (File menu): its entries and where it is kept.
    CRecentFileList& GetRecentFileList() { return m_recentFiles; }
    // The retro location name of the open document of that path (case-insensitive); empty
    // when none.
    std::string GetDocumentLocationName(const std::string& path) const;

private:
    struct CFrameEntry {
        QPointer<CKavFrame> frame;
        CKavApplicationDocument* document;
    };
    CKavFrame* MakeFrame(const QString& windowName, const QString& viewClass, CKavApplicationDocument* document,
                         bool activate);
    void WatchLastView(CKavView* view, CKavApplicationDocument* document);
    bool IsOpenSetup(const CKavApplicationDocument* document) const;
    CKavDoc* FindDataDocument(const CKavApplicationDocument* document) const;
    CKavApplicationDocument* OpenChemicalSetupFile(const std::string& path);
    CKavApplicationDocument* NewChemicalSetup();
    CKavApplicationDocument* AddChemicalSetup(
        const std::function<std::unique_ptr<CKavApplicationDocument>(IChemicalSetupDocumentFactory&)>& make);
    CKavDoc* Resolve(IDataViewDocument* document) const;
    bool IsOpen(const IDataViewDocument* document) const;
    QRect ClientRect(QRect client) const;
    QRect KeptCorner(const QRect& area) const;
    // Arrange All's places in the area, a band or a column of the bands for each described
    // document (the chemical setups' bands stay empty).
    std::vector<std::vector<CArrangedFrame>> ArrangeAllIn(const std::vector<std::vector<CArrangedFrame>>& described,
                                                                 QRect area, int bands, bool viewport) const;
    // The arrangement commands place from the area's top-left: the area's view goes back there.
    void ScrollToOrigin();
    // The area's view moved as little as shows the frames (their top-left first when they do
    // not fit): a new document's windows are seen where they opened.
    void ScrollIntoView(const std::vector<CKavFrame*>& frames);
    void Prune();
    void ForgetFramesOf(const CKavApplicationDocument* document);

    CDocumentManager& m_documents;
    QPointer<QMdiArea> m_area;
    std::vector<CFrameEntry> m_frames;
    QPointer<CKavFrame> m_activeFrame;
    std::vector<std::unique_ptr<CKavApplicationDocument>> m_setups;
    CRecentFileList m_recentFiles;
    const CKavApplicationDocument* m_closingDocument = nullptr;
    bool m_inDocumentCommand = false;
    QMetaObject::Connection m_activation;
    std::function<void(const std::string&)> m_remoteOpener;
    std::function<QRect()> m_keptCorner;
    IChemicalSetupDocumentFactory* m_chemicalSetups = nullptr;
    ViewContextMenuHandler m_viewContextMenu;
    CViewContext m_viewContext;
    // Views that go after this object hear nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
