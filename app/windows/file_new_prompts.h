#pragma once
// File New's questions with the program's dialogs: "New File Options", the persistent file
// dialogs (each remembers its folder) and the persistent folder chooser.

#include "app/windows/file_new_command.h"
#include "core/results/data_to_save.h"

class QWidget;

class CFileNewDialogPrompts : public IFileNewPrompts {
public:
    explicit CFileNewDialogPrompts(QWidget* parent) : m_parent(parent) {}
    bool RunNewFileDialog(CNewFileAnswers& answers) override;
    bool AskSaveFile(const CFileNewDialogRequest& request, std::string& path) override;
    bool AskOpenFile(const CFileNewDialogRequest& request, std::string& path) override;
    bool AskFolder(const std::string& title, std::string& folder) override;

private:
    QWidget* m_parent;
};

// The data-to-save table's questions for missing file paths, asked with the persistent file
// dialog over the parent.
SaveFilePromptFunction SaveFilePromptDialogs(QWidget* parent);
