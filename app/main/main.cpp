#include "app/bus/sorvane_document_service.h"
#include "app/main/termination_signals.h"
#include "app/shell/kav_app.h"
#include "app/shell/long_work_box.h"
#include "devices/dispatch/dispatch_factory.h"
#include "app/shell/qt_user_interaction.h"
#include "app/shell/ui_services.h"
#include "core/util/memory_pool.h"
#include "platform/xdg_folders.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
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
    // The implementations the program runs with, chosen here and nowhere else.
    CUiServices::SParts parts;
    parts.userInteraction = std::make_unique<CQtUserInteraction>();
    parts.memoryPool = std::make_unique<CMemoryPool>();
    // An unattended run has no long-work box: the work writes a status log line instead.
    const char* unattended = std::getenv("SORVANE_UNATTENDED");
    if (!(unattended && std::strcmp(unattended, "1") == 0)) parts.longWorkBox = std::make_unique<CLongWorkBox>();
    CUiServices ui(std::move(parts));
    // The station's servers are reached over the session bus.
    CBusDispatchFactory dispatch;
    return SorvaneMain(argc, argv, ui, std::make_unique<CStationDesktopBus>(), &dispatch);
}
