#pragma once
// The program's own help window: the shipped help pages shown at once at the topic asked for,
// beside the window that asked (a modal dialog included: the window can be read and scrolled
// while the dialog stays up). An outside browser is started only when the user asks for it,
// and is never waited for; a browser that cannot be started is said in the window.

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

// Starts an outside browser on url without waiting for it; done is called later with false
// when none could show the page (no xdg-open, or it found no program), true when it took it.
using BrowserLauncher = std::function<void(const QUrl& url, std::function<void(bool shown)> done)>;
// The desktop's browser through xdg-open, started and left to run.
void LaunchDesktopBrowser(const QUrl& url, std::function<void(bool shown)> done);

class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    // owner: the main window (the help window is a window of its own, gone with it).
    explicit CHelpWindow(QWidget* owner, BrowserLauncher launcher = LaunchDesktopBrowser);

    // Shows the page (the help file, its topic as the fragment) in front, over the modal
    // dialog that is up or else over the owner; returns at once.
    void ShowPage(const QUrl& url);
    QUrl Page() const;
    // The line under the page: empty, or what became of the last outside browser asked for.
    QString Note() const;

    QTextBrowser* Browser() const { return m_text; }
    QPushButton* OutsideBrowserButton() const { return m_outside; }

private:
    void OpenInOutsideBrowser();
    // Brings the section to the top of the page as shown now: the page ends with room enough
    // for its last section to stand at the top as well.
    void ScrollToSection(const QString& anchor);

    QWidget* m_owner;
    BrowserLauncher m_launcher;
    QTextBrowser* m_text;
    QPushButton* m_outside;
    QLabel* m_note;
};
