#pragma once
// What the status line says when a close does not go ahead: a No to closing while frame
// processing is active (what it waits for), and a Cancel at a later question (whether the run
// the close stopped goes on). For one document's close and for the program's exit.

#include <string>

// The stop that closing a document's last window (and the program's exit) makes.
inline constexpr const char* kStopForFrameClose = "Stop since closing a frame window";

// stopAsked: the runs were already told to stop (the activity is ending); otherwise they go on.
std::string CloseNotDoneText(bool exit, bool stopAsked);
// restarted: a run the close stopped goes on where it stopped.
std::string CloseCancelledText(bool exit, bool restarted);
