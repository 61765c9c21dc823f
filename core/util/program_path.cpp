/*
 * Finds the running program's file and folder and cuts paths as plain text. The folder lookup
 * chains the helpers: the executable's link is read, resolved to a canonical path, cut after its
 * last '/', and freed of a trailing "release/" folder. Resolving, reading the link and the
 * existence test ask the file system; the rest only handles characters.
 */
#include "core/util/program_path.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool GetShellPath(const std::string& path, std::string& resolved)
{
    if (path.empty()) return false;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    resolved = real;
    // Given a null buffer, realpath allocates the result with malloc, so it must be freed here.
    std::free(real);
    return true;
}

std::string GetProgramFilePath()
{
    std::string buf(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    // readlink adds no NUL and returns the byte count; without this cut the path would keep the
    // buffer's zero padding.
    buf.resize(static_cast<size_t>(n));
    std::string resolved;
    return GetShellPath(buf, resolved) ? resolved : buf;
}

std::string GetExecutableDirectory() { return GetExecutableDirectory(GetProgramFilePath()); }

std::string GetExecutableDirectory(const std::string& programFilePath)
{
    std::string dir = GetDirectoryPart(programFilePath);
    static const std::string kRelease = "release/";
    // Strictly longer, so a character exists before the tail. "/opt/Release/" has 13 characters:
    // the tail starts at 5, dir[4] is '/', and "/opt/" remains.
    if (dir.size() > kRelease.size()) {
        std::string tail = dir.substr(dir.size() - kRelease.size());
        bool same = true;
        for (size_t i = 0; i < tail.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(tail[i])) == kRelease[i];
        // Only a whole folder named Release: "/opt/PreRelease/" is left alone.
        same = same && dir[dir.size() - kRelease.size() - 1] == '/';
        if (same) dir.erase(dir.size() - kRelease.size());
    }
    return dir;
}

bool DirectoryExists(const std::string& path)
{
    // A lone "/" is not stripped, or it would become empty and be tested as ".".
    std::string p = path.size() > 1 ? StripTrailingBackslash(path) : path;
    if (p.empty()) p = ".";
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

std::string GetDirectoryPart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetFileExtension(const std::string& path)
{
    // Only the file name's dot: "/data/v1.2/readme" has no extension.
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

std::string StripTrailingBackslash(const std::string& path)
{
    if (!path.empty() && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}
