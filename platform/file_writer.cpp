#include "platform/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSuffix[] = ".creating";
constexpr size_t kSuffixLength = sizeof kSuffix - 1;
// Attempts at a free name before giving up (each a new random part).
constexpr int kNameAttempts = 100;

std::string RandomPart()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[10] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::string part;
    for (unsigned char b : bytes) part += kAlphabet[b % (sizeof kAlphabet - 1)];
    return part;
}

size_t NameStart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

bool IsTemporaryFilePath(const std::string& path)
{
    const size_t nameStart = NameStart(path);
    return path.size() > nameStart + 1 + kSuffixLength && path[nameStart] == '.' &&
           path.compare(path.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

int CreateTemporaryFor(const std::string& path, bool readToo, mode_t mode, std::string& temporary,
                       const TemporaryNameSource& names)
{
    // What is at the path now: a file of its own kind may be replaced, a link is replaced (not
    // followed); a folder or a special file is not put aside for a file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    const std::string folder = path.substr(0, NameStart(path));
    const int flags = (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = folder + "." + (names ? names() : RandomPart()) + kSuffix;
        const int fd = ::open(candidate.c_str(), flags, mode);
        if (fd >= 0) {
            temporary = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool CommitTemporary(int fd, const std::string& temporary, const std::string& path, bool syncFolder)
{
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return RenameTemporary(temporary, path, syncFolder);
}

bool RenameTemporary(const std::string& temporary, const std::string& path, bool syncFolder)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    if (syncFolder) {
        const size_t nameStart = NameStart(path);
        const std::string folder = nameStart == 0 ? "." : (nameStart == 1 ? "/" : path.substr(0, nameStart - 1));
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
