/*
 * Replaces a file by writing a temporary one and committing it over the target. The parent folders
 * are made first, then the temporary file is created, locked, filled and handed to
 * CommitTemporary, while the descriptor stays open until the end. Failure paths put errno back
 * after their cleanup so that the caller sees the first cause.
 */
#include "platform/atomic_file.h"

#include "platform/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakeDirectories(const std::string& path)
{
    if (path.empty()) return true;
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Each prefix that ends before a slash is made in turn, then the whole path: "/a/b" gives
        // "" (skipped), "/a" and "/a/b".
        if (i == path.size() || path[i] == '/') {
            partial = path.substr(0, i);
            if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST also comes back for a plain file at the name, so only this look tells whether a
    // folder is there.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    size_t slash = path.rfind('/');
    // A path without a slash, or directly under the root, has no parent to make.
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
        return false;
    std::string temporary;
    const int fd = CreateTemporaryFor(path, false, 0600, temporary);
    if (fd < 0) return false;
    // A sweep of leftover temporary files passes over one that is being written.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWriterLockByte;
    lock.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &lock);
    ::fchmod(fd, 0644);
    if (!WriteAll(fd, content.data(), content.size())) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable, so a power cut cannot bring the old file back.
    const bool committed = CommitTemporary(fd, temporary, path, true);
    // The close below may overwrite the errno that the commit left.
    const int saved = errno;
    if (::close(fd) != 0 && committed) return false;
    errno = saved;
    return committed;
}
