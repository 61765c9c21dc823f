/*
 * Compares the device and inode behind standard error with the pair in $JOURNAL_STREAM and lets
 * log lines through only when both match.
 */
#include "platform/journal_stream.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

bool IsJournalStream(const char* journalStream, int fd)
{
    if (!journalStream || !*journalStream) return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(journalStream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    return static_cast<unsigned long long>(status.st_dev) == device &&
           static_cast<unsigned long long>(status.st_ino) == inode;
}

bool StandardErrorIsJournal()
{
    // Kept from the first call, so a later change of the variable or of descriptor 2 goes
    // unnoticed.
    static const bool journal = IsJournalStream(std::getenv("JOURNAL_STREAM"), 2);
    return journal;
}

void WriteToJournal(const std::string& line)
{
    if (!StandardErrorIsJournal()) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
