#pragma once
// A binary file opened by path, with the class library's open flags and file exceptions:
// Read returns how many bytes came (fewer at the end of the file); every other failure throws
// CFileException with a cause code (platform/status_reporting.h) and the system's errno.
// A regular file keeps its position itself: seeks and position queries cost no system call,
// reads go to the kept position, and the kernel's offset follows before a write.

#include "platform/file_writer.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

class CFileException : public std::exception {
public:
    CFileException() = default;
    CFileException(unsigned cause, int osError, std::string fileName);

    // The cause's sentence ("The disk is full.").
    std::string GetErrorText() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    unsigned m_cause = 0;   // FileExceptionCause
    int m_osError = 0;      // errno
    std::string m_fileName;
    // A sharing violation: who holds the file that was opened, when this user can see it
    // ("sorvane (process 1234)"); empty when not known.
    std::string m_heldBy;

private:
    std::string m_what;
};

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // A link at the path is not followed (the open fails): for reopening a file the program
        // made itself, where a link can only have been planted since.
        modeNoFollow = 0x10000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the path (modeCreate creates or empties it, unless modeNoTruncate keeps what is
    // there). A writer that denies writing to others (shareDenyWrite, shareDenyRead) fails with
    // kFileSharingViolation while another such writer has the file open; shareExclusive fails
    // while anyone has it open and, while it holds the file, every other open fails. Readers
    // are refused only by an exclusive holder. Text flags have no effect. On failure returns
    // false and fills error when given.
    [[nodiscard]] virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    // Opens a new temporary file of its own beside the path, through the one writer
    // (platform/file_writer.h), with the flags' access and sharing (modeCreate implied): the
    // file object names the temporary file until CommitTemporary renames it over the path.
    // Nothing at the temporary name is followed or opened; a folder or special file at the path
    // is refused. On failure returns false and fills error (naming the path) when given.
    [[nodiscard]] bool OpenTemporaryFor(const std::string& path, unsigned flags, CFileException* error = nullptr);
    // Opens the path again as the identified file (GetIdentity of the file that made it), and
    // only as it: a link at the path is not followed and another file there is not opened. Then
    // fails with kFileReplaced (nothing is written into what stands there now, nothing emptied);
    // modeCreate does not make the file again, and empties it (unless modeNoTruncate) once it
    // is known to be the file. Sharing as Open. On failure returns false and fills error.
    [[nodiscard]] bool OpenIdentified(const std::string& path, unsigned flags, const SFileIdentity& identity,
                                      CFileException* error = nullptr);
    // OpenIdentified with the identity of the file this process last put in place at the path
    // through the writer (IdentityOfMadeFile): a file this process did not make is not opened.
    [[nodiscard]] bool OpenMade(const std::string& path, unsigned flags, CFileException* error = nullptr);
    // Opens a file this process did not make, to go on writing it (one kept from an earlier
    // start): nothing is made or emptied (modeCreate is ignored), a link at the path is not
    // followed, and only a regular file with no other name is taken (OpenExistingFile). Else
    // fails with kFileAccessDenied and refusal (when given) says why. Sharing as Open.
    [[nodiscard]] bool OpenExisting(const std::string& path, unsigned flags, EAppendRefusal* refusal,
                                    CFileException* error = nullptr);
    // Who the open file is (device and inode), as taken when it was opened: unknown when it is
    // not open. Kept with a path, it lets the file be opened again as itself (OpenIdentified).
    const SFileIdentity& GetIdentity() const { return m_identity; }
    // The path the temporary file is for; empty when the file is not one.
    const std::string& GetTemporaryTarget() const { return m_target; }
    // Writes the temporary file through to the disk and renames it over its path; the file stays
    // open, at its position, and now names the path (no name is looked up again). Throws on
    // failure (the temporary file is then removed, the file left open for the caller to abort).
    void CommitTemporary();
    // Closes the file; a failure to close (data not written) throws.
    virtual void Close();
    // Closes without reporting anything.
    void Abort() noexcept;
    bool IsOpen() const { return m_fd >= 0; }

    // The path as given to Open, and its last component.
    std::string GetFilePath() const { return m_path; }
    virtual std::string GetFileName() const;

    unsigned Read(void* buffer, unsigned count);
    void Write(const void* buffer, unsigned count);
    uint64_t Seek(int64_t offset, SeekPosition from);
    uint64_t SeekToBegin() { return Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    uint64_t GetPosition() const;
    uint64_t GetLength() const;
    void SetLength(uint64_t length);
    // Writes the file's data through to the disk.
    void Flush();

    // Reads within bytes [start, start + count) of the file are served from the given copy of
    // them (which must stay valid) until ClearReadWindow; seeks and the position are as if read
    // from the file. A reader that took a record in one read lets its parts read it field by
    // field without a system call each.
    void SetReadWindow(uint64_t start, const void* bytes, size_t count) noexcept;
    void ClearReadWindow() noexcept;

    // Writes that follow one another at the kept position are gathered in memory from
    // BeginWriteGather and go to the file in one system call at EndWriteGather (which throws as
    // Write does), or before any other use of the file (a read, a seek from the end, a length
    // change, a flush, a close). A record written field by field costs one write. A gather
    // dropped by DiscardWriteGather (after a failure) leaves the file as it was and the
    // position to be asked of the system again.
    void BeginWriteGather();
    void EndWriteGather();
    void DiscardWriteGather() noexcept;

    // Record locks on a byte range, for files that one station writes while others read them
    // (POSIX locks of the open file description; network file systems honour them and write back
    // and revalidate their caches at them). A writer holds a write lock on the bytes it rewrites,
    // a reader a read lock on the bytes it reads. The lock is tried again every few milliseconds
    // for up to waitMs; false when it could not be had (or the file is not open). Length must
    // be above 0. While this file's range locks are switched off every lock is granted at once.
    bool LockRange(uint64_t start, uint64_t length, bool write, int waitMs);
    void UnlockRange(uint64_t start, uint64_t length) noexcept;
    // On by default; a test switches a writer's off to show what readers see without them.
    void SetRangeLocksEnabled(bool enabled) { m_rangeLocks = enabled; }

    // Whether a writer that denies writing to others (or an exclusive holder) has the path open
    // now, in this process or another: such a writer holds its lock for as long as it lives, and
    // the system drops it when the process dies. Asked without taking any lock and through a
    // read-only descriptor, so the question never stands in a writer's way; Unknown when the
    // path cannot be looked at (no permission, not a regular file).
    enum class EWriter { None, Alive, Unknown };
    static EWriter FindWriter(const std::string& path);

private:
    [[noreturn]] void Throw(int error) const;
    void Forget() const noexcept;
    // Moves the kernel's offset to the kept position (before a write or a relative seek).
    void MoveKernelOffset();
    // Writes at the kept position (or the kernel's offset), without gathering.
    void WriteThrough(const void* buffer, unsigned count);
    // Writes what is gathered (the gather goes on).
    void WriteGathered();

    static constexpr int64_t kUnknownOffset = -1;
    [[nodiscard]] bool Adopt(int fd, const std::string& path, unsigned flags, bool regular, CFileException* error);

    int m_fd = -1;
    std::string m_path;
    SFileIdentity m_identity;
    // While the file is a temporary one: the path it is renamed over at the commit.
    std::string m_target;
    // The temporary file's open keeps others from writing: its commit gives way to a writer of
    // the target.
    bool m_keepsOthersFromWriting = false;
    bool m_regular = false;
    // The position, and the kernel's offset, where known (regular files); -1 otherwise.
    mutable int64_t m_position = kUnknownOffset;
    mutable int64_t m_kernelOffset = kUnknownOffset;
    const char* m_window = nullptr;
    uint64_t m_windowStart = 0;
    size_t m_windowCount = 0;
    bool m_gathering = false;
    uint64_t m_gatherStart = 0;
    std::string m_gathered;
    bool m_rangeLocks = true;
};

// Serves reads from a copy of some of a file's bytes for its lifetime (CFile::SetReadWindow).
class CFileReadWindow {
public:
    CFileReadWindow(CFile& file, uint64_t start, const void* bytes, size_t count) : m_file(file)
    {
        m_file.SetReadWindow(start, bytes, count);
    }
    ~CFileReadWindow() { m_file.ClearReadWindow(); }
    CFileReadWindow(const CFileReadWindow&) = delete;
    CFileReadWindow& operator=(const CFileReadWindow&) = delete;

private:
    CFile& m_file;
};

// Holds a range lock of a file for its lifetime.
class CFileRangeLock {
public:
    CFileRangeLock(CFile& file, uint64_t start, uint64_t length, bool write, int waitMs)
        : m_file(file), m_start(start), m_length(length), m_held(file.LockRange(start, length, write, waitMs))
    {
    }
    ~CFileRangeLock()
    {
        if (m_held) m_file.UnlockRange(m_start, m_length);
    }
    CFileRangeLock(const CFileRangeLock&) = delete;
    CFileRangeLock& operator=(const CFileRangeLock&) = delete;
    bool IsHeld() const { return m_held; }

private:
    CFile& m_file;
    uint64_t m_start;
    uint64_t m_length;
    bool m_held;
};
