#include "app/main/unattended_run.h"

#include "app/main/service_notify.h"
#include "app/main/termination_signals.h"
#include "platform/journal_stream.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

namespace {

std::atomic<int> g_faultStatus{0};

// How often the working folder is looked for while the station runs.
constexpr int kFolderWatchMilliseconds = 10'000;

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void OnRunFault(ERunFault fault, const std::string& reason)
{
    const int status = static_cast<int>(fault);
    int none = 0;
    // The first fault ends the run; those that follow from it are not told again.
    if (!g_faultStatus.compare_exchange_strong(none, status)) return;
    const std::string line = UnattendedFaultLine(status, RunFaultName(fault), reason);
    // Into the log whatever its switch says; the log writes to the journal itself, standard
    // error elsewhere is told here.
    IStatusLogSink* log = GetStatusLogSink();
    if (log) log->Write(line);
    if (!log || !StandardErrorIsJournal()) std::cerr << "sorvane: " << line << std::endl;
    // Closed from the event loop: the fault may be reported deep inside a document's work.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [status] { CloseProgramForFault("a fault (exit status " + std::to_string(status) + ")", status); });
}

void CheckWorkingFolder(const std::string& folder)
{
    if (!folder.empty() && !IsFolder(folder))
        OnRunFault(ERunFault::WorkingFolderGone, "the working folder " + folder + " does not exist");
}

} // namespace

std::string UnattendedFaultLine(int status, const std::string& what, const std::string& reason)
{
    return "The unattended run cannot go on: " + what + " (" + reason + "); ending with exit status " +
           std::to_string(status);
}

int UnattendedFaultStatus() { return g_faultStatus.load(); }

namespace {

void SayReady(const std::string& workingFolder)
{
    CheckWorkingFolder(workingFolder);
    if (g_faultStatus.load() != 0) return;
    NotifyServiceManager(std::getenv("NOTIFY_SOCKET"), "READY=1\nSTATUS=The station runs its macro");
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

} // namespace

std::unique_ptr<CRunFaults> StartUnattendedRun(const std::string& workingFolder, bool startUpMacro)
{
    if (startUpMacro) {
        // Ready once the macro has opened and taken its first steps (it may wait for the devices
        // first); from the event loop, after what those steps reported.
        return std::make_unique<CRunFaults>(OnRunFault, [workingFolder] {
            QTimer::singleShot(0, QCoreApplication::instance(), [workingFolder] { SayReady(workingFolder); });
        });
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [workingFolder] { OnStartUpOver(workingFolder); });
    return std::make_unique<CRunFaults>(OnRunFault, std::function<void()>());
}
