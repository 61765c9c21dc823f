#include "platform/file_writer.h"

#include <cerrno>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The files put in place in this process, by path. Bounded: a station that runs for months
// makes a few files a day; the oldest entries go first when it is full.
constexpr size_t kMadeFilesKept = 4096;

std::mutex& MadeFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::string, SFileIdentity>& MadeFiles()
{
    static std::unordered_map<std::string, SFileIdentity> files;
    return files;
}

void RememberMadeFile(const std::string& path, const SFileIdentity& identity)
{
    static std::deque<std::string> order;
    std::lock_guard lock(MadeFilesMutex());
    auto& files = MadeFiles();
    if (files.insert_or_assign(path, identity).second) order.push_back(path);
    while (order.size() > kMadeFilesKept) {
        files.erase(order.front());
        order.pop_front();
    }
}

size_t NameStart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// A no-follow open of an existing file that failed: a link or a device at the name is a refusal
// of its own (EACCES); any other failure keeps its errno. Returns -1.
int RefusedOpen(EAppendRefusal& refusal)
{
    if (errno == ELOOP) refusal = EAppendRefusal::Link;
    else if (errno == ENXIO) refusal = EAppendRefusal::NotARegularFile;
    else return -1;
    errno = EACCES;
    return -1;
}

// An existing file opened to be written is kept only when it is a regular file with no other
// name; otherwise its descriptor is closed and the refusal said.
bool KeptAsPlainFile(int fd, EAppendRefusal& refusal)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        refusal = S_ISREG(st.st_mode) ? EAppendRefusal::OtherLinks : EAppendRefusal::NotARegularFile;
        errno = EACCES;
        return false;
    }
    return true;
}

std::string CreationRecordOf(ino_t inode) { return std::to_string(static_cast<unsigned long long>(inode)); }

// Marks a temporary file just made as the writer's. Without extended attributes (a file system
// that keeps none) the file is written all the same: only a sweep after a crash leaves it.
void PutCreationRecord(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const std::string record = CreationRecordOf(st.st_ino);
    (void)::fsetxattr(fd, kCreationRecordAttribute, record.data(), record.size(), 0);
}

} // namespace

bool HasCreationRecord(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string expected = CreationRecordOf(st.st_ino);
    char record[32] = {};
    const ssize_t size = ::lgetxattr(path.c_str(), kCreationRecordAttribute, record, sizeof record);
    return size == static_cast<ssize_t>(expected.size()) && expected.compare(0, expected.size(), record, size) == 0;
}

int SyncNamedFile(const std::string& path, const SFileIdentity& identity)
{
    // Looked at first, so that a device put at the name is not even opened.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return kReplacedFileErrno;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP || errno == ENXIO ? kReplacedFileErrno : errno;
    int failure = 0;
    if (::fstat(fd, &st) != 0) {
        failure = errno;
    } else if (!S_ISREG(st.st_mode) ||
               (identity.known && !IsIdentifiedFile(identity, st.st_dev, st.st_ino, FileBirth(fd)))) {
        failure = kReplacedFileErrno;
    } else if (::fsync(fd) != 0 && errno != EINVAL) {
        failure = errno;
    }
    ::close(fd);
    return failure;
}

bool IsTemporaryFilePath(const std::string& path)
{
    const size_t nameStart = NameStart(path);
    constexpr size_t kMarkLength = sizeof kTemporaryMark - 1;
    return path.size() > nameStart + 1 + kMarkLength + kSuffixLength && path[nameStart] == '.' &&
           path.compare(nameStart + 1, kMarkLength, kTemporaryMark) == 0 &&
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
        const std::string candidate = folder + "." + kTemporaryMark + (names ? names() : RandomPart()) + kSuffix;
        const int fd = ::open(candidate.c_str(), flags, mode);
        if (fd >= 0) {
            PutCreationRecord(fd);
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
    const SFileIdentity identity = GetFileIdentity(fd);
    if (!identity.known) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return RenameTemporary(temporary, path, identity, syncFolder);
}

bool RenameTemporary(const std::string& temporary, const std::string& path, const SFileIdentity& identity,
                     bool syncFolder)
{
    // The name must still be the file's own: a link or another file put at it since is not
    // renamed into place, and is not removed either (it is not the writer's).
    if (!NamesFile(temporary, identity)) {
        errno = errno == ENOENT ? kRemovedFileErrno : kReplacedFileErrno;
        return false;
    }
    if (!RenameTemporary(temporary, path, syncFolder)) return false;
    // A swap between the look and the rename has put something else at the path: what was put at
    // the temporary name. Its name is taken away again (a name only: a link's target and another
    // file's content are untouched), so that no planted link is left in the output's place.
    if (!NamesFile(path, identity)) {
        const int seen = errno;
        if (seen == kReplacedFileErrno) ::unlink(path.c_str());
        errno = seen == ENOENT ? kRemovedFileErrno : kReplacedFileErrno;
        return false;
    }
    RememberMadeFile(path, identity);
    return true;
}

SFileIdentity IdentityOfMadeFile(const std::string& path)
{
    std::lock_guard lock(MadeFilesMutex());
    const auto found = MadeFiles().find(path);
    return found == MadeFiles().end() ? SFileIdentity{} : found->second;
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

SFileIdentity GetFileIdentity(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return SFileIdentity{st.st_dev, st.st_ino, true, FileBirth(fd)};
}

namespace {
int64_t BirthOf(int dirfd, const char* path, int flags)
{
    struct statx sx {};
    if (::statx(dirfd, path, flags, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return 0;
    return static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
}
} // namespace

int64_t FileBirth(int fd) { return BirthOf(fd, "", AT_EMPTY_PATH); }

int64_t FileBirth(const std::string& path, bool followLinks)
{
    return BirthOf(AT_FDCWD, path.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

bool IsIdentifiedFile(const SFileIdentity& identity, dev_t device, ino_t inode, int64_t birth)
{
    return identity.known && device == identity.device && inode == identity.inode &&
           (identity.birth == 0 || birth == 0 || birth == identity.birth);
}

bool NamesFile(const std::string& path, const SFileIdentity& identity)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || !IsIdentifiedFile(identity, st.st_dev, st.st_ino, FileBirth(path, false))) {
        errno = kReplacedFileErrno;
        return false;
    }
    return true;
}

int ReopenIdentifiedFile(const std::string& path, int flags, const SFileIdentity& identity)
{
    if (!identity.known) {
        errno = kReplacedFileErrno;
        return -1;
    }
    // O_NONBLOCK: a FIFO put at the name must not hold the open.
    const int open = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(path.c_str(), open);
    if (fd < 0) {
        // A link (ELOOP), or a FIFO without a reader (ENXIO): not the file made.
        if (errno == ELOOP || errno == ENXIO) errno = kReplacedFileErrno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !IsIdentifiedFile(identity, st.st_dev, st.st_ino, FileBirth(fd))) {
        ::close(fd);
        errno = kReplacedFileErrno;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

void RemoveOwnTemporary(const std::string& temporary, const SFileIdentity& identity) noexcept
{
    const int saved = errno;
    if (NamesFile(temporary, identity)) ::unlink(temporary.c_str());
    errno = saved;
}

const char* DescribeAppendRefusal(EAppendRefusal refusal)
{
    switch (refusal) {
    case EAppendRefusal::Link: return "it is a symbolic link";
    case EAppendRefusal::NotARegularFile: return "it is not a regular file";
    case EAppendRefusal::OtherLinks: return "it has other names (hard links)";
    case EAppendRefusal::None: break;
    }
    return "";
}

int OpenForAppending(const std::string& path, mode_t mode, EAppendRefusal& refusal)
{
    return OpenForAppending(path, mode, refusal, false);
}

int OpenForAppending(const std::string& path, mode_t mode, EAppendRefusal& refusal, bool readToo)
{
    refusal = EAppendRefusal::None;
    const int kFlags = (readToo ? O_RDWR : O_WRONLY) | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != EEXIST) return -1;
        fd = ::open(path.c_str(), kFlags);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed between the two opens: made new
            return RefusedOpen(refusal);
        }
        if (!KeptAsPlainFile(fd, refusal)) return -1;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    errno = ENOENT;
    return -1;
}

int OpenExistingFile(const std::string& path, int flags, EAppendRefusal& refusal)
{
    refusal = EAppendRefusal::None;
    // O_NONBLOCK: a FIFO put at the name must not hold the open.
    const int open = (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(path.c_str(), open);
    if (fd < 0) return RefusedOpen(refusal);
    if (!KeptAsPlainFile(fd, refusal)) return -1;
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool WroteIntoOwnTemporary(int fd, const std::string& temporary)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!NamesFile(temporary, SFileIdentity{st.st_dev, st.st_ino, true, FileBirth(fd)})) {
        errno = errno == ENOENT ? kRemovedFileErrno : kReplacedFileErrno;
        return false;
    }
    if (st.st_size == 0) {
        errno = kReplacedFileErrno;
        return false;
    }
    return true;
}
