#pragma once
// Every dialog and message box of the program comes up in front of the window it belongs to,
// under a window manager too: one made without a parent gets the window the user works in as
// its transient parent before it is mapped (so the window manager keeps it above that window),
// and each is raised and activated once shown. Without this a box could open behind a
// maximised main window, where the user cannot see what holds the program.

#include <QObject>

class QWidget;

class CDialogsInFront : public QObject {
public:
    // Watches the application's windows while the main window lives.
    explicit CDialogsInFront(QWidget* mainWindow);

    // The window a dialog about to show belongs to (none for a window that is no dialog, or
    // one that has a parent already).
    QWidget* OwnerFor(QWidget* dialog) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
};
