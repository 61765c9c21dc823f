#include "app/document/document_factory.h"

#include "app/document/document_manager.h"
#include "core/results/automatic_file_names.h"
#include "core/util/output_path_check.h"
#include "core/util/path_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <algorithm>

namespace {

const CStringTableRegistration kFactoryTexts{
    {59215, "Cannot open the document."},
    {2131, "Automatic file naming is not supported for the selected document type."},
};

// An automatic name that names an existing file takes the next free file number (said once, not
// once a number; when none is free the document's own naming says so in one message).
std::string FreeAutomaticPath(const std::function<std::string()>& make)
{
    std::string path = make();
    for (int attempt = 0; attempt < 100 && PathExists(path); ++attempt) {
        if (attempt == 0)
            WriteStatusLog("File " + path + " already exists; the next file number is taken");
        IncrementDefaultFileNumber();
        path = make();
    }
    return path;
}

// Paths go into the station's definition file and the results header, read by followers and
// later openings from other folders: each is made absolute against the folder the request was
// made in.
void MakePathsAbsolute(std::string& fileName, std::string& sourceFile, std::string& folder, CDataToSave& table)
{
    fileName = GetFullPath(fileName);
    sourceFile = GetFullPath(sourceFile);
    if (!folder.empty())
        folder = GetFullPath(folder);
    for (int kind = 0; kind < kDataKindsToSave; ++kind)
        table.SetFilePath(kind, GetFullPath(table.GetFilePath(kind)));
}

// The new run's outputs (the document's own file and every saved kind) against each other and
// against the file a processing run reads, before any of them is made or emptied.
bool CheckNewRunFiles(const CDataToSave& table, const std::string& fileName, int kind, const std::string& sourceFile,
                      CUserReport& report)
{
    CDataToSave outputs = table;
    const int own = kind <= 1 ? kSaveInterferogram : kSaveResults;
    if (!fileName.empty()) {
        outputs.SetFilePath(own, fileName);
        outputs.SetAvailable(own, true);
        outputs.SetSelected(own, true);
    }
    std::vector<std::pair<std::string, std::string>> inputs;
    int readKind = -1;
    if (kind == 3 && !sourceFile.empty()) {
        inputs.emplace_back("source file", sourceFile);
        // The source's own kind names the source: it is read, never written.
        if (outputs.GetSourceKind() >= 0 && outputs.GetSourceKind() != own && NameSameFile(outputs.GetFilePath(outputs.GetSourceKind()), sourceFile))
            readKind = outputs.GetSourceKind();
    }
    return !outputs.CheckRunPathsDistinct(inputs, report, readKind);
}

} // namespace

CDocumentFactory::CDocumentFactory(CDocumentManager& documents, std::function<void(IDataViewDocument&)> close,
                                   CDocumentFactoryOptions options)
    : m_documents(documents), m_close(std::move(close)), m_options(std::move(options))
{
}

void CDocumentFactory::Close(IDataViewDocument& document)
{
    if (m_close)
        m_close(document);
    else
        m_documents.RemoveDocument(&document);
}

CKavDoc* CDocumentFactory::CreateDocument(const CNewDocumentRequest& request)
{
    std::string fileName = request.fileName;
    std::string sourceFile = request.sourceFile;
    std::string folder = request.automaticFolder;
    CDataToSave dataToSave = request.dataToSave;
    const int kind = request.creationKind;
    MakePathsAbsolute(fileName, sourceFile, folder, dataToSave);

    if (request.automaticNaming) {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        IncrementDefaultFileNumber();
        const std::string& letter = request.fileLetter;
        if (kind == 0 || kind == 1) {
            if (dataToSave.IsKindSaved(kSaveInterferogram)) {
                fileName = FreeAutomaticPath([&] {
                    return kind == 0 ? MakeDefaultBackgroundFilePath(letter, folder)
                                     : MakeDefaultInterferogramFilePath(letter, folder);
                });
                dataToSave.SetFilePath(kSaveInterferogram, fileName);
            }
        } else if (kind == 2) {
            if (dataToSave.IsKindSaved(kSaveResults)) {
                fileName = FreeAutomaticPath([&] { return MakeDefaultResultsFilePath(letter, folder); });
                dataToSave.SetFilePath(kSaveResults, fileName);
            }
        } else {
            ShowMessage(LoadStringResource(2131));
            return nullptr;
        }
    } else if (kind < 0 || kind > 3) {
        return nullptr;
    }

    // A document open on the run's file is closed below and its file replaced, unless it runs:
    // its file is not held against the run.
    CKavDoc* const open = fileName.empty() ? nullptr : m_documents.FindDocument(fileName);
    // A run between its frames, or waiting for the FTIR, is not busy but still appends to its files.
    const bool runs = open && (open->Reads().IsBusy() || open->Reads().GetRunMode() != kRunStopped);
    const bool letGo = open && !runs && open->Opening().ReleaseOpenedFile();
    // Nothing is made, emptied or closed before the run's files are known not to name its source
    // or each other.
    if (CUserReport report; !CheckNewRunFiles(dataToSave, fileName, kind, sourceFile, report)) {
        if (letGo)
            open->Opening().HoldOpenedFile(open->State().pathName);
        ShowUserReport(report);
        return nullptr;
    }

    bool replacesOpen = false;
    if (!fileName.empty()) {
        if (open) {
            // A running document keeps its files: truncating them mid-run would lose its frames.
            if (runs) {
                ShowMessage("The document " + fileName + " is running. Stop it before creating a new document with the "
                            "same file.");
                return nullptr;
            }
            open->Reads().SetModifiedFlag(false);
            Close(open->Reads());
            replacesOpen = true;
        }
    }

    CKavDoc* document = m_options.makeDocument ? m_options.makeDocument() : m_documents.CreateDocument();
    if (!document) {
        ShowMessage(LoadStringResource(59215));
        return nullptr;
    }
    document->OnNewDocument();
    if (dataToSave.IsAnyKindSaved() && !fileName.empty()) {
        document->State().pathName = fileName;
        if (!document->Opening().IdentifySourceFile(fileName)) {
            Close(document->Reads());
            return nullptr;
        }
    } else {
        document->SetDocumentType(std::min(kind, 2));
    }
    document->SetFromFile(request.fromFile != 0);

    if (document->Reads().GetDocumentKind() == kProcessingDocument &&
        (request.fromFile == 1 || (request.fromFile == 0 && dataToSave.IsKindSaved(kSaveInterferogram)))) {
        if (request.automaticNaming)
            sourceFile = MakeDefaultInterferogramFilePath(request.fileLetter, folder);
        document->SetProcessingSourcePath(sourceFile);
        CUserReport report;
        dataToSave.SetProcessingSourceFile(sourceFile, report);
        ShowUserReport(report);
    }

    CAutomaticFileNameScheduler& scheduler = document->State().scheduler;
    scheduler.SetEnabled(request.automaticNaming);
    scheduler.SetInterval(request.changePeriod);
    scheduler.SetMode(request.changeByTime ? CAutomaticFileNameScheduler::kModeTime : 0);
    scheduler.SetFileLetter(request.fileLetter);
    scheduler.SetDirectory(folder);
    if (request.synchronise)
        scheduler.SetStartTime(request.startTime);
    if (request.automaticNaming && !document->OutputFiles().ApplyFreeAutomaticFileNames(dataToSave)) {
        Close(document->Reads());
        return nullptr;
    }
    document->State().dataToSave = dataToSave;
    document->SetConvertEveryFrames(request.convertAtFrameRate, request.framesBetweenConversions);
    document->OutputFiles().SetUnattended(request.unattended);
    document->OutputFiles().SetReplacingOpenDocument(replacesOpen);

    if (!document->Opening().OpenNewFile(fileName)) {
        Close(document->Reads());
        return nullptr;
    }
    return document;
}
