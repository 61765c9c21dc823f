/*
 * Answers disk space questions, starts helper programs, gives version texts and sorts names
 * without regard to case. The space functions all go through GetDiskSpace, which asks the caller's
 * query if one is given and the file system otherwise, and clears both results on failure.
 * Launching passes through LaunchProcess to Spawn, which hands the work to posix_spawn. No state
 * is kept between calls.
 */
#include "core/util/system_utils.h"

#include "core/util/path_utils.h"
#include "core/util/program_path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/statvfs.h>
#include <unistd.h>

#ifndef SORVANE_VERSION
#define SORVANE_VERSION "0.0.0"
#endif

extern char** environ;

namespace {
bool QueryFileSystem(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes)
{
    if (path.empty()) return false;
    // The nearest existing folder holds the space a file about to be written will use.
    std::filesystem::path probe = GetFullPath(path);
    struct statvfs vfs {};
    // Climbs from the path towards the root until statvfs answers: for /data/new/x.dat with only
    // /data present, the third try succeeds. Errors other than a missing or non-folder component
    // end the search, since a parent might lie on another file system.
    while (!probe.empty()) {
        if (::statvfs(probe.c_str(), &vfs) == 0) {
            freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) return false;
        // The parent of "/" is "/" itself, so without this test a failing root would loop for
        // ever.
        if (!probe.has_relative_path()) return false;
        probe = probe.parent_path();
    }
    return false;
}

bool Spawn(const std::string& program, bool, bool, CProcessInformation& info)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    std::string folder = GetDirectoryPart(program);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // A session of its own keeps the helper clear of the signals sent to this program's terminal
    // session.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string argument0 = program;
    char* argv[] = {argument0.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno; info is filled in only after
    // a success.
    int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;
    info.processId = pid;
    return true;
}
} // namespace

bool GetDiskSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes, const DiskSpaceQuery& query)
{
    freeBytes = 0;
    totalBytes = 0;
    bool ok = query ? query(path, freeBytes, totalBytes) : QueryFileSystem(path, freeBytes, totalBytes);
    // A query may have written one of the numbers before it failed, so both are cleared again.
    if (!ok) freeBytes = totalBytes = 0;
    return ok;
}

uint64_t GetDiskFreeBytes(const std::string& path, const DiskSpaceQuery& query)
{
    uint64_t freeBytes, totalBytes;
    return GetDiskSpace(path, freeBytes, totalBytes, query) ? freeBytes : 0;
}

uint64_t GetDiskTotalSpace(const std::string& path, const DiskSpaceQuery& query)
{
    uint64_t freeBytes, totalBytes;
    return GetDiskSpace(path, freeBytes, totalBytes, query) ? totalBytes : 0;
}

bool LaunchProcess(const std::string& program, bool minimised, bool wait, CProcessInformation& info)
{
    if (program.empty()) return false;
    return Spawn(program, minimised, wait, info);
}

std::string GetVersionInfoString(int index)
{
    switch (index) {
    case 0: return "Halvern";
    case 1: return "Sorvane open-path FTIR monitoring station";
    case 2: return SORVANE_VERSION;
    case 3: return "Sorvane";
    case 5: return "sorvane";
    case 6: return "Sorvane";
    case 7: return SORVANE_VERSION;
    default: return "Error";  // 4: the program carries no legal notice text
    }
}

bool CompareNoCaseLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: tolower is undefined for negative values, which bytes above 127 are
        // where char is signed.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The stable sort leaves texts that differ only in case in their given order: "b", "A", "a"
// becomes "A", "a", "b".
void SortStringArray(std::vector<std::string>& texts) { std::stable_sort(texts.begin(), texts.end(), CompareNoCaseLess); }
