#pragma once
// File New: the new-file dialog's choice, then by the chosen kind the files to write or to
// process, the folder of automatic names, and the new document through the factory. The
// dialogs are asked through IFileNewPrompts, so the command runs with scripted answers too.

#include "core/results/data_to_save.h"

#include <cstdint>
#include <string>

class CDocumentWindows;
class CKavApplicationDocument;

// What the new-file dialog answers on OK.
struct CNewFileAnswers {
    int kind = -1; // creation kind 0 to 4
    std::string optionText;
    CDataToSave dataToSave;
    bool automaticNaming = false;
    int64_t changePeriod = 0;
    bool changeByTime = false;
    std::string letter;
    bool synchronise = false;
    int64_t synchronisationTime = 0;
    bool convertAtFrameRate = false;
    int framesBetweenConversions = 0;
};

// A file dialog of File New: title, extension (without the dot), filter in the
// "Name (*.ext)|*.ext||" form, and the initial name.
struct CFileNewDialogRequest {
    std::string title;
    std::string extension;
    std::string filter;
    std::string initialName;
    // Where the dialog opens (empty: the folder it remembers).
    std::string folder{};
};

class IFileNewPrompts {
public:
    virtual ~IFileNewPrompts() = default;
    // The new-file dialog; false on Cancel.
    virtual bool RunNewFileDialog(CNewFileAnswers& answers) = 0;
    // A save dialog (the file may be new) and an open dialog (the file must exist); false on
    // Cancel, else the chosen path.
    virtual bool AskSaveFile(const CFileNewDialogRequest& request, std::string& path) = 0;
    virtual bool AskOpenFile(const CFileNewDialogRequest& request, std::string& path) = 0;
    // A folder dialog; false on Cancel.
    virtual bool AskFolder(const std::string& title, std::string& folder) = 0;
    // The save dialog for a saved kind's missing path (the data-to-save table's question); the
    // chosen path and its extension, false on Cancel. Cancels unless a prompt knows better.
    virtual bool AskMissingFilePath(const CSaveFilePrompt& prompt, std::string& path, std::string& extension)
    {
        return false;
    }
};

// The file dialogs File New shows, by what they ask for.
CFileNewDialogRequest BackgroundFileRequest();
CFileNewDialogRequest CollectionFileRequest();
CFileNewDialogRequest ProcessingSourceFileRequest();
// The results file proposes the source's base name with ".rlt", "*.rlt" without a source.
CFileNewDialogRequest ResultsFileRequest(const std::string& sourceFile);

// Runs File New; the new document, or none when it was cancelled or could not be made (the
// reason was shown).
CKavApplicationDocument* RunFileNew(CDocumentWindows& windows, IFileNewPrompts& prompts);
