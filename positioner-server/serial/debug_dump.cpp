/*
 * Appends time-stamped lines to a trace file and swaps the file for a fresh one when it reaches a
 * size limit. Write formats its arguments and passes them to WriteText, which writes, flushes and
 * counts the bytes in m_size, then rolls over if the limit is met. The public methods that touch
 * the file take m_mutex; the ones ending in Locked expect it held, because the mutex is not
 * recursive and one thread must not lock it twice.
 */
#include "positioner-server/serial/debug_dump.h"

#include "platform/atomic_file.h"
#include "platform/file_writer.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::tm LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string TimeText(const std::tm& tm)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d  %d::%d::%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

const std::string kDashes(102, '-');

} // namespace

CDebugDump::~CDebugDump()
{
    Close();
}

bool CDebugDump::Open(const std::string& folder, const std::string& stem, const std::string& prefix)
{
    std::lock_guard lock(m_mutex);
    if (m_file) return true;
    if (!MakeDirectories(folder)) return false;
    const std::tm tm = LocalNow();
    char name[64];
    std::snprintf(name, sizeof name, "%d%d%d_%d_%d_%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    // The numbers are not padded: a file opened at 04:05:06 has a name ending in _4_5_6.dmp.
    m_path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + stem + name + ".dmp";
    m_prefix = prefix;
    return OpenFileLocked();
}

bool CDebugDump::OpenFileLocked()
{
    // Not through a link, nor into a file with other names (OpenForAppending); a stream over it.
    EAppendRefusal refusal = EAppendRefusal::None;
    const int fd = OpenForAppending(m_path, 0666, refusal);
    if (fd < 0) return false;
    m_file = ::fdopen(fd, "a");
    if (!m_file) {
        ::close(fd);
        return false;
    }
    m_size = static_cast<std::uint64_t>(std::ftell(m_file));
    // One byte more than gethostname may fill, so a cut-off name still ends in a zero.
    char host[17] = {};
    ::gethostname(host, sizeof host - 1);
    m_size += static_cast<std::uint64_t>(std::fprintf(m_file, "Starting log on computer: %s at %s\n%s\n\n", host,
                                                      TimeText(LocalNow()).c_str(), kDashes.c_str()));
    std::fflush(m_file);
    return true;
}

void CDebugDump::RollOverLocked()
{
    std::fclose(m_file);
    // Null until the reopening succeeds: if that fails, WriteText finds no file and drops its
    // lines instead of using a closed stream.
    m_file = nullptr;
    std::error_code ec;
    std::filesystem::rename(m_path, m_path + ".old", ec);
    OpenFileLocked();
}

bool CDebugDump::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

std::string CDebugDump::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void CDebugDump::SetRolloverBytes(std::uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_rolloverBytes = bytes;
}

void CDebugDump::Write(const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 8191 characters and a closing zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    WriteText(text);
}

void CDebugDump::WriteText(const std::string& text)
{
    std::lock_guard lock(m_mutex); // whole lines, even from two threads at once
    if (!m_file) return;
    const int written = std::fprintf(m_file, "[%ld] %s     %s     %s\n", static_cast<long>(::syscall(SYS_gettid)),
                                     m_prefix.c_str(), TimeText(LocalNow()).c_str(), text.c_str());
    std::fflush(m_file);
    // fprintf returns a negative number on failure, which would become a huge size in the unsigned
    // cast.
    if (written > 0) m_size += static_cast<std::uint64_t>(written);
    if (m_size >= m_rolloverBytes) RollOverLocked();
}

void CDebugDump::Close()
{
    std::lock_guard lock(m_mutex);
    if (!m_file) return;
    std::fprintf(m_file, "\nLogging Ended :  at %s\n%s\n", TimeText(LocalNow()).c_str(), kDashes.c_str());
    std::fclose(m_file);
    m_file = nullptr;
}

CDebugDump& DebugDump()
{
    // Built once, on the first call, even if two threads make it together; its destructor writes
    // the closing lines at program exit.
    static CDebugDump dump;
    return dump;
}

std::string HexBytes(const void* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out.push_back(' ');
        // 0x3A gives 3 from the high four bits, then A from the low four.
        out.push_back(kDigits[p[i] >> 4]);
        out.push_back(kDigits[p[i] & 0xF]);
    }
    return out;
}
