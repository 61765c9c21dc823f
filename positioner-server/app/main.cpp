// tovadrex: the positioner server.
#include "positioner-server/app/tovadrex_app.h"
#include "platform/console_request.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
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

// Qt's messages as its own handler writes them; a display that is named but does not answer
// turns the toolkit's abort into the no-display status.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (type == QtFatalMsg && message.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        std::fprintf(stderr, "%s\n", NoDisplayText("tovadrex").c_str());
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Help, version and the bus registration work at a console: no display is opened.
    if (AnswerConsoleRequest(argc, argv, "tovadrex", kUsage, std::cout, kVersion)) return 0;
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
    // Its window needs a display (a start by the bus gets the bus's QT_QPA_PLATFORM).
    if (const std::string problem = MissingDisplayText("tovadrex", argc, argv); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return kNoDisplayStatus;
    }
    qInstallMessageHandler(EndWithoutDisplay);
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
