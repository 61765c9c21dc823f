/*
 * Answers whether two paths reach one file, by device and inode numbers, and whether a path can be
 * opened for reading.
 */
#include "setup/spectrum-tools/tool_checks.h"

#include <sys/stat.h>

#include <fstream>

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

bool FileExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}
