#pragma once
// Reporting where things happen: the status bar (and optionally the status message log), the
// internal-error box that names a source file and line, the file-error box, and the texts of
// file failure causes and system error codes.

#include <string>

// Cause codes of a failed file operation, as stored and shown ("I/O Error %d").
enum FileExceptionCause : unsigned {
    kFileNone = 0,
    kFileGeneric = 1,
    kFileNotFound = 2,
    kFileBadPath = 3,
    kFileTooManyOpenFiles = 4,
    kFileAccessDenied = 5,
    kFileInvalidFile = 6,
    kFileRemoveCurrentDir = 7,
    kFileDirectoryFull = 8,
    kFileBadSeek = 9,
    kFileHardIO = 10,
    kFileSharingViolation = 11,
    kFileLockViolation = 12,
    kFileDiskFull = 13,
    kFileEndOfFile = 14,
    // A file the station made was reopened and its name named another file, or a link, since.
    kFileReplaced = 15,
    // A file the station was making lost its name before it was in place (removed, or its folder
    // with it).
    kFileRemoved = 16,
};

// The sentence for a cause code ("The file was not found." ...).
std::string GetFileExceptionText(unsigned cause);
// The same for a fault on the file at path; a file that another open holds (a sharing or lock
// violation) names who holds it, when this user can see it: "... It is held by sorvane
// (process 1234)." heldBy names them when the caller knows already (the open that was refused
// found them: its file may have another name than path, such as a file's temporary one).
std::string GetFileExceptionText(unsigned cause, const std::string& path, const std::string& heldBy = {});
// Maps an errno value to the nearest cause code.
unsigned FileExceptionCauseFromErrno(int error);
// The system's text for an error code (strerror), empty when it has none.
std::string GetSystemErrorText(int error);

// Receives the lines that status reporting sends to the log (the main frame's log).
class IStatusLogSink {
public:
    virtual ~IStatusLogSink() = default;
    virtual void Write(const std::string& text) = 0;
};

// The log that WriteStatusLog writes to (none by default) and the "LogStatusMessages" switch.
void SetStatusLogSink(IStatusLogSink* sink);
IStatusLogSink* GetStatusLogSink();
void SetLogStatusMessages(bool on);
bool GetLogStatusMessages();

// Puts the text on the status bar at once; with log, also into the status message log.
void ShowStatusMessage(const std::string& text, bool log = false);
// The same for a text that reports what a command did: it stays readable on the status bar for a
// few seconds before routine progress replaces it.
void ShowOutcomeMessage(const std::string& text, bool log = false);
// Writes the text to the status message log when logging is on; nothing else.
void WriteStatusLog(const std::string& text);

// The internal-error box: the id's text, two line feeds, "FILE: " + the source file's name
// without folders, then "         LINE# %d". Use with __FILE__ and __LINE__.
void ShowErrorWithLocation(unsigned stringId, const std::string& sourceFile, int line);
// The same with a text given directly.
void ShowErrorTextWithLocation(const std::string& text, const std::string& sourceFile, int line);
std::string FormatErrorWithLocation(const std::string& text, const std::string& sourceFile, int line);

// The file-error box: the id's text, "\nFile: " + file name (left out for "NO FILE"), then
// "\n\n I/O Error %d: %s" with the cause.
void ShowFileIoError(unsigned stringId, const std::string& fileName, unsigned cause);
void ShowFileIoErrorText(const std::string& text, const std::string& fileName, unsigned cause,
                         const std::string& heldBy = {});
std::string FormatFileIoError(const std::string& text, const std::string& fileName, unsigned cause,
                              const std::string& heldBy = {});
