#pragma once
// The folder browser that the settings dialogs use: a title, a folder to preselect (shared by
// all instances), and the chosen folder.

#include <QString>

#include <functional>
#include <string>

class QWidget;

class CBrowseForFolderDialog {
public:
    enum Result { kChosen = 1, kCancelled = 2, kNoFileSystemPath = 3 };

    // What stands in for the desktop's folder dialog (tests). It returns the chosen URL's
    // text: a local path, empty on cancel, or a non-file URL.
    using Chooser = std::function<QString(const QString& title, const QString& preselect)>;

    // Without a chooser the desktop's folder dialog runs.
    CBrowseForFolderDialog(std::string title, std::string preselect, Chooser chooser = {});
    virtual ~CBrowseForFolderDialog() = default;

    // Runs the browser; kNoFileSystemPath after the box "Failed to get a file system path for
    // the selected entity.".
    virtual int DoModal(QWidget* parent = nullptr);
    std::string GetFolder() const { return m_strFolder; }
    // The folder without trailing '/' (the root "/" stays itself); empty stays empty.
    std::string GetFolderWithoutTrailingBackslash() const;

    static const std::string& Preselection() { return s_strPreselect; }

private:
    std::string m_strTitle;
    std::string m_strFolder;
    Chooser m_chooser;
    static std::string s_strPreselect;
};
