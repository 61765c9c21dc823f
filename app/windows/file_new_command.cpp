/*
 * Turns the new-file dialog's answers into one CNewDocumentRequest and has CDocumentWindows create
 * the document from it. RunFileNew drives the order: the options, the file questions of the chosen
 * kind, the processing source, then either the automatic folder or the paths still missing. The
 * request builders only describe a dialog; the prompts object shows it. A cancelled question
 * returns null before CreateNewDocument is reached, so giving up leaves no document to undo.
 */
#include "app/windows/file_new_command.h"

#include "app/windows/document_windows.h"
#include "core/results/automatic_file_names.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// A chosen file must carry the dialog's extension; else the box and File New ends.
bool HasExtension(const std::string& path, const std::string& extension)
{
    // Both sides are lowered, so a name ending in DAT passes where dat is asked.
    if (LowerCase(GetPathExtension(path)) == LowerCase(extension))
        return true;
    std::string text = LoadStringResource(59216);
    text.replace(text.find("%1"), 2, extension);
    ShowMessage(text);
    return false;
}

bool AskSave(IFileNewPrompts& prompts, const CFileNewDialogRequest& request, std::string& path)
{
    // The && keeps a cancelled dialog from also raising the extension message.
    return prompts.AskSaveFile(request, path) && HasExtension(path, request.extension);
}

} // namespace

CFileNewDialogRequest BackgroundFileRequest()
{
    return {"Background File", "bgd", "Background (*.bgd)|*.bgd||", "*.bgd"};
}

CFileNewDialogRequest CollectionFileRequest()
{
    return {"Interferogram Collection File", "dat", "Collection (*.dat)|*.dat||", "*.dat"};
}

CFileNewDialogRequest ProcessingSourceFileRequest()
{
    // Two file types are offered, and RunFileNew does not send this request through AskSave, so an
    // spc file is not refused for differing from dat.
    return {"Processing Source File (Interferogram, Single Beam, or Absorbance)", "dat",
            "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||", ""};
}

CFileNewDialogRequest ResultsFileRequest(const std::string& sourceFile)
{
    std::string initial = "*.rlt";
    std::string folder;
    if (!sourceFile.empty()) {
        const std::string base = GetBaseNameOfDataFile(sourceFile);
        const size_t slash = base.find_last_of('/');
        // A base name of /d/run1 proposes run1.rlt; its folder part is cut because the folder
        // travels in its own field.
        initial = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".rlt";
        // The results go beside the data file just chosen, not where results went last time.
        const size_t sourceSlash = sourceFile.find_last_of('/');
        // For /run1.dat the slash is at 0 and one character is kept, giving the folder "/"; an
        // empty text would mean the remembered folder instead.
        if (sourceSlash != std::string::npos)
            folder = sourceFile.substr(0, sourceSlash == 0 ? 1 : sourceSlash);
    }
    return {"Results File", "rlt", "Result (*.rlt)|*.rlt||", initial, folder};
}

CKavApplicationDocument* RunFileNew(CDocumentWindows& windows, IFileNewPrompts& prompts)
{
    ShowStatusMessage("New", true);
    CNewFileAnswers answers;
    if (!prompts.RunNewFileDialog(answers))
        return nullptr;
    std::string fileName, sourceFile, folder;
    CDataToSave dataToSave = answers.dataToSave;
    ShowStatusMessage(answers.optionText, true);
    int fromFile = 0;

    // Reads sourceFile by reference at the time of the call, so kinds 2 and 3 must fill it first
    // if the proposed name is to follow the source. Results that are not saved need no question
    // and count as success.
    const auto askResults = [&]() {
        if (!dataToSave.IsKindSaved(kSaveResults))
            return true;
        if (!AskSave(prompts, ResultsFileRequest(sourceFile), fileName))
            return false;
        dataToSave.SetFilePath(kSaveResults, fileName);
        return true;
    };

    switch (answers.kind) {
    case 0:
    case 1:
        if (dataToSave.IsKindSaved(kSaveInterferogram) && !answers.automaticNaming) {
            if (!AskSave(prompts, answers.kind == 0 ? BackgroundFileRequest() : CollectionFileRequest(), fileName))
                return nullptr;
            dataToSave.SetFilePath(kSaveInterferogram, fileName);
        }
        break;
    case 2:
        if (answers.automaticNaming)
            break;
        // The interferogram's path goes into sourceFile here, not into fileName as for kinds 0 and
        // 1, because fileName is kept for the results.
        if (dataToSave.IsKindSaved(kSaveInterferogram)) {
            if (!AskSave(prompts, CollectionFileRequest(), sourceFile))
                return nullptr;
            dataToSave.SetFilePath(kSaveInterferogram, sourceFile);
        }
        if (!askResults())
            return nullptr;
        break;
    case 3:
        // A file that fails validation brings the dialog back, so only a valid file or Cancel
        // leaves the loop.
        for (;;) {
            if (!prompts.AskOpenFile(ProcessingSourceFileRequest(), sourceFile))
                return nullptr;
            if (CDocumentWindows::ValidateProcessingSourceFile(sourceFile))
                break;
        }
        fromFile = 1;
        if (!answers.automaticNaming && !askResults())
            return nullptr;
        break;
    case 4: break;
    default: ShowMessage("Unrecognized new file option"); return nullptr;
    }
    // This waits until after the switch because both kinds settle sourceFile there; kind 2 with
    // automatic naming arrives with it empty. The report is shown but does not end the command.
    if (answers.kind == 2 || answers.kind == 3) {
        CUserReport report;
        dataToSave.SetProcessingSourceFile(sourceFile, report);
        ShowUserReport(report);
    }

    if (answers.automaticNaming) {
        if (!prompts.AskFolder("Automatic File Directory", folder))
            return nullptr;
    } else if (!dataToSave.AskForMissingFilePaths(
                   [&prompts](const CSaveFilePrompt& prompt, std::string& path, std::string& extension) {
                       return prompts.AskMissingFilePath(prompt, path, extension);
                   },
                   ShowUserReport)) {
        return nullptr;
    }

    CNewDocumentRequest request;
    request.fileName = fileName;
    request.sourceFile = sourceFile;
    request.fromFile = fromFile;
    request.creationKind = answers.kind;
    request.automaticNaming = answers.automaticNaming;
    // The scheduler counts in an int; a longer period than it holds stays at its largest.
    request.changePeriod = static_cast<int>(std::clamp<int64_t>(answers.changePeriod, 0, INT_MAX));
    request.changeByTime = answers.changeByTime;
    request.fileLetter = answers.letter;
    request.automaticFolder = folder;
    request.dataToSave = dataToSave;
    // Synchronising is passed on only together with a change by time; with any other change the
    // dialog's tick is dropped.
    request.synchronise = answers.synchronise && answers.changeByTime;
    request.startTime = answers.synchronisationTime;
    request.convertAtFrameRate = answers.convertAtFrameRate;
    request.framesBetweenConversions = answers.framesBetweenConversions;
    return windows.CreateNewDocument(request);
}
