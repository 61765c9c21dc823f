/* The log-pause shim, preloaded into this program, must let the held line's write return once the
 * program's SIGTERM handler has run, wherever and whenever the kernel ran it:
 *
 *   other-thread   the main thread blocks SIGTERM, a second thread sends it once the line is in
 *                  the file: the kernel hands it to that thread, and the held thread is never
 *                  interrupted (handler installed with sigaction and SA_SIGINFO)
 *   during-write   the line goes to a FIFO "*.log" whose buffer is full; SIGTERM reaches the main
 *                  thread while it is blocked in that write, before any hold has begun, and the
 *                  FIFO is drained afterwards (handler installed with signal())
 *
 *   held_write CASE     exit 0: the write returned and the handler ran; 1: a check failed;
 *                       77: this system shows no thread's blocking call in /proc
 *
 * A hold that misses the handler lasts its bound (the test sets one above its own timeout) or
 * ends with the shim's "no signal" line: either fails the test. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static const char kLine[] = "Holding at this line\n";

static atomic_int g_handled;
static atomic_int g_handlerThread;
static int g_wake[2]; /* the handler's byte, for a thread that waits for it */
static char g_path[4096];
static int g_reader = -1;

static void Fail(const char* what)
{
    fprintf(stderr, "held_write: %s: %s\n", what, strerror(errno));
    exit(1);
}

static void Wrong(const char* what)
{
    fprintf(stderr, "held_write: %s\n", what);
    exit(1);
}

static char g_folder[4080];

static void RemoveFolder(void)
{
    unlink(g_path);
    rmdir(g_folder);
}

static void Note(int number)
{
    (void)number;
    atomic_store(&g_handlerThread, (int)gettid());
    atomic_fetch_add(&g_handled, 1);
    const char byte = 1;
    (void)!write(g_wake[1], &byte, 1);
}

static void NoteWithInfo(int number, siginfo_t* info, void* context)
{
    (void)info;
    (void)context;
    Note(number);
}

static void WaitForHandler(void)
{
    char byte;
    while (read(g_wake[0], &byte, 1) < 0)
        if (errno != EINTR) Fail("reading the handler's byte");
}

static int FileHoldsLine(void)
{
    char text[256];
    const int fd = open(g_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("opening the log to read");
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n < 0) Fail("reading the log");
    text[n] = '\0';
    return strstr(text, kLine) != NULL;
}

/* Waits (inotify, watched before the first look) until the line is in the file, then sends
 * SIGTERM to the process; this thread alone takes it. */
static void* SignalOnceWritten(void* unused)
{
    (void)unused;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &term, NULL);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, g_path, IN_MODIFY) < 0) Fail("watching the log");
    char events[4096];
    while (!FileHoldsLine())
        if (read(watch, events, sizeof events) < 0 && errno != EINTR) Fail("reading inotify");
    close(watch);
    if (kill(getpid(), SIGTERM) != 0) Fail("sending SIGTERM");
    return NULL;
}

/* 1 once the thread is asleep inside write(); -1 when /proc does not show it. */
static int BlockedInWrite(pid_t thread)
{
    char path[96], text[512];
    snprintf(path, sizeof path, "/proc/self/task/%d/syscall", (int)thread);
    FILE* file = fopen(path, "re");
    if (!file) return -1;
    const int got = fgets(text, sizeof text, file) != NULL;
    fclose(file);
    if (!got) return -1;
    if (strncmp(text, "running", 7) == 0 || atol(text) != SYS_write) return 0;
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", (int)thread);
    file = fopen(path, "re");
    if (!file) return -1;
    const size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = '\0';
    const char* state = strrchr(text, ')');
    return state && state[1] == ' ' && state[2] == 'S';
}

/* Waits until the main thread sleeps in its write to the full FIFO, sends SIGTERM (which only the
 * main thread can take), waits for the handler, then drains the FIFO up to the line. */
static void* SignalDuringWrite(void* mainThread)
{
    const pid_t thread = (pid_t)(long)mainThread;
    int blocked;
    while ((blocked = BlockedInWrite(thread)) == 0) sched_yield();
    if (blocked < 0) {
        fprintf(stderr, "held_write: /proc shows no thread's blocking call here: skipped\n");
        exit(77);
    }
    if (kill(getpid(), SIGTERM) != 0) Fail("sending SIGTERM");
    WaitForHandler();
    if (fcntl(g_reader, F_SETFL, 0) != 0) Fail("making the FIFO's reader block");
    char data[4096];
    for (;;) {
        const ssize_t n = read(g_reader, data, sizeof data);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("draining the FIFO");
        if (memchr(data, '\n', (size_t)n)) return NULL;
    }
}

static int OpenRegularLog(void) { return open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); }

/* A FIFO whose buffer is full: the next write sleeps until the reader takes something. */
static int OpenFullFifo(void)
{
    if (mkfifo(g_path, 0600) != 0) Fail("making the FIFO");
    g_reader = open(g_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int fd = open(g_path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (g_reader < 0 || fd < 0) Fail("opening the FIFO");
    char fill[4096];
    memset(fill, 'x', sizeof fill);
    while (write(fd, fill, sizeof fill) > 0) {}
    while (write(fd, fill, 1) > 0) {}
    if (errno != EAGAIN) Fail("filling the FIFO");
    if (fcntl(fd, F_SETFL, 0) != 0) Fail("making the FIFO's writer block");
    return fd;
}

static void InstallBySigaction(void)
{
    struct sigaction action, now;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = NoteWithInfo;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    if (sigaction(SIGTERM, &action, NULL) != 0) Fail("installing the handler");
    if (sigaction(SIGTERM, NULL, &now) != 0 || !(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != NoteWithInfo)
        Wrong("the installed action does not read back as the program's own handler");
}

static void InstallBySignal(void)
{
    if (signal(SIGTERM, Note) == SIG_ERR) Fail("installing the handler");
    if (signal(SIGTERM, Note) != Note) Wrong("signal() does not answer with the program's own handler");
}

struct SCase {
    const char* name;
    void (*install)(void);
    int (*open)(void);
    int mainBlocksSigterm;
    void* (*sender)(void*);
    int handlerOnMain;
};

static const struct SCase kCases[] = {
    {"other-thread", InstallBySigaction, OpenRegularLog, 1, SignalOnceWritten, 0},
    {"during-write", InstallBySignal, OpenFullFifo, 0, SignalDuringWrite, 1},
};

int main(int argc, char** argv)
{
    const struct SCase* test = NULL;
    for (size_t i = 0; argc == 2 && i < sizeof kCases / sizeof kCases[0]; ++i)
        if (strcmp(argv[1], kCases[i].name) == 0) test = &kCases[i];
    if (!test) {
        fprintf(stderr, "usage: held_write other-thread|during-write\n");
        return 2;
    }
    /* Without the shim in front of the C library nothing here is held, and the test would say
     * nothing. */
    Dl_info writer;
    if (!dladdr(dlsym(RTLD_DEFAULT, "write"), &writer) || strstr(writer.dli_fname, "libc.so")) {
        fprintf(stderr, "held_write: write() is the C library's own: preload the log-pause shim\n");
        return 1;
    }
    if (setenv("SORVANE_PAUSE_AT_LOG_LINE", "Holding at this line", 1) != 0) Fail("setenv");
    if (pipe2(g_wake, O_CLOEXEC) != 0) Fail("making the handler's pipe");
    const char* base = getenv("TMPDIR");
    snprintf(g_folder, sizeof g_folder, "%s/held-write-XXXXXX", base && *base ? base : "/tmp");
    if (!mkdtemp(g_folder)) Fail("making a folder");
    snprintf(g_path, sizeof g_path, "%s/held.log", g_folder);
    atexit(RemoveFolder);

    test->install();
    const int fd = test->open();
    if (fd < 0) Fail("opening the log");
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    /* The sender starts with SIGTERM blocked (it unblocks it itself where it is to take it); the
     * main thread blocks it only where the signal must go past it. */
    pthread_sigmask(SIG_BLOCK, &term, NULL);
    pthread_t sender;
    if (pthread_create(&sender, NULL, test->sender, (void*)(long)gettid()) != 0) Fail("starting the sender");
    if (!test->mainBlocksSigterm) pthread_sigmask(SIG_UNBLOCK, &term, NULL);

    const ssize_t written = write(fd, kLine, sizeof kLine - 1);
    if (written < 0) Fail("writing the line");
    if (written != (ssize_t)(sizeof kLine - 1)) Wrong("the line went out in part");
    if (atomic_load(&g_handled) == 0) WaitForHandler();
    pthread_join(sender, NULL);

    const int onMain = atomic_load(&g_handlerThread) == (int)gettid();
    close(fd);
    if (g_reader >= 0) close(g_reader);
    if (onMain != test->handlerOnMain) {
        fprintf(stderr, "held_write: the handler ran on %s, not where the case sends it\n",
                onMain ? "the main thread" : "another thread");
        return 1;
    }
    return 0;
}
