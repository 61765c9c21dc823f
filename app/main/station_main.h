#pragma once
// The station program's start, from its command line to its exit status: the console starts,
// the checks before a window, the unattended run, the implementations the program runs with and
// the event loop. The installed sorvane runs it as it is; a test program of the build gives its
// own variant to reach faults no test can cause from outside (a timer the toolkit refuses, a
// frame count near its wrap, a close button clicked).

#include "app/shell/kav_app.h"

struct SStationVariant {
    // The documents' event targets; none: the Qt timers' CTimerView.
    DocumentEventTargetMaker makeEventTarget;
    // SIGUSR1 closes the main window as its close button does (InstallTerminationSignalHandlers).
    bool closeWindowOnSigusr1 = false;
};

int StationMain(int argc, char** argv, SStationVariant variant = {});
