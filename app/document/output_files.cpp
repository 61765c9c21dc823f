// The output files of a data document: saving commits what has been written (each file keeps
// a checkpoint), closing asks about each file and a No takes it back to its checkpoint, the
// files of a run are started, a live document rolls over to new automatically named files,
// and finished data files are converted to SPC.

#include "app/document/output_files.h"

#include "app/document/analysis_input_files.h"
#include "app/document/close_texts.h"
#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "app/document/document_state.h"
#include "app/document/document_view_reads.h"
#include "app/document/frame_writer.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/automatic_file_names.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_writer.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "core/util/lower_case.h"
#include "core/util/output_path_check.h"
#include "core/util/path_utils.h"
#include "platform/file_removal.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/averaging/concentration_averager.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr unsigned kOutputSharedRead = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;
constexpr ProgressColor kConversionBarColor = 0x0000FF00;

// The run's own file opened again by its name to be written (exclusive: while nobody else has
// it open): only as itself when who it is is known (a file or a link put at the name since is
// not opened: kFileReplaced), or as the file this process made there; a file it did not make
// only when it is a regular file with no other name, a link not followed (the refusal said).
bool ReopenOwnFile(CKavFile& file, const std::string& path, const SFileIdentity& identity, CFileException* error,
                   bool exclusive = false)
{
    const unsigned share = exclusive ? CFile::shareExclusive : CFile::shareDenyWrite;
    if (identity.IsKnown())
        return file.OpenIdentified(path, CFile::modeReadWrite | share | CFile::typeBinary, identity, error);
    if (IdentityOfMadeFile(path).IsKnown())
        return file.OpenMade(path, CFile::modeReadWrite | share | CFile::typeBinary, error);
    EAppendRefusal refusal = EAppendRefusal::None;
    if (file.OpenExisting(path, CFile::modeReadWrite | share | CFile::typeBinary, &refusal, error))
        return true;
    if (refusal != EAppendRefusal::None)
        ShowStatusMessage(path + " is not written: " + DescribeAppendRefusal(refusal) + ".", true);
    return false;
}

// Removes the run's own file by its name while the name still names it (when who it is is not
// known: the file this process made there, else only a regular file with no other name); what
// was put there instead is left, and said.
bool RemoveOwnFile(const std::string& path, const SFileIdentity& identity)
{
    const SFileIdentity own = identity.IsKnown() ? identity : IdentityOfMadeFile(path);
    if (!own.IsKnown())
        return RemoveRegularFile(path);
    if (RemoveIdentifiedFile(path, own))
        return true;
    if (errno == kReplacedFileErrno)
        ShowStatusMessage(path + " is not removed: " + GetFileExceptionText(kFileReplaced), true);
    return false;
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// The OK/Cancel question that lets a close go on past a file that cannot be reached.
bool ContinueClosing()
{
    return ShowMessage("Continue closing without attempting to access the file?", MessageIcon::Exclamation,
                       MessageButtons::OkCancel) == MessageAnswer::Ok;
}

void CloseQuietly(CKavFile& file)
{
    if (!file.IsOpen())
        return;
    try {
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
    }
}

// Whether the file this process made at the path (read as that file, never what may stand at
// its name now) holds its header alone: a results header that counts no record, or a data
// file's header that counts no frame, and nothing after it.
bool HoldsHeaderAlone(const std::string& path, const SFileIdentity& made, int fileKind)
{
    CKavFile probe;
    if (!probe.OpenIdentified(path, kOutputSharedRead, made))
        return false;
    bool alone = false;
    try {
        const int64_t length = static_cast<int64_t>(probe.GetLength());
        if (fileKind == 1) {
            CResultHdr onFile;
            alone = length > 0 && onFile.Read(probe) && onFile.GetRecordCount() == 0 && length <= onFile.GetSizeOnFile();
        } else if (length == static_cast<int64_t>(CIntFileHdr::kSize)) {
            CIntFileHdr header;
            CUserReport ignored;
            alone = probe.Read(header.Bytes(), static_cast<unsigned>(CIntFileHdr::kSize)) == CIntFileHdr::kSize &&
                    header.Validate(ignored) &&
                    header.GetI16(CIntFileHdr::kStopScan) == 0;
        }
    } catch (const CFileException&) {
        alone = false;
    }
    CloseQuietly(probe);
    return alone;
}

// A results file that holds no record yet is opened again under its temporary name, so that its
// header goes to disk whole with the commit after it (rewritten in place, in several writes, a
// crash could cut it); false with a message.
bool ReplaceFileWithoutRecords(CKavFile& file, const CResultHdr& header, const CRunFaults& faults)
{
    if (!file.IsOpen() || IsBeingCreated(file) || header.GetRecordCount() != 0)
        return true;
    // What is on the file: a header that counts no record, and nothing after it.
    try {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        if (length > 0) {
            CResultHdr onFile;
            file.SeekToBegin();
            if (!onFile.Read(file)) {
                ShowUserReport(onFile.GetReport());
                return true;
            }
            if (onFile.GetRecordCount() != 0 || length > onFile.GetSizeOnFile())
                return true;
        }
    } catch (const CFileException&) {
        return true;
    }
    const std::string path = file.GetFilePath();
    CFileException error;
    if (!OpenForCreation(file, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause, error.m_heldBy);
        faults.ReportCreationFault(path, error.m_cause);
        return false;
    }
    return true;
}

} // namespace

bool IsStatusLogRolloverDue(uint32_t elapsed, uint32_t interval)
{
    const float factor = 0.9f;
    const auto limit = static_cast<uint32_t>(static_cast<double>(interval) * static_cast<double>(factor));
    return elapsed > limit;
}

// --- save ------------------------------------------------------------------------------------------

bool COutputFiles::OnSaveDocument(const std::string& path)
{
    // The files saved, named on the status line once all are (a failure has its own box).
    std::vector<std::string> names;
    const auto named = [&names](bool saved, const std::string& file) {
        if (saved)
            names.push_back(std::filesystem::path(file).filename().string());
        return saved;
    };
    const auto said = [&names](bool saved) {
        if (saved && !names.empty()) {
            std::string text = "Saved: " + names.front();
            for (size_t i = 1; i < names.size(); ++i)
                text += ", " + names[i];
            ShowOutcomeMessage(text);
        }
        return saved;
    };
    if (m_profile.openedFromFile) {
        if (!named(SaveOpenedFileAs(path), path))
            return false;
        m_state.pathName = path;
        m_windows.UpdateViewFrameTitles(m_reads);
        m_reads.SetModifiedFlag(false);
        return said(true);
    }
    if (m_profile.kind == kBackgroundDocument || m_profile.kind == kCollectionDocument) {
        if (!m_spectra.processingSource)
            return false;
        return said(named(SaveOutputFileAs(path, m_reads.GetPathName(), *m_spectra.processingSource->GetFile(), 0,
                                           m_spectra.processingSource),
                          path));
    }
    bool saved = named(SaveOutputFileAs(path, m_reads.GetPathName(), *m_processing.resultsFile, 1, nullptr), path);
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        const std::string kindPath = m_DataToSave.GetFilePath(kind);
        if (!m_DataToSave.IsKindSaved(kind) || kindPath.empty())
            continue;
        CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
        saved = named(spectrum && SaveOutputFileAs(kindPath, kindPath, *spectrum->GetFile(), 0, spectrum), kindPath) && saved;
    }
    return said(saved);
}

bool COutputFiles::MatchHeaderToCheckpoint(CKavFile& file, int fileKind, const std::string& path)
{
    try {
        if (fileKind == 0) {
            CProcessingSourceParameters parameters;
            file.SeekToBegin();
            CUserReport report;
            const bool read = parameters.ReadFromFile(file, path, report);
            ShowAndClearUserReport(report);
            if (!read) {
                ShowMessage("Error reading the header of file " + path + ".");
                return false;
            }
            parameters.Acquisition().SetStopScan(static_cast<int16_t>(file.GetSavedFrameCount()));
            file.SeekToBegin();
            const bool written = parameters.WriteToFile(file, path, report);
            ShowUserReport(report);
            if (!written) {
                ShowMessage("Error writing frame independent parameters to file " + path + ".");
                return false;
            }
            file.SeekToEnd();
        } else if (fileKind == 1) {
            // A copy: the document goes on with its own count.
            CResultHdr header(*m_processing.resultHdr);
            header.SetRecordCount(file.GetSavedFrameCount());
            file.SeekToBegin();
            if (!header.Write(file)) {
                ShowUserReport(header.GetReport());
                ShowMessage(LoadStringResource(kTextWritingResultsHeader));
                return false;
            }
            file.SeekToEnd();
        }
    } catch (const CFileException& error) {
        ShowFileIoErrorText("File operation error.", path, error.m_cause);
        return false;
    }
    return true;
}

bool COutputFiles::SaveOutputFileAs(const std::string& newPathArgument, const std::string& oldPathArgument, CKavFile& file,
                               int fileKind, CSpectrum* spectrum)
{
    // Copies: the caller may pass the document's own path, which changes below.
    const std::string newPath = newPathArgument;
    const std::string oldPath = oldPathArgument;
    if (!spectrum && fileKind != 1)
        return false;
    const bool wasOpen = file.IsOpen();
    const SFileIdentity own = file.GetIdentity();
    if (newPath != oldPath) {
        // A copy never goes over a file of the run, the file it copies included; any other file
        // there that this process did not make is asked about first, whatever it holds.
        const SReplacing replacing{.own = StoredDataOf(oldPath), .questions = ReplacementQuestions(),
                                   .agreed = &m_agreedReplacements,
                                   .anyContent = !NamesFile(newPath, IdentityOfMadeFile(newPath))};
        if (CUserReport refusal; !CheckOutputPath({"copy", newPath}, RunFiles(), {}, "Saving", refusal, replacing)) {
            ShowUserReport(refusal);
            return false;
        }
        m_writer.ForgetWrittenFiles();
        m_windows.BeginWaitCursor();
        CFileException error;
        CUserReport copyReport;
        // The run's own file is what is copied, not what its name may name now.
        const bool copied = file.CopyWholeFile(oldPath, newPath, &error, copyReport,
                                               own.IsKnown() ? own : IdentityOfMadeFile(oldPath));
        m_windows.EndWaitCursor();
        ShowUserReport(copyReport);
        if (!copied) {
            ShowFileIoErrorText("Error copying files.", newPath, error.m_cause);
            return false;
        }
        m_state.pathName = newPath;
        m_windows.UpdateViewFrameTitles(m_reads);
        if (!file.IsOpen() && !ReopenOwnFile(file, oldPath, own, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", oldPath, error.m_cause);
            return false;
        }
        // The header first, on the disk, then the cut: the old name never has a header that
        // counts more than it holds.
        if (file.GetSavedPosition() != 0) {
            if (!MatchHeaderToCheckpoint(file, fileKind, oldPath))
                return false;
            int64_t length = 0;
            try {
                file.Flush();
            } catch (const CFileException& flushError) {
                ShowFileIoErrorText("File operation error.", oldPath, flushError.m_cause);
                return false;
            }
            if (!file.TruncateToSavedPosition(length, &error)) {
                ShowFileIoErrorText("Error occurred opening file ", oldPath, error.m_cause);
                return false;
            }
        } else {
            CloseQuietly(file);
            RemoveOwnFile(oldPath, own);
        }
    }
    CloseQuietly(file);
    CFileException error;
    // The copy just made is opened again only as itself; the same path as the run's own file.
    if (!(newPath != oldPath ? file.OpenMade(newPath, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)
                             : ReopenOwnFile(file, newPath, own, &error))) {
        ShowFileIoErrorText("Error occurred opening file ", newPath, error.m_cause);
        return false;
    }
    try {
        file.SetSavedPosition(static_cast<int64_t>(file.GetLength()));
    } catch (const CFileException& lengthError) {
        ShowFileIoErrorText("File operation error.", newPath, lengthError.m_cause);
        return false;
    }
    file.SetSavedFrameCount(fileKind == 0 ? spectrum->GetSourceParameters().Acquisition().GetStopScan()
                                          : m_processing.resultHdr->GetRecordCount());
    if (fileKind == 0 && spectrum == m_spectra.processingSource)
        spectrum->GetSourceParameters().Acquisition().SetFilePath(newPath);
    if (!wasOpen)
        CloseQuietly(file);
    m_reads.SetModifiedFlag(false);
    return true;
}

namespace {
// What the file holds by its own header (a results file's records, a data file's frames):
// fallback when the header cannot be read.
int CountOnFile(CKavFile& probe, const std::string& path, int fileKind, int fallback)
{
    if (fileKind == 1) {
        CResultHdr header;
        try {
            probe.SeekToBegin();
            if (header.Read(probe))
                return header.GetRecordCount();
        } catch (const CFileException&) {
        }
        return fallback;
    }
    CProcessingSourceParameters parameters;
    CUserReport ignored;
    if (ReadProcessingSourceParameters(path, parameters, ignored))
        return parameters.Acquisition().GetStopScan();
    return fallback;
}

std::string CountText(int count, int fileKind)
{
    const char* unit = fileKind == 1 ? (count == 1 ? " record" : " records") : (count == 1 ? " frame" : " frames");
    return std::to_string(count) + unit;
}

// The question alone does not say that No throws data away: the box says how much.
std::string DescribeDiscardOnNo(const CKavFile& file, int fileKind, int framesOnFile)
{
    if (file.GetSavedPosition() == 0)
        return framesOnFile > 0 ? "No deletes the file and its " + CountText(framesOnFile, fileKind) + "."
                                : "No deletes the file.";
    const int discarded = framesOnFile - file.GetSavedFrameCount();
    if (discarded <= 0)
        return "No discards what was written since the last save.";
    return "No discards the " + std::to_string(discarded) + (discarded == 1 ? " frame" : " frames") +
           " written since the last save.";
}
} // namespace

// What is there to ask about: a separate reader looks, so that the document's own file object,
// which a run may still be writing through, is not touched while the questions are up.
bool COutputFiles::AskAboutFile(CClosePlan& plan, const std::string& path, CKavFile& file, int fileKind, int framesNow)
{
    CClosePlan::CStep step;
    step.path = path;
    step.file = &file;
    step.fileKind = fileKind;
    CKavFile probe;
    CFileException error;
    if (!probe.Open(path, kOutputSharedRead, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        if (!ContinueClosing())
            return false;
        step.action = CClosePlan::kLeave;
        plan.steps.push_back(step);
        return true;
    }
    uint64_t length = 0;
    try {
        length = probe.GetLength();
    } catch (const CFileException&) {
        // A length that cannot be read counts as an empty file, which is removed.
    }
    const int framesOnFile = length > 0 ? CountOnFile(probe, path, fileKind, framesNow) : 0;
    CloseQuietly(probe);
    if (length == 0) {
        step.action = CClosePlan::kRemoveEmpty;
        plan.steps.push_back(step);
        return true;
    }
    const MessageAnswer answer = UserInteraction().ShowMessageBox(
        FormatDocumentText(kTextSaveChanges, path) + "\n\n" + DescribeDiscardOnNo(file, fileKind, framesOnFile),
        MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer == MessageAnswer::Cancel)
        return false;
    step.action = answer == MessageAnswer::No ? CClosePlan::kRollBack : CClosePlan::kKeep;
    plan.steps.push_back(step);
    return true;
}

bool COutputFiles::AskCloseQuestions(CClosePlan& plan)
{
    plan = CClosePlan{};
    if (!m_reads.IsModified())
        return true;
    plan.asked = true;
    if (m_profile.openedFromFile) {
        const MessageAnswer answer =
            UserInteraction().ShowMessageBox(FormatDocumentText(kTextSaveChanges, m_reads.GetPathName()),
                                             MessageButtons::YesNoCancel, MessageIcon::Question);
        if (answer == MessageAnswer::Cancel)
            return false;
        plan.saveOpenedFile = answer == MessageAnswer::Yes;
        return true;
    }
    if (!m_reads.GetPathName().empty()) {
        if (m_profile.kind == kProcessingDocument) {
            if (!AskAboutFile(plan, m_reads.GetPathName(), *m_processing.resultsFile, 1,
                              m_processing.resultHdr->GetRecordCount()))
                return false;
        } else if (m_spectra.processingSource &&
                   !AskAboutFile(plan, m_reads.GetPathName(), *m_spectra.processingSource->GetFile(), 0,
                                 m_spectra.processingSource->GetSourceParameters().Acquisition().GetStopScan())) {
            return false;
        }
    }
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        const std::string path = m_DataToSave.GetFilePath(kind);
        CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
        if (!m_DataToSave.IsKindSaved(kind) || path.empty() || !spectrum || path == m_reads.GetPathName())
            continue;
        if (!AskAboutFile(plan, path, *spectrum->GetFile(), 0, spectrum->GetSourceParameters().Acquisition().GetStopScan()))
            return false;
    }
    return true;
}

// The file goes back to its checkpoint. Its header is made to count only the committed frames
// and written through to the disk before the file is cut: at no moment does a header count a
// frame or record the file does not hold (a crash between the two leaves uncounted bytes at the
// end, which readers pass over).
bool COutputFiles::RollBack(const CClosePlan::CStep& step)
{
    CKavFile& file = *step.file;
    if (file.GetSavedPosition() == 0) {
        const SFileIdentity own = file.GetIdentity();
        CloseQuietly(file);
        RemoveOwnFile(step.path, own);
        return true;
    }
    if (!MatchHeaderToCheckpoint(file, step.fileKind, step.path))
        return ContinueClosing();
    CFileException error;
    try {
        file.Flush();
    } catch (const CFileException& flushError) {
        ShowFileIoErrorText("Error setting file length.", step.path, flushError.m_cause);
        return ContinueClosing();
    }
    int64_t newLength = 0;
    if (!file.TruncateToSavedPosition(newLength, &error)) {
        ShowFileIoErrorText("Error setting file length.", step.path, error.m_cause);
        return ContinueClosing();
    }
    m_writer.ForgetWrittenFiles();
    // Should the document stay open after all, it goes on from what the file now holds.
    if (step.fileKind == 1)
        m_processing.resultHdr->SetRecordCount(file.GetSavedFrameCount());
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        CSpectrum* spectrum = m_reads.GetKindSpectrum(kind);
        if (step.fileKind == 0 && spectrum && spectrum->GetFile() == &file)
            spectrum->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(file.GetSavedFrameCount()));
    }
    if (step.fileKind == 0 && m_spectra.processingSource && m_spectra.processingSource->GetFile() == &file)
        m_spectra.processingSource->GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(file.GetSavedFrameCount()));
    return true;
}

bool COutputFiles::CarryOutClose(const CClosePlan& plan)
{
    if (!RemoveFilesWithoutFrame(plan))
        SayKeptWithoutARun(plan);
    if (plan.saveOpenedFile && !SaveOpenedFileAs(m_reads.GetPathName()))
        return false;
    // First every file to roll back is opened for it and checked against other programs, so
    // that one that cannot be had leaves all of them as they are.
    std::vector<const CClosePlan::CStep*> rollBacks;
    for (const CClosePlan::CStep& step : plan.steps) {
        if (step.action != CClosePlan::kRollBack)
            continue;
        CKavFile& file = *step.file;
        const SFileIdentity own = file.GetIdentity();
        CloseQuietly(file);
        bool exclusive = false;
        {
            CKavFile probe;
            exclusive = ReopenOwnFile(probe, step.path, own, nullptr, true);
            CloseQuietly(probe);
        }
        CFileException error;
        if (!ReopenOwnFile(file, step.path, own, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", step.path, error.m_cause);
            if (!ContinueClosing())
                return false;
            continue;
        }
        if (!exclusive) {
            ShowMessage(step.path + " is being accessed by another application and cannot be deleted.\n\nRepeat the "
                                    "operation and request that changes be saved.");
            return false;
        }
        rollBacks.push_back(&step);
    }
    for (const CClosePlan::CStep* step : rollBacks)
        if (!RollBack(*step))
            return false;
    for (const CClosePlan::CStep& step : plan.steps) {
        if (step.action != CClosePlan::kRemoveEmpty)
            continue;
        // Only a file that is still empty: frames written while the question was up were not
        // asked about.
        std::error_code sizeError;
        if (std::filesystem::file_size(step.path, sizeError) != 0 && !sizeError)
            continue;
        SFileIdentity own;
        if (step.file->IsOpen() && step.file->GetFilePath() == step.path) {
            own = step.file->GetIdentity();
            CloseQuietly(*step.file);
        }
        RemoveOwnFile(step.path, own);
    }
    return true;
}

// An unattended station (nobody answers the close's questions; a Yes would keep every file)
// whose run wrote no frame leaves no file of its own: the results file and the data files this
// new document made (File New, its start or a rollover made them; an unattended document is
// never made over an existing one) hold their headers alone, and go, so that a station that
// restarts before its first frame does not use up the day's automatic names. Only a file that
// is still the one this process made at its name (one put there since is left), never one that
// holds a frame or a record, nor a file of a document opened on it or following another
// station, nor one the close's own steps handle (a No, an empty file).
bool COutputFiles::RemoveFilesWithoutFrame(const CClosePlan& plan)
{
    if (!m_station.RunFaults().EndsRunOnFault() || m_profile.openedFromFile || m_profile.remoteViewer)
        return false;
    // A processing run that wrote a record keeps its data files, those without a frame too: its
    // results file names them.
    if (m_profile.kind == kProcessingDocument && (!m_processing.resultHdr || m_processing.resultHdr->GetRecordCount() != 0))
        return false;
    struct SOwnFile {
        std::string path;
        CKavFile* file;
        int fileKind;  // 0 a data file, 1 the results file
    };
    std::vector<SOwnFile> files;
    const auto add = [&](const std::string& path, CKavFile* file, int fileKind) {
        if (path.empty() || !file)
            return;
        for (const SOwnFile& each : files)
            if (each.path == path || each.file == file)
                return;
        for (const CClosePlan::CStep& step : plan.steps)
            if (step.path == path && step.action != CClosePlan::kKeep)
                return;
        files.push_back({path, file, fileKind});
    };
    const std::string documentPath = m_reads.GetPathName();
    if (m_profile.kind == kProcessingDocument)
        add(documentPath, m_processing.resultsFile.get(), 1);
    else if ((m_profile.kind == kCollectionDocument || m_profile.kind == kBackgroundDocument) && m_spectra.processingSource)
        add(documentPath, m_spectra.processingSource->GetFile(), 0);
    // A live processing document collects into its source file, made under the source's path.
    if (m_profile.kind == kProcessingDocument && m_reads.IsCollectingFromFtir() && m_spectra.processingSource &&
        m_DataToSave.IsKindSaved(kSaveInterferogram))
        add(m_profile.sourceDataPath, m_spectra.processingSource->GetFile(), 0);
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind)
        if (CSpectrum* spectrum = m_reads.GetKindSpectrum(kind); spectrum && m_DataToSave.IsKindSaved(kind))
            add(m_DataToSave.GetFilePath(kind), spectrum->GetFile(), 0);
    bool resultsRemoved = false;
    // The automatic name the station's file number stands at now, when the run's files bear it.
    const std::string base =
        m_Scheduler.IsEnabled() ? MakeDefaultBaseName(m_Scheduler.GetFileLetter(), m_Scheduler.GetDirectory()) : std::string();
    bool baseRemoved = false;
    // The data files first: a results file left by a cut close still names every file it had.
    std::stable_partition(files.begin(), files.end(), [](const SOwnFile& each) { return each.fileKind == 0; });
    for (const SOwnFile& each : files) {
        const SFileIdentity made = IdentityOfMadeFile(each.path);
        const bool open = each.file->IsOpen() && each.file->GetFilePath() == each.path;
        // A file the run took over from an earlier start is not this process's to remove.
        if (!made.IsKnown() || (open && each.file->GetIdentity().IsKnown() && each.file->GetIdentity() != made))
            continue;
        if (!HoldsHeaderAlone(each.path, made, each.fileKind))
            continue;
        if (open)
            CloseQuietly(*each.file);
        if (!RemoveIdentifiedFile(each.path, made))
            continue;
        WriteStatusLog(std::string("No frame was written: the ") + (each.fileKind == 1 ? "results" : "data") + " file " +
                       each.path + " (its header alone) is removed");
        resultsRemoved = resultsRemoved || each.fileKind == 1;
        baseRemoved = baseRemoved || (!base.empty() && each.path.rfind(base, 0) == 0);
    }
    // Every file under the name the start took is gone: the number goes back, and the next start
    // takes the same name instead of the next one (a file of the run left under it keeps it).
    if (baseRemoved) {
        bool left = documentPath.rfind(base, 0) == 0 && PathExists(documentPath);
        for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind) {
            const std::string path = m_DataToSave.GetFilePath(kind);
            left = left || (m_DataToSave.IsKindSaved(kind) && path.rfind(base, 0) == 0 && PathExists(path));
        }
        if (!left)
            TakeBackDefaultFileNumber();
    }
    return resultsRemoved;
}

// A new document closed before any run keeps the results file File New made for it (its header,
// no record), as it was asked for: the log and the status line say so, naming the file.
void COutputFiles::SayKeptWithoutARun(const CClosePlan& plan) const
{
    if (plan.asked || m_profile.openedFromFile || m_profile.remoteViewer || m_profile.kind != kProcessingDocument ||
        !m_processing.resultsFile || !m_processing.resultHdr || m_processing.resultHdr->GetRecordCount() != 0)
        return;
    const std::string path = m_reads.GetPathName();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return;
    const std::string text = "No run was made: the results file " + path + " is kept with its header and no records.";
    WriteStatusLog(text);
    ShowStatusMessage(text, false);
}

bool COutputFiles::SaveModified() { return StopAskAndCarryOut(kStopForFrameClose); }

bool COutputFiles::StopAskAndCarryOut(const std::string& stopReason)
{
    // The run stops first: each question counts what its file holds then, and nothing is added
    // to a file while its question is up.
    const std::function<bool(bool)> takeUp = m_runLink.stopForClose(stopReason);
    CClosePlan plan;
    if (!AskCloseQuestions(plan)) {
        // Nothing was changed: the run goes on where it stopped, in the same files.
        const bool restarted = takeUp(true);
        ShowOutcomeMessage(CloseCancelledText(false, restarted), restarted);
        return false;
    }
    if (!CarryOutClose(plan)) {
        // A file that could not be handled keeps the document open, stopped: what was done to
        // its files stays, and the run is started again only by the user.
        takeUp(false);
        return false;
    }
    return true;
}

// --- files opened for viewing ----------------------------------------------------------------------

bool COutputFiles::SaveOpenedFileAs(const std::string& path)
{
    const std::string extension = LowerCase(GetPathExtension(path));
    if (extension == "dat") {
        if (!m_spectra.processingSource)
            return false;
        const std::string sourcePath = m_spectra.processingSource->GetFile()->GetFileName();
        if (SameFile(path, sourcePath))
            return RewriteOpenedSourceFile(path);
        return WriteOpenedSourceFramesTo(path);
    }
    if (extension == "spc") {
        if (!m_spectra.processingSource)
            return false;
        const CSpcFileHeader& spc = m_spectra.processingSource->GetSourceParameters().GetSpcHeader();
        const int type = !spc.IsRead() ? 0 : spc.IsBigEndian() ? 1 : 2;
        const CProcessingSourceParameters& parameters = m_spectra.processingSource->GetSourceParameters();
        if (m_spectra.processingSource->GetSampleArray())
            return CSpcWriter::WriteInterferogram(*m_spectra.processingSource, path, m_spectra.processingSource->GetTime(m_windows.TimeZone()), type);
        return CSpcWriter::WriteSpectrum(m_spectra.processingSource, path, type, m_spectra.processingSource->GetTime(m_windows.TimeZone()),
                                         m_spectra.processingSource->GetScanHeader().GetScansCoAdded(),
                                         parameters.Acquisition().GetMemoLine1());
    }
    ShowMessage("\"" + GetPathExtension(path) + "\" is not a recognized file extension.");
    return false;
}

// The source's own file: its header and current frame go back in place through a second file
// object; the reading file stays open whatever happens.
bool COutputFiles::RewriteOpenedSourceFile(const std::string& path)
{
    CKavFile file;
    CFileException error;
    // The file the source reads, and only it (a link or another file put at its name since is
    // not written).
    if (!ReopenOwnFile(file, path, m_spectra.processingSource->GetFile()->GetIdentity(), &error)) {
        ShowFileIoError(kTextOpeningFile, path, error.m_cause);
        return false;
    }
    bool written = false;
    try {
        const CProcessingSourceParameters& parameters = m_spectra.processingSource->GetSourceParameters();
        const int frames = parameters.Acquisition().GetStopScan();
        const uint64_t length = file.GetLength();
        file.SeekToBegin();
        written = ShowUserReportAndPass(m_spectra.processingSource->WriteSourceHeader(file, path),
                                        m_spectra.processingSource->GetReport());
        const uint64_t headerSize = file.GetPosition();
        if (written && frames > 0 && m_run.CurrentFrame() >= 1 && m_run.CurrentFrame() <= frames && length > headerSize) {
            const uint64_t frameBytes = (length - headerSize) / static_cast<uint64_t>(frames);
            const uint64_t offset = headerSize + frameBytes * static_cast<uint64_t>(m_run.CurrentFrame() - 1);
            // The frame goes back only where it takes the room it has on file.
            CKavFile measure;
            if (OpenForCreation(measure, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary)) {
                const bool measured = ShowUserReportAndPass(m_spectra.processingSource->WriteFrame(measure, path),
                                                            m_spectra.processingSource->GetReport());
                const uint64_t size = measured ? measure.GetLength() : 0;
                AbandonCreation(measure);
                if (size == frameBytes) {
                    file.Seek(static_cast<int64_t>(offset), CFile::begin);
                    written = ShowUserReportAndPass(m_spectra.processingSource->WriteFrame(file, path),
                                                    m_spectra.processingSource->GetReport());
                }
            }
        }
        file.Close();
    } catch (const CFileException& writeError) {
        file.Abort();
        ShowFileIoErrorText("File operation error.", path, writeError.m_cause);
        return false;
    }
    return written;
}

// Another path: every frame of the source file, with the document's header, goes to a
// temporary file beside the target, which then replaces the target.
bool COutputFiles::WriteOpenedSourceFramesTo(const std::string& path)
{
    const std::string sourcePath = m_spectra.processingSource->GetFile()->GetFileName();
    CKavFile file;
    CFileException error;
    if (!OpenForCreation(file, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowFileIoError(kTextOpeningFile, path, error.m_cause);
        return false;
    }
    CUserReport copyReport;
    const bool copied = CKavFile::CopyFileInto(sourcePath, file, &error, copyReport);
    ShowUserReport(copyReport);
    if (!copied) {
        AbandonCreation(file);
        ShowFileIoError(kTextOpeningFile, path, error.m_cause);
        return false;
    }
    bool written = false;
    try {
        file.SeekToBegin();
        written = ShowUserReportAndPass(m_spectra.processingSource->WriteSourceHeader(file, path),
                                        m_spectra.processingSource->GetReport());
    } catch (const CFileException& writeError) {
        error = writeError;
        written = false;
    }
    if (!written || !CommitCreation(file, &error)) {
        AbandonCreation(file);
        ShowFileIoError(kTextOpeningFile, path, error.m_cause);
        return false;
    }
    try {
        file.Close();
    } catch (const CFileException& closeError) {
        ShowFileIoError(kTextOpeningFile, path, closeError.m_cause);
        return false;
    }
    return true;
}

// --- close -----------------------------------------------------------------------------------------

bool COutputFiles::ConfirmCloseWhileBusy()
{
    if (!m_run.IsBusy())
        return true;
    const MessageAnswer answer = ShowMessage(LoadStringResource(kTextCloseWhileBusy) + "\n\n" + LoadStringResource(kTextCloseAnyway),
                                             MessageIcon::Question, MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes)
        return true;
    // No leaves the document as it was: the status line says what it waits for.
    ShowOutcomeMessage(CloseNotDoneText(false, m_run.RunMode() == kRunStopped), false);
    return false;
}

bool COutputFiles::ClosesFrameAlone() const { return m_reads.GetViewCount() > 2; }

bool COutputFiles::CanCloseFrame()
{
    if (ClosesFrameAlone())
        return true;
    return ConfirmCloseWhileBusy() && StopAskAndCarryOut(kStopForFrameClose);
}

void COutputFiles::OnFileClose()
{
    if (!ConfirmCloseWhileBusy() || !StopAskAndCarryOut("Stop since close of the document was requested"))
        return;
    OnCloseDocument();
    m_windows.CloseDocument(m_reads);
}

void COutputFiles::OnCloseDocument()
{
    m_windows.ForgetDocument(m_reads);
    m_station.RecordDocumentClosed(m_reads);
    m_windows.RefreshDetectedChemicals();
    m_windows.RefreshSaturationWarning();
}

// --- run files -------------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> COutputFiles::RunInputs(const CDataToSave& table, int& sourceKind) const
{
    std::vector<std::pair<std::string, std::string>> inputs;
    // A collecting document writes its source; any other reads it, and the kind that is the
    // source itself is never written (its spectrum is the source).
    sourceKind = -1;
    if (!m_reads.IsCollectingFromFtir() && !m_profile.sourceDataPath.empty()) {
        inputs.emplace_back("source file", m_profile.sourceDataPath);
        if (IsSameFilePath(table.GetFilePath(table.GetSourceKind()), m_profile.sourceDataPath))
            sourceKind = table.GetSourceKind();
    }
    if (!m_profile.backgroundPath.empty())
        inputs.emplace_back("background file", m_profile.backgroundPath);
    if (const CAlgorithmsExecution* execution = m_reads.GetAlgorithmsExecution())
        for (const SNamedFile& input : AnalysisInputFiles(*execution))
            inputs.emplace_back(input.label, input.path);
    return inputs;
}

std::vector<std::pair<std::string, std::string>> COutputFiles::FilesTheRunReplaces(int sourceKind) const
{
    std::vector<std::pair<std::string, std::string>> replaced;
    auto add = [&replaced](const std::string& what, const std::string& path) {
        if (path.empty())
            return;
        for (const auto& file : replaced)
            if (file.second == path)
                return;
        replaced.emplace_back(what, path);
    };
    // The files a new document empties as it is made: its results file, and the data file a
    // collection writes its frames to.
    if (m_profile.kind == kProcessingDocument && m_DataToSave.IsKindSaved(kSaveResults))
        add("results file", m_DataToSave.GetFilePath(kSaveResults));
    if ((m_profile.kind == kBackgroundDocument || m_profile.kind == kCollectionDocument) &&
        m_DataToSave.IsAnyKindSaved())
        add("data file", m_reads.GetPathName());
    if (m_profile.kind == kProcessingDocument && m_reads.IsCollectingFromFtir() &&
        m_DataToSave.IsKindSaved(kSaveInterferogram))
        add("data file", m_profile.sourceDataPath);
    // The data files the run makes as it starts, and its averaging files: whatever they hold, a
    // file that is already there is the run's only when it made it.
    if (m_profile.kind == kProcessingDocument) {
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind)
            if (kind != sourceKind && m_DataToSave.IsKindSaved(kind))
                add(m_DataToSave.GetKindName(kind) + " data file", m_DataToSave.GetFilePath(kind));
        // One that names a file of the run, a held file or a special file is refused by the
        // averaging itself (said there, the window goes on without a file): not asked about.
        const std::vector<SNamedFile> runFiles = RunFiles();
        if (const CConcentrationAverager* averaging = m_processing.averaging.get())
            for (int w = 0; w < CConcentrationAverager::kWindows; ++w)
                if (CUserReport refused; averaging->IsOn(w) && averaging->GetSetup(w).writeToFile &&
                                         CheckOutputPath({"averaging file", averaging->GetFileName(w)}, runFiles, {},
                                                         "Concentration averaging", refused, {.checkContent = false}))
                    add("averaging file", averaging->GetFileName(w));
    }
    return replaced;
}

bool COutputFiles::CheckOutputPaths(bool askToReplace)
{
    int sourceKind = -1;
    const std::vector<std::pair<std::string, std::string>> others = RunInputs(m_DataToSave, sourceKind);
    // Asked about below whatever they hold, so not twice.
    const std::vector<std::pair<std::string, std::string>> replaced = FilesTheRunReplaces(sourceKind);
    // Automatic names are new names; a document that replaces an open one was asked about there.
    const bool asking = !m_Scheduler.IsEnabled() && !m_bReplacingOpenDocument;
    std::vector<std::string> notAskedAgain = m_agreedReplacements;
    if (asking)
        for (const auto& file : replaced)
            notAskedAgain.push_back(file.second);
    const SReplacing replacing{.questions = ReplacementQuestions(), .agreed = &notAskedAgain};
    CUserReport sharedPath;
    const bool shared = m_DataToSave.CheckRunPathsDistinct(others, sharedPath, sourceKind, &replacing);
    ShowUserReport(sharedPath);
    m_heldInputs.clear();
    for (const auto& [label, path] : others)
        m_heldInputs.emplace_back(label, path);
    if (shared) {
        WriteStatusLog("The run's files were not made: a saved path names a file the run does not own");
        return false;
    }
    if (asking && !AskToReplaceExisting(replaced, askToReplace))
        return false;
    // From now on these are the run's own: a later start goes on over them without a word.
    for (const std::string& path : notAskedAgain)
        if (std::find(m_agreedReplacements.begin(), m_agreedReplacements.end(), path) == m_agreedReplacements.end())
            m_agreedReplacements.push_back(path);
    return true;
}

bool COutputFiles::AskToReplaceExisting(const std::vector<std::pair<std::string, std::string>>& replaced, bool opening)
{
    // As the document is made every file there is asked about; at a start only those the
    // document did not make or agree to already (a run's averaging file chosen since).
    std::vector<std::pair<std::string, std::string>> existing;
    for (const auto& file : replaced) {
        if (file.second.empty() || !PathExists(file.second))
            continue;
        if (!opening && std::find(m_agreedReplacements.begin(), m_agreedReplacements.end(), file.second) !=
                            m_agreedReplacements.end())
            continue;
        existing.push_back(file);
    }
    if (existing.empty())
        return true;
    // One question for all of them: a run replaces its files together or not at all.
    std::string names, kept;
    for (const auto& [what, path] : existing) {
        names += path + "\n";
        kept += (kept.empty() ? "The " : " and the ") + what + " " + path;
    }
    const std::string question = existing.size() == 1 ? "This file already exists.\n\nReplace existing file?"
                                                       : "These files already exist.\n\nReplace existing files?";
    if (!m_bUnattended &&
        ShowMessage(names + question, MessageIcon::Exclamation, MessageButtons::YesNo) == MessageAnswer::Yes)
        return true;
    WriteStatusLog(kept + (existing.size() == 1 ? " already exists and is kept" : " already exist and are kept") +
                   (opening ? "; the document is not made" : "; the run does not start"));
    return false;
}

std::vector<SNamedFile> COutputFiles::RunFiles() const
{
    std::vector<SNamedFile> files;
    if (!m_reads.GetPathName().empty())
        files.push_back({"document file", m_reads.GetPathName()});
    if (!m_profile.sourceDataPath.empty())
        files.push_back({"source file", m_profile.sourceDataPath});
    if (!m_profile.backgroundPath.empty())
        files.push_back({"background file", m_profile.backgroundPath});
    if (const CAlgorithmsExecution* execution = m_reads.GetAlgorithmsExecution())
        for (SNamedFile& input : AnalysisInputFiles(*execution))
            files.push_back(std::move(input));
    for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind)
        if (m_DataToSave.IsKindSaved(kind) && !m_DataToSave.GetFilePath(kind).empty())
            files.push_back({m_DataToSave.GetKindName(kind) + " data file", m_DataToSave.GetFilePath(kind)});
    return files;
}

bool COutputFiles::StartOutputFiles()
{
    m_writer.ForgetWrittenFiles();
    if (!CheckOutputPaths(false))
        return false;
    if (m_processing.averaging)
        m_processing.averaging->SetRunFiles(RunFiles(), ReplacementQuestions());
    if (m_profile.kind == kProcessingDocument && m_runLink.isResultsKindSaved()) {
        // A file without records yet is written again whole under a temporary name and renamed
        // into place: rewriting its header in place (several writes) could be cut by a crash.
        if (!ReplaceFileWithoutRecords(*m_processing.resultsFile, *m_processing.resultHdr, m_station.RunFaults()))
            return false;
        try {
            m_processing.resultsFile->SeekToBegin();
        } catch (const CFileException& error) {
            ShowFileIoError(kTextSeekBegin, m_reads.GetResultsFileName(), error.m_cause);
            CloseQuietly(*m_processing.resultsFile);
            return false;
        }
        if (!m_processing.resultHdr->Write(*m_processing.resultsFile)) {
            ShowUserReport(m_processing.resultHdr->GetReport());
            CloseQuietly(*m_processing.resultsFile);
            return false;
        }
        if (CFileException error; !CommitCreation(*m_processing.resultsFile, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", error.m_fileName, error.m_cause);
            m_station.RunFaults().ReportCreationFault(error.m_fileName, error.m_cause);
            return false;
        }
        m_reads.SetModifiedFlag();
    }
    CUserReport report;
    const bool opened = m_DataToSave.OpenSpectrumOutputFiles(
        m_spectra.processingSource, m_spectra.signalInterferogram.get(), m_spectra.backgroundSingleBeam.get(),
        m_spectra.signalSingleBeam.get(), m_spectra.absorbance.get(), m_spectra.transmittance.get(), m_windows.TimeZone(),
        report);
    ShowUserReport(report);
    return opened;
}

bool COutputFiles::FindFreeAutomaticFileNames(CDataToSave& table)
{
    std::string firstTaken;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!table.ApplyAutomaticFileNames(&m_Scheduler))
            return false;
        std::string taken;
        for (int kind = kSaveInterferogram; kind <= kSaveResults && taken.empty(); ++kind)
            if (table.IsKindSaved(kind) && PathExists(table.GetFilePath(kind)))
                taken = table.GetFilePath(kind);
        if (taken.empty()) {
            // One line for the numbers passed over, not one a number.
            if (!firstTaken.empty())
                WriteStatusLog("File " + firstTaken + " already exists; the next file number is taken" +
                               (attempt > 1 ? " (" + std::to_string(attempt) + " numbers passed over)" : ""));
            return true;
        }
        if (firstTaken.empty())
            firstTaken = taken;
        IncrementDefaultFileNumber();
    }
    return false;
}

std::string COutputFiles::DescribeNoFreeName() const
{
    // The day's part of the names ("MMDD" and the letter) and the folder.
    const std::string base = GetPathFileName(MakeDefaultBaseName(m_Scheduler.GetFileLetter(), m_Scheduler.GetDirectory()));
    const std::string day = base.substr(0, std::min<size_t>(base.size(), 4));
    const std::string prefix = base.substr(0, std::min<size_t>(base.size(), 5));
    return "No automatic file name is free for the day " + day + " in folder " + m_Scheduler.GetDirectory() + ": " +
           prefix + "00 to " + prefix + "99 are all taken.";
}

bool COutputFiles::ApplyFreeAutomaticFileNames(CDataToSave& table)
{
    if (!m_Scheduler.IsEnabled())
        return false;
    if (FindFreeAutomaticFileNames(table))
        return true;
    // A box when a user is there; unattended, the box's one line in the log.
    ShowMessage(DescribeNoFreeName() + " The document is not made.");
    return false;
}

bool COutputFiles::IsRolloverDue(int frame) const
{
    return m_bRolloverPending || (m_Scheduler.IsEnabled() && m_Scheduler.IsDue(frame)) || frame >= kFrameCountWrap;
}

bool COutputFiles::ChangeFilePaths() { return ChangeFiles() != EFileChange::kFailed; }

COutputFiles::EFileChange COutputFiles::ChangeFiles()
{
    if (!m_reads.IsCollectingFromFtir() || !m_DataToSave.IsAnyKindSaved())
        return EFileChange::kUnchanged;
    for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind) {
        if (m_DataToSave.IsKindSaved(kind) && !m_writer.CheckDiskSpace(m_DataToSave.GetFilePath(kind))) {
            char text[160];
            std::snprintf(text, sizeof text, "Frame %d: Insufficient disk space to change file paths", m_run.CurrentFrame());
            ShowStatusMessage(text, true);
            return EFileChange::kUnchanged;
        }
    }

    // The new set of files is made first; the old files stay in use until all exist.
    CDataToSave next = m_DataToSave;
    IncrementDefaultFileNumber();
    if (!FindFreeAutomaticFileNames(next)) {
        // Said once; the run goes on in its files and the next rollover tries again, quietly.
        if (!m_bNoFreeNameSaid)
            ShowStatusMessage(DescribeNoFreeName() + " The files stay as they are: " + m_reads.GetPathName() + ".", true);
        m_bNoFreeNameSaid = true;
        return EFileChange::kFailed;
    }
    m_bNoFreeNameSaid = false;
    // The new names pass the check the first ones passed: none names a file the run reads, a
    // special file or another of its files. Said once; the run goes on in its files.
    int sourceKind = -1;
    if (CUserReport refusal; next.CheckRunPathsDistinct(RunInputs(next, sourceKind), refusal, sourceKind)) {
        if (!m_bRefusedNameSaid)
            for (const CUserMessage& message : refusal.Messages())
                ShowStatusMessage(message.text + " The files stay as they are: " + m_reads.GetPathName() + ".", true);
        m_bRefusedNameSaid = true;
        return EFileChange::kFailed;
    }
    m_bRefusedNameSaid = false;
    for (int kind = kSaveInterferogram; kind <= kSaveResults; ++kind) {
        if (!next.IsKindSaved(kind))
            continue;
        // Only tried: the file itself appears later, whole.
        CKavFile probe;
        CFileException error;
        if (!OpenForCreation(probe, next.GetFilePath(kind), CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            WriteStatusLog("Changing file paths failed: " + next.GetFilePath(kind) + ": " +
                           GetFileExceptionText(error.m_cause, next.GetFilePath(kind), error.m_heldBy) + " The files stay as they are.");
            m_bRolloverPending = true;
            return EFileChange::kFailed;
        }
        AbandonCreation(probe);
    }
    m_bRolloverPending = false;
    m_writer.ForgetWrittenFiles();

    if (m_profile.kind == kProcessingDocument && m_processing.algorithmsExecution->IsAdaptiveBackgroundFilteringSelected())
        WriteFilteredBackgroundFile(MakeDefaultBaseName(m_Scheduler.GetFileLetter(), m_Scheduler.GetDirectory()) +
                                    kFilteredFileLetter + ".dat");
    ConvertDataFilesToSpc();
    m_DataToSave = next;

    const std::string oldPath = m_reads.GetPathName();
    m_windows.ClearBeamBlock(oldPath);
    std::string interferogramPath;
    if (m_DataToSave.IsKindSaved(kSaveInterferogram) && m_spectra.processingSource) {
        interferogramPath = m_DataToSave.GetFilePath(kSaveInterferogram);
        if (m_profile.kind == kCollectionDocument)
            m_state.pathName = interferogramPath;
        CKavFile& file = *m_spectra.processingSource->GetFile();
        CloseQuietly(file);
        CFileException error;
        if (!OpenForCreation(file, interferogramPath, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            ShowFileIoErrorText("Error occurred opening file ", interferogramPath, error.m_cause, error.m_heldBy);
            m_station.RunFaults().ReportCreationFault(interferogramPath, error.m_cause);
            return EFileChange::kFailed;
        }
    }
    if (m_spectra.processingSource) {
        m_spectra.processingSource->GetSourceParameters().Acquisition().SetFilePath(interferogramPath);
        m_spectra.processingSource->GetSourceParameters().Acquisition().SetStopScan(0);
        m_spectra.processingSource->GetFile()->SetSavedPosition(0);
        m_spectra.processingSource->GetFile()->SetSavedFrameCount(0);
    }
    m_runLink.restartFrameCount();
    const bool headerWritten = m_runLink.writeCollectionStartTime();
    // The new data file, its header written, goes into place (without its header: not at all).
    if (m_spectra.processingSource && IsBeingCreated(*m_spectra.processingSource->GetFile())) {
        CFileException error;
        if (!headerWritten || !CommitCreation(*m_spectra.processingSource->GetFile(), &error)) {
            AbandonCreation(*m_spectra.processingSource->GetFile());
            ShowFileIoErrorText("Error occurred opening file ", interferogramPath, error.m_cause);
            m_station.RunFaults().ReportCreationFault(interferogramPath, error.m_cause);
            return EFileChange::kFailed;
        }
    }

    if (m_profile.kind == kProcessingDocument) {
        m_profile.sourceDataPath = interferogramPath;
        m_processing.resultHdr->SetSourceFileName(interferogramPath.substr(0, 259));
        auto table = std::make_unique<CDataToSaveResultsFileHeader>();
        table->SetDataToSave(m_DataToSave);
        m_processing.resultHdr->SetSubHeader(EResultsSubHeader::DataToSave, std::move(table), 1);
        if (m_runLink.isResultsKindSaved()) {
            m_state.pathName = m_DataToSave.GetFilePath(kSaveResults);
            CloseQuietly(*m_processing.resultsFile);
            CFileException error;
            if (!OpenForCreation(*m_processing.resultsFile, m_reads.GetPathName(), CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
                ShowFileIoErrorText("Error occurred opening file ", m_reads.GetPathName(), error.m_cause, error.m_heldBy);
                m_station.RunFaults().ReportCreationFault(m_reads.GetPathName(), error.m_cause);
                return EFileChange::kFailed;
            }
        }
        m_processing.resultsFile->SetSavedPosition(0);
        m_processing.resultsFile->SetSavedFrameCount(0);
        m_processing.resultHdr->SetRecordCount(0);
        m_processing.resultHdr->SetCreationTime(static_cast<uint32_t>(m_station.GetCurrentTime()));
        if (!StartOutputFiles())
            return EFileChange::kFailed;
        m_processing.averaging->MarkFilesForReopen();
        m_state.histories.ForgetFrames(true);
    }
    m_runLink.updateTitle();

    int64_t openingTime = 0;
    uint16_t openingScan = 0;
    if (m_station.GetStatusLogOpening(openingTime, openingScan)) {
        const uint16_t scan = m_spectra.processingSource ? m_spectra.processingSource->GetScanHeader().GetScanNumber() : 0;
        const uint32_t elapsed = m_Scheduler.IsTimeMode()
                                     ? static_cast<uint32_t>(m_station.GetCurrentTime() - openingTime)
                                     : static_cast<uint16_t>(scan - openingScan);
        if (IsStatusLogRolloverDue(elapsed, static_cast<uint32_t>(m_Scheduler.GetInterval())))
            m_station.RestartStatusLog(scan);
    }
    m_Scheduler.MarkRollover(m_run.CurrentFrame());
    m_station.RecordFileChange(m_reads, oldPath);
    return EFileChange::kChanged;
}

void COutputFiles::ConvertDataFilesToSpc()
{
    if (m_profile.kind != kProcessingDocument || m_run.IsPlayback())
        return;
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
        if (!m_DataToSave.IsKindSaved(kind) || m_DataToSave.GetEntry(kind).reservedInt == 0)
            continue;
        const std::string path = m_DataToSave.GetFilePath(kind);
        const std::string spcPath = GetPathDirectory(path) + "/" + GetFileBaseName(path) + ".spc";
        CToolBarProgressMeterCallback progress(m_windows.ProgressDisplay());
        progress.BeginProgress("Converting:", kConversionBarColor);
        CUserReport report;
        CSpcWriter::ConvertIdaFileToSpc(path, spcPath, &progress, 1, m_reads.GetFrameCount(), 2, false,
                                        m_windows.TimeZone(), report);
        ShowUserReport(report);
        progress.EndProgress();
    }
}

bool COutputFiles::WriteFilteredBackgroundFile(const std::string& path)
{
    if (!m_spectra.backgroundSingleBeam)
        return false;
    CKavFile file;
    CFileException error;
    if (!OpenForCreation(file, path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowStatusMessage("Error creating " + path + "," + GetFileExceptionText(error.m_cause, path, error.m_heldBy), true);
        return false;
    }
    // The file holds one frame and its header says so; the document's spectrum is not touched.
    CSingleBeam frame(*m_spectra.backgroundSingleBeam);
    frame.GetSourceParameters().Acquisition().SetStopScan(1);
    bool written = false;
    try {
        written = ShowUserReportAndPass(frame.WriteSourceHeader(file, path), frame.GetReport())
                  && ShowUserReportAndPass(frame.WriteFrame(file, path), frame.GetReport());
        written = written && CommitCreation(file);
        file.Close();
    } catch (const CFileException&) {
        written = false;
    }
    if (!written) AbandonCreation(file);
    return written;
}
