/*
 * Lets the user pick a directory and remembers it between dialogs: DoModal opens the browser at
 * the stored folder and passes a choice to AcceptFolder, which keeps it in the object and writes
 * it to the profile.
 */
#include "plotting/widgets/persistent_folder_dialog.h"

#include "platform/settings_store.h"

#include <QFileDialog>

namespace {
constexpr const char* kLastFolderKey = "LastSelectedFolder";
}

CPersistentFolderDialog::CPersistentFolderDialog(std::string title, QWidget* parent)
    : m_title(std::move(title)), m_parent(parent)
{
}

CPersistentFolderDialog::~CPersistentFolderDialog() = default;

std::string CPersistentFolderDialog::GetProfileSection(const std::string& title)
{
    std::string section;
    // "Plot: Raw Data" gives "PlotRawDataDialog"; titles that differ only in blanks and colons
    // share one remembered folder.
    for (char c : title)
        if (c != ' ' && c != ':') section += c;
    return section + "Dialog";
}

std::string CPersistentFolderDialog::GetLastFolder() const
{
    return GetProfileString(GetProfileSection(), kLastFolderKey, "");
}

int CPersistentFolderDialog::AcceptFolder(const std::string& folder)
{
    m_folder = folder;
    WriteProfileString(GetProfileSection(), kLastFolderKey, folder);
    return FolderChosen;
}

std::string CPersistentFolderDialog::GetFolder() const
{
    std::string folder = m_folder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

int CPersistentFolderDialog::DoModal()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        m_parent, QString::fromStdString(m_title), QString::fromStdString(GetLastFolder()));
    // The browser returns an empty string on cancel; m_folder and the stored folder then stay as
    // they were.
    if (chosen.isEmpty()) return Cancelled;
    return AcceptFolder(chosen.toStdString());
}
