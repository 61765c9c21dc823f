// tovadrex: the positioner server.
#include "positioner-server/app/tovadrex_app.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

const char kVersion[] = "4.0.1.1";

const char kUsage[] =
    "Usage: tovadrex [-Automation | -Embedding]\n"
    "       tovadrex -REGSERVER | -UNREGSERVER | --help | --version\n"
    "\n"
    "The positioner server of the Sorvane station: owns the positioner's serial line and offers\n"
    "the positioner on the session bus as Tovadrex.Document.\n"
    "\n"
    "  -Automation, -Embedding\n"
    "                     started by the session bus: runs hidden until a client shows it\n"
    "  -REGSERVER         writes this user's session bus service file that starts this program,\n"
    "                     and ends (no display needed)\n"
    "  -UNREGSERVER       removes it, and ends (no display needed)\n"
    "  --help             prints this text\n"
    "  --version          prints the version\n";

enum class EConsoleRequest { None, Help, Version };

EConsoleRequest FindConsoleRequest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* help : {"--help", "-help", "-h", "-?", "/?"})
            if (strcasecmp(argv[i], help) == 0) return EConsoleRequest::Help;
        for (const char* version : {"--version", "-version"})
            if (strcasecmp(argv[i], version) == 0) return EConsoleRequest::Version;
    }
    return EConsoleRequest::None;
}

} // namespace

int main(int argc, char** argv)
{
    // Help, version and the bus registration work at a console: no display is opened.
    switch (FindConsoleRequest(argc, argv)) {
    case EConsoleRequest::Help: std::fputs(kUsage, stdout); return 0;
    case EConsoleRequest::Version: std::printf("tovadrex %s\n", kVersion); return 0;
    case EConsoleRequest::None: break;
    }
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        const CTovadrexCommandLine commandLine = CTovadrexCommandLine::Parse(arguments);
        if (commandLine.registrationSwitch && !commandLine.startedByBus) {
            QCoreApplication application(argc, argv);
            const bool done = commandLine.unregister
                                  ? CTovadrexApp::RemoveServiceFile()
                                  : CTovadrexApp::WriteServiceFile(QCoreApplication::applicationFilePath());
            if (!done) std::fprintf(stderr, "tovadrex: could not update %s\n", qPrintable(CTovadrexApp::ServiceFilePath()));
            return done ? 0 : 1;
        }
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tovadrex");
    QApplication::setApplicationVersion(kVersion);
    CTovadrexApp app(QApplication::arguments().mid(1));
    int exitCode = 0;
    if (!app.InitInstance(exitCode)) return exitCode;
    // Hidden after a start by the bus: no window's closing may end the program, only the last
    // release. By hand: closing the main window ends it.
    if (app.IsStartedByCom()) QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
