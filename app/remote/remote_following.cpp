/*
 * Brings a document that follows another station up to date with that station's files, one refresh
 * tick per call of CheckRemoteUpdates. A tick finds the document's record in the definition file,
 * moves on to the next file when that record is closed, re-reads the headers and, for results,
 * feeds new records into the histories. Failures go two main ways: NotNow keeps the document for
 * the next tick, Close ends the following and hands the document to the callback. Two tables keyed
 * by the document's address carry state between ticks: outages already logged, and how far the
 * records have been taken in.
 */
#include "app/remote/remote_following.h"

#include "app/document/kav_doc.h"
#include "app/remote/mount_table.h"
#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_view_collection.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/kav_file.h"
#include "core/util/path_utils.h"
#include "devices/site/hardware_state.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "reports/summaries/concentration_feeding.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"
#include "platform/user_report.h"

#include <algorithm>
#include <chrono>

namespace {

// Denies nothing to others, because the station goes on writing these files while they are read
// here.
constexpr unsigned kFollowSharedRead = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;

// What a report says, as the tail of a logged line (": ..." or nothing).
std::string ReportText(const CUserReport& report)
{
    // Messages "Bad size" and "Bad date" give ": Bad size Bad date"; line breaks become blanks so
    // that the log entry stays on one line.
    std::string text;
    for (const CUserMessage& message : report.Messages()) text += (text.empty() ? ": " : " ") + message.text;
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

std::string OpeningFailure(const std::string& path, const CFileException& error)
{
    return "Error occurred opening file " + path + ": " + error.GetErrorText();
}

} // namespace

CRemoteFollowing::CRemoteFollowing(CRemoteViewCollection& stations, std::function<void(CKavDoc&)> postClose)
    : m_stations(stations), m_postClose(std::move(postClose))
{
}

std::string CRemoteFollowing::MapPathToRoot(const std::string& path, const std::string& definitionPath)
{
    // The leading :: matters: without it the name would find this method again and recurse without
    // end.
    return ::MapPathToRoot(path, definitionPath);
}

std::string CRemoteFollowing::GetTitlePrefix(const CKavDoc& document, bool nameShown)
{
    const std::string path = document.Reads().GetPathName();
    std::string prefix;
    if (IsUncPath(path)) {
        prefix = GetDriveDisplayName(path);
    } else if (const CRemoteViewInformation* entry =
                   m_stations.Lookup(document.Reads().GetRemoteAccessDefinitionPath())) {
        prefix = entry->GetComputerName();
    }
    if (prefix.empty()) return prefix;
    if (!nameShown) return prefix + "  ";
    // The long form shows whether folders lie between the root and the file. With the root
    // "/mnt/a/" (7 characters), "/mnt/a/x.rlt" has its last slash at 6, and 7 > 7 fails, giving
    // "/"; "/mnt/a/b/x.rlt" has it at 8, and 9 > 7 gives "/.../".
    const size_t slash = path.find_last_of('/');
    const std::string root = GetMountRoot(path);
    const bool folders = slash != std::string::npos && !root.empty() && slash + 1 > root.size();
    return prefix + (folders ? "/.../" : "/");
}

// Must run before the document is destroyed: the tables go by address, so a later document at the
// same address would inherit a stale outage or record position.
void CRemoteFollowing::ForgetDocument(const CKavDoc& document)
{
    m_outages.erase(&document);
    m_followed.erase(&document);
}

// A null reason logs nothing, for callers that have told the user already. The state is forgotten
// before the callback gets the document. The result is false in all cases, so that a refresh can
// end with "return Close(...)".
bool CRemoteFollowing::Close(CKavDoc& document, const char* reason)
{
    if (reason) ShowStatusMessage(reason, true);
    ForgetDocument(document);
    if (m_postClose) m_postClose(document);
    return false;
}

bool CRemoteFollowing::NotNow(CKavDoc& document, const std::string& text)
{
    // The insertion succeeds just for the first failure of an outage, so repeated ticks stay quiet
    // until a complete refresh erases the entry.
    if (m_outages.insert(&document).second) ShowStatusMessage(text, true);
    return false;
}

bool CRemoteFollowing::ReopenSpectrumFile(CKavDoc& document, CKavFile& file, const std::string& path)
{
    // The same file object is opened anew each tick, so its old handle has to go first. If the
    // opening fails the object stays closed, and the next tick starts here again.
    file.Abort();
    CFileException error;
    if (!file.Open(path, kFollowSharedRead, &error)) return NotNow(document, OpeningFailure(path, error));
    return true;
}

// False means the header was not taken in and the caller must stop this tick; the document stays
// followed.
bool CRemoteFollowing::RefreshSpectrumHeader(CKavDoc& document, CSpectrum& spectrum, const std::string& path)
{
    CKavFile& file = *spectrum.GetFile();
    if (!ReopenSpectrumFile(document, file, path)) return false;
    {
        // The station rewrites the header under a write lock on its bytes.
        CFileRangeLock lock(file, 0, CIntFileHdr::kSize, false, m_readerLockWait);
        if (!lock.IsHeld()) return NotNow(document, "The file " + path + " cannot be read now");
        const bool read = spectrum.ReadHeaderFromFile();
        const std::string said = ReportText(spectrum.GetReport());
        if (!read) return NotNow(document, "The header of " + path + " cannot be read now" + said);
    }
    // A header that counts frames not yet on the file (a cache behind the station's writes)
    // counts only the whole frames that are there.
    const std::string extension = GetPathExtension(path);
    // The frame size comes from the header just read. Zero would divide by zero below, and files
    // with other extensions are not counted in this way.
    const uint64_t frameSize = spectrum.GetIdaFrameSize();
    if (frameSize == 0 || (extension != "dat" && extension != "DAT" && extension != "bgd" && extension != "BGD"))
        return true;
    try {
        const uint64_t length = file.GetLength();
        // With 4500 bytes after the header and frames of 1000, whole is 4, so a stop scan of 6
        // becomes 4. The half-written fifth frame is counted on a later tick, when the header is
        // read again.
        const uint64_t whole = length > CIntFileHdr::kSize ? (length - CIntFileHdr::kSize) / frameSize : 0;
        CProcessingSourceParameters& parameters = spectrum.GetSourceParameters();
        if (parameters.Acquisition().GetStopScan() > 0 && static_cast<uint64_t>(parameters.Acquisition().GetStopScan()) > whole)
            parameters.Acquisition().SetStopScan(static_cast<int16_t>(whole));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// True when the refresh ran to its end, even if it found nothing new. False covers a passing
// outage, a closed document, a record that failed to read and a refused move to the last frame.
bool CRemoteFollowing::CheckRemoteUpdates(CKavDoc& document)
{
    ShowStatusMessage("Checking for remote updates");
    const std::string definitionPath = document.Reads().GetRemoteAccessDefinitionPath();
    CRemoteAccessDefinitionFile definition(true);
    definition.SetReaderLockWait(m_readerLockWait);
    CFileException error;
    if (!definition.Open(definitionPath, kFollowSharedRead, &error))
        return NotNow(document, OpeningFailure(definitionPath, error));

    // The station's device states go to its own entry, never into this station's.
    CHardwareState scratch;
    CRemoteViewInformation* entry = m_stations.Lookup(definitionPath);
    if (!definition.ReadHeader(entry ? entry->hardwareState : scratch)) {
        uint64_t length = 0;
        try {
            length = definition.GetLength();
        } catch (const CFileException&) {
            // A length that cannot be read counts as a file still being written.
        }
        // A busy or too short file may still become readable, so the document waits. A file of
        // full length whose header is still refused ends the following.
        if (definition.IsBusy() || length < static_cast<uint64_t>(CRemoteAccessDefinitionFileHeader::kSize))
            return NotNow(document, "The remote access definition file " + definitionPath + " cannot be read now");
        return Close(document, "Remote access document closed");
    }

    int64_t offset = 0;
    if (!definition.FindRecord(document.Reads().GetPathName(), offset)) {
        if (definition.IsBusy())
            return NotNow(document, "The remote access definition file " + definitionPath + " cannot be read now");
        return Close(document, "Remote access document closed");
    }
    CRemoteAccessRecord record;
    if (!definition.ReadRecord(CRemoteAccessDefinitionFile::RecordIndexFromOffset(offset), record)) {
        if (definition.IsBusy())
            return NotNow(document, "The remote access definition file " + definitionPath + " cannot be read now");
        return Close(document, "Failed to read remote access record");
    }

    bool changed = false;
    // A closed record may point to the file the station went on with. One step is taken per tick:
    // if that next record is closed too, the next tick finds it under the new path and moves on
    // from there.
    if (record.m_nState == CRemoteAccessRecord::kClosed) {
        // "None" is -1: index 0 is a record like any other.
        if (record.m_nNextIndex < 0) return Close(document, "Remote access document closed");
        CRemoteAccessRecord next;
        if (!definition.ReadRecord(record.m_nNextIndex, next)) {
            if (definition.IsBusy())
                return NotNow(document, "The remote access definition file " + definitionPath + " cannot be read now");
            return Close(document, "Failed to read new remote access record");
        }
        ShowStatusMessage("Remote access document changed files", true);
        // Set before the headers are refreshed, since the code below reads whatever file this path
        // names.
        document.State().pathName = definition.MapRecordPath(next.m_strPath);
        if (document.Reads().GetDocumentKind() == kProcessingDocument) {
            document.State().histories.ForgetFrames(false);
        }
        changed = true;
    }
    definition.Abort();

    // Taken before the headers are re-read, which may raise the frame count. After a change of
    // files the old count means nothing, so it is 0.
    const int previousLast = changed ? 0 : document.Reads().GetFrameCount();
    // A follower takes in the records from where it stood when it began to follow.
    SFollowed& followed = m_followed.try_emplace(&document, SFollowed{previousLast, 0}).first->second;
    if (changed) followed = SFollowed{};
    if (document.Reads().GetDocumentKind() == kCollectionDocument) {
        CSpectrum* source = document.Reads().GetProcessingSource();
        if (!source || !RefreshSpectrumHeader(document, *source, document.Reads().GetPathName())) return false;
    } else if (document.Reads().GetDocumentKind() == kProcessingDocument) {
        if (!RefreshResults(document, definitionPath, changed, followed)) return false;
    } else {
        ShowMessage("Only collection and results remote access documents are supported.");
        return Close(document, nullptr);
    }
    // Reached after a successful refresh, so the next outage is logged again.
    m_outages.erase(&document);

    const int count = document.Reads().GetFrameCount();
    if (changed) document.Opening().UpdateTitle();
    ShowStatusMessage(count != previousLast ? "Updated from remote files" : "No remote updates available");
    // A refused move (logged) leaves the frame shown: this refresh shows nothing new.
    if ((document.State().run.CurrentFrame() == previousLast || changed) && !document.RunControl().FollowToLastFrame(count))
        return false;
    document.Writer().CheckDiskSpace(document.Reads().GetPathName());
    return true;
}

// The order matters: the results header is read and its count trimmed first, because the source
// parameters and the record loop rely on both.
bool CRemoteFollowing::RefreshResults(CKavDoc& document, const std::string& definitionPath, bool changed,
                                      SFollowed& followed)
{
    CKavFile& results = *document.State().processing.resultsFile.get();
    CResultHdr& header = *document.Reads().GetResultHdr();
    const std::string path = document.Reads().GetPathName();
    if (!ReopenSpectrumFile(document, results, path)) return false;
    {
        // The station rewrites its header under a write lock that covers the first block.
        CFileRangeLock lock(results, 0, CResultHdr::kBlockSize, false, m_readerLockWait);
        if (!lock.IsHeld()) return NotNow(document, "The file " + path + " cannot be read now");
        try {
            results.SeekToBegin();
        } catch (const CFileException&) {
            return false;
        }
        if (!header.Read(results))
            return NotNow(document, "The header of " + path + " cannot be read now" + ReportText(header.GetReport()));
    }
    // A header that counts records not yet on the file (a cache behind the station's writes)
    // counts only the whole records that are there.
    try {
        const int64_t length = static_cast<int64_t>(results.GetLength());
        const int64_t size = header.GetSizeOnFile();
        const int64_t recordSize = header.GetRecordSize();
        if (recordSize > 0 && size <= length) {
            // With a header of 4096 bytes, records of 1000 and a file of 10096, whole is 6, so a
            // count of 8 becomes 6. Without this the loop below would run past the end of the file
            // and stop processing over records that are merely late.
            const int64_t whole = (length - size) / recordSize;
            if (header.GetRecordCount() > whole) header.SetRecordCount(static_cast<int32_t>(whole));
        }
    } catch (const CFileException&) {
        return false;
    }

    // Paths in the header are the station's own and need mapping to this side; an empty one stays
    // empty instead of turning into some root.
    const auto map = [&](const std::string& p) { return p.empty() ? p : ::MapPathToRoot(p, definitionPath); };
    if (changed) document.SetProcessingSourcePath(map(header.GetSourceFileName()));
    CSpectrum* source = document.Reads().GetProcessingSource();
    // The arbitrary spectrum has no file of its own to re-read, so it takes its parameters from
    // the results header, as does a source that is not available here.
    const bool sourceOnFile =
        document.Reads().IsSourceAvailable() && source && source != document.Reads().GetArbitrarySpectrum();
    if (sourceOnFile) {
        if (!RefreshSpectrumHeader(document, *source, document.Reads().GetSourceDataPath())) return false;
    } else if (source) {
        source->GetSourceParameters() = header.GetProcessingSourceParameters();
        // Uses the record count already trimmed above, capped before it is narrowed to 16 bits.
        source->GetSourceParameters().Acquisition().SetStopScan(
            static_cast<int16_t>(std::min<int32_t>(header.GetRecordCount(), kFrameCountWrap)));
    }
    if (header.IsSubHeaderFlagged(EResultsSubHeader::DataToSave)) {
        const CDataToSave& saved = header.GetDataToSaveHeader().GetDataToSave();
        for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind) {
            CSpectrum* spectrum = document.Reads().GetKindSpectrum(kind);
            // The source was refreshed above, so it is not read twice.
            if (!spectrum || spectrum == source || !document.State().dataToSave.IsAvailable(kind)) continue;
            const std::string kindPath = map(saved.GetFilePath(kind));
            document.State().dataToSave.SetFilePath(kind, kindPath);
            if (!RefreshSpectrumHeader(document, *spectrum, kindPath)) return false;
        }
    }

    // The records added since the last tick go into the histories, a bounded share per tick: a
    // station far ahead (a follower of a long run that changed files, a file that grew by
    // millions of records) is caught up over the next ticks, and the window answers meanwhile.
    const int count = document.Reads().GetFrameCount();
    const auto started = std::chrono::steady_clock::now();
    for (int frame = followed.takenIn + 1, taken = 0; frame <= count; ++frame, ++taken) {
        // The time limit applies from the second record on, so even a very slow share gets one
        // record tried per tick and the catching up cannot stall.
        if (taken >= kMostRecordsPerTick ||
            (taken > 0 && std::chrono::steady_clock::now() - started >= kLongestCatchUpPerTick))
            break;
        CResults* frameResults = document.Reads().GetResults();
        const bool read = frameResults && frameResults->ReadFrame(results, frame);
        if (!read) {
            // Said once for the record; the next ticks try it again quietly.
            const std::string said = frameResults ? ReportText(frameResults->GetReport()) : std::string();
            // Cleared before the quiet return too, or the messages of repeated tries would pile
            // up.
            if (frameResults) frameResults->GetReport().Clear();
            if (followed.failedRecord == frame) return false;
            // takenIn stays below this record, so the next ticks try the same one again and the
            // histories get no gap.
            followed.failedRecord = frame;
            if (!said.empty()) ShowStatusMessage("Record " + std::to_string(frame) + " of " + path + said, true);
            document.RunControl().StopProcessing("Read results failed for remote access update", true);
            return false;
        }
        if (frameResults) ShowAndClearUserReport(frameResults->GetReport());
        followed.takenIn = frame;
        followed.failedRecord = 0;
        document.Frames().PlayAlarmSounds();
        // Must come before the next turn of the loop, which reads the following record into the
        // document's results.
        document.State().histories.AddFrame(frame, document.Reads().GetResults());
    }
    // Also reached when the bound cut the loop short: with 10 taken in, 25 on file and a bound of
    // 5, this tick takes 11 to 15 and the next starts at 16.
    return true;
}
