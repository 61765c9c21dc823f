#pragma once
// F1 anywhere in the program opens the help of what has the focus: a dialog's own topic (its
// Help button is pressed for it), a document window's topic by the kind of window, or the
// contents for the main window without one.

#include <QObject>
#include <QString>

class QWidget;

class CHelpKey : public QObject {
public:
    // Watches the application's keys while the main window lives.
    explicit CHelpKey(QWidget* mainWindow);

    // The help topic of a document window by its view name; 0 (the contents) for one the help
    // does not describe.
    static int WindowHelpTopic(const QString& viewName);
    // Opens the help for the widget that has the focus (none: the active window's).
    void ShowHelpFor(QWidget* focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
};
