#pragma once
#include <string>

// SIGTERM and SIGINT end the program as File > Exit does: the main window closes, the running
// documents' question is answered Yes (documents stop and close their files, the servers are
// released) and the program exits with 0. The handler only writes the signal's number to a
// pipe and arms a deadline; the event loop reads the pipe and closes the window, long loops see
// the stop request and return. A close that is stuck ends the program with kCloseCutStatus once
// the deadline has passed since the first signal or since the last document the close got done
// (60 s; SORVANE_CLOSE_DEADLINE_MS, read when the handlers are installed, sets another length in
// milliseconds: sorvane-service gives its unit's stop timeout less its own margin, the tests of
// the whole program raise it). A service manager that waits for the stop (NOTIFY_SOCKET) is told
// at the close's start and at each document done how long to wait (EXTEND_TIMEOUT_USEC: the
// deadline and 20 s for the service's end after the station).

// The exit status of a close cut by its deadline (a fault's close ends with the fault's status).
constexpr int kCloseCutStatus = 80;

// Installs the handlers and the pipe's reader; the QApplication must exist. False (with the
// reason on standard error) when the pipe cannot be made; the signals then end the program
// as they would without handlers. A SORVANE_CLOSE_DEADLINE_MS that is set is said on standard
// error, taken or refused. With closeWindowOnSigusr1 (the test program's, never the station's),
// SIGUSR1 asks the main window to close as the window system does when its title bar's close
// button is clicked (a close event to the window): the tests of the whole program close it that
// way while it works. Without it SIGUSR1 keeps its default.
bool InstallTerminationSignalHandlers(bool closeWindowOnSigusr1 = false);

// Closes the program as a termination signal does, for a fault that ends an unattended run
// ("why" in the status log's "Closing on" line); the deadline ends it with exitStatus.
void CloseProgramForFault(const std::string& why, int exitStatus);

