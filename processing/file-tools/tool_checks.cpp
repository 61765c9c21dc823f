/*
 * Path tests for the file tools: whether two paths name one file, whether a path opens for
 * reading, and its extension.
 */
#include "processing/file-tools/tool_checks.h"

#include "core/util/output_path_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

bool IsSameFile(const std::string& a, const std::string& b)
{
    return a == b || NameSameFile(a, b);
}

bool FileExists(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

std::string LowerFileExtension(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "a.b/c" gives an empty result,
    // "a.b/c.TXT" gives "txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}
