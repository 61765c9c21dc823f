#pragma once
// The one door through which the program creates or replaces a file. The new content goes to a
// temporary file of the writer's own making in the target's folder: a short hidden name with a
// marked random part (".sv~<random>.creating"), created with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that
// is already at that name (a planted link, another writer's file) is ever opened, and a name
// that is taken is tried again with another. Once whole it is written through to the disk and
// renamed over the target: a link at the target is replaced, never followed, and a crash leaves
// the old file or the new one. A failure removes the temporary file. The name stays short
// whatever the target's name, so every name the file system takes (255 bytes) can be made.
//
// Temporary files outlived by their writer (a kill) keep the ".sv~<...>.creating" form, which the
// next creation in the folder sweeps up (core/util/file_creation.h). A name is anyone's to give:
// the sweep takes only a file that also carries the writer's creation record, an extended
// attribute put on it as it is made and bound to its inode (HasCreationRecord).

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// The byte far past any data that a writer who keeps others from writing locks (an OFD write
// lock), so that a sweep of leftovers can tell a temporary file still being written.
constexpr off_t kWriterLockByte = off_t(1) << 62;

// The mark the writer puts at the start of every temporary name's random part:
// ".sv~<random>.creating". Another program's ".<name>.creating" does not carry it, so the sweep
// of leftovers never takes such a file for one of the writer's.
constexpr char kTemporaryMark[] = "sv~";

// ".sv~<anything>.creating" as its last component: a temporary file of the writer's making.
bool IsTemporaryFilePath(const std::string& path);

// Gives the random part of a candidate temporary name (the writer puts its mark before it); the
// writer's own draws from the system's random source. A test hands one that repeats to see a taken name tried again.
using TemporaryNameSource = std::function<std::string()>;

// Creates a fresh temporary file in the folder of path, for writing (readToo: reading as well)
// with the mode (the umask applies). Refused when path names a folder (EISDIR) or another
// special file, a FIFO, a device or a socket (ENODEV): a file is never put in their place.
// Returns the descriptor (close-on-exec) and its path in temporary; -1 with errno set.
int CreateTemporaryFor(const std::string& path, bool readToo, mode_t mode, std::string& temporary,
                       const TemporaryNameSource& names = {});

// The extended attribute the writer puts on each temporary file it makes: "<inode>" of that file.
// Stored with the file's own metadata, so it outlives a crash of the writer as the file does; a
// file merely given a temporary name, or a copy of one (another inode), has none that fits.
constexpr char kCreationRecordAttribute[] = "user.sorvane.creation";

// Whether the path names a regular file (not through a link) carrying the writer's creation
// record that fits it: a temporary file this writer made. A file system without extended
// attributes keeps none, and its temporary files are never taken for the writer's.
bool HasCreationRecord(const std::string& path);

// Writes the descriptor's data through to the disk and renames the temporary file over path;
// with syncFolder the folder is written through too, so that a power cut cannot bring the old
// file back. The descriptor stays open and now names path. Only the descriptor's own file is
// renamed: when the temporary name names anything else now (a link or another file put there),
// nothing is renamed and what stands there is left alone (kReplacedFileErrno); when nothing stands
// there any more (the name, or its folder, removed), kRemovedFileErrno. False with errno set; the
// temporary file is removed then (the descriptor stays the caller's to close).
bool CommitTemporary(int fd, const std::string& temporary, const std::string& path, bool syncFolder);

// The rename alone, unchecked: for the callers that do not keep the identity yet.
bool RenameTemporary(const std::string& temporary, const std::string& path, bool syncFolder);



// Writes the whole content to the descriptor (EINTR tried again); false with errno set.
bool WriteAll(int fd, const void* data, size_t size);

// Who a file is: the device and inode of the file a descriptor is open on. A file the writer
// made is known by this, not by its name: a link or another file put at the name since has
// another identity (or is a link), and is never written into for it.
struct SFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
    // The file's birth (nanoseconds since the epoch) where the file system keeps one, else 0. A
    // file made after this one was removed may get its inode number (ext4 hands the inode just
    // freed to the next file of the folder): its birth tells it apart.
    int64_t birth = 0;

    bool IsKnown() const { return known; }
    friend bool operator==(const SFileIdentity&, const SFileIdentity&) = default;
};

// The errno of a name that no longer names the file made (another file, a link or something
// that is no regular file stands there now).
constexpr int kReplacedFileErrno = ESTALE;
// The errno of a file being made whose name went before it was in place (removed, or its folder
// with it): nothing stands at the name now.
constexpr int kRemovedFileErrno = EIDRM;

// The identity of the file the descriptor is open on (fstat); unknown, errno set, on failure.
SFileIdentity GetFileIdentity(int fd);

// The birth of the file the descriptor is open on, or of what the path names (a link itself, or
// the file it leads to with followLinks), in nanoseconds since the epoch; 0 where the file
// system keeps none.
int64_t FileBirth(int fd);
int64_t FileBirth(const std::string& path, bool followLinks);

// Whether a file of that device, inode and birth is the identified one. A birth unknown on
// either side is not compared: the device and the inode decide, as they must where the file
// system keeps no births.
bool IsIdentifiedFile(const SFileIdentity& identity, dev_t device, ino_t inode, int64_t birth);

// Whether the path names the identified file itself, without following a link (lstat): false
// with kReplacedFileErrno when something else stands there, with lstat's errno when nothing does.
bool NamesFile(const std::string& path, const SFileIdentity& identity);

// Opens the path again as the identified file, and only as it: a link at the path is not
// followed, and the opened file must be a regular file of that identity. flags are open(2)'s
// (O_CREAT is ignored: the file is not made again; O_TRUNC empties it only once it is known to
// be the file); close-on-exec. -1 with errno set otherwise: kReplacedFileErrno when the path
// names a link, a special file or another file (nothing is written, nothing emptied).
int ReopenIdentifiedFile(const std::string& path, int flags, const SFileIdentity& identity);

// The rename of CommitTemporary alone, for a caller that wrote its file through itself and
// kept its identity (GetFileIdentity of the descriptor CreateTemporaryFor gave).
bool RenameTemporary(const std::string& temporary, const std::string& path, const SFileIdentity& identity,
                     bool syncFolder);

// For a library that opens the temporary file by its name and writes it (SQLite, the PDF
// printer): once it has written and closed it, whether what it wrote went into the writer's own
// file, the one the kept descriptor (open since CreateTemporaryFor, so that its inode cannot be
// taken by another file meanwhile) is open on. The temporary name must still name that file
// (NamesFile) and the file must no longer be empty: a link or another file put at the name took
// the writes otherwise. False with kReplacedFileErrno then (kRemovedFileErrno when nothing stands
// at the name any more): nothing is to be renamed into place.
bool WroteIntoOwnTemporary(int fd, const std::string& temporary);

// Syncs the file at the path to the disk through a descriptor of its own, for a thread that
// syncs what another wrote (a descriptor of the writer's could be closed and reused meanwhile).
// Only a regular file is opened, without following a link and without waiting (a FIFO put at
// the name cannot hold the open); with a known identity only that file. 0 or the errno of the
// failure: kReplacedFileErrno when something else stands at the name now.
int SyncNamedFile(const std::string& path, const SFileIdentity& identity = {});

// The identity of the file the writer last put in place at path in this process (through
// CommitTemporary or RenameTemporary with an identity); unknown for a path it did not make. A
// later write by name asks here and opens only that file (ReopenIdentifiedFile).
SFileIdentity IdentityOfMadeFile(const std::string& path);

// Removes the temporary name when it still names the identified file (a failed creation's own);
// whatever else stands there is left alone.
void RemoveOwnTemporary(const std::string& temporary, const SFileIdentity& identity) noexcept;

// Why a file that is appended to but was not made by the writer in this run (a day's log kept
// from an earlier start) is not taken.
enum class EAppendRefusal { None, Link, NotARegularFile, OtherLinks };
// "it is a symbolic link", "it is not a regular file", "it has other names (hard links)".
const char* DescribeAppendRefusal(EAppendRefusal refusal);

// Opens the path to append to it (O_APPEND, close-on-exec): made new when nothing is there
// (O_EXCL, the mode with the umask); otherwise opened without following a link and taken only
// when it is a regular file with no other name, so that nothing outside the folder is written
// through it. -1 with errno set otherwise; refusal says why a file that is there was not taken
// (errno EACCES then), None when the open itself failed.
int OpenForAppending(const std::string& path, mode_t mode, EAppendRefusal& refusal);
// The same, opened for reading too (O_RDWR), so that the caller can look at how the file begins.
int OpenForAppending(const std::string& path, mode_t mode, EAppendRefusal& refusal, bool readToo);

// Opens an existing file that a run goes on writing but did not make in this process (a data
// file kept from an earlier start): nothing is made and nothing emptied (O_CREAT, O_EXCL and
// O_TRUNC are dropped from open(2)'s flags), a link at the path is not followed, and the file is
// taken only when it is a regular file with no other name; close-on-exec. -1 with errno set
// otherwise; refusal says why a file that is there was not taken (errno EACCES then), None when
// the open itself failed (ENOENT for a missing file).
int OpenExistingFile(const std::string& path, int flags, EAppendRefusal& refusal);
