#pragma once
// SIGTERM and SIGINT end the program as File > Exit does: the main window closes, the running
// documents' question is answered Yes (documents stop and close their files, the servers are
// released) and the program exits with 0. The handler only writes the signal's number to a
// pipe and arms a deadline; the event loop reads the pipe and closes the window, long loops see
// the stop request and return. Whatever holds the close up, the program ends 1.8 s after the
// first signal.

// Installs the handlers and the pipe's reader; the QApplication must exist. False (with the
// reason on standard error) when the pipe cannot be made; the signals then end the program
// as they would without handlers.
bool InstallTerminationSignalHandlers();
