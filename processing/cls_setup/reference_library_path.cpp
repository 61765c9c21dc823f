/*
 * Converts reference spectrum paths between full form and a form tied to the library root.
 * Replacing and expanding are opposites for paths in the reference folder: with the root
 * "C:/Lib/", "C:/Lib/RefFile/a.spc" is stored as "<ReferenceLibraryRoot>/RefFile/a.spc" and read
 * back as the first. Both take the root as an argument, so callers must pass the same one to get
 * the same path back.
 */
#include "processing/cls_setup/reference_library_path.h"

#include "core/util/file_locations.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// True when b stands in a at the offset; what follows it in a does not matter.
bool EqualNoCase(const std::string& a, std::size_t offset, const std::string& b)
{
    if (a.size() < offset + b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[offset + i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

std::string GetReferenceLibraryRoot()
{
    return CFileLocations().GetPath(CFileLocations::kReferenceLibraryRoot);
}

std::string ReplaceReferenceLibraryRoot(const std::string& path, const std::string& root)
{
    if (root.empty() || path.size() <= root.size()) return path;
    if (!EqualNoCase(path, 0, root) || !EqualNoCase(path, root.size(), kReferenceFolderName)) return path;
    // Starting at the root's last character keeps its '/' as the separator after the token.
    return kReferenceLibraryRootToken + path.substr(root.size() - 1);
}

std::string ExpandReferenceLibraryRoot(const std::string& path, const std::string& root)
{
    const std::size_t tokenLength = std::strlen(kReferenceLibraryRootToken);
    if (path.size() <= tokenLength || !EqualNoCase(path, 0, kReferenceLibraryRootToken)) return path;
    std::string tail = path.substr(tokenLength);
    // The length test above guarantees at least one character here, so front() is valid; after the
    // erase the tail can be empty, hence the later test.
    if (tail.front() == '/' || tail.front() == '\\') tail.erase(0, 1);
    std::replace(tail.begin(), tail.end(), '\\', '/');
    std::string expanded = root;
    if (!expanded.empty() && expanded.back() != '/' && !tail.empty() && tail.front() != '/') expanded += '/';
    return expanded + tail;
}

std::string GetDatabaseReferencePath(const std::string& root, const std::string& referenceFile)
{
    std::string relative = referenceFile;
    if (!relative.empty() && (relative.front() == '\\' || relative.front() == '/')) relative.erase(0, 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // No separator is added, so the root must already end in one.
    return root + relative;
}
