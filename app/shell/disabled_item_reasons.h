#pragma once
// A grey menu item says why on the status line while the mouse rests on it. Qt sends no status
// tip for a disabled action, so the menus' mouse moves are watched and the reason for the
// command's id is sent to the frame as a status tip, where the menu prompts go.

#include <QObject>

#include <functional>

class QMenu;
class QWidget;

class CDisabledItemReasons : public QObject {
public:
    using Reason = std::function<QString(unsigned commandId)>;
    // target: the window that shows status tips; reason: the text for a grey command (empty:
    // nothing is said).
    CDisabledItemReasons(QWidget* target, Reason reason);
    void Watch(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_target;
    Reason m_reason;
};

// Why a setup command of the data document is grey: what the command needs of the document.
QString SetupCommandDisabledReason(unsigned commandId);
