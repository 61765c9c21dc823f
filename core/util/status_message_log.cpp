// The log file number keeps its own settings section (machine-wide, with the per-user
// fallback): a counter read and advanced where the next log file is opened.
#include "core/util/status_message_log.h"

#include "core/util/file_locations.h"
#include "core/util/string_printf.h"
#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "platform/journal_stream.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace {
const char kLogSection[] = "LogFile";
const char kEntry[] = "LogFileNumber";

std::string StampedLine(std::time_t now, const std::string& text)
{
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[64];
    const size_t n = std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S, ", &local);
    return std::string(stamp, n) + text + "\r\n";
}
} // namespace

CStatusMessageLog::CStatusMessageLog(FolderSource folder, Clock clock, Outside outside, DiskSync diskSync,
                                     StatusBar statusBar)
    : m_folder(std::move(folder)), m_statusBar(std::move(statusBar)), m_clock(std::move(clock)),
      m_outside(std::move(outside)), m_diskSync(std::move(diskSync))
{
    if (!m_folder) m_folder = [] { return CFileLocations().GetPath(CFileLocations::kSessionLogAndDiscardFiles); };
    if (!m_clock) m_clock = [] { return std::time(nullptr); };
    if (!m_outside)
        m_outside = [](const std::string& text) {
            std::fprintf(stderr, "sorvane: %s\n", text.c_str());
            std::fflush(stderr);
        };
}

CStatusMessageLog::~CStatusMessageLog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_syncer.joinable()) m_syncer.join();
    std::lock_guard lock(m_mutex);
    SyncLocked();
    m_file.Abort();
}

std::string CStatusMessageLog::MakeFileName(uint32_t counter)
{
    return StringPrintf("kav%04u.log", counter);
}

bool CStatusMessageLog::IsErrorLine(const std::string& text)
{
    std::string lower(text.size(), ' ');
    std::transform(text.begin(), text.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "No errors detected in ..." ends each chain of a frame: a report that all went well.
    if (lower.rfind("no error", 0) == 0) return false;
    for (const char* word : {"error", "fail", "exception"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

void CStatusMessageLog::ShowOnStatusBar(const std::string& text) const
{
    if (m_statusBar) m_statusBar(text);
}

void CStatusMessageLog::ShowFailure(const std::string& text)
{
    if (m_outage) return;
    m_outage = true;
    // Not into the log that failed: on the status bar, and where a station without a window
    // (a service) is heard.
    ShowOnStatusBar(text);
    m_outside(text);
}

void CStatusMessageLog::ShowResumed(int lostLines)
{
    std::string text = "The status log " + m_fileName + " is written again";
    if (lostLines > 0)
        text += "; " + std::to_string(lostLines) + (lostLines == 1 ? " line" : " lines") + " could not be written";
    text += ".";
    ShowOnStatusBar(text);
    m_outside(text);
}

bool CStatusMessageLog::Open(uint16_t scanNumber)
{
    std::lock_guard lock(m_mutex);
    SyncLocked();
    m_file.Abort();
    // A file asked for anew reports its own failure, whatever happened to the one before.
    m_outage = false;
    m_lostLines = 0;
    return OpenNextNumber(scanNumber);
}

bool CStatusMessageLog::OpenNextNumber(uint16_t scanNumber)
{
    uint32_t counter = static_cast<uint32_t>(GetMigratedProfileInt(kLogSection, kEntry, 0));
    counter = (counter + 1u) % 10000u;
    WriteMachineProfileInt(kLogSection, kEntry, static_cast<int>(counter));
    m_fileName = m_folder() + MakeFileName(counter);
    m_identity = {};
    m_openingScanNumber = scanNumber;
    return CreateRememberedFile();
}

bool CStatusMessageLog::CreateRememberedFile()
{
    CFileException error;
    // A log folder that is not there yet is made (as the station's other folders are); one that
    // cannot be made fails the open below, which says why.
    const size_t slash = m_fileName.find_last_of('/');
    if (slash != std::string::npos && slash > 0) (void)MakeDirectories(m_fileName.substr(0, slash));
    // A new, empty log of its own takes the name (whatever was there is replaced, a link too, never
    // followed); the lines are then appended to it.
    bool made = m_file.OpenTemporaryFor(m_fileName, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error);
    if (made) {
        try {
            m_file.CommitTemporary();
        } catch (const CFileException& e) {
            error = e;
            m_file.Abort();
            made = false;
        }
    }
    if (!made) {
        m_createFailed = true;
        ShowFailure("Error opening log file " + m_fileName + ". " + GetFileExceptionText(error.m_cause));
        return false;
    }
    m_createFailed = false;
    m_identity = m_file.GetIdentity();
    m_held = CHeldFile("status log", m_fileName);
    m_openingTime = static_cast<int64_t>(m_clock());
    return true;
}

bool CStatusMessageLog::ReopenRememberedFile()
{
    CFileException error;
    // The log this station made, and only it: a link or another file put at its name since is
    // not written into (the next number is taken then).
    if (!m_fileName.empty() && !m_identity.IsKnown()) {
        error = CFileException(kFileNotFound, ENOENT, m_fileName);
    } else if (!m_fileName.empty() &&
               m_file.OpenIdentified(m_fileName, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary,
                                     m_identity, &error)) {
        try {
            m_file.SeekToEnd();
            return true;
        } catch (const CFileException& e) {
            error = e;
            m_file.Abort();
        }
    } else if (m_fileName.empty()) {
        error = CFileException(kFileBadPath, 0, m_fileName);
    }
    const std::string text = "Error opening log file " + m_fileName + ". " + GetFileExceptionText(error.m_cause);
    if (error.m_cause == kFileReplaced || error.m_cause == kFileRemoved) {
        // Said even in an outage already said: the log leaves this file for the next number.
        m_outage = true;
        ShowOnStatusBar(text);
        m_outside(text);
        return false;
    }
    ShowFailure(text);
    return false;
}

bool CStatusMessageLog::WriteLine(const std::string& line)
{
    uint64_t before = 0;
    try {
        before = m_file.GetPosition();
        m_file.Write(line.data(), static_cast<unsigned>(line.size()));
        return true;
    } catch (const CFileException& e) {
        // Take back a partial line so that the next one starts on a line of its own.
        try {
            m_file.SetLength(before);
        } catch (const CFileException&) {
            // The write error is reported below; cutting back the partial line is only a best effort.
        }
        m_file.Abort();
        ShowFailure("Error writing log file " + m_fileName + ". " + GetFileExceptionText(e.m_cause));
        return false;
    }
}

void CStatusMessageLog::Write(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    // A station run as a service keeps its log in the journal too (the journal stamps it).
    WriteToJournal(text);
    if (m_syncFailure) {
        ShowFailure("Error writing log file " + m_fileName + ". " + GetFileExceptionText(m_syncFailure));
        m_syncFailure = 0;
    }
    if (!m_file.IsOpen()) {
        if (!m_outage) ShowOnStatusBar("Log file not open!");
        if (!ReopenRememberedFile()) {
            // A file that was never created is tried again under the same number; a new
            // number is taken only when the file we had has gone.
            if (m_createFailed) {
                CreateRememberedFile();
            } else {
                OpenNextNumber(m_openingScanNumber);
            }
        }
        if (!m_file.IsOpen()) {
            m_outage = true;
            ++m_lostLines;
            return;
        }
    }

    const std::time_t now = m_clock();
    if (m_lostLines > 0) {
        const std::string note = std::to_string(m_lostLines) + (m_lostLines == 1 ? " line" : " lines") +
                                 " could not be written to the status log.";
        if (!WriteLine(StampedLine(now, note))) {
            ++m_lostLines;
            return;
        }
    }
    if (!WriteLine(StampedLine(now, text))) {
        ++m_lostLines;
        return;
    }
    if (m_outage) ShowResumed(m_lostLines);
    m_outage = false;
    m_lostLines = 0;
    // The syncing thread is woken only when it must act sooner than it would: while lines come
    // it wakes by itself at each interval's end, and it sleeps without a time only once an
    // interval passed with nothing to sync; the lines of a frame come several a millisecond.
    bool wake = m_syncerIdle && !m_unsynced;
    m_unsynced = true;
    // A station that logs an error every frame would otherwise wait for the disk every frame.
    if (IsErrorLine(text) && !m_syncSoon) {
        m_syncSoon = true;
        wake = true;
    }
    if (!m_syncer.joinable()) m_syncer = std::thread([this] { SyncLoop(); });
    if (wake) m_wake.notify_all();
}

void CStatusMessageLog::Sync()
{
    std::lock_guard lock(m_mutex);
    SyncLocked();
}

void CStatusMessageLog::SyncLocked()
{
    if (!m_unsynced) return;
    m_unsynced = false;
    m_syncSoon = false;
    m_lastSync = std::chrono::steady_clock::now();
    if (!m_file.IsOpen()) return;
    try {
        m_file.Flush();
    } catch (const CFileException& e) {
        m_syncFailure = e.m_cause;
    }
}

// Syncs lines written at most once per interval, through a descriptor of its own and without
// holding the log meanwhile, so that a line written during a sync does not wait for it.
void CStatusMessageLog::SyncLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto due = m_lastSync + kSyncInterval;
        const bool early = std::chrono::steady_clock::now() < due;
        if (!m_unsynced && !early) {
            // Nothing came for a whole interval: the next line wakes the thread.
            m_syncerIdle = true;
            m_wake.wait(lock);
            m_syncerIdle = false;
            ++m_syncerWakes;
            continue;
        }
        if (!m_syncSoon && early) {
            // Lines of this interval are synced at its end without a wake-up of their own.
            m_wake.wait_until(lock, due);
            ++m_syncerWakes;
            continue;
        }
        if (!m_unsynced) {
            m_syncSoon = false;
            continue;
        }
        m_unsynced = false;
        m_syncSoon = false;
        m_lastSync = std::chrono::steady_clock::now();
        const std::string path = m_fileName;
        const SFileIdentity identity = m_identity;
        lock.unlock();
        // Only the log this run writes: whatever was put at its name is neither followed nor
        // waited for.
        const int failure = m_diskSync ? m_diskSync(path) : SyncNamedFile(path, identity);
        lock.lock();
        if (failure) m_syncFailure = FileExceptionCauseFromErrno(failure);
    }
}
