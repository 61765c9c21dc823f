/* Holds the station at one line of its status log until a signal reaches it, so that a test can
 * send SIGTERM at exactly that moment: preloaded into sorvane (LD_PRELOAD), it lets the first
 * write to a "*.log" file that holds SORVANE_PAUSE_AT_LOG_LINE through, then keeps the main
 * thread in that write until a signal handler has run there (the kernel hands a signal sent to
 * the process to its main thread first while that thread blocks none). The station's own handler
 * has then noted the signal; what the station does next runs as it would. The hold is bounded by
 * SORVANE_PAUSE_MAX_MS (30000): a signal that never comes leaves the station going on, late.
 * Only the main thread pauses, once; every other call goes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*write_function)(int, const void*, size_t);

static int g_paused;

static int EndsWith(const char* text, const char* end)
{
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

static int IsStatusLog(int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return 0;
    path[length] = '\0';
    return EndsWith(path, ".log");
}

static long MaxMilliseconds(void)
{
    const char* text = getenv("SORVANE_PAUSE_MAX_MS");
    char* end = NULL;
    const long ms = text ? strtol(text, &end, 10) : 0;
    return text && end != text && *end == '\0' && ms > 0 ? ms : 30000;
}

/* Sleeps in steps until a signal handler has run on this thread (a sleep ends with EINTR) or the
 * bound has passed. */
static void HoldUntilSignal(void)
{
    const long steps = MaxMilliseconds() / 100;
    for (long i = 0; i < steps; ++i) {
        struct timespec step = {0, 100 * 1000 * 1000};
        if (nanosleep(&step, NULL) != 0 && errno == EINTR) return;
    }
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static write_function real;
    if (!real) real = (write_function)dlsym(RTLD_NEXT, "write");
    const ssize_t written = real(fd, buffer, count);
    const char* line = getenv("SORVANE_PAUSE_AT_LOG_LINE");
    if (!g_paused && written > 0 && line && *line && getpid() == gettid() &&
        memmem(buffer, (size_t)written, line, strlen(line)) && IsStatusLog(fd)) {
        g_paused = 1;
        const int saved = errno;
        HoldUntilSignal();
        errno = saved;
    }
    return written;
}
