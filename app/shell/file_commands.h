#pragma once
// The main window's file commands: File New, File Open, the path of Save As and the recent
// data-file list.

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDocumentWindows;
class CMainFrame;
class IFileNewPrompts;
class QAction;
class QMenu;

class CFileCommands : public QObject {
public:
    explicit CFileCommands(CMainFrame& frame) : m_frame(frame) {}

    // File Open; tests give the files the dialog would return.
    void OnFileOpen();
    void SetOpenFileChooser(std::function<QStringList()> chooser) { m_openFileChooser = std::move(chooser); }
    // File Save As's path for a document now saved at `current` (its kind of file offered);
    // none for Cancel. Tests give the path the dialog would return.
    std::optional<std::string> ChooseSaveAsPath(const std::string& current);
    void SetSaveAsChooser(std::function<QString(const QString& current)> chooser) { m_saveAsChooser = std::move(chooser); }
    // File New with the program's dialogs, or with the prompts given (tests).
    void OnFileNew();
    void SetFileNewPrompts(IFileNewPrompts* prompts) { m_fileNewPrompts = prompts; }
    // The recent data-file entries of the File menu, refreshed each time it opens.
    void CreateRecentFileMenu(QMenu* file);
    // Opens entry n (0 based) of the recent data-file list.
    void OnOpenRecentFile(int index);
    void UpdateRecentFileMenu();

private:
    CDocumentWindows* DocumentWindows() const;

    CMainFrame& m_frame;
    std::function<QStringList()> m_openFileChooser;
    std::function<QString(const QString&)> m_saveAsChooser;
    IFileNewPrompts* m_fileNewPrompts = nullptr;
    QMenu* m_fileMenu = nullptr;
    std::vector<QAction*> m_recentFileActions;
};
