#pragma once
// The program has been asked to end (SIGTERM, SIGINT): long loops that do not pump events check
// this between steps and return, so the event loop gets to close the window. Set from a signal
// handler, so it is a lock-free atomic and nothing else.

void RequestProgramStop() noexcept;
bool IsProgramStopRequested() noexcept;
// For tests that raise it and go on.
void ClearProgramStopRequest() noexcept;
