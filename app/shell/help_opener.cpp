#include "app/shell/help_opener.h"

#include "app/shell/kav_app.h"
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

std::string GetHelpFilePath() { return CKavApp::GetProgramFolder() + "help/index.html"; }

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
