/*
 * Finds what a path names by opening it without blocking and asking the descriptor, so the check
 * and the later read concern the same file. GetFileKind is that open followed by a close, and
 * GetFileKindWithin runs such a look on a detached thread with a time limit. GetFileKindBounded
 * picks between them by asking the shares whether the path may hang, and CheckRegularFile turns
 * the outcome into a refusal text.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

EFileKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) return EFileKind::Regular;
    if (S_ISDIR(mode)) return EFileKind::Folder;
    if (S_ISFIFO(mode)) return EFileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return EFileKind::Device;
    if (S_ISSOCK(mode)) return EFileKind::Socket;
    return EFileKind::Other;
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, mode_t mode, EFileKind* kind)
{
    // Stays Missing for open errors not sorted out below, such as EACCES; WhyNotARegularFile then
    // gives no text.
    if (kind) *kind = EFileKind::Missing;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // Saved because the stat below may overwrite errno, which the caller is promised from the
        // open.
        const int error = errno;
        // A FIFO opened for writing without a reader, a socket: refused before any block.
        if (error == ENXIO || error == ENODEV || error == EOPNOTSUPP) {
            struct stat st {};
            if (kind && ::stat(path.c_str(), &st) == 0) *kind = KindOfMode(st.st_mode);
        } else if (error == EISDIR && kind) {
            *kind = EFileKind::Folder;
        }
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    const EFileKind found = KindOfMode(st.st_mode);
    if (kind) *kind = found;
    if (found != EFileKind::Regular) {
        ::close(fd);
        errno = found == EFileKind::Folder ? EISDIR : ENODEV;
        return -1;
    }
    // A caller that asked for O_NONBLOCK itself keeps it.
    if (!(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

EFileKind GetFileKind(const std::string& path)
{
    EFileKind kind = EFileKind::Missing;
    const int fd = OpenRegularFile(path, O_RDONLY, 0, &kind);
    if (fd >= 0) ::close(fd);
    return kind;
}

EFileKind GetFileKindWithin(const std::string& path, int timeoutMs, std::function<EFileKind(const std::string&)> look)
{
    struct SAnswer {
        std::mutex mutex;
        std::condition_variable came;
        bool done = false;
        EFileKind kind = EFileKind::Missing;
    };
    // Shared by caller and worker: after a timeout the caller returns while the worker may still
    // write its answer, so whichever finishes last frees it.
    auto answer = std::make_shared<SAnswer>();
    std::thread([answer, path, look = std::move(look)] {
        // Runs before the lock is taken; held during a hanging look, the mutex would keep wait_for
        // from returning at its timeout.
        const EFileKind kind = look(path);
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->kind = kind;
        answer->done = true;
        answer->came.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(answer->mutex);
    // Testing done covers both a spurious wake-up and an answer that came before the wait began.
    if (!answer->came.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answer->done; }))
        return EFileKind::NoAnswer;
    return answer->kind;
}

const char* DescribeFileKind(EFileKind kind)
{
    switch (kind) {
    case EFileKind::Regular: return "a regular file";
    case EFileKind::Missing: return "nothing";
    case EFileKind::Folder: return "a folder";
    case EFileKind::Fifo: return "a FIFO";
    case EFileKind::Device: return "a device";
    case EFileKind::Socket: return "a socket";
    case EFileKind::NoAnswer: return "not answering";
    case EFileKind::Other: break;
    }
    return "not a file";
}

EFileKind GetFileKindBounded(const std::string& path, const SNetworkShares& shares)
{
    if (!shares.MayHang(path)) return GetFileKind(path);
    return GetFileKindWithin(path, shares.answerMs, shares.look ? shares.look : GetFileKind);
}

std::string WhyNotARegularFile(const std::string& path, EFileKind kind, int answerMs)
{
    if (kind == EFileKind::NoAnswer) {
        std::ostringstream seconds;
        // Dividing by a double keeps fractions and the stream drops trailing zeros: 5000 gives
        // "5", 1500 gives "1.5".
        seconds << answerMs / 1000.0;
        return path + " did not answer within " + seconds.str() + " s (a network share that does not respond).";
    }
    if (kind == EFileKind::Regular || kind == EFileKind::Missing) return {};
    return path + " is not a regular file (it is " + DescribeFileKind(kind) + ").";
}

std::string CheckRegularFile(const std::string& path, const SNetworkShares& shares)
{
    return WhyNotARegularFile(path, GetFileKindBounded(path, shares), shares.answerMs);
}
