/*
 * Builds the texts that describe failures and passes them to the user interface as status lines or
 * message boxes. An errno value becomes a cause code and the code a sentence from a table; for
 * some causes the file's path then adds a missing folder or the programs that hold the file.
 * Status and outcome texts can also go to the log, which depends on the sink and the switch kept
 * in two globals. The error boxes write nothing to the log here.
 */
#include "platform/status_reporting.h"

#include "platform/file_holders.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

std::string GetFileExceptionText(unsigned cause)
{
    // Indexed by cause code, so the order must follow FileExceptionCause: position 11 is
    // kFileSharingViolation and holds the in-use sentence. A new code needs its text at the
    // matching position.
    static const char* const kTexts[] = {
        "No error occurred.",
        "An unspecified error occurred.",
        "The file was not found.",
        "All or part of the path is invalid.",
        "The permitted number of open files was exceeded",
        "Access to the file was denied.",
        "There was an attempt to use an invalid file handle.",
        "The current working directory cannot be removed.",
        "There are no more directory entries.",
        "There was an error trying to set the file pointer.",
        "There was a hardware error.",
        "The file is in use: another program (another station?) has it open and does not share it.",
        "There was an attempt to lock a region that was already locked.",
        "The disk is full.",
        "The end of the file was reached.",
        "The file is no longer the one this station made: another file or a link was put at its name. Nothing was written into it.",
        "The file was removed while this station was making it, before it was in place.",
    };
    if (cause < sizeof(kTexts) / sizeof(kTexts[0])) return kTexts[cause];
    char buf[64];
    // Shown as a signed number, so a cause of 4294967295 reads as -1.
    std::snprintf(buf, sizeof buf, "An unknown error occurred, cause = %d", static_cast<int>(cause));
    return buf;
}

namespace {
// The folder of a path when it does not exist (empty when it does, or the path names none).
std::string MissingFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // A bare file name has no folder part, and a slash at position 0 means the root folder;
    // neither leaves a folder to name.
    if (slash == std::string::npos || slash == 0) return {};
    const std::string folder = path.substr(0, slash);
    struct stat info {};
    // Only ENOENT means missing. A folder that stat cannot reach for another reason, such as
    // EACCES, is not reported as absent.
    if (::stat(folder.c_str(), &info) == 0 || errno != ENOENT) return {};
    return folder;
}
} // namespace

std::string GetFileExceptionText(unsigned cause, const std::string& path, const std::string& heldBy)
{
    std::string text = GetFileExceptionText(cause);
    if (cause == kFileNotFound || cause == kFileBadPath || cause == kFileRemoved) {
        // A file cannot be found or made in a folder that is not there: the folder is named.
        if (const std::string folder = MissingFolderOf(path); !folder.empty())
            return text + " The folder " + folder + " does not exist.";
        return text;
    }
    if (cause != kFileSharingViolation && cause != kFileLockViolation) return text;
    if (!heldBy.empty()) return text + " It is held by " + heldBy + ".";
    std::vector<SFileHolder> holders = FindFileHolders(path);
    // A writer is what refuses another writer; readers are named only when there is none.
    const auto readers = std::stable_partition(holders.begin(), holders.end(), [](const SFileHolder& h) { return h.writes; });
    // For a reader A, a writer B and a reader C, the partition gives B, A, C and only B is kept.
    // With readers alone, the split point is the beginning and all of them stay.
    if (readers != holders.begin()) holders.erase(readers, holders.end());
    const std::string who = DescribeFileHolders(holders);
    // When no holder can be named, the plain sentence is returned without an unfinished "held by".
    return who.empty() ? text : text + " It is held by " + who + ".";
}

unsigned FileExceptionCauseFromErrno(int error)
{
    switch (error) {
    case 0: return kFileNone;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kFileBadPath;
    case EMFILE:
    case ENFILE: return kFileTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kFileAccessDenied;
    case EBADF: return kFileInvalidFile;
    case EBUSY: return kFileSharingViolation;
    // EWOULDBLOCK is what a non-blocking flock gives when another open has the lock. On Linux it
    // has the same value as EAGAIN, so a separate case for that would not compile.
    case EWOULDBLOCK: return kFileLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kFileDiskFull;
    case ESPIPE:
    case EINVAL: return kFileBadSeek;
    case EIO: return kFileHardIO;
    case ESTALE: return kFileReplaced;
    case EIDRM: return kFileRemoved;
    default: return kFileGeneric;
    }
}

std::string GetSystemErrorText(int error)
{
    char buf[256];
    // This is the GNU form of strerror_r: the text it returns may lie outside buf, so the returned
    // pointer is used and not the buffer.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? std::string(text) : std::string();
}

namespace {
// Not owned: whoever installs a sink must set another one, or null, before destroying it. Access
// is not locked.
IStatusLogSink* g_sink = nullptr;
bool g_logStatusMessages = true;
} // namespace

void SetStatusLogSink(IStatusLogSink* sink) { g_sink = sink; }
IStatusLogSink* GetStatusLogSink() { return g_sink; }
void SetLogStatusMessages(bool on) { g_logStatusMessages = on; }
bool GetLogStatusMessages() { return g_logStatusMessages; }

void ShowStatusMessage(const std::string& text, bool log)
{
    UserInteraction().SetStatusText(text);
    if (log) WriteStatusLog(text);
}

void ShowOutcomeMessage(const std::string& text, bool log)
{
    UserInteraction().SetOutcomeText(text);
    if (log) WriteStatusLog(text);
}

void WriteStatusLog(const std::string& text)
{
    // Without a sink, or with the switch off, the line is dropped and not kept for later.
    if (g_logStatusMessages && g_sink) g_sink->Write(text);
}

std::string FormatErrorWithLocation(const std::string& text, const std::string& sourceFile, int line)
{
    size_t slash = sourceFile.find_last_of("/\\");
    std::string name = slash == std::string::npos ? sourceFile : sourceFile.substr(slash + 1);
    char tail[48];
    // The fixed part takes 15 characters and an int at most 11, so the tail fits in the buffer.
    std::snprintf(tail, sizeof tail, "         LINE# %d", line);
    return text + "\n\nFILE: " + name + tail;
}

void ShowErrorTextWithLocation(const std::string& text, const std::string& sourceFile, int line)
{
    UserInteraction().ShowMessageBox(FormatErrorWithLocation(text, sourceFile, line),
                                     MessageButtons::Ok, MessageIcon::Exclamation);
}

void ShowErrorWithLocation(unsigned stringId, const std::string& sourceFile, int line)
{
    ShowErrorTextWithLocation(LoadStringResource(stringId), sourceFile, line);
}

std::string FormatFileIoError(const std::string& text, const std::string& fileName, unsigned cause,
                              const std::string& heldBy)
{
    std::string out = text;
    if (fileName != "NO FILE") {
        // Together with the line feed that follows, this puts one blank line before "File:",
        // whether or not the text already ended in a line feed.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += "\nFile: " + fileName;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "\n\n I/O Error %d: ", static_cast<int>(cause));
    // For "NO FILE" the form without a path is used, so the marker is never looked up as if it
    // were a file. Cause 13 on a.dat ends in " I/O Error 13: The disk is full."
    return out + buf + (fileName != "NO FILE" ? GetFileExceptionText(cause, fileName, heldBy) : GetFileExceptionText(cause));
}

void ShowFileIoErrorText(const std::string& text, const std::string& fileName, unsigned cause,
                         const std::string& heldBy)
{
    UserInteraction().ShowMessageBox(FormatFileIoError(text, fileName, cause, heldBy), MessageButtons::Ok,
                                     MessageIcon::Exclamation);
}

void ShowFileIoError(unsigned stringId, const std::string& fileName, unsigned cause)
{
    ShowFileIoErrorText(LoadStringResource(stringId), fileName, cause);
}
