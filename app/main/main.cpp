#include "app/bus/sorvane_document_service.h"
#include "app/main/termination_signals.h"
#include "app/shell/kav_app.h"
#include "app/shell/long_work_box.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallTerminationSignalHandlers();
    InstallLongWorkBoxUnlessUnattended();
    return SorvaneMain(argc, argv, std::make_unique<CStationDesktopBus>());
}
