#pragma once
// A folder chooser that reopens at the last folder chosen through a dialog of the same title.
// Profile section: the title without blanks and ':' followed by "Dialog"; key "LastSelectedFolder".

#include <string>

class QWidget;

class CPersistentFolderDialog {
public:
    enum Result { FolderChosen = 1, Cancelled = 2, NoFileSystemPath = 3 };

    explicit CPersistentFolderDialog(std::string title, QWidget* parent = nullptr);
    virtual ~CPersistentFolderDialog();

    static std::string GetProfileSection(const std::string& title);
    std::string GetProfileSection() const { return GetProfileSection(m_title); }

    // Runs the folder browser at the last folder; 1 a folder was chosen (and remembered),
    // 2 cancelled.
    virtual int DoModal();

    std::string GetLastFolder() const;
    // Accepts a choice as the browser's OK does; returns 1.
    int AcceptFolder(const std::string& folder);

    // The chosen folder without trailing separators ("/" stays "/").
    std::string GetFolder() const;

private:
    std::string m_title;
    QWidget* m_parent;
    std::string m_folder;
};
