#pragma once
// Whether the program's standard error is connected to the systemd journal: systemd names the
// stream it connects in $JOURNAL_STREAM ("<device>:<inode>"), and a program run as a service
// then writes its log lines there too, where `journalctl` finds them.

#include <string>

// True when descriptor 2 is the stream $JOURNAL_STREAM names (decided once).
bool StandardErrorIsJournal();
// For tests: the decision for a given $JOURNAL_STREAM text and descriptor.
bool IsJournalStream(const char* journalStream, int fd);
// Writes one line to standard error when it is the journal.
void WriteToJournal(const std::string& line);
