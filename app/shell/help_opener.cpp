#include "app/shell/help_opener.h"

#include "app/shell/kav_app.h"
#include "core/util/installed_data.h"
#include "platform/user_interaction.h"

#include "app/shell/qt_user_interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

std::string GetHelpFilePath()
{
    const std::string beside = CKavApp::GetProgramFolder() + "help/index.html";
    if (QFileInfo(QString::fromStdString(beside)).isFile()) return beside;
    // An installed program keeps its help with its other data.
    const std::string installed = FindInstalledDataFolder(CKavApp::GetProgramFolder());
    if (!installed.empty() && QFileInfo(QString::fromStdString(installed + "help/index.html")).isFile())
        return installed + "help/index.html";
    return beside;
}

bool OpenHelpTopic(int topic, const HelpOpener& opener)
{
    const std::string path = GetHelpFilePath();
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        ShowMessage("The help file " + path + " does not exist.");
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (topic > 0) url.setFragment(QStringLiteral("topic-%1").arg(topic));
    if (opener ? opener(url) : OpenInDesktopBrowser(url)) return true;
    ShowHelpAddress(url);
    return false;
}

void ShowHelpAddress(const QUrl& url)
{
    const std::string text = "The help could not be shown: this desktop has no browser for it.\n\nOpen " +
                             url.toString().toStdString() + " in a browser.";
    // Only the program's own boxes can offer the copy; one answered unattended is logged as
    // any other.
    auto* qt = dynamic_cast<CQtUserInteraction*>(&UserInteraction());
    if (!qt || qt->IsUnattended() || qt->IsClosingOnSignal()) {
        ShowMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Sorvane"), QString::fromStdString(text), QMessageBox::Close,
                    CQtUserInteraction::WindowForBox(qt->MainWindow()));
    box.setObjectName(QStringLiteral("HelpAddressBox"));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box.addButton(QObject::tr("&Copy Address"), QMessageBox::AcceptRole);
    box.setDefaultButton(copy);
    box.exec();
    if (box.clickedButton() != copy) return;
    QApplication::clipboard()->setText(url.toString());
    UserInteraction().SetStatusText("The help's address is on the clipboard: paste it into a browser.");
}

// xdg-open says (by its exit code) when the desktop has no program for the page, which
// QDesktopServices does not. It is waited for with the windows still painting (it may take
// seconds on a busy machine); one that is still running after a while is taken as a browser on
// its way, and is left to run and clean up after itself.
bool OpenInDesktopBrowser(const QUrl& url)
{
    constexpr int kBrowserWait = 10000;
    auto* process = new QProcess;
    process->start(QStringLiteral("xdg-open"), {url.toString()});
    if (!process->waitForStarted(3000)) {
        delete process;
        return false;
    }
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kBrowserWait, &wait, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}
