#include "app/main/unattended_run.h"

#include "app/main/service_notify.h"
#include "app/main/termination_signals.h"
#include "platform/journal_stream.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_faultStatus{0};

// How often the working folder is looked for while the station runs.
constexpr int kFolderWatchMilliseconds = 10'000;
// How often the run is looked at, at most.
constexpr int kRunWatchMilliseconds = 1000;
// The watch's period without a service manager's watchdog (WATCHDOG_USEC): that of the units'
// WatchdogSec. A run that has not progressed for half of it past its last wait has stopped.
constexpr int64_t kDefaultWatchMilliseconds = 120'000;
// The service manager's STATUS= while the run goes as it should.
constexpr const char* kRunningStatus = "The station runs its macro";

// The run's watch: the faults it was started with (they live until the program ends), whether
// the station said it is ready, the watch's period (the service manager's watchdog's when it
// asks for one, which is then fed), and an output folder made again (once) with the macro to
// start again.
struct SRunWatch {
    const CRunFaults* faults = nullptr;
    bool ready = false;
    bool watchdog = false;
    int64_t periodMilliseconds = kDefaultWatchMilliseconds;
    bool folderMadeAgain = false;
    bool startAgain = false;
    // What the service manager was last told of frames not stored (empty: nothing).
    std::string notStoredSaid;
};
SRunWatch g_watch;

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Once into the status log (and so the journal), or on standard error where the log does not
// reach the journal.
void Say(const std::string& line)
{
    IStatusLogSink* log = GetStatusLogSink();
    if (log) log->Write(line);
    if (!log || !StandardErrorIsJournal()) std::cerr << "sorvane: " << line << std::endl;
}

void Notify(const std::string& text) { NotifyServiceManager(std::getenv("NOTIFY_SOCKET"), text); }

// The one place the service manager's watchdog is fed (scripts/check-run-progress.sh): by the
// run's watch, while the station starts and then while its run progresses.
void FeedWatchdog(bool watchdog)
{
    if (watchdog) Notify("WATCHDOG=1");
}

void OnRunFault(ERunFault fault, const std::string& reason)
{
    const int status = static_cast<int>(fault);
    int none = 0;
    // The first fault ends the run; those that follow from it are not told again.
    if (!g_faultStatus.compare_exchange_strong(none, status)) return;
    const std::string line = UnattendedFaultLine(status, RunFaultName(fault), reason);
    Say(line);
    // No watchdog ping follows: the service manager sees why, then the exit.
    Notify("STATUS=" + line);
    // Closed from the event loop: the fault may be reported deep inside a document's work.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [status] { CloseProgramForFault("a fault (exit status " + std::to_string(status) + ")", status); });
}

void CheckWorkingFolder(const std::string& folder)
{
    if (!folder.empty() && !IsFolder(folder))
        OnRunFault(ERunFault::WorkingFolderGone, "the working folder " + folder + " does not exist");
}

// An output file was removed or replaced under the run, which stops. When its folder went with
// it, the folder is made again, once in the program's life, and the macro starts again from its
// first statement once the run has stopped: its documents write new files there.
void OnOutputGone(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty() || IsFolder(folder)) return;
    if (g_watch.folderMadeAgain) {
        OnRunFault(ERunFault::ResultsFolderGone, "the output folder " + folder + " went away again after it was made again");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !IsFolder(folder)) {
        OnRunFault(ERunFault::ResultsFolderGone, "the output folder " + folder + " went away and cannot be made again: " +
                                                     (error ? error.message() : std::string("it is not a folder")));
        return;
    }
    g_watch.folderMadeAgain = true;
    g_watch.startAgain = true;
    Say("The output folder " + folder + " went away under the run; it was made again, and the macro starts again from its "
        "first statement in new files");
}

// The service manager's watchdog period from its variables (WATCHDOG_USEC, for this process
// when WATCHDOG_PID says so); 0 when it asks for none.
int64_t WatchdogMilliseconds()
{
    const char* period = std::getenv("WATCHDOG_USEC");
    if (!period || !*period) return 0;
    if (const char* pid = std::getenv("WATCHDOG_PID"); pid && *pid && std::strtoll(pid, nullptr, 10) != ::getpid()) return 0;
    char* end = nullptr;
    const long long microseconds = std::strtoll(period, &end, 10);
    if (*end != '\0' || microseconds <= 0) return 0;
    return std::max<int64_t>(1, microseconds / 1000);
}

// Looked at on the event loop: a loop that is held sends nothing, and the watchdog ends it. The
// start-up is bounded by the service manager's start timeout, so it keeps the watchdog fed. Once
// ready, only the run's progress keeps it fed (a frame accounted for, a wait the macro or the
// setup asked for, for its length): a run that has not progressed for half the period past that
// has stopped for good, whatever it is in (a document that retries a device that does not
// answer, a macro that waits for a run that stopped, a macro that ended), and the station ends,
// before the watchdog would, with the status of a stopped run, naming why; a run whose frames
// were processed but not stored (a full disk) ends with a status of its own, naming the cause
// and the count. Without a watchdog the same watch looks at the run over its default period.
void WatchRun()
{
    if (g_faultStatus.load() != 0) return;
    const bool watchdog = g_watch.watchdog;
    if (!g_watch.ready) {
        FeedWatchdog(watchdog);
        return;
    }
    const SRunActivity* activity = g_watch.faults ? &g_watch.faults->Activity() : nullptr;
    const std::string idle = activity && activity->idleReason ? activity->idleReason()
                                                              : std::string("the station runs no macro");
    if (!idle.empty() && g_watch.startAgain && activity && activity->startAgain) {
        g_watch.startAgain = false;
        // The macro's new start is a start-up of its own: its run is looked at from now on.
        g_watch.faults->MarkRunStarted();
        if (activity->startAgain()) FeedWatchdog(watchdog);
        return;
    }
    const SRunProgress progress = g_watch.faults ? g_watch.faults->Progress() : SRunProgress{};
    // While frames are left out the service manager's status says so, and says when they are
    // stored again.
    if (progress.notStored != g_watch.notStoredSaid) {
        g_watch.notStoredSaid = progress.notStored;
        Notify("STATUS=" + (progress.notStored.empty() ? std::string(kRunningStatus)
                                                        : "Frames are not stored: " + progress.notStored));
    }
    const auto now = std::chrono::steady_clock::now();
    const auto margin = std::chrono::milliseconds(g_watch.periodMilliseconds / 2);
    if (now <= progress.due + margin) {
        FeedWatchdog(watchdog);
        return;
    }
    // Frames went on being processed and none was stored: the cause is the disk, whatever the
    // run is in now.
    if (!progress.notStored.empty()) {
        OnRunFault(ERunFault::NothingStored, progress.notStored);
        return;
    }
    if (!idle.empty()) {
        OnRunFault(ERunFault::RunStopped, idle);
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - progress.due).count();
    OnRunFault(ERunFault::RunStopped, "no frame and no wait for " + std::to_string(seconds) + " s while a document runs" +
                                          (progress.stall.empty() ? std::string() : ": " + progress.stall));
}

} // namespace

std::string UnattendedFaultLine(int status, const std::string& what, const std::string& reason)
{
    // One line in the journal, whatever the reason's text (a message box's lines).
    std::string oneLine = reason;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    return "The unattended run cannot go on: " + what + " (" + oneLine + "); ending with exit status " +
           std::to_string(status);
}

int UnattendedFaultStatus() { return g_faultStatus.load(); }

namespace {

void SayReady(const std::string& workingFolder)
{
    CheckWorkingFolder(workingFolder);
    if (g_faultStatus.load() != 0) return;
    g_watch.ready = true;
    if (g_watch.faults) g_watch.faults->MarkRunStarted();
    Notify("READY=1\nSTATUS=" + std::string(kRunningStatus));
    if (workingFolder.empty()) return;
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [workingFolder] { CheckWorkingFolder(workingFolder); });
    watch->start(kFolderWatchMilliseconds);
}

// Without a start-up macro the start-up is over once the event loop runs. Events pumped while
// the program starts come here too early: they look again later.
void OnStartUpOver(const std::string& workingFolder)
{
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(50, QCoreApplication::instance(), [workingFolder] { OnStartUpOver(workingFolder); });
        return;
    }
    SayReady(workingFolder);
}

// The run's watch, looking a few times per period (at most once a second).
void StartRunWatch(const CRunFaults& faults)
{
    g_watch.faults = &faults;
    const int64_t watchdog = WatchdogMilliseconds();
    g_watch.watchdog = watchdog > 0;
    g_watch.periodMilliseconds = watchdog > 0 ? watchdog : kDefaultWatchMilliseconds;
    const int64_t every = std::clamp<int64_t>(g_watch.periodMilliseconds / 4, 50, kRunWatchMilliseconds);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] { WatchRun(); });
    timer->start(static_cast<int>(every));
}

} // namespace

std::unique_ptr<CRunFaults> StartUnattendedRun(const std::string& workingFolder, bool startUpMacro)
{
    std::unique_ptr<CRunFaults> faults;
    if (startUpMacro) {
        // Ready once the macro was checked whole, opened and has taken its first steps (it may
        // wait for the devices first); from the event loop, after what those steps reported.
        faults = std::make_unique<CRunFaults>(
            OnRunFault,
            [workingFolder] {
                QTimer::singleShot(0, QCoreApplication::instance(), [workingFolder] { SayReady(workingFolder); });
            },
            OnOutputGone);
    } else {
        QTimer::singleShot(0, QCoreApplication::instance(), [workingFolder] { OnStartUpOver(workingFolder); });
        faults = std::make_unique<CRunFaults>(OnRunFault, std::function<void()>(), OnOutputGone);
    }
    StartRunWatch(*faults);
    return faults;
}
