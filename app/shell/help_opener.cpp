#include "app/shell/help_opener.h"

#include "app/shell/kav_app.h"
#include "core/util/installed_data.h"
#include "platform/user_interaction.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
HelpOpener& Opener()
{
    static HelpOpener opener;
    return opener;
}
} // namespace

void SetHelpOpener(HelpOpener opener) { Opener() = std::move(opener); }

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

bool OpenHelpTopic(int topic)
{
    const std::string path = GetHelpFilePath();
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        ShowMessage("The help file " + path + " does not exist.");
        return false;
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (topic > 0) url.setFragment(QStringLiteral("topic-%1").arg(topic));
    if (Opener()) return Opener()(url);
    if (QDesktopServices::openUrl(url)) return true;
    ShowMessage("The help file " + path + " could not be opened in a browser.");
    return false;
}
