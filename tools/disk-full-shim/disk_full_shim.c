/* A disk that fills between the station's space check and its write, for the disk-full
 * campaign: preloaded into sorvane (LD_PRELOAD), it makes one append to a file whose name ends
 * in SORVANE_FULL_DISK_SUFFIX (".rlt" by default) fail as a full disk does, once the file named
 * by SORVANE_FULL_DISK_TRIGGER exists: half of the bytes are written, then the call fails with
 * ENOSPC. The trigger file is removed when it has acted, so one append fails per trigger.
 * Only appends count (writes at or past the file's end, or to a file opened for appending);
 * every other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*write_function)(int, const void*, size_t);

static int EndsWith(const char* text, const char* end)
{
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

/* True when this write to fd is an append to a watched file and the trigger is there. */
static int ShouldFail(int fd)
{
    const char* trigger = getenv("SORVANE_FULL_DISK_TRIGGER");
    if (!trigger || access(trigger, F_OK) != 0) return 0;
    const char* suffix = getenv("SORVANE_FULL_DISK_SUFFIX");
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    if (!EndsWith(path, suffix && *suffix ? suffix : ".rlt")) return 0;
    struct stat status;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    const int flags = fcntl(fd, F_GETFL);
    const int appending = flags >= 0 && (flags & O_APPEND);
    if (!appending && (position < 0 || fstat(fd, &status) != 0 || position < status.st_size)) return 0;
    return unlink(trigger) == 0; /* one failure per trigger */
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static write_function real;
    if (!real) real = (write_function)dlsym(RTLD_NEXT, "write");
    if (count > 1 && ShouldFail(fd)) {
        const ssize_t half = real(fd, buffer, count / 2);
        (void)half;
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, count);
}
