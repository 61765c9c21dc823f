/*
 * Answers File New's questions by running modal dialogs and copying their results into plain
 * strings and structs. The save and open questions share AskFile, which differs between them only
 * in the mode and the flags. An output argument is written only after the user accepts, so a
 * cancelled dialog leaves the caller's value as it was. SaveFilePromptDialogs offers the same kind
 * of file dialog as a free-standing function object, driven by a CSaveFilePrompt.
 */
#include "app/windows/file_new_prompts.h"

#include "plotting/widgets/persistent_file_dialog.h"
#include "plotting/widgets/persistent_folder_dialog.h"
#include "setup/new-file-dialog/new_file_dialog.h"

namespace {

bool AskFile(QWidget* parent, const CFileNewDialogRequest& request, bool open, std::string& path)
{
    // Opening demands an existing file, while saving accepts a new name in an existing folder and
    // asks before overwriting.
    const unsigned flags = open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
                                : OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // A name given with its folder opens the dialog in that folder.
    const std::string name = request.folder.empty() ? request.initialName
                             : request.folder + (request.folder.back() == '/' ? "" : "/") + request.initialName;
    // The folder /data and the name run1.rlt arrive here as /data/run1.rlt; a folder already
    // ending in a slash gets no second one. The joined name is a local declared before the dialog,
    // so its characters outlive it.
    CPersistentFileDialog dialog(request.title.c_str(), false, open, request.extension.c_str(), name.c_str(), flags,
                                 request.filter.c_str(), parent);
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

} // namespace

bool CFileNewDialogPrompts::RunNewFileDialog(CNewFileAnswers& answers)
{
    CNewFileDialog dialog(m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The mode number becomes the creation kind that RunFileNew switches on, so the dialog's
    // numbering and those cases must stay in step.
    answers.kind = dialog.GetCollectionMode();
    answers.optionText = dialog.GetModeName();
    answers.dataToSave = dialog.GetDataToSave();
    answers.automaticNaming = dialog.IsAutomaticFileNaming();
    answers.changePeriod = dialog.GetFileNameChangePeriod();
    answers.changeByTime = dialog.IsFileNameChangeTimed();
    answers.letter = dialog.GetCustomLetter();
    answers.synchronise = dialog.IsSynchronized();
    answers.synchronisationTime = static_cast<int64_t>(dialog.GetSynchronizationTime());
    answers.convertAtFrameRate = dialog.IsConvertResults();
    answers.framesBetweenConversions = dialog.GetResultsConversionRate();
    return true;
}

bool CFileNewDialogPrompts::AskSaveFile(const CFileNewDialogRequest& request, std::string& path)
{
    return AskFile(m_parent, request, false, path);
}

bool CFileNewDialogPrompts::AskOpenFile(const CFileNewDialogRequest& request, std::string& path)
{
    return AskFile(m_parent, request, true, path);
}

bool CFileNewDialogPrompts::AskFolder(const std::string& title, std::string& folder)
{
    CPersistentFolderDialog dialog(title, m_parent);
    if (dialog.DoModal() != CPersistentFolderDialog::FolderChosen)
        return false;
    folder = dialog.GetFolder();
    return true;
}

// The returned function keeps the bare parent pointer, so the widget must still exist whenever the
// function is called. Title, filter and flags come from the prompt, not from AskFile's fixed sets,
// and the extension is handed back beside the path.
SaveFilePromptFunction SaveFilePromptDialogs(QWidget* parent)
{
    return [parent](const CSaveFilePrompt& prompt, std::string& path, std::string& extension) {
        CPersistentFileDialog dialog(prompt.title.c_str(), false, false, prompt.defaultExtension.c_str(),
                                     prompt.initialName.c_str(), prompt.flags, prompt.filter.c_str(), parent);
        if (dialog.DoModal() != IDOK)
            return false;
        path = dialog.GetPathName();
        extension = dialog.GetFileExt();
        return true;
    };
}
