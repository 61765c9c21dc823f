#pragma once
// Free disk space, launching helper programs, the program's version texts and sorting of
// name lists. Whoever checks disk space takes the query from its maker: a test or a simulation
// passes a stand-in (a full disk), the program passes none and asks the file system.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// What answers GetDiskSpace in place of the file system (a test's full disk); empty: the file
// system.
using DiskSpaceQuery = std::function<bool(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes)>;

// Free bytes (available to this user) and total bytes of the file system that holds the path
// (or, for a path that does not exist yet, its nearest existing folder), or the query's answer
// when one is given. False, with both results 0, when it cannot be answered: a failed query
// never passes for space.
bool GetDiskSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes, const DiskSpaceQuery& query = {});
// The results of GetDiskSpace; 0 when it fails.
uint64_t GetDiskFreeBytes(const std::string& path, const DiskSpaceQuery& query = {});
uint64_t GetDiskTotalSpace(const std::string& path, const DiskSpaceQuery& query = {});

struct CProcessInformation {
    pid_t processId = -1;
};

// Starts the program detached (a session of its own), with no arguments, the caller's
// environment and the program's folder as its current directory. True when it was started.
// minimised has no meaning here; wait has nothing to wait for (a started program has no
// "input idle" state here), so the call returns once the program is running.
bool LaunchProcess(const std::string& program, bool minimised, bool wait, CProcessInformation& info);

// What starts a helper program: LaunchProcess, or a test's stand-in given to whoever starts one.
using ProcessLauncher =
    std::function<bool(const std::string& program, bool minimised, bool wait, CProcessInformation& info)>;

// The program's version texts, index 0-7: company name, file description, file version,
// internal name, legal notice, original file name, product name, product version. "Error"
// for an index outside 0-7 or a text the program does not have.
std::string GetVersionInfoString(int index);

// True when a sorts before b without regard to case (UTF-8 texts compare by code point).
bool CompareNoCaseLess(const std::string& a, const std::string& b);
// Sorts in place with CompareNoCaseLess; equal texts keep their order.
void SortStringArray(std::vector<std::string>& texts);
