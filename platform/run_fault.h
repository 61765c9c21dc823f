#pragma once
// Faults after which the station's run cannot do its job: it can collect nothing or write
// nothing. The code that meets one reports it to the CRunFaults it was given; what follows is
// the program's choice, made in app/main (an unattended station ends with the fault's exit
// status so that its service manager sees it; a station with a user keeps running and has shown
// its box). Without a handler a report does nothing.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

// The exit statuses are those of <sysexits.h>, so that a service manager can tell them apart.
enum class ERunFault {
    MacroDoesNotParse = 65,     // the macro holds a syntax error, an overlong line or no statement
    MacroUnreadable = 66,       // the macro file is missing or cannot be read
    RunStopped = 75,            // nothing runs and nothing waits: the run has stopped for good
    NothingStored = 71,         // frames went on being processed and none was stored (a full disk)
    FirstDocumentNotMade = 70,  // the macro's first document was not made
    ResultsFolderGone = 72,     // an output folder went away and cannot be made again
    ResultsNotWritable = 73,    // the results (or another output) file cannot be created
    WorkingFolderGone = 74,     // the working folder is missing
};

using RunFaultHandler = std::function<void(ERunFault fault, const std::string& reason)>;

// Where the run's progress stands, for the run's watch: until when it need show none (its last
// progress, or the end of the longest wait begun since), why it has not progressed since as the
// run last met it (empty: nothing said), and the cause the last document's run stopped for.
// notStored: why the frames processed since the last one accounted for were not stored, with
// how many and since when (empty: none was left out).
struct SRunProgress {
    std::chrono::steady_clock::time_point due;
    std::string stall;
    std::string lastStop;
    std::string notStored;
};

// What the station that runs the macro answers about its run, for the run's watch: whether it
// works (an empty text: a document collects or processes, or a wait is scheduled) or why not,
// with the cause its last run stopped for; and a new start of the macro from its first
// statement (false when it cannot be opened again). Whether the run works does not keep the
// watch fed: its progress does (CRunFaults::MarkProgress).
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
    // not writable, or a file or link was put at its temporary name (that does not mend by
    // itself), not when the disk is full (the run goes on without saving, and saves again when
    // there is room). cause: a FileExceptionCause.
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

    // The run's progress, the one thing that keeps the watch over an unattended run fed: a frame
    // accounted for (below), or a wait the macro or the setup asked for that begins (waitFor: its
    // length, the period between frames, a collection's scans, a device's step, a macro's Delay)
    // or ends. What the run is in (collecting, attaching, preparing, retrying) is no progress.
    // While the frames processed are not stored, no wait is progress either: a station whose
    // disk is full would otherwise be fed for ever by its own period between frames. Nothing
    // happens without a fault handler (a station with a user).
    void MarkProgress(std::chrono::milliseconds waitFor) const;
    // A frame accounted for: its record is in the results file and its frame in each data file
    // it is saved to, or the save rules left it out. Ends a run of frames not stored. Marked by
    // the frame writer alone (scripts/check-run-progress.sh).
    void MarkFrameStored() const;
    // A frame that the run discarded for a reason it gave (no raw scan accepted, a beam block):
    // progress, with nothing to store; frames not stored before it stay counted.
    void MarkFrameDiscarded() const;
    // A frame processed that was not stored: why, with the count and since when ("the disk
    // holding ... is full: 3 frames not stored since 14:05:12"). No progress.
    void MarkFrameNotStored(const std::string& why) const;
    // The run starts (the station is ready, or its macro starts again from its first statement):
    // looked at from now on, with nothing left out so far.
    void MarkRunStarted() const;
    // Why the run does not progress, where it meets it (a device whose answer the run awaits, a
    // device that failed): the watch names the last one said since the last progress. Empty: the
    // answer came, nothing to name.
    void NoteStall(const std::string& why) const;
    // A document's run stopped for the reason (its "Stop since ..." line).
    void NoteRunStopped(const std::string& reason) const;
    SRunProgress Progress() const;

    // The station that runs the macro tells how to look at its run (empty: it is gone). The
    // faults are handed down as const; the activity is the station's, not the faults' state.
    void SetActivity(SRunActivity activity) const { m_activity = std::move(activity); }
    const SRunActivity& Activity() const { return m_activity; }

private:
    RunFaultHandler m_fault;
    std::function<void()> m_started;
    std::function<void(const std::string&)> m_outputGone;
    mutable SRunActivity m_activity;
    // Marked from the event loop; a frame's work on another thread may mark it too.
    mutable std::mutex m_progressLock;
    mutable std::chrono::steady_clock::time_point m_lastProgress = std::chrono::steady_clock::now();
    mutable std::chrono::steady_clock::time_point m_progressDue = m_lastProgress;
    mutable std::chrono::steady_clock::time_point m_stallTime{};
    mutable std::string m_stall;
    mutable std::string m_lastStop;
    mutable std::string m_notStored;
};

// The one that tells nobody, for a station or macro made without one.
const CRunFaults& NoRunFaults();
// The fault's words for a log line: "the macro file cannot be read" and so on.
const char* RunFaultName(ERunFault fault);
