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
    MacroDoesNotParse = 65,     // the macro holds a syntax error, an overlong line or no statement
    MacroUnreadable = 66,       // the macro file is missing or cannot be read
    RunStopped = 75,            // nothing runs and nothing waits: the run has stopped for good
    FirstDocumentNotMade = 70,  // the macro's first document was not made
    ResultsFolderGone = 72,     // an output folder went away and cannot be made again
    ResultsNotWritable = 73,    // the results (or another output) file cannot be created
    WorkingFolderGone = 74,     // the working folder is missing
};

using RunFaultHandler = std::function<void(ERunFault fault, const std::string& reason)>;

// What the station that runs the macro answers about its run, for the run's watch: whether it
// works (an empty text: a document collects or processes, or a wait is scheduled) or why not;
// and a new start of the macro from its first statement (false when it cannot be opened again).
struct SRunActivity {
    std::function<std::string()> idleReason;
    std::function<bool()> startAgain;
};

// Where the faults of the run and its start go. Made once with its handlers and handed to the
// station and the macro procedures; made empty, it tells nobody.
class CRunFaults {
public:
    CRunFaults() = default;
    CRunFaults(RunFaultHandler fault, std::function<void()> started,
               std::function<void(const std::string& path)> outputGone = {})
        : m_fault(std::move(fault)), m_started(std::move(started)), m_outputGone(std::move(outputGone))
    {
    }

    // Whether a fault ends the run (an unattended station): the macro is then checked whole
    // before it starts.
    bool EndsRunOnFault() const { return static_cast<bool>(m_fault); }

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
    // An output file is about to be made: where the run ends on a fault (nobody is there to make
    // the folder), a missing folder is made, as a running station makes one that went away, when
    // the folder above it is there and writable (said in the status log); else the fault is
    // reported, naming the folder, and the file's creation fails as it would have.
    void MakeMissingOutputFolder(const std::string& path) const;
    // An output file the run wrote was removed or replaced under it (the run stops): its folder
    // may be gone with it.
    void ReportOutputGone(const std::string& path) const
    {
        if (m_outputGone) m_outputGone(path);
    }

    // The station that runs the macro tells how to look at its run (empty: it is gone). The
    // faults are handed down as const; the activity is the station's, not the faults' state.
    void SetActivity(SRunActivity activity) const { m_activity = std::move(activity); }
    const SRunActivity& Activity() const { return m_activity; }

private:
    RunFaultHandler m_fault;
    std::function<void()> m_started;
    std::function<void(const std::string&)> m_outputGone;
    mutable SRunActivity m_activity;
};

// The one that tells nobody, for a station or macro made without one.
const CRunFaults& NoRunFaults();
// The fault's words for a log line: "the macro file cannot be read" and so on.
const char* RunFaultName(ERunFault fault);
