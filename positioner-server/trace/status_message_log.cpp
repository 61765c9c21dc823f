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
    if (!error) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) error = errno;
    }
    if (m_fd >= 0) {
        m_openingTime = now;
        return true;
    }
    if (!m_reportFailures || m_reportFailures())
        ShowMessage("Error opening log file " + m_path + ". " +
                    GetFileExceptionText(FileExceptionCauseFromErrno(error)));
    return false;
}

void CStatusMessageLog::Write(const std::string& message)
{
    if (m_fd < 0) {
        if (!m_path.empty()) m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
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
