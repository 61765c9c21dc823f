// tovadrex: the positioner server.
#include "positioner-server/app/tovadrex_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tovadrex");
    QApplication::setApplicationVersion("4.0.1.1");
    CTovadrexApp app(QApplication::arguments().mid(1));
    int exitCode = 0;
    if (!app.InitInstance(exitCode)) return exitCode;
    // Hidden after a start by the bus: no window's closing may end the program, only the last
    // release. By hand: closing the main window ends it.
    if (app.IsStartedByCom()) QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
