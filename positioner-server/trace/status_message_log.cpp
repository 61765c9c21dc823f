#include "positioner-server/trace/status_message_log.h"

#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "positioner-server/serial/tovadrex_folders.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovadrex {

namespace {
std::string FormatLocal(std::time_t t, const char* format)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}
} // namespace

CStatusMessageLog::CStatusMessageLog(std::string folder, Clock clock, FailureReporting reportFailures)
    : m_folder(folder.empty() ? TovadrexStateFolder() : std::move(folder)), m_clock(std::move(clock)),
      m_reportFailures(std::move(reportFailures))
{
}

CStatusMessageLog::~CStatusMessageLog()
{
    Close();
}

void CStatusMessageLog::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool CStatusMessageLog::Open()
{
    Close();
    const std::time_t now = Now();
    m_path = m_folder + "/p" + FormatLocal(now, "%m%d%y") + ".log";
    int error = 0;
    if (!MakeDirectories(m_folder)) error = errno ? errno : ENOENT;
    // The day's log kept from an earlier start is gone on with only when it is a regular file with
    // no other name (a link is not followed); otherwise the next name is taken, and said.
    const std::string first = m_path;
    EAppendRefusal refused = EAppendRefusal::None;
    for (int n = 2; !error && m_fd < 0 && n <= 100; ++n) {
        EAppendRefusal refusal = EAppendRefusal::None;
        m_fd = OpenForAppending(m_path, 0644, refusal);
        if (m_fd >= 0) break;
        if (refusal == EAppendRefusal::None) {
            error = errno;
            break;
        }
        if (refused == EAppendRefusal::None) refused = refusal;
        m_path = m_folder + "/p" + FormatLocal(now, "%m%d%y") + "-" + std::to_string(n) + ".log";
    }
    if (m_fd >= 0) {
        m_identity = GetFileIdentity(m_fd);
        m_openingTime = now;
        if (refused != EAppendRefusal::None && (!m_reportFailures || m_reportFailures()))
            ShowMessage("The log file " + first + " is not the server's (" + DescribeAppendRefusal(refused) +
                        "): the log goes to " + m_path + ".");
        return true;
    }
    if (!error) error = EACCES;
    if (!m_reportFailures || m_reportFailures())
        ShowMessage("Error opening log file " + m_path + ". " +
                    GetFileExceptionText(FileExceptionCauseFromErrno(error)));
    return false;
}

void CStatusMessageLog::Write(const std::string& message)
{
    if (m_fd < 0) {
        // The log opened before, and only it: a link or another file put at its name since is
        // not written into (a new one is opened then).
        if (!m_path.empty()) m_fd = ReopenIdentifiedFile(m_path, O_WRONLY | O_APPEND, m_identity);
        if (m_fd < 0) Open();
    }
    if (m_fd < 0) return;
    const std::string line = FormatLocal(Now(), "%m/%d/%y %H:%M:%S, ") + message + "\r\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // a full disk loses this line, not the file
        done += static_cast<std::size_t>(n);
    }
}

} // namespace tovadrex
