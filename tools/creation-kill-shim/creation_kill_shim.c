/* A kill -9 at a chosen step of making a file whole, for the crash campaign and the creation
 * tests: preloaded (LD_PRELOAD) into the process, it counts the system calls the process makes
 * on its temporary files (named ".sv~....creating" beside their target) and kills the process
 * with SIGKILL at the N-th, N from SORVANE_KILL_AT_CREATION_STEP. The steps, counted over the
 * process and its threads:
 *   the open that creates a temporary file (the kill comes just after it),
 *   each write to one (just before it: the write is lost),
 *   its fsync (just after it: the bytes are on the disk, the name still the temporary's),
 *   the rename of a temporary file into place (just after it).
 * Without the variable, or with 0, every call goes through untouched. The station itself holds
 * no such switch: this shim is built for the tests and campaigns and never installed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static const char kMark[] = ".sv~";
static const char kSuffix[] = ".creating";

static atomic_long g_steps;

static long KillAt(void)
{
    static atomic_long killAt = -1;
    long at = atomic_load(&killAt);
    if (at < 0) {
        const char* value = getenv("SORVANE_KILL_AT_CREATION_STEP");
        at = value ? strtol(value, NULL, 10) : 0;
        if (at < 0) at = 0;
        atomic_store(&killAt, at);
    }
    return at;
}

static void Step(void)
{
    const long at = KillAt();
    if (at > 0 && atomic_fetch_add(&g_steps, 1) + 1 == at) kill(getpid(), SIGKILL);
}

static int IsTemporaryName(const char* path)
{
    if (!path) return 0;
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const size_t n = strlen(name), mark = sizeof kMark - 1, suffix = sizeof kSuffix - 1;
    return n > mark + suffix && strncmp(name, kMark, mark) == 0 && strcmp(name + n - suffix, kSuffix) == 0;
}

/* The descriptor's file is a temporary file still under its temporary name. */
static int IsTemporaryDescriptor(int fd)
{
    if (fd < 0 || KillAt() == 0) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    return IsTemporaryName(path);
}

/* The next definition of the call (libc's), with the declaration's own type. */
#define REAL(name) \
    static __typeof__(&name) real_##name; \
    if (!real_##name) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

static int Opened(int fd, const char* path, int flags)
{
    if (fd >= 0 && (flags & O_CREAT) && KillAt() > 0 && IsTemporaryName(path)) Step();
    return fd;
}

static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...)
{
    REAL(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real_open(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...)
{
    REAL(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real_open64(path, flags, mode), path, flags);
}

int openat(int dir, const char* path, int flags, ...)
{
    REAL(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real_openat(dir, path, flags, mode), path, flags);
}

int openat64(int dir, const char* path, int flags, ...)
{
    REAL(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Opened(real_openat64(dir, path, flags, mode), path, flags);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    REAL(write);
    if (IsTemporaryDescriptor(fd)) Step();
    return real_write(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    REAL(pwrite);
    if (IsTemporaryDescriptor(fd)) Step();
    return real_pwrite(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    REAL(pwrite64);
    if (IsTemporaryDescriptor(fd)) Step();
    return real_pwrite64(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    REAL(writev);
    if (IsTemporaryDescriptor(fd)) Step();
    return real_writev(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset)
{
    REAL(pwritev);
    if (IsTemporaryDescriptor(fd)) Step();
    return real_pwritev(fd, parts, count, offset);
}

int fsync(int fd)
{
    REAL(fsync);
    const int temporary = IsTemporaryDescriptor(fd);
    const int result = real_fsync(fd);
    if (temporary) Step();
    return result;
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    const int temporary = IsTemporaryDescriptor(fd);
    const int result = real_fdatasync(fd);
    if (temporary) Step();
    return result;
}

static int Renamed(int result, const char* from)
{
    if (result == 0 && KillAt() > 0 && IsTemporaryName(from)) Step();
    return result;
}

int rename(const char* from, const char* to)
{
    REAL(rename);
    return Renamed(real_rename(from, to), from);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    REAL(renameat);
    return Renamed(real_renameat(fromDir, from, toDir, to), from);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    REAL(renameat2);
    return Renamed(real_renameat2(fromDir, from, toDir, to, flags), from);
}
