/*
 * Finds the processes that hold a lock on a file by reading the proc tree. The file's device and
 * inode are put into the form the lock lines use, then every open file of every other process is
 * searched for a line with that id. Processes with a match are named and sorted for
 * DescribeFileHolders to put into words. Whatever cannot be read is passed over without an error.
 */
#include "platform/file_holders.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A process that has ended, or whose folder may not be read, simply yields no entries.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The locks of one open file: "lock:\t1: OFDLCK ADVISORY  WRITE -1 fe:00:123 0 EOF". Returns
// whether one is on the file (device major:minor in hex, inode) and whether one of them writes.
bool HoldsLock(const std::string& fdinfo, const std::string& fileId, bool& writes)
{
    std::ifstream in(fdinfo);
    std::string line;
    bool holds = false;
    while (std::getline(in, line)) {
        if (line.rfind("lock:", 0) != 0) continue;
        // Starts after the five characters of "lock:". In a waiting lock's line "->" follows the
        // number, so it lands in kind.
        std::istringstream fields(line.substr(5));
        std::string number, kind, mode, type, pid, id;
        if (!(fields >> number >> kind >> mode >> type >> pid >> id)) continue;
        // A lease or a lock still waiting ("->") holds nothing yet.
        if (kind == "->" || id != fileId) continue;
        // Reading goes on after a match, because a later line may show a write lock.
        holds = true;
        if (type == "WRITE") writes = true;
    }
    return holds;
}

std::string Program(const std::string& procRoot, const std::string& pid)
{
    std::ifstream in(procRoot + "/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    // The name is empty when comm cannot be read, for example because the process has ended since.
    return name.empty() ? "a program" : name;
}

} // namespace

std::vector<SFileHolder> FindFileHolders(const std::string& path, const std::string& procRoot)
{
    std::vector<SFileHolder> holders;
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return holders;
    char id[64];
    // Must match the lock line's id character for character: major 0xfe, minor 0 and inode 123
    // give "fe:00:123".
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    const std::string self = std::to_string(::getpid());
    for (const std::string& pid : Entries(procRoot)) {
        if (pid == self) continue;
        SFileHolder holder;
        bool holds = false;
        // HoldsLock stands before the "||" so that it runs for every descriptor; the other way
        // round, the first match would hide a write lock on a later one.
        for (const std::string& fd : Entries(procRoot + "/" + pid + "/fdinfo"))
            holds = HoldsLock(procRoot + "/" + pid + "/fdinfo/" + fd, id, holder.writes) || holds;
        if (!holds) continue;
        holder.pid = static_cast<pid_t>(std::stol(pid));
        holder.program = Program(procRoot, pid);
        holders.push_back(holder);
    }
    // Stable, so that writers, and likewise readers, stay in the order in which the folder listed
    // them.
    std::stable_sort(holders.begin(), holders.end(),
                     [](const SFileHolder& a, const SFileHolder& b) { return a.writes && !b.writes; });
    return holders;
}

std::string DescribeFileHolders(const std::vector<SFileHolder>& holders)
{
    std::string text;
    for (const SFileHolder& holder : holders) {
        if (!text.empty()) text += ", ";
        text += holder.program + " (process " + std::to_string(holder.pid) + ")";
    }
    return text;
}
