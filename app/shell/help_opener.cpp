/*
 * Turns a topic number into the address of a help page and hands it to the opener. GetHelpFilePath
 * picks the file, OpenHelpTopic adds the anchor and calls the opener, and ShowHelpAddress is the
 * fallback that tells the user which address to open by hand.
 */
#include "app/shell/help_opener.h"

#include "app/shell/kav_app.h"
#include "core/util/installed_data.h"
#include "platform/user_interaction.h"

#include "app/shell/qt_user_interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

std::string GetHelpFilePath()
{
    const std::string beside = CKavApp::GetProgramFolder() + "help/index.html";
    if (QFileInfo(QString::fromStdString(beside)).isFile()) return beside;
    // An installed program keeps its help with its other data.
    const std::string installed = FindInstalledDataFolder(CKavApp::GetProgramFolder());
    if (!installed.empty() && QFileInfo(QString::fromStdString(installed + "help/index.html")).isFile())
        return installed + "help/index.html";
    // With neither file present the path beside the program is returned all the same, so a caller
    // must test that it exists; OpenHelpTopic names it in its message.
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
    // Zero and negative topics get no fragment and so lead to the top of the page.
    if (topic > 0) url.setFragment(QStringLiteral("topic-%1").arg(topic));
    // An empty opener is treated like one that returned false: the address box appears.
    if (opener && opener(url)) return true;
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
    // These cases take the plain message, since nobody may be there to answer a box run with exec.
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
    // Closing the box in any other way leaves the clipboard as it was.
    if (box.clickedButton() != copy) return;
    QApplication::clipboard()->setText(url.toString());
    UserInteraction().SetStatusText("The help's address is on the clipboard: paste it into a browser.");
}
