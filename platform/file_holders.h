#pragma once
// Who holds a file that an open was refused for: the processes whose open files hold a lock on
// it (the station's sharing locks, or another program's), as the system shows them in
// /proc/<pid>/fdinfo. A lock itself names no process (open-file locks show no pid), but the
// open file that holds it belongs to the processes that have it open. Only the processes this
// user may look at are found: an empty answer means "not known", not "nobody".

#include <string>
#include <sys/types.h>
#include <vector>

struct SFileHolder {
    pid_t pid = 0;
    std::string program; // its command name (/proc/<pid>/comm)
    bool writes = false; // it holds a write lock (a writer that denies others), not only a read lock
};

// The holders of locks on the file at path, this process left out; writers first.
// procRoot: the proc file system's folder (tests give their own tree).
std::vector<SFileHolder> FindFileHolders(const std::string& path, const std::string& procRoot = "/proc");
// "sorvane (process 1234)", several joined by ", "; empty when none is known.
std::string DescribeFileHolders(const std::vector<SFileHolder>& holders);
