#include "core/util/status_message_log.h"

#include "core/util/file_locations.h"
#include "platform/journal_stream.h"
#include "platform/settings_store.h"

#include <cstdio>

namespace {
const char kSection[] = "LogFile";
const char kEntry[] = "LogFileNumber";

void ShowOpenError(const std::string& fileName, unsigned cause)
{
    ShowStatusMessage("Error opening log file " + fileName + ". " + GetFileExceptionText(cause), false);
}
} // namespace

CStatusMessageLog::CStatusMessageLog(FolderSource folder, Clock clock)
    : m_folder(std::move(folder)), m_clock(std::move(clock))
{
    if (!m_folder) m_folder = [] { return CFileLocations().GetPath(CFileLocations::kSessionLogAndDiscardFiles); };
    if (!m_clock) m_clock = [] { return std::time(nullptr); };
}

CStatusMessageLog::~CStatusMessageLog() { m_file.Abort(); }

std::string CStatusMessageLog::MakeFileName(uint32_t counter)
{
    char name[32];
    std::snprintf(name, sizeof name, "kav%04u.log", counter);
    return name;
}

bool CStatusMessageLog::Open(uint16_t scanNumber)
{
    std::lock_guard lock(m_mutex);
    m_file.Abort();
    uint32_t counter = static_cast<uint32_t>(GetMigratedProfileInt(kSection, kEntry, 0));
    counter = (counter + 1u) % 10000u;
    WriteMachineProfileInt(kSection, kEntry, static_cast<int>(counter));
    m_fileName = m_folder() + MakeFileName(counter);
    m_openingScanNumber = scanNumber;
    return CreateRememberedFile();
}

bool CStatusMessageLog::CreateRememberedFile()
{
    CFileException error;
    if (!m_file.Open(m_fileName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary,
                     &error)) {
        m_createFailed = true;
        ShowOpenError(m_fileName, error.m_cause);
        return false;
    }
    m_createFailed = false;
    m_openingTime = static_cast<int64_t>(m_clock());
    return true;
}

bool CStatusMessageLog::ReopenRememberedFile()
{
    CFileException error;
    if (!m_fileName.empty() &&
        m_file.Open(m_fileName, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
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
    ShowOpenError(m_fileName, error.m_cause);
    return false;
}

void CStatusMessageLog::Write(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    // A station run as a service keeps its log in the journal too (the journal stamps it).
    WriteToJournal(text);
    if (!m_file.IsOpen()) {
        ShowStatusMessage("Log file not open!", false);
        if (!ReopenRememberedFile()) {
            // A file that was never created is tried again under the same number; a new
            // number is taken only when the file we had has gone.
            if (m_createFailed)
                CreateRememberedFile();
            else
                Open(m_openingScanNumber);
        }
        if (!m_file.IsOpen()) return;
    }

    std::time_t now = m_clock();
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[64];
    size_t n = std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S, ", &local);
    std::string line = std::string(stamp, n) + text + "\r\n";

    uint64_t before = 0;
    try {
        before = m_file.GetPosition();
        m_file.Write(line.data(), static_cast<unsigned>(line.size()));
        m_file.Flush();
    } catch (const CFileException& e) {
        // Take back a partial line so that the next one starts on a line of its own.
        try {
            m_file.SetLength(before);
        } catch (const CFileException&) {
            // The write error is reported below; cutting back the partial line is only a best effort.
        }
        m_file.Abort();
        ShowStatusMessage("Error writing log file " + m_fileName + ". " + GetFileExceptionText(e.m_cause), false);
    }
}
