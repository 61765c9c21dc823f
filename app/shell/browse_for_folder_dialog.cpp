/*
 * Asks for a folder through the injected chooser or Qt's directory dialog, and brings both answers
 * to one text form so that the same checks sort out cancel, non-file URLs and real paths.
 */
#include "app/shell/browse_for_folder_dialog.h"

#include "platform/user_interaction.h"

#include <QFileDialog>
#include <QUrl>

std::string CBrowseForFolderDialog::s_strPreselect;

CBrowseForFolderDialog::CBrowseForFolderDialog(std::string title, std::string preselect, Chooser chooser)
    : m_strTitle(std::move(title)), m_chooser(std::move(chooser))
{
    // The start folder is static: constructing a second dialog replaces it for a first one that
    // has not run yet.
    s_strPreselect = std::move(preselect);
}

int CBrowseForFolderDialog::DoModal(QWidget* parent)
{
    const QString title = QString::fromStdString(m_strTitle);
    const QString start = QString::fromStdString(s_strPreselect);
    QString chosen;
    if (m_chooser) {
        chosen = m_chooser(title, start);
    } else {
        const QUrl url = QFileDialog::getExistingDirectoryUrl(parent, title, QUrl::fromLocalFile(start));
        chosen = url.isEmpty() ? QString() : url.isLocalFile() ? url.toLocalFile() : url.toString();
    }
    if (chosen.isEmpty()) return kCancelled;
    if (chosen.contains("://")) {
        ShowMessage("Failed to get a file system path for the selected entity.");
        return kNoFileSystemPath;
    }
    m_strFolder = chosen.toStdString();
    return kChosen;
}

std::string CBrowseForFolderDialog::GetFolderWithoutTrailingBackslash() const
{
    std::string folder = m_strFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
