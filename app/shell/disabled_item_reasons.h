#pragma once
// A grey menu item says why on the status line while the mouse rests on it. Qt sends no status
// tip for a disabled action, so the menus' mouse moves are watched and the reason for the
// command's id is sent to the frame as a status tip, where the menu prompts go.

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

class CDisabledItemReasons : public QObject {
public:
    using Reason = std::function<QString(const QAction& action)>;
    // target: the window that shows status tips; reason: the text for a grey command (empty:
    // nothing is said).
    CDisabledItemReasons(QWidget* target, Reason reason);
    void Watch(QMenu* menu);
    // The menu and every submenu under it, now and those added later.
    void WatchTree(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    Reason m_reason;
};

// Why a setup command of the data document is grey: what the command needs of the document.
QString SetupCommandDisabledReason(unsigned commandId);

// What the frame knows when a grey item is pointed at.
struct CCommandFacts {
    bool dataDocumentActive = false; // the active window is a data document's
    bool windowActive = false;       // some document window is active
    bool documentOpen = false;       // some document is open
    bool playback = false;           // the active data document is in playback
    bool running = false;            // the active data document runs (a step, a run or its timer)
    bool displayCommand = false;     // the command shows a window of the active document
    bool viewCommand = false;        // the command goes to the active window's view
};

// Why any command of the menus is grey, for what the command needs: a document, a window, a
// stopped or playing document, or what its own rule asks (the setup commands).
QString DisabledCommandReason(unsigned commandId, const CCommandFacts& facts);
