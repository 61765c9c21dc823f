#pragma once
// The frame around the Tools menu's dialogs: the status line is cleared (and the empty line
// logged) when a dialog returns; running out of memory in a dialog shows "Insufficient memory
// to run application." with the source "Kav" and the command's line, then logs "Memory Error
// Detected", and the program goes on.

#include <functional>

// The lines the memory error names for the two tools that report it.
constexpr int kResultsConversionMemoryErrorLine = 3499;
constexpr int kInterferogramToolMemoryErrorLine = 3590;

// Runs the dialog; memoryErrorLine 0 lets an out-of-memory failure pass on.
void RunToolCommand(const std::function<void()>& dialog, int memoryErrorLine = 0);
