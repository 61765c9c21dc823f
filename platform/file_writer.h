#pragma once
// The one door through which the program creates or replaces a file. The new content goes to a
// temporary file of the writer's own making in the target's folder: a short hidden name with a
// random part (".<random>.creating"), created with O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that
// is already at that name (a planted link, another writer's file) is ever opened, and a name
// that is taken is tried again with another. Once whole it is written through to the disk and
// renamed over the target: a link at the target is replaced, never followed, and a crash leaves
// the old file or the new one. A failure removes the temporary file. The name stays short
// whatever the target's name, so every name the file system takes (255 bytes) can be made.
//
// Temporary files outlived by their writer (a kill) keep the ".<...>.creating" form, which the
// next creation in the folder sweeps up (core/util/file_creation.h).

#include <functional>
#include <string>
#include <sys/types.h>

// The byte far past any data that a writer who keeps others from writing locks (an OFD write
// lock), so that a sweep of leftovers can tell a temporary file still being written.
constexpr off_t kWriterLockByte = off_t(1) << 62;

// ".<anything>.creating" as its last component: a temporary file of a creation.
bool IsTemporaryFilePath(const std::string& path);

// Gives the random part of a candidate temporary name; the writer's own draws from the system's
// random source. A test hands one that repeats to see a taken name tried again.
using TemporaryNameSource = std::function<std::string()>;

// Creates a fresh temporary file in the folder of path, for writing (readToo: reading as well)
// with the mode (the umask applies). Refused when path names a folder (EISDIR) or another
// special file, a FIFO, a device or a socket (ENODEV): a file is never put in their place.
// Returns the descriptor (close-on-exec) and its path in temporary; -1 with errno set.
int CreateTemporaryFor(const std::string& path, bool readToo, mode_t mode, std::string& temporary,
                       const TemporaryNameSource& names = {});

// Writes the descriptor's data through to the disk and renames the temporary file over path;
// with syncFolder the folder is written through too, so that a power cut cannot bring the old
// file back. The descriptor stays open and now names path. False with errno set; the temporary
// file is removed then (the descriptor stays the caller's to close).
bool CommitTemporary(int fd, const std::string& temporary, const std::string& path, bool syncFolder);

// The rename of CommitTemporary alone, for a caller that wrote its file through itself.
bool RenameTemporary(const std::string& temporary, const std::string& path, bool syncFolder);

// Writes the whole content to the descriptor (EINTR tried again); false with errno set.
bool WriteAll(int fd, const void* data, size_t size);
