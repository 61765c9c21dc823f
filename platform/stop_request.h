#pragma once
// The program has been asked to end (SIGTERM, SIGINT): long loops that do not pump events check
// this between steps and return, so the event loop gets to close the window. Set from a signal
// handler, so it is a lock-free atomic and nothing else.

void RequestProgramStop() noexcept;
bool IsProgramStopRequested() noexcept;
// For tests that raise it and go on.
void ClearProgramStopRequest() noexcept;

// The close that follows a stop request moved on (a document and its files closed): the program
// gives the close more time (its deadline starts again, and its service manager is told). The
// program installs what is done (nothing without it); called on the thread that closes.
void SetStopProgressHandler(void (*handler)()) noexcept;
void ReportStopProgress();

// Long work of the user interface (a history load) is cancelled: the main window closing, or
// the user. The work clears it when it starts and checks it between steps.
void CancelLongWork() noexcept;
bool IsLongWorkCancelled() noexcept;
void ClearLongWorkCancel() noexcept;
