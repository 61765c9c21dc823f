#include "app/bus/sorvane_document_service.h"
#include "app/main/termination_signals.h"
#include "app/shell/kav_app.h"
#include "app/shell/long_work_box.h"
#include "devices/dispatch/dispatch_factory.h"
#include "platform/xdg_folders.h"

#include <QApplication>
#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Help, version and the desktop registration work at a console: no display is opened.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (IsConsoleStart(arguments)) {
        QCoreApplication application(argc, argv);
        return RunConsoleStart(arguments, std::cout, std::cerr);
    }
    // Settings and logs need a home; without one they would go nowhere (or be lost with /tmp).
    if (const std::string problem = NoHomeFolderMessage(); !problem.empty()) {
        std::cerr << "sorvane: " << problem << std::endl;
        return 1;
    }
    QApplication application(argc, argv);
    InstallTerminationSignalHandlers();
    InstallLongWorkBoxUnlessUnattended();
    // The station's servers are reached over the session bus.
    CBusDispatchFactory dispatch;
    return SorvaneMain(argc, argv, std::make_unique<CStationDesktopBus>(), &dispatch);
}
