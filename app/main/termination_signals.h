#pragma once
// SIGTERM and SIGINT end the program as File > Exit does: the main window closes, the running
// documents' question is answered Yes (documents stop and close their files, the servers are
// released) and the program exits with 0. The handler only writes the signal's number to a
// pipe; the event loop reads it and closes the window.

// Installs the handlers and the pipe's reader; the QApplication must exist. False (with the
// reason on standard error) when the pipe cannot be made; the signals then end the program
// as they would without handlers.
bool InstallTerminationSignalHandlers();
