/*
 * Keeps the run's progress record for its watch and turns failures to create output into reported
 * faults. The marking and noting methods write the record under one lock and do nothing without a
 * fault handler; Progress reads it back under the same lock. A frame left unstored blocks progress
 * by waits until a frame is stored or the run starts anew.
 */
#include "platform/run_fault.h"

#include "platform/status_reporting.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

void CRunFaults::ReportCreationFault(const std::string& path, unsigned cause) const
{
    // A file put at the name by someone else does not go away by itself either, nor does the one
    // who removed the station's file stop.
    if (cause != kFileAccessDenied && cause != kFileNotFound && cause != kFileBadPath && cause != kFileReplaced &&
        cause != kFileRemoved)
        return;
    ReportFault(ERunFault::ResultsNotWritable, "cannot create " + path + ": " + GetFileExceptionText(cause, path));
}

void CRunFaults::MarkProgress(std::chrono::milliseconds waitFor) const
{
    if (!m_fault) return;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(m_progressLock);
    if (!m_notStored.empty()) return;
    m_lastProgress = now;
    // The longest wait wins: a 60 s wait begun at 0 s and a 5 s wait begun at 10 s leave the due
    // time at 60 s, not 15 s. A negative waitFor counts as zero.
    m_progressDue = std::max(m_progressDue, now + std::max(waitFor, std::chrono::milliseconds(0)));
}

void CRunFaults::MarkFrameStored() const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    m_notStored.clear();
    m_lastProgress = std::chrono::steady_clock::now();
}

void CRunFaults::MarkFrameDiscarded() const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    // m_notStored is left as it is, so MarkProgress stays without effect after a discarded frame
    // if one before it was not stored.
    m_lastProgress = std::chrono::steady_clock::now();
}

void CRunFaults::MarkFrameNotStored(const std::string& why) const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    m_notStored = why;
}

void CRunFaults::MarkRunStarted() const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    // m_lastStop is not cleared, so Progress can still name why the earlier run stopped.
    m_notStored.clear();
    m_lastProgress = std::chrono::steady_clock::now();
}

void CRunFaults::NoteStall(const std::string& why) const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    // The time lets Progress drop the reason once later progress is marked, so no marker has to
    // clear it.
    m_stallTime = std::chrono::steady_clock::now();
    m_stall = why;
}

void CRunFaults::NoteRunStopped(const std::string& reason) const
{
    if (!m_fault) return;
    const std::lock_guard<std::mutex> lock(m_progressLock);
    m_lastStop = reason;
}

SRunProgress CRunFaults::Progress() const
{
    const std::lock_guard<std::mutex> lock(m_progressLock);
    // A stall noted at 10 s is left out after progress at 12 s. The due time is the later of the
    // two: progress at 100 s with a wait that ended at 90 s gives 100 s.
    return {std::max(m_progressDue, m_lastProgress), m_stallTime >= m_lastProgress ? m_stall : std::string(), m_lastStop,
            m_notStored};
}

void CRunFaults::MakeMissingOutputFolder(const std::string& path) const
{
    if (!EndsRunOnFault() || path.empty()) return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    std::error_code error;
    // A bare file name has no parent path, so there is no folder to make.
    if (folder.empty() || fs::exists(folder, error)) return;
    // Only one level is made: for /data/a/b/x with /data/a missing, the fault is reported instead.
    const fs::path above = folder.parent_path();
    // Stays empty when the folder is there in the end. create_directory also returns false,
    // without an error, when the folder appeared since the check above, so is_directory is asked
    // again before that counts as a failure.
    std::string why;
    if (!fs::is_directory(above, error))
        why = "the folder above it, " + above.string() + ", does not exist either";
    else if (::access(above.c_str(), W_OK | X_OK) != 0)
        why = "the folder above it, " + above.string() + ", is not writable";
    else if (std::error_code made; !fs::create_directory(folder, made) && !fs::is_directory(folder, error))
        why = made ? made.message() : "it could not be made";
    if (why.empty()) {
        WriteStatusLog("The output folder " + folder.string() + " was missing; it was made");
        return;
    }
    ReportFault(ERunFault::ResultsNotWritable,
                "cannot create " + path + ": its folder " + folder.string() + " does not exist and cannot be made: " + why);
}

const CRunFaults& NoRunFaults()
{
    static const CRunFaults none;
    return none;
}

const char* RunFaultName(ERunFault fault)
{
    switch (fault) {
    case ERunFault::MacroDoesNotParse: return "the macro does not parse";
    case ERunFault::MacroUnreadable: return "the macro file cannot be read";
    case ERunFault::RunStopped: return "the run has stopped and does not start again";
    case ERunFault::NothingStored: return "no frame was stored for the watch's period";
    case ERunFault::ResultsFolderGone: return "an output folder is gone and cannot be made again";
    case ERunFault::FirstDocumentNotMade: return "the macro's first document was not made";
    case ERunFault::ResultsNotWritable: return "an output file cannot be created";
    case ERunFault::WorkingFolderGone: return "the working folder is missing";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "the run cannot go on";
}
