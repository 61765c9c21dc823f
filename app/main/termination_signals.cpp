#include "app/main/termination_signals.h"

#include "app/main/service_notify.h"

#include "app/shell/kav_app.h"
#include "app/shell/main_frame.h"
#include "app/station/station.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_closing = false;
// The status the deadline ends the program with (a fault's, when a fault closes it).
volatile sig_atomic_t g_deadlineStatus = kCloseCutStatus;

// However the close goes (a long load, a hung file, a window that refuses), the program ends
// this long after the first signal, or after the last document the close got done: a close that
// moves on is not cut, one that is stuck is. SORVANE_CLOSE_DEADLINE_MS sets another length
// (sorvane-service gives the unit's stop timeout less what it needs itself; the tests of the
// whole program raise it).
constexpr long kCloseDeadlineMicroseconds = 60'000'000;
long g_closeDeadlineMicroseconds = kCloseDeadlineMicroseconds;
// What the service manager is told to wait beyond the close's deadline: the service's end after
// the station (its bus and device servers, sorvane-service's own margin).
constexpr long long kServiceEndMicroseconds = 20'000'000;

extern "C" void OnCloseDeadline(int)
{
    static const char text[] = "sorvane: not closed in time after the termination signal; ending now with exit status ";
    char number[4] = {};
    int status = g_deadlineStatus;
    size_t length = 0;
    char digits[4] = {};
    do digits[length++] = static_cast<char>('0' + status % 10);
    while ((status /= 10) > 0 && length < 3);
    for (size_t i = 0; i < length; ++i) number[i] = digits[length - 1 - i];
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    written = write(STDERR_FILENO, number, length);
    written = write(STDERR_FILENO, "\n", 1);
    _exit(g_deadlineStatus);
}

void ArmCloseDeadline()
{
    struct itimerval deadline {};
    deadline.it_value.tv_sec = g_closeDeadlineMicroseconds / 1'000'000;
    deadline.it_value.tv_usec = g_closeDeadlineMicroseconds % 1'000'000;
    setitimer(ITIMER_REAL, &deadline, nullptr);
}

// A service manager that waits for the stop (systemd, whose notification socket the station has)
// is asked to wait as long as the close may still take, and the service's end after it.
void TellServiceManagerTheCloseTime()
{
    NotifyServiceManager(std::getenv("NOTIFY_SOCKET"),
                         "EXTEND_TIMEOUT_USEC=" + std::to_string(g_closeDeadlineMicroseconds + kServiceEndMicroseconds));
}

// The close got a document done: its deadline starts again.
void OnCloseProgress()
{
    ArmCloseDeadline();
    TellServiceManagerTheCloseTime();
}

extern "C" void OnTerminationSignal(int signal)
{
    const int saved = errno;
    if (!IsProgramStopRequested()) {
        RequestProgramStop();
        ArmCloseDeadline();
    }
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &number, 1);
    errno = saved;
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

extern "C" void OnWindowCloseSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &number, 1);
    errno = saved;
}

// The close event the window system sends the main window for a click on its close button.
void CloseWindowAsTheWindowSystemDoes()
{
    CKavApp* app = CKavApp::Instance();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame) return;
    if (QWindow* window = frame->windowHandle())
        QCoreApplication::postEvent(window, new QCloseEvent);
    else
        QCoreApplication::postEvent(frame, new QCloseEvent);
}

// Closes the main window as File > Exit does, running documents kept; "why" names the cause in
// the status log and in the words of a window that refused ("SIGTERM", a fault).
void CloseProgram(const std::string& why)
{
    if (g_closing) return;  // a second signal while the window closes
    CKavApp* app = CKavApp::Instance();
    if (!app) {
        QCoreApplication::exit(0);  // the program is ending already
        return;
    }
    // Still starting (events pumped before the event loop runs, or no main window yet): the
    // close waits for the event loop; exiting now would be lost before it starts.
    if (QThread::currentThread()->loopLevel() == 0 || !app->GetMainFrame()) {
        QTimer::singleShot(100, QCoreApplication::instance(), [why] { CloseProgram(why); });
        return;
    }
    CMainFrame* frame = app->GetMainFrame();
    // A frame being processed lets events through: its document must not end under it.
    if (frame->GetStation().IsAnyDocumentProcessingFrame()) {
        QTimer::singleShot(100, QCoreApplication::instance(), [why] { CloseProgram(why); });
        return;
    }
    g_closing = true;
    WriteStatusLog("Closing on " + why);
    TellServiceManagerTheCloseTime();
    CQtUserInteraction* interaction = app->GetUserInteraction();
    if (interaction) interaction->SetClosingOnSignal(true);
    const bool closed = frame->close();
    if (interaction) interaction->SetClosingOnSignal(false);
    if (!closed) {
        // Something refused to close: the program ends anyway, saying so.
        std::cerr << "sorvane: the main window did not close on " << why << std::endl;
        WriteStatusLog("The main window did not close on " + why);
        QCoreApplication::exit(1);
    }
}

void CloseOnSignal(int signal) { CloseProgram(SignalName(signal)); }

} // namespace

void CloseProgramForFault(const std::string& why, int exitStatus)
{
    g_deadlineStatus = exitStatus;
    if (!IsProgramStopRequested()) {
        RequestProgramStop();
        ArmCloseDeadline();
    }
    CloseProgram(why);
}

namespace {
// The operator's close deadline, said once at the start: a value the program does not take
// would otherwise leave the 60 s in force without a word.
void ReadCloseDeadline()
{
    const char* length = std::getenv("SORVANE_CLOSE_DEADLINE_MS");
    if (!length) return;
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(length, &end, 10);
    if (errno == 0 && end != length && *end == '\0' && ms > 0 && ms <= 3'600'000) {
        g_closeDeadlineMicroseconds = ms * 1000;
        std::cerr << "sorvane: SORVANE_CLOSE_DEADLINE_MS=" << length << ": a stuck close ends the station after " << ms
                  << " ms" << std::endl;
    } else {
        std::cerr << "sorvane: SORVANE_CLOSE_DEADLINE_MS=" << length
                  << " is not a number of milliseconds from 1 to 3600000 and is not used: a stuck close ends the station after "
                  << g_closeDeadlineMicroseconds / 1000 << " ms" << std::endl;
    }
}
} // namespace

bool InstallTerminationSignalHandlers(bool closeWindowOnSigusr1)
{
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "sorvane: no pipe for the termination signals: " << std::strerror(errno) << std::endl;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        while (read(g_signalPipe[0], &number, 1) == 1) {
            if (number == SIGUSR1)
                CloseWindowAsTheWindowSystemDoes();
            else
                CloseOnSignal(number);
        }
    });
    ReadCloseDeadline();
    SetStopProgressHandler(OnCloseProgress);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction deadline {};
    deadline.sa_handler = OnCloseDeadline;
    sigemptyset(&deadline.sa_mask);
    sigaction(SIGALRM, &deadline, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (closeWindowOnSigusr1) {
        struct sigaction close {};
        close.sa_handler = OnWindowCloseSignal;
        sigemptyset(&close.sa_mask);
        close.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &close, nullptr);
    }
    return true;
}
