#pragma once
// Faults after which the station's run cannot do its job: it can collect nothing or write
// nothing. The code that meets one reports it here; what follows is the program's choice (an
// unattended station ends with the fault's exit status so that its service manager sees it;
// a station with a user keeps running and has shown its box). Without a handler a report does
// nothing.

#include <functional>
#include <string>

// The exit statuses are those of <sysexits.h>, so that a service manager can tell them apart.
enum class ERunFault {
    MacroUnreadable = 66,       // the macro file is missing or cannot be read
    FirstDocumentNotMade = 70,  // the macro's first document was not made
    ResultsNotWritable = 73,    // the results (or another output) file cannot be created
    WorkingFolderGone = 74,     // the working folder is missing
};

using RunFaultHandler = std::function<void(ERunFault fault, const std::string& reason)>;

// Replaces the handler (an empty one removes it).
void SetRunFaultHandler(RunFaultHandler handler);
void ReportRunFault(ERunFault fault, const std::string& reason);

// The start-up macro was opened and has taken its first steps: a service manager waiting for the
// station may hear that it runs. Without a handler nothing happens.
void SetRunStartedHandler(std::function<void()> handler);
void ReportRunStarted();
// A new output file could not be created: a fault of the run when its folder is missing or not
// writable (that does not mend by itself), not when the disk is full (the run goes on without
// saving, and saves again when there is room). cause: a FileExceptionCause.
void ReportCreationFault(const std::string& path, unsigned cause);
// The fault's words for a log line: "the macro file cannot be read" and so on.
const char* RunFaultName(ERunFault fault);
