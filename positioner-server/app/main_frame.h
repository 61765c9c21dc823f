#pragma once
// The main window "Positioner Server": the document windows in an MDI area, the menus of the
// positioner commands, a tool bar and a status bar.

#include <QAction>
#include <QHash>
#include <QMainWindow>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class CTovadrexDocument;
class CTovadrexFrame;

// The positioner server has a main frame and a status log of its own, as the station does: the
// namespace keeps the two programs' classes of the same name apart.
namespace tovadrex {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Command ids of the menu items (kept for tests and scripting).
    enum Command {
        kFileNew = 57600,
        kFileClose = 57602,
        kAppExit = 57665,
        kAppAbout = 57664,
        kDeleteTraceMessages = 32787,
        kCom1 = 32776,
        kCom2 = 32777,
        kCom3 = 32778,
        kCom4 = 32779,
        kCom5 = 32784,
        kCom6 = 32785,
        kMoveAzimuthOnlyWhileLevel = 32783,
        kConnect = 32771,
        kDisconnect = 32772,
        kMoveToPosition = 32774,
        kGetPosition = 32780,
        kSendCommand = 32782,
    };

    CMainFrame();

    QMdiArea* MdiArea() const { return m_mdi; }
    // Puts a new document window into the MDI area (shown when the main window is).
    CTovadrexFrame* AddDocumentFrame(CTovadrexDocument* document);
    void RemoveDocumentFrame(CTovadrexDocument* document);
    CTovadrexFrame* FrameOf(CTovadrexDocument* document) const;
    CTovadrexDocument* ActiveDocument() const;

    QAction* Action(int command) const { return m_actions.value(command); }
    // Enables and checks the items for the active document.
    void UpdateCommands();

    // Set by the application: File New, and closing a document window (false keeps it open).
    std::function<void()> onFileNew;
    std::function<bool(CTovadrexDocument*)> onCloseDocument;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int command, const QString& text, std::function<void()> handler);
    void OnMoveToPosition();
    void OnSendCommand();
    void OnAbout();

    QMdiArea* m_mdi;
    QHash<int, QAction*> m_actions;
    QHash<QMdiSubWindow*, CTovadrexDocument*> m_windows;
};

} // namespace tovadrex
