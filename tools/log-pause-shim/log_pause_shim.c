/* Holds the station at one line of its status log until a signal reaches it, so that a test can
 * send SIGTERM at exactly that moment: preloaded into sorvane (LD_PRELOAD), it lets the first
 * write to a "*.log" file that holds SORVANE_PAUSE_AT_LOG_LINE through, then keeps the main
 * thread in that write until one of the program's signal handlers has run, on whatever thread
 * the kernel picked and at whatever moment: while the write itself was still under way, after it
 * but before the hold began, or during the hold. For that the shim counts handler runs: every
 * handler the program installs with sigaction or signal is wrapped by one that calls it, then
 * counts; a query of a signal's action still answers with the program's own handler. The count
 * is taken before the write, and the hold ends as soon as it has moved (checked between steps of
 * 100 ms; a handler run on the main thread cuts the step short). The station's own handler has
 * then noted the signal; what the station does next runs as it would.
 *
 * The hold is bounded by SORVANE_PAUSE_MAX_MS (30000): a signal that never comes leaves the
 * station going on, late, with a line on stderr that says so. Only the main thread pauses, once;
 * every other write goes through untouched, and the handlers run as the program installed them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*write_function)(int, const void*, size_t);
typedef int (*sigaction_function)(int, const struct sigaction*, struct sigaction*);
typedef void (*plain_handler)(int);
typedef void (*info_handler)(int, siginfo_t*, void*);

static int g_paused;
static atomic_ulong g_handled;

/* The program's own handlers, by signal; one table for each kind so that a wrapper installed
 * with one kind never calls a handler of the other while the program swaps them. */
static _Atomic(plain_handler) g_plain[NSIG];
static _Atomic(info_handler) g_info[NSIG];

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

/* The next definition of a function (the C library's), looked up once into its slot. */
static void* NextDefinition(_Atomic(void*)* slot, const char* name)
{
    void* found = atomic_load(slot);
    if (!found) {
        found = dlsym(RTLD_NEXT, name);
        atomic_store(slot, found);
    }
    return found;
}

static write_function RealWrite(void)
{
    static _Atomic(void*) real;
    return (write_function)NextDefinition(&real, "write");
}

static sigaction_function RealSigaction(void)
{
    static _Atomic(void*) real;
    return (sigaction_function)NextDefinition(&real, "sigaction");
}

/* Counted after the program's handler has returned: a hold that ends on the count finds the
 * signal noted already. */
static void CountedPlain(int number)
{
    const plain_handler own = atomic_load(&g_plain[number]);
    if (own) own(number);
    atomic_fetch_add(&g_handled, 1);
}

static void CountedInfo(int number, siginfo_t* info, void* context)
{
    const info_handler own = atomic_load(&g_info[number]);
    if (own) own(number, info, context);
    atomic_fetch_add(&g_handled, 1);
}

/* The program's own handler in place of a wrapper, in what a query answers. */
static void ShowOwnHandler(struct sigaction* action, plain_handler plain, info_handler info)
{
    if (action->sa_flags & SA_SIGINFO) {
        if (action->sa_sigaction == CountedInfo) action->sa_sigaction = info;
    } else if (action->sa_handler == CountedPlain) {
        action->sa_handler = plain;
    }
}

int sigaction(int number, const struct sigaction* act, struct sigaction* old)
{
    const sigaction_function real = RealSigaction();
    if (number <= 0 || number >= NSIG) return real(number, act, old);
    const plain_handler plain = atomic_load(&g_plain[number]);
    const info_handler info = atomic_load(&g_info[number]);
    /* One field for both kinds: SIG_DFL and SIG_IGN read the same through either. */
    const int own = act && act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN;
    int result;
    if (own) {
        struct sigaction wrapped = *act;
        if (act->sa_flags & SA_SIGINFO) {
            atomic_store(&g_info[number], act->sa_sigaction);
            wrapped.sa_sigaction = CountedInfo;
        } else {
            atomic_store(&g_plain[number], act->sa_handler);
            wrapped.sa_handler = CountedPlain;
        }
        result = real(number, &wrapped, old);
        if (result != 0) {
            atomic_store(&g_plain[number], plain);
            atomic_store(&g_info[number], info);
        }
    } else {
        result = real(number, act, old);
    }
    if (result == 0 && old) ShowOwnHandler(old, plain, info);
    return result;
}

/* signal() of the C library installs its action without passing through an interposed sigaction:
 * the same action here (the signal itself blocked in its handler, interrupted calls restarted). */
sighandler_t signal(int number, sighandler_t handler)
{
    struct sigaction action, old;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (number > 0 && number < NSIG) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    return sigaction(number, &action, &old) == 0 ? old.sa_handler : SIG_ERR;
}

static long long NowMilliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Sleeps in steps until a handler has run since `seen` was taken, or the bound has passed; the
 * bound passing is said on stderr. */
static void HoldUntilSignal(unsigned long seen)
{
    const long bound = MaxMilliseconds();
    const long long end = NowMilliseconds() + bound;
    while (atomic_load(&g_handled) == seen) {
        const long long left = end - NowMilliseconds();
        if (left <= 0) {
            char line[160];
            const int n = snprintf(line, sizeof line,
                                   "log-pause-shim: no signal came within %ld ms of the held line; the station goes on\n",
                                   bound);
            if (n > 0) (void)!RealWrite()(STDERR_FILENO, line, (size_t)n);
            return;
        }
        const long step = left < 100 ? (long)left : 100;
        struct timespec pause = {0, step * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    const unsigned long seen = atomic_load(&g_handled);
    const ssize_t written = RealWrite()(fd, buffer, count);
    const char* line = getenv("SORVANE_PAUSE_AT_LOG_LINE");
    if (!g_paused && written > 0 && line && *line && getpid() == gettid() &&
        memmem(buffer, (size_t)written, line, strlen(line)) && IsStatusLog(fd)) {
        g_paused = 1;
        const int saved = errno;
        HoldUntilSignal(seen);
        errno = saved;
    }
    return written;
}
