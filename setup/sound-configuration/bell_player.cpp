/*
 * Play works under one mutex from start to end. Its first call finds the player and decodes the
 * bell into 16-bit samples; a failure there is remembered, so later calls return false at once.
 * After that a call checks that the child process still runs, starts one if there is none, and
 * writes all the samples into its pipe. A child that ended or a write that failed goes through
 * StopPlayer and sets the time before which no new start is tried.
 */
#include "setup/sound-configuration/bell_player.h"

#include "setup/sound-configuration/bell_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int64_t kRetryMs = 60000;

int64_t NowMs()
{
    // The steady clock does not jump when the system time is set, so the retry wait keeps its
    // length.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The few calls of the sound file library that decoding needs, looked up at run time so that
// the station builds and runs without it (its interface has been stable for two decades).
struct SSoundFileInfo {
    // The order and types of the fields must match the library's SF_INFO, since sf_open fills this
    // struct through a bare pointer.
    int64_t frames;
    int samplerate;
    int channels;
    int format;
    int sections;
    int seekable;
};
constexpr int kSoundFileRead = 0x10;

} // namespace

CBellPlayer::~CBellPlayer() { StopPlayer(); }

std::string CBellPlayer::PlayerBeside(const std::string& paplay)
{
    const size_t slash = paplay.find_last_of('/');
    return (slash == std::string::npos ? std::string() : paplay.substr(0, slash + 1)) + "pacat";
}

bool CBellPlayer::Decode(const std::string& file)
{
    void* library = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    using Open = void* (*)(const char*, int, SSoundFileInfo*);
    using ReadFrames = int64_t (*)(void*, int16_t*, int64_t);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(::dlsym(library, "sf_open"));
    const auto read = reinterpret_cast<ReadFrames>(::dlsym(library, "sf_readf_short"));
    const auto close = reinterpret_cast<Close>(::dlsym(library, "sf_close"));
    bool ok = false;
    if (open && read && close) {
        SSoundFileInfo info {};
        if (void* sound = open(file.c_str(), kSoundFileRead, &info)) {
            // A bell is short: anything longer than a minute is not taken.
            if (info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1000 && info.samplerate <= 384000 &&
                info.frames > 0 && info.frames <= int64_t{60} * info.samplerate) {
                // The checks above bound this buffer: 60 s at 384000 frames per second and 8
                // channels is 184,320,000 samples at most.
                m_samples.assign(static_cast<size_t>(info.frames * info.channels), 0);
                const int64_t got = read(sound, m_samples.data(), info.frames);
                if (got > 0) {
                    // Fewer frames may arrive than the header promised, so the silent tail is cut:
                    // 1000 stereo frames read keep 2000 samples.
                    m_samples.resize(static_cast<size_t>(got * info.channels));
                    m_rate = info.samplerate;
                    m_channels = info.channels;
                    ok = true;
                }
            }
            close(sound);
        }
    }
    ::dlclose(library);
    return ok;
}

bool CBellPlayer::StartPlayer()
{
    int fds[2];
    // Close-on-exec keeps the child from inheriting the write end; holding it, the child would
    // never see the end of its own input. The dup2 copy on its standard input does not carry the
    // flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string rate = "--rate=" + std::to_string(m_rate);
    const std::string channels = "--channels=" + std::to_string(m_channels);
    const char* argv[] = {m_player.c_str(), "--playback", "--raw", "--format=s16ne", rate.c_str(), channels.c_str(),
                          "--client-name=Sorvane", "--stream-name=Alert", nullptr};
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, m_player.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (spawned != 0) {
        ::close(fds[1]);
        return false;
    }
    m_pipe = fds[1];
    m_pid = pid;
    return true;
}

void CBellPlayer::StopPlayer()
{
    // This must come before the wait below, since closing the write end is what gives the player
    // its end of input.
    if (m_pipe >= 0) ::close(m_pipe);
    m_pipe = -1;
    if (m_pid > 0) {
        // The player ends at the end of its input; one that does not is ended.
        int status = 0;
        // Fifty polls of 10 ms give the player about half a second; waitpid returns 0 while it
        // still runs.
        for (int i = 0; i < 50 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
        // If the loop already reaped the child, this call returns -1 and not 0, so no signal goes
        // to a process id that may be in use again.
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, &status, 0);
        }
    }
    m_pid = -1;
}

bool CBellPlayer::Play()
{
    std::lock_guard lock(m_mutex);
    if (!m_decoded && !m_decodeFailed) {
        const std::vector<std::string> command = ChooseBellCommand();
        if (command.size() == 2 && ::access(PlayerBeside(command[0]).c_str(), X_OK) == 0 && Decode(command[1])) {
            m_player = PlayerBeside(command[0]);
            m_decoded = true;
        } else {
            m_decodeFailed = true;
        }
    }
    if (!m_decoded) return false;
    // A player that ended (no sound server, say) is reaped; it is started again a minute later.
    if (m_pid > 0) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child is already reaped; with the id cleared, StopPlayer only closes the pipe.
            m_pid = -1;
            StopPlayer();
            m_retryAfterMs = NowMs() + kRetryMs;
        }
    }
    if (m_pid < 0) {
        if (NowMs() < m_retryAfterMs || !StartPlayer()) return false;
    }
    // A player gone while writing must not end the program: the write fails instead.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const auto* bytes = reinterpret_cast<const char*>(m_samples.data());
    size_t left = m_samples.size() * sizeof(int16_t);
    bool written = true;
    while (left > 0) {
        // The pipe is a blocking one, so a write may wait for the player to drain it, and it may
        // take only part of the samples; the loop goes on from where the last write ended.
        const ssize_t n = ::write(m_pipe, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    if (!written) {
        // Take the pending signal of the failed write before it is unblocked.
        const timespec none {0, 0};
        // The zero timeout makes this return at once when the failure raised no SIGPIPE.
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    // Restoring the earlier mask, rather than unblocking, leaves SIGPIPE blocked for a caller that
    // already had it so.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!written) {
        StopPlayer();
        m_retryAfterMs = NowMs() + kRetryMs;
    }
    return written;
}

CBellPlayer& BellPlayer()
{
    // Built at the first call, and destroyed at program exit, which stops the player.
    static CBellPlayer player;
    return player;
}
