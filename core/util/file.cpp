#include "core/util/file.h"

#include "platform/file_holders.h"
#include "platform/file_writer.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

CFileException::CFileException(unsigned cause, int osError, std::string fileName)
    : m_cause(cause), m_osError(osError), m_fileName(std::move(fileName))
{
    m_what = GetErrorText();
    if (!m_fileName.empty()) m_what += " (" + m_fileName + ")";
}

std::string CFileException::GetErrorText() const { return GetFileExceptionText(m_cause); }

CFile::~CFile() { Abort(); }

namespace {

// Sharing, with locks of the open file description (so they hold between file objects of one
// process too), on two bytes far past any data: every open that reads holds a shared lock on
// the presence byte; a writer that denies writing to others holds the write byte, so a second
// such writer fails with a sharing violation while readers are not hindered; an exclusive open
// locks the whole file, so it fails while anyone has the file open and refuses everyone while
// it holds it.
constexpr off_t kWriterByte = kWriterLockByte;
constexpr off_t kPresenceByte = kWriterByte + 1;

bool Lock(int fd, short type, off_t start, off_t length)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool TakeShareLocks(int fd, unsigned flags)
{
    const unsigned share = flags & 0x70u;
    const unsigned access = flags & 3u;
    const bool reads = access != CFile::modeWrite;
    const bool writes = access != CFile::modeRead;
    if (share == CFile::shareExclusive) return Lock(fd, writes ? F_WRLCK : F_RDLCK, 0, 0);
    if (reads && !Lock(fd, F_RDLCK, kPresenceByte, 1)) return false;
    if (writes && (share == CFile::shareDenyWrite || share == CFile::shareDenyRead))
        return Lock(fd, F_WRLCK, kWriterByte, 1);
    return true;
}

// Whether another open that writes and keeps others from writing (a station writing its
// results) holds the file at path: renaming a new file over it would leave that writer writing
// into a file nobody can see any more. A link at path is nobody's file: it is replaced.
bool HeldByAWriter(const std::string& path)
{
    const int fd = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0;
    ::close(fd);
    // Readers hold read locks only: a write lock anywhere is a writer's or an exclusive open's.
    return asked && probe.l_type != F_UNLCK;
}

// Whether an open with the flags keeps others from writing, as the file it replaces may.
bool KeepsOthersFromWriting(unsigned flags)
{
    const unsigned share = flags & 0x70u;
    return (flags & 3u) != CFile::modeRead &&
           (share == CFile::shareExclusive || share == CFile::shareDenyWrite || share == CFile::shareDenyRead);
}

// The open(2) access mode of a file object's mode flags.
int AccessFlags(unsigned flags)
{
    switch (flags & 3u) {
    case CFile::modeWrite: return O_WRONLY;
    case CFile::modeReadWrite: return O_RDWR;
    default: return O_RDONLY;
    }
}

} // namespace

CFile::EWriter CFile::FindWriter(const std::string& path)
{
    EFileKind kind = EFileKind::Missing;
    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC, 0, &kind);
    if (fd < 0) return kind == EFileKind::Missing && errno == ENOENT ? EWriter::None : EWriter::Unknown;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kWriterByte;
    probe.l_len = 1;
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0;
    ::close(fd);
    if (!asked) return EWriter::Unknown;
    // Readers hold only the presence byte: any lock on the writer byte is a writer's.
    return probe.l_type == F_UNLCK ? EWriter::None : EWriter::Alive;
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    Abort();
    int oflags = O_CLOEXEC | AccessFlags(flags);
    // The file is emptied only once its lock is held, so a refused open changes nothing.
    const bool truncate = (flags & modeCreate) && !(flags & modeNoTruncate);
    if (flags & modeCreate) oflags |= O_CREAT;
    if (flags & modeNoFollow) oflags |= O_NOFOLLOW;
    // Only a regular file: a FIFO would block the open, a device never ends.
    EFileKind kind = EFileKind::Missing;
    int fd = OpenRegularFile(path, oflags, 0666, &kind);
    if (fd < 0) {
        int e = errno;
        const bool special = kind != EFileKind::Missing && kind != EFileKind::Regular;
        // A file to be made that is "not found" lacks its folder: the path is what is wrong.
        const unsigned cause = special                                ? kFileAccessDenied
                               : e == ENOENT && (flags & modeCreate) ? kFileBadPath
                                                                      : FileExceptionCauseFromErrno(e);
        if (error) *error = CFileException(cause, e, path);
        return false;
    }
    return Adopt(fd, path, truncate ? flags : flags | modeNoTruncate, kind == EFileKind::Regular, error);
}

bool CFile::OpenIdentified(const std::string& path, unsigned flags, const SFileIdentity& identity, CFileException* error)
{
    Abort();
    const int oflags = AccessFlags(flags);
    const int fd = ReopenIdentifiedFile(path, oflags, identity);
    if (fd < 0) {
        const int e = errno;
        if (error) *error = CFileException(FileExceptionCauseFromErrno(e), e, path);
        return false;
    }
    return Adopt(fd, path, flags, true, error);
}

bool CFile::OpenMade(const std::string& path, unsigned flags, CFileException* error)
{
    return OpenIdentified(path, flags, IdentityOfMadeFile(path), error);
}

bool CFile::OpenExisting(const std::string& path, unsigned flags, EAppendRefusal* refusal, CFileException* error)
{
    Abort();
    const int oflags = AccessFlags(flags);
    EAppendRefusal why = EAppendRefusal::None;
    const int fd = OpenExistingFile(path, oflags, why);
    if (refusal) *refusal = why;
    if (fd < 0) {
        const int e = errno;
        if (error) *error = CFileException(why != EAppendRefusal::None ? kFileAccessDenied : FileExceptionCauseFromErrno(e), e, path);
        return false;
    }
    return Adopt(fd, path, flags | modeNoTruncate, true, error);
}

// Takes the opened descriptor as the file's: its sharing locks first (the open is refused, the
// descriptor closed, when another holds the file), then the emptying a create asks for.
bool CFile::Adopt(int fd, const std::string& path, unsigned flags, bool regular, CFileException* error)
{
    if (!TakeShareLocks(fd, flags)) {
        const int e = errno;
        ::close(fd);
        if (error) {
            *error = CFileException(kFileSharingViolation, e, path);
            error->m_heldBy = DescribeFileHolders(FindFileHolders(path));
        }
        return false;
    }
    if ((flags & modeCreate) && !(flags & modeNoTruncate) && ::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        if (error) *error = CFileException(FileExceptionCauseFromErrno(e), e, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_identity = GetFileIdentity(fd);
    m_regular = regular;
    m_position = m_kernelOffset = m_regular ? 0 : kUnknownOffset;
    return true;
}

bool CFile::OpenTemporaryFor(const std::string& path, unsigned flags, CFileException* error)
{
    Abort();
    if (KeepsOthersFromWriting(flags) && HeldByAWriter(path)) {
        if (error) {
            *error = CFileException(kFileSharingViolation, EAGAIN, path);
            error->m_heldBy = DescribeFileHolders(FindFileHolders(path));
        }
        return false;
    }
    std::string temporary;
    const int fd = ::CreateTemporaryFor(path, (flags & 3u) != modeWrite, 0666, temporary);
    if (fd < 0) {
        const int e = errno;
        const bool special = e == EISDIR || e == ENODEV;
        if (error) *error = CFileException(special ? kFileAccessDenied : FileExceptionCauseFromErrno(e), e, path);
        return false;
    }
    if (!TakeShareLocks(fd, flags)) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        if (error) *error = CFileException(kFileSharingViolation, e, path);
        return false;
    }
    m_fd = fd;
    m_path = temporary;
    m_identity = GetFileIdentity(fd);
    m_target = path;
    m_keepsOthersFromWriting = KeepsOthersFromWriting(flags);
    m_regular = true;
    m_position = m_kernelOffset = 0;
    return true;
}

void CFile::CommitTemporary()
{
    if (m_fd < 0) Throw(EBADF);
    if (m_target.empty()) return;
    try {
        Flush();
    } catch (const CFileException&) {
        RemoveOwnTemporary(m_path, m_identity);
        throw;
    }
    // Another writer may have taken the target since the temporary file was made.
    if (m_keepsOthersFromWriting && HeldByAWriter(m_target)) {
        RemoveOwnTemporary(m_path, m_identity);
        CFileException held(kFileSharingViolation, EAGAIN, m_target);
        held.m_heldBy = DescribeFileHolders(FindFileHolders(m_target));
        throw held;
    }
    // Only this file is renamed into place: a link or file put at its temporary name is not.
    if (!::RenameTemporary(m_path, m_target, m_identity, false)) {
        const int e = errno;
        throw CFileException(FileExceptionCauseFromErrno(e), e, m_target);
    }
    m_path = m_target;
    m_target.clear();
}

void CFile::Close()
{
    if (m_fd < 0) return;
    m_gathering = false;
    WriteGathered();
    int fd = m_fd;
    m_fd = -1;
    m_target.clear();
    m_identity = {};
    Forget();
    ClearReadWindow();
    if (::close(fd) != 0) Throw(errno);
}

void CFile::Abort() noexcept
{
    DiscardWriteGather();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_target.clear();
    m_identity = {};
    Forget();
    ClearReadWindow();
}

void CFile::Forget() const noexcept { m_position = m_kernelOffset = kUnknownOffset; }

void CFile::MoveKernelOffset()
{
    if (m_position == m_kernelOffset) return;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(m_position), SEEK_SET);
    if (pos < 0) {
        const int e = errno;
        Forget();
        Throw(e);
    }
    m_kernelOffset = m_position;
}

void CFile::SetReadWindow(uint64_t start, const void* bytes, size_t count) noexcept
{
    m_window = static_cast<const char*>(bytes);
    m_windowStart = start;
    m_windowCount = count;
}

void CFile::ClearReadWindow() noexcept
{
    m_window = nullptr;
    m_windowCount = 0;
}

std::string CFile::GetFileName() const
{
    size_t slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

void CFile::Throw(int error) const
{
    throw CFileException(FileExceptionCauseFromErrno(error), error, m_path);
}

unsigned CFile::Read(void* buffer, unsigned count)
{
    if (m_fd < 0) Throw(EBADF);
    WriteGathered();
    auto* p = static_cast<char*>(buffer);
    if (m_window && m_position != kUnknownOffset && static_cast<uint64_t>(m_position) >= m_windowStart &&
        static_cast<uint64_t>(m_position) - m_windowStart + count <= m_windowCount) {
        std::memcpy(p, m_window + (static_cast<uint64_t>(m_position) - m_windowStart), count);
        m_position += count;
        return count;
    }
    unsigned done = 0;
    while (done < count) {
        // A regular file is read at the position kept here (the kernel's offset stays put).
        ssize_t n = m_position != kUnknownOffset
                        ? ::pread(m_fd, p + done, count - done, static_cast<off_t>(m_position))
                        : ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Throw(errno);  // the kept position counts what was read
        }
        if (n == 0) break;
        done += static_cast<unsigned>(n);
        if (m_position != kUnknownOffset) m_position += n;
    }
    return done;
}

void CFile::Write(const void* buffer, unsigned count)
{
    if (m_fd < 0) Throw(EBADF);
    if (m_gathering && m_position != kUnknownOffset) {
        if (m_gathered.empty()) m_gatherStart = static_cast<uint64_t>(m_position);
        if (static_cast<uint64_t>(m_position) == m_gatherStart + m_gathered.size()) {
            m_gathered.append(static_cast<const char*>(buffer), count);
            m_position += count;
            return;
        }
        WriteGathered();
    }
    WriteThrough(buffer, count);
}

void CFile::BeginWriteGather()
{
    WriteGathered();
    m_gathering = true;
}

void CFile::EndWriteGather()
{
    m_gathering = false;
    WriteGathered();
}

void CFile::DiscardWriteGather() noexcept
{
    if (!m_gathered.empty()) Forget();
    m_gathered.clear();
    m_gathering = false;
}

void CFile::WriteGathered()
{
    if (m_gathered.empty()) return;
    // Written from where the gather began; the position then is where it was left.
    const int64_t position = m_position;
    std::string bytes;
    bytes.swap(m_gathered);
    m_position = static_cast<int64_t>(m_gatherStart);
    WriteThrough(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (m_position != kUnknownOffset) m_position = position;
    bytes.clear();
    m_gathered.swap(bytes);  // the buffer is kept for the next gather
}

void CFile::WriteThrough(const void* buffer, unsigned count)
{
    if (m_position != kUnknownOffset) MoveKernelOffset();
    const auto* p = static_cast<const char*>(buffer);
    unsigned done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A failed write may have written a part: the kernel's offset says how much.
            const int e = errno;
            Forget();
            Throw(e);
        }
        if (n == 0) {
            Forget();
            Throw(ENOSPC);
        }
        done += static_cast<unsigned>(n);
        if (m_position != kUnknownOffset) m_kernelOffset = m_position += n;
    }
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from)
{
    if (m_fd < 0) Throw(EBADF);
    // A regular file's position is only noted; the kernel's offset follows at the next write.
    if (m_position != kUnknownOffset && from != end) {
        const int64_t target = from == begin ? offset : m_position + offset;
        if (target >= 0) {
            m_position = target;
            return static_cast<uint64_t>(target);
        }
    }
    WriteGathered();
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    if (from == current && m_position != kUnknownOffset) MoveKernelOffset();
    off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0) Throw(errno);
    if (m_regular) m_position = m_kernelOffset = pos;
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetPosition() const
{
    if (m_fd < 0) Throw(EBADF);
    if (m_position != kUnknownOffset) return static_cast<uint64_t>(m_position);
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) Throw(errno);
    if (m_regular) m_position = m_kernelOffset = pos;
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetLength() const
{
    if (m_fd < 0) Throw(EBADF);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) Throw(errno);
    // Gathered bytes count as written.
    return std::max(static_cast<uint64_t>(st.st_size), m_gathered.empty() ? 0 : m_gatherStart + m_gathered.size());
}

void CFile::SetLength(uint64_t length)
{
    if (m_fd < 0) Throw(EBADF);
    WriteGathered();
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) Throw(errno);
}

void CFile::Flush()
{
    if (m_fd < 0) Throw(EBADF);
    WriteGathered();
    if (::fsync(m_fd) != 0 && errno != EINVAL) Throw(errno);
}

bool CFile::LockRange(uint64_t start, uint64_t length, bool write, int waitMs)
{
    if (m_fd < 0 || length == 0) return false;
    if (!m_rangeLocks) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    for (;;) {
        if (Lock(m_fd, write ? F_WRLCK : F_RDLCK, static_cast<off_t>(start), static_cast<off_t>(length))) return true;
        if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CFile::UnlockRange(uint64_t start, uint64_t length) noexcept
{
    if (m_fd < 0 || length == 0 || !m_rangeLocks) return;
    Lock(m_fd, F_UNLCK, static_cast<off_t>(start), static_cast<off_t>(length));
}
