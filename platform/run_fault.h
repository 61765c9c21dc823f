#pragma once
// Faults after which the station's run cannot do its job: it can collect nothing or write
// nothing. The code that meets one reports it to the CRunFaults it was given; what follows is
// the program's choice, made in app/main (an unattended station ends with the fault's exit
// status so that its service manager sees it; a station with a user keeps running and has shown
// its box). Without a handler a report does nothing.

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

// Where the faults of the run and its start go. Made once with its handlers and handed to the
// station and the macro procedures; made empty, it tells nobody.
class CRunFaults {
public:
    CRunFaults() = default;
    CRunFaults(RunFaultHandler fault, std::function<void()> started)
        : m_fault(std::move(fault)), m_started(std::move(started))
    {
    }

    void ReportFault(ERunFault fault, const std::string& reason) const
    {
        if (m_fault) m_fault(fault, reason);
    }
    // The start-up macro was opened and has taken its first steps: a service manager waiting for
    // the station may hear that it runs.
    void ReportStarted() const
    {
        if (m_started) m_started();
    }
    // A new output file could not be created: a fault of the run when its folder is missing or
    // not writable (that does not mend by itself), not when the disk is full (the run goes on
    // without saving, and saves again when there is room). cause: a FileExceptionCause.
    void ReportCreationFault(const std::string& path, unsigned cause) const;

private:
    RunFaultHandler m_fault;
    std::function<void()> m_started;
};

// The one that tells nobody, for a station or macro made without one.
const CRunFaults& NoRunFaults();
// The fault's words for a log line: "the macro file cannot be read" and so on.
const char* RunFaultName(ERunFault fault);
