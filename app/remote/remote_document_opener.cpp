#include "app/remote/remote_document_opener.h"

#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_view_collection.h"
#include "core/results/result_hdr.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/long_work.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned kSharedRead = CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary;

// The size of the file, or -2 when it cannot be had (never the size of a refusal).
int64_t FileSize(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.st_size) : -2;
}

} // namespace

CRemoteDocumentOpener::CRemoteDocumentOpener(CRemoteViewCollection& stations, IRemoteViewingHost& host)
    : m_stations(stations), m_host(host)
{
}

void CRemoteDocumentOpener::ReportOutage(CRemoteViewInformation* entry, const std::string& key,
                                         const std::string& text, bool userOpen)
{
    (void)key;
    if (userOpen) return;
    if (entry && entry->unreachable) return;
    if (entry) entry->unreachable = true;
    ShowStatusMessage(text, true);
}

void CRemoteDocumentOpener::ReportMissingDocuments(CRemoteViewInformation& entry, const std::string& path,
                                                   int missing, const std::string& firstMissing, bool userOpen)
{
    const bool changed = missing != entry.missingDocuments;
    entry.missingDocuments = missing;
    if (missing == 0 || (!changed && !userOpen)) return;
    const std::string text = std::to_string(missing) + (missing == 1 ? " document" : " documents") + " of " + path +
                             " cannot be opened: the file is missing or not a regular file (the first: " +
                             firstMissing + ").";
    ShowStatusMessage(text, true);
    if (userOpen) ShowMessage(text);
}

bool CRemoteDocumentOpener::IsFollowedDocumentPath(const std::string& path)
{
    const std::string extension = LowerCase(GetPathExtension(path));
    return extension == "rlt" || extension == "dat" || extension == "bgd" || extension == "spc";
}

void CRemoteDocumentOpener::Refuse(CRemoteViewInformation& entry, const std::string& documentPath, int64_t size,
                                   const std::string& text, bool userOpen)
{
    entry.refusedDocuments[documentPath] = size;
    ShowStatusMessage(text, true);
    if (userOpen) ShowMessage(text);
}

bool CRemoteDocumentOpener::IsEmptyResultsFile(const std::string& path, bool userOpen)
{
    if (LowerCase(GetPathExtension(path)) != "rlt") return false;
    // A FIFO would block the open, a device never ends: neither is a results file yet.
    const SNetworkShares shares = m_host.NetworkShares();
    if (const std::string notAFile = WhyNotARegularFile(path, GetFileKindBounded(path, shares), shares.answerMs);
        !notAFile.empty()) {
        if (userOpen)
            ShowMessage("Error occurred opening file: " + notAFile);
        else
            ShowStatusMessage("Error occurred opening file: " + notAFile, true);
        return true;
    }
    CKavFile file;
    CFileException error;
    if (!file.Open(path, kSharedRead, &error)) {
        if (userOpen)
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        else
            ShowStatusMessage("Error occurred opening file " + path + ": " + error.GetErrorText(), true);
        return false;
    }
    CResultHdr header;
    {
        CFileRangeLock lock(file, 0, CResultHdr::kBlockSize, false, m_readerLockWait);
        // Held by the station: the header is being written, the file counts as not ready yet.
        if (!lock.IsHeld()) return true;
        if (!header.Read(file)) {
            ShowUserReport(header.GetReport());
            return false;
        }
    }
    if (header.GetRecordCount() == 0) return true;
    // A header that counts a record not yet on the file: not yet.
    try {
        const int64_t recordSize = header.GetRecordSize();
        return recordSize > 0 &&
               static_cast<int64_t>(file.GetLength()) < header.GetSizeOnFile() + recordSize;
    } catch (const CFileException&) {
        return true;
    }
}

namespace {

// Where a file holds data and where holes (a sparse file): a second descriptor of the file, asked
// with SEEK_DATA and SEEK_HOLE. A file system that does not tell holes apart shows all data.
class CHoleMap {
public:
    explicit CHoleMap(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~CHoleMap()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    CHoleMap(const CHoleMap&) = delete;
    CHoleMap& operator=(const CHoleMap&) = delete;

    // The first record from index on (at most last) that holds any data.
    int NextRecordToRead(int index, int last)
    {
        const int64_t offset = CRemoteAccessDefinitionFile::RecordOffsetFromIndex(index);
        if (m_fd < 0 || offset + CRemoteAccessRecord::kSize <= m_dataEnd || index >= last) return index;
        const off_t data = ::lseek(m_fd, offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) return last;  // holes to the end
            Forget();
            return index;
        }
        if (data >= offset + CRemoteAccessRecord::kSize)
            return std::min(last, CRemoteAccessDefinitionFile::RecordIndexFromOffset(data));
        const off_t hole = ::lseek(m_fd, data, SEEK_HOLE);
        if (hole < 0) {
            Forget();
            return index;
        }
        m_dataEnd = hole;
        return index;
    }

private:
    // Holes cannot be told: every record is read.
    void Forget()
    {
        ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
    int64_t m_dataEnd = 0;  // the data found runs up to here
};

} // namespace

struct CRemoteDocumentOpener::SPass {
    SPass(const std::string& definitionPath, bool user) : path(definitionPath), userOpen(user) {}
    std::string path;
    bool userOpen;
    CRemoteAccessDefinitionFile file{true};
    int64_t length = 0;
    int records = 0;
    int index = 0;  // the next record to read
    int missing = 0;
    std::string firstMissing;
    // The documents opened; the caller of the open that started the pass keeps a share of it.
    std::shared_ptr<int> opened = std::make_shared<int>(0);
    // The user's open of a long file shows its progress and may be cancelled; a refresh tick
    // only ends when the program does.
    std::optional<CLongWork> work;
    // The last record is cut short: the file ends inside it.
    bool cutShort = false;
    // Made once the file has opened as a regular file.
    std::optional<CHoleMap> holes;
};

CRemoteDocumentOpener::~CRemoteDocumentOpener() { *m_self = nullptr; }

int CRemoteDocumentOpener::OpenRemoteAccessDefinitionFile(const std::string& path, bool userOpen)
{
    if (LowerCase(GetPathExtension(path)) != "rad") {
        ShowMessage(path + " is not a remote access definition file.");
        return 0;
    }
    if (IsOpening()) {
        if (!userOpen) {
            m_host.StartRemoteUpdateTimer();
            return 0;
        }
        // The user's open waits for the pass that runs (one open of a file at a time).
        const std::string key = CRemoteViewCollection::MakeKey(path);
        std::erase_if(m_waiting, [&](const auto& waiting) { return CRemoteViewCollection::MakeKey(waiting.first) == key; });
        m_waiting.emplace_back(path, true);
        ShowStatusMessage("Opening " + path + " waits for the open of " + (m_pass ? m_pass->path : m_waiting.front().first) +
                              " to end",
                          true);
        return 0;
    }
    if (!StartPass(path, userOpen)) return 0;
    const std::shared_ptr<int> opened = m_pass->opened;
    GoOn();
    return *opened;
}

bool CRemoteDocumentOpener::StartPass(const std::string& path, bool userOpen)
{
    ShowStatusMessage("Looking for new remote documents");
    auto pass = std::make_unique<SPass>(path, userOpen);
    CRemoteAccessDefinitionFile& file = pass->file;
    file.SetReaderLockWait(m_readerLockWait);
    CFileException error;
    CRemoteViewInformation* existing = m_stations.Lookup(path);
    // A path on a network share is looked at on a worker, so a share that does not answer
    // cannot hold the window.
    const SNetworkShares shares = m_host.NetworkShares();
    if (const std::string notAFile = WhyNotARegularFile(path, GetFileKindBounded(path, shares), shares.answerMs);
        !notAFile.empty()) {
        if (userOpen)
            ShowMessage("Error occurred opening file: " + notAFile);
        else
            ReportOutage(existing, path, "Error occurred opening file: " + notAFile, false);
        m_host.StartRemoteUpdateTimer();
        return false;
    }
    if (!file.Open(path, kSharedRead, &error)) {
        if (userOpen)
            ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        else
            ReportOutage(existing, path, "Error occurred opening file " + path + ": " + error.GetErrorText(), false);
        m_host.StartRemoteUpdateTimer();
        return false;
    }
    const bool isNew = existing == nullptr;
    CRemoteViewInformation& entry = existing ? *existing : m_stations.Add(path);
    // The user asks again: every record is tried again.
    if (userOpen) entry.refusedDocuments.clear();

    uint64_t length = 0;
    try {
        length = file.GetLength();
    } catch (const CFileException&) {
        // A length that cannot be read counts as an empty file: no remote documents yet.
    }
    if (length == 0) {
        entry.shortPasses = 0;
        entry.attached = false;
        entry.unreachable = false;
        ShowStatusMessage("No new remote documents found");
        m_host.StartRemoteUpdateTimer();
        return false;
    }
    if (!file.ReadHeader(entry.hardwareState)) {
        if (file.IsBusy() || length < CRemoteAccessDefinitionFileHeader::kSize) {
            // The station is writing it: the next pass reads it. A file that stays shorter than
            // its header is not being written but cut short: said once, and still read again.
            if (length < CRemoteAccessDefinitionFileHeader::kSize && ++entry.shortPasses == kShortFileGracePasses)
                ShowStatusMessage("The remote access definition file " + path + " holds " + std::to_string(length) +
                                      " bytes, fewer than its " +
                                      std::to_string(CRemoteAccessDefinitionFileHeader::kSize) +
                                      "-byte header: it is damaged or was not written whole. It is read again at "
                                      "each refresh.",
                                  true);
            m_host.StartRemoteUpdateTimer();
            return false;
        }
        m_stations.Remove(path);
        return false;
    }
    entry.shortPasses = 0;
    entry.attached = true;
    entry.unreachable = false;
    if (isNew) m_host.SetRemoteMachineName(entry.key);

    pass->length = static_cast<int64_t>(length);
    pass->records = static_cast<int>(std::min<int64_t>(
        std::numeric_limits<int>::max(),
        (pass->length - CRemoteAccessDefinitionFile::RecordOffsetFromIndex(0) + CRemoteAccessRecord::kSize - 1) /
            CRemoteAccessRecord::kSize));
    pass->holes.emplace(path);
    if (userOpen)
        pass->work.emplace(m_host.LongWork(), "Opening " + path, pass->records, "records", ELongWorkBox::Modal);
    m_pass = std::move(pass);
    return true;
}

bool CRemoteDocumentOpener::ReadSlice()
{
    SPass& pass = *m_pass;
    CRemoteAccessDefinitionFile& file = pass.file;
    const std::string& path = pass.path;
    const bool userOpen = pass.userOpen;
    CRemoteViewInformation* found = m_stations.Lookup(path);
    // The station was taken out of the collection meanwhile: nothing to go on with.
    if (!found) return true;
    CRemoteViewInformation& entry = *found;
    const SNetworkShares shares = m_host.NetworkShares();
    const auto sliceEnd = std::chrono::steady_clock::now() + kLongestSlice;
    const int sliceLast = pass.index + m_mostRecordsPerSlice;
    int& index = pass.index;
    for (; CRemoteAccessDefinitionFile::RecordOffsetFromIndex(index) < pass.length; ++index) {
        if (pass.work ? !pass.work->Continue(index) : IsProgramStopRequested()) return true;
        // The rest in the next slice, after the events waiting.
        if (index >= sliceLast || std::chrono::steady_clock::now() >= sliceEnd) return false;
        // Records in a hole of the file were never written: they read as empty, and are passed
        // over unread (the last record is always read, to see whether it is whole).
        if (const int next = pass.holes->NextRecordToRead(index, pass.records - 1); next > index) {
            index = next - 1;
            continue;
        }
        CRemoteAccessRecord record;
        if (!file.ReadRecord(index, record)) {
            // Not busy and the lock was had: the file ends inside this record.
            pass.cutShort = !file.IsBusy() && CRemoteAccessDefinitionFile::RecordOffsetFromIndex(index + 1) > pass.length;
            return true;
        }
        if (record.m_strPath.empty()) continue;
        const std::string documentPath = file.MapRecordPath(record.m_strPath);
        if (record.m_nState != CRemoteAccessRecord::kClosed && record.m_bBeamBlocked)
            m_host.SetBeamBlock(documentPath, record.m_tBlockTime, record.m_fAmplitude, record.m_fThreshold, path);
        else
            m_host.RemoveBeamBlock(documentPath);
        if (record.m_nState != CRemoteAccessRecord::kOpen && record.m_nState != CRemoteAccessRecord::kContinues)
            continue;
        if (record.m_nState == CRemoteAccessRecord::kContinues) {
            CRemoteAccessRecord continued;
            if (file.ReadRecord(record.m_nPreviousIndex, continued)) {
                // The follower of the earlier files changes to these itself.
                if (m_host.IsDocumentOpen(file.MapRecordPath(continued.m_strPath))) continue;
            } else if (file.IsBusy()) {
                return true;
            } else {
                ShowStatusMessage("Inconsistent remote access definition file", true);
            }
        }
        if (m_host.IsDocumentOpen(documentPath)) continue;
        if (const auto refused = entry.refusedDocuments.find(documentPath);
            refused != entry.refusedDocuments.end() && (refused->second == -1 || refused->second == FileSize(documentPath)))
            continue;
        if (!IsFollowedDocumentPath(documentPath)) {
            Refuse(entry, documentPath, -1,
                   "The remote access definition file " + path + " lists " + documentPath +
                       " as an open document, but it is no data or results file (.rlt, .dat, .bgd, .spc): it is "
                       "not opened.",
                   userOpen);
            continue;
        }
        // Records naming files that are not there (a folder not mounted, files removed) are
        // counted and said once after the pass, not one message each.
        const EFileKind kind = GetFileKindBounded(documentPath, shares);
        if (kind == EFileKind::NoAnswer) {
            // The share holding them does not answer: the next pass tries again.
            ReportOutage(&entry, path,
                         "Error occurred opening file: " + WhyNotARegularFile(documentPath, kind, shares.answerMs), false);
            return true;
        }
        if (kind != EFileKind::Regular) {
            if (pass.missing++ == 0)
                pass.firstMissing = kind == EFileKind::Missing ? documentPath
                                                               : documentPath + " (" + DescribeFileKind(kind) + ")";
            continue;
        }
        if (IsEmptyResultsFile(documentPath, userOpen)) continue;
        // The station closes the records of runs that died at its next start; until then a
        // record left open by a dead run is what the station would make of it, a closed file.
        const bool live = CRemoteAccessDefinitionFile::HasLiveWriter(documentPath);
        if (live ? m_host.OpenRemoteDocument(documentPath, path) : m_host.OpenClosedDocument(documentPath)) {
            ++*pass.opened;
            continue;
        }
        // The opening said why; a refresh does not open it again into the same messages.
        Refuse(entry, documentPath, FileSize(documentPath),
               documentPath + " of " + path + " could not be opened; the refreshes try it again when it changes "
                   "or when " + path + " is opened again.",
               false);
    }
    return true;
}

void CRemoteDocumentOpener::EndPass()
{
    std::unique_ptr<SPass> pass = std::move(m_pass);
    const std::string& path = pass->path;
    const int opened = *pass->opened;
    CRemoteViewInformation* entry = m_stations.Lookup(path);
    const bool cancelled = pass->work && pass->work->WasCancelled();
    if (cancelled)
        ShowStatusMessage("Opening " + path + " was cancelled after " + std::to_string(pass->index) + " of " +
                              std::to_string(pass->records) + " records: " + std::to_string(opened) +
                              (opened == 1 ? " document" : " documents") +
                              " opened; the next refresh goes on with the rest.",
                          true);
    // A long open that was shown (or logged) as it began says how it ended.
    else if (pass->work && pass->work->IsLong())
        ShowStatusMessage("Opening " + path + " ended after " + std::to_string(pass->index) + " of " +
                              std::to_string(pass->records) + " records: " + std::to_string(opened) +
                              (opened == 1 ? " document" : " documents") + " opened.",
                          true);
    // Said at the user's open, and once to the refreshes.
    if (pass->cutShort && entry && (pass->userOpen || !entry->cutShortSaid))
        ShowStatusMessage("The remote access definition file " + path + " ends inside its record " +
                              std::to_string(pass->index + 1) + " (" + std::to_string(pass->length) +
                              " bytes): it is damaged or was not written whole. The records before it are read.",
                          true);
    if (entry) {
        entry->cutShortSaid = pass->cutShort;
        ReportMissingDocuments(*entry, path, pass->missing, pass->firstMissing, pass->userOpen);
    }
    // The progress box goes before the windows are arranged.
    pass->work.reset();
    m_host.UpdateHardwareStates();
    pass->file.Abort();
    if (opened > 0) {
        m_host.ArrangeAllDocumentWindows();
    } else {
        ShowStatusMessage("No new remote documents found");
    }
    m_host.StartRemoteUpdateTimer();
}

void CRemoteDocumentOpener::GoOn()
{
    // A continuation let in by the events of a slice waits for the slice's end, which goes on.
    if (m_inSlice) return;
    const std::weak_ptr<CRemoteDocumentOpener*> self = m_self;
    const auto later = [self] {
        if (const auto opener = self.lock(); opener && *opener) (*opener)->GoOn();
    };
    for (;;) {
        if (m_pass) {
            m_inSlice = true;
            const bool done = ReadSlice();
            m_inSlice = false;
            if (!done) {
                if (m_host.PostLater(later)) return;
                continue;
            }
            EndPass();
            // The next file after the events that came meanwhile.
            if (!m_waiting.empty() && m_host.PostLater(later)) return;
        }
        if (m_waiting.empty()) break;
        const auto [path, userOpen] = m_waiting.front();
        m_waiting.pop_front();
        StartPass(path, userOpen);
    }
    // Following goes on after a refresh whose passes could read nothing.
    if (m_refreshing) {
        m_refreshing = false;
        if (!m_stations.Entries().empty()) m_host.StartRemoteUpdateTimer();
    }
}

void CRemoteDocumentOpener::RefreshRemoteDocuments()
{
    if (IsOpening()) {
        m_host.StartRemoteUpdateTimer();
        return;
    }
    for (const auto& entry : m_stations.Entries())
        if (!entry->key.empty()) m_waiting.emplace_back(entry->path.empty() ? entry->key : entry->path, false);
    m_refreshing = true;
    GoOn();
}
