#pragma once
// The QApplication a widget benchmark draws with: made once for the program, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, and never destroyed.

#include <QApplication>

#include <errno.h>
#include <stdlib.h>

inline QApplication& BenchApplication()
{
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}
