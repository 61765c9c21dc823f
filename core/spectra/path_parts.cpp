/*
 * Cuts lower-case extensions and length-limited titles out of path strings by searching from the
 * end, without touching the disk.
 */
#include "core/spectra/path_parts.h"

#include <cctype>

namespace spectra_paths {

std::string LowerExtension(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t sep = path.find_last_of("/\\");
    // In "runs.v2/data" the last dot precedes the last separator, so the result is empty rather
    // than "v2/data".
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string Title(const std::string& path, size_t maxChars)
{
    size_t sep = path.find_last_of("/\\");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    size_t dot = path.find_last_of('.');
    // A dot inside a folder name is ignored here as well.
    size_t end = (dot == std::string::npos || dot < start) ? path.size() : dot;
    std::string name = path.substr(start, end - start);
    if (name.size() > maxChars) name.resize(maxChars);
    return name;
}

} // namespace spectra_paths
