#pragma once
// The data documents' commands in the main window: the documents' windows in the document
// area, the data document's menus (File items, Control, Setup, Analysis, Window > Display and
// Frame) routed to the active document, the arrangement of the document windows, the tools and
// test runs, and the enabled states that follow the active document.

#include <QObject>

#include <memory>
#include <utility>
#include <vector>

class CDocumentWindows;
class CKavDoc;
class CMainFrame;
class CStation;
class QAction;
class QMenu;
class QMenuBar;
class QString;
enum class ETestRun;
struct CServiceSeams;

class CDocumentCommands : public QObject {
public:
    CDocumentCommands(CMainFrame& frame, CServiceSeams& seams, CStation& station);
    ~CDocumentCommands() override;

    // The documents' windows over the document area (none when the seams give no document
    // manager), made with the frame's window. Destroy closes the documents still open while their
    // host is whole; Release then lets the windows go.
    void CreateDocumentWindows();
    void DestroyDocumentWindows();
    void ReleaseDocumentWindows();
    CDocumentWindows* GetDocumentWindows() const { return m_documentWindows.get(); }
    // The document of the active frame.
    CKavDoc* GetActiveDocument() const;
    int CountOpenDocuments() const;

    // The menus: the document's File items and its Control, Setup and Analysis popups; the
    // Tools popup's commands; Window > Display and Frame with the arrangement commands.
    void CreateDocumentMenus(QMenuBar* bar, QMenu* file);
    void CreateToolCommands(QMenu* tools);
    void AddDisplayCommands(QMenu* window);
    // The data document's Setup popup (made by CreateDocumentMenus).
    QMenu* GetSetupMenu() const { return m_documentMenus.size() > 1 ? m_documentMenus[1] : nullptr; }

    // The Tools menu's test runs.
    void OnTestRun(ETestRun run);
    void OnArrangeCommand(unsigned id);
    // The document commands, display commands and menus follow the active document.
    void UpdateDocumentCommands();

private:
    // The actions the update sets, looked up in the frame's command table once, and again
    // after the table changed: the update runs several times a frame in a live run.
    struct SUpdatedActions {
        unsigned version = 0;
        size_t commandCount = 0;
        bool resolved = false;
        std::vector<std::pair<unsigned, QAction*>> documentCommands;
        std::vector<std::pair<unsigned, QAction*>> displayCommands;
        std::vector<QAction*> documentWindows; // arrange and original document windows
        QAction* arrangeAll = nullptr;
        QAction* findPeak = nullptr;
        std::vector<QAction*> withDocumentWindows; // NEA noise test, alignment, File New
    };
    const SUpdatedActions& UpdatedActions();

    void AddDocumentCommand(QMenu* menu, unsigned id, const QString& text);

    CMainFrame& m_frame;
    CServiceSeams& m_seams;
    CStation* m_station;
    std::unique_ptr<CDocumentWindows> m_documentWindows;
    std::vector<unsigned> m_documentCommands;
    std::vector<QMenu*> m_documentMenus;
    std::vector<QAction*> m_documentOnlyActions;
    SUpdatedActions m_updated;
};
