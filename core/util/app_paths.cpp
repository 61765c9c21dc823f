/*
 * Works out both folders lazily under one mutex. An empty cached string means "not determined
 * yet": the getter fills it and keeps the answer, so a later change of working directory doesn't
 * alter it, while a setter replaces or clears it.
 */
#include "core/util/app_paths.h"

#include "core/util/program_path.h"

#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_mutex;
std::string g_programFolder;
std::string g_startDirectory;

// An empty folder would become "/", the root, so the setters test for empty text before calling
// this.
std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string CurrentDirectory()
{
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return "./";
    // Drops the NUL padding, which would otherwise precede the slash.
    buf.resize(buf.find('\0'));
    return WithSlash(buf);
}
} // namespace

std::string GetProgramFolder()
{
    std::lock_guard lock(g_mutex);
    if (g_programFolder.empty()) {
        std::string dir = GetDirectoryPart(GetProgramFilePath());
        g_programFolder = dir.empty() ? CurrentDirectory() : dir;
    }
    return g_programFolder;
}

std::string GetStartDirectory()
{
    std::lock_guard lock(g_mutex);
    if (g_startDirectory.empty()) g_startDirectory = CurrentDirectory();
    return g_startDirectory;
}

void SetProgramFolder(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    g_programFolder = folder.empty() ? std::string() : WithSlash(folder);
}

void SetStartDirectory(const std::string& folder)
{
    std::lock_guard lock(g_mutex);
    g_startDirectory = folder.empty() ? std::string() : WithSlash(folder);
}
