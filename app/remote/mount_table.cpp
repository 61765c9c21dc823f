/*
 * Answers questions about paths from the kernel's mount table: which mount holds a path, whether a
 * network file system lies behind it, and where a path written on another machine is found under a
 * mount here. A lookup that needs the table reads its text anew, parses it into entries and lets
 * FindMount pick the deepest mount point above the path; the other lookups build on that result.
 * Nothing is kept between calls but the reader. Paths are compared as text, so links and ".." are
 * not resolved.
 */
#include "app/remote/mount_table.h"

#include "core/util/path_utils.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives an empty text, which parses to no mounts at all.
std::string ReadProcMountInfo()
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "\040" and the other three-digit octal escapes of mountinfo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is copied as it stands. "\040" gives 0 *
        // 64 + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string Normalised(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The path lies at or below the folder (both without a trailing '/', the root as "/").
bool IsUnder(const std::string& path, const std::string& folder)
{
    // The root needs its own case: the test below would look for a second '/' right after it and
    // refuse "/mnt".
    if (folder == "/") return !path.empty() && path[0] == '/';
    // The character after the prefix must be a '/', or "/mnt/data2" would pass as lying under
    // "/mnt/data".
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The part of the path below the folder, without a leading '/'.
std::string Below(const std::string& path, const std::string& folder)
{
    // For the root the path must not be empty. Otherwise the start is capped at the path's length,
    // because substr throws beyond it.
    std::string rest = folder == "/" ? path.substr(1) : path.substr(std::min(path.size(), folder.size()));
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return rest;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The longest tail of the path whose folder exists under the root; the file name alone when
// none does.
std::string LongestExistingTail(const std::string& path, const std::string& root)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return root;
    // With the root "/mnt/st/" and the path "/data/run1/a.kav" this tries "/mnt/st/data/run1/",
    // then "/mnt/st/run1/", and falls back to "/mnt/st/a.kav". Only the folder is tested, so a
    // file that does not exist yet is mapped too. The root must end with '/'.
    for (size_t first = 0; first + 1 < parts.size(); ++first) {
        std::string folder = root;
        for (size_t i = first; i + 1 < parts.size(); ++i) folder += parts[i] + "/";
        if (IsFolder(folder)) return folder + parts.back();
    }
    return root + parts.back();
}

} // namespace

std::string CMountTable::Read() const
{
    return m_reader ? m_reader() : ReadProcMountInfo();
}

// The entries keep the order of the text, which FindMount relies on to tell the later of two
// mounts on one point.
std::vector<CMountEntry> ParseMountInfo(const std::string& text)
{
    std::vector<CMountEntry> mounts;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const auto dash = std::find(f.begin(), f.end(), "-");
        // The optional fields vary in number, so type and source are counted from the "-". Three
        // fields from it on keep dash + 2 inside the list.
        if (f.size() < 5 || dash == f.end() || std::distance(dash, f.end()) < 3 || std::distance(f.begin(), dash) < 6)
            continue;
        CMountEntry entry;
        // Decoded only after the split at blanks, so that a mount point with a space in it stays
        // one field.
        entry.mountPoint = Unescape(f[4]);
        entry.fileSystemType = *(dash + 1);
        entry.source = Unescape(*(dash + 2));
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') continue;
        while (entry.mountPoint.size() > 1 && entry.mountPoint.back() == '/') entry.mountPoint.pop_back();
        mounts.push_back(entry);
    }
    return mounts;
}

bool CMountTable::FindMount(const std::string& rawPath, CMountEntry& mount) const
{
    const std::string path = Normalised(rawPath);
    if (path.empty() || path[0] != '/' || IsUncPath(path)) return false;
    bool found = false;
    // A later mount over the same point hides the earlier one.
    for (const CMountEntry& entry : ParseMountInfo(Read())) {
        if (!IsUnder(path, entry.mountPoint)) continue;
        // For "/mnt/st/a" an entry "/mnt/st" wins over "/mnt" and "/", wherever it stands in the
        // table. When nothing matches, the caller's mount is left untouched.
        if (!found || entry.mountPoint.size() >= mount.mountPoint.size()) {
            mount = entry;
            found = true;
        }
    }
    return found;
}

bool IsNetworkFileSystem(const std::string& type)
{
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph", "glusterfs"};
    // The match is exact; a type not listed counts as local.
    return std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
}

std::string CMountTable::GetMountRoot(const std::string& rawPath) const
{
    const std::string path = Normalised(rawPath);
    if (IsUncPath(path)) return GetPathRoot(path);
    CMountEntry mount;
    // An absolute path still gets "/" when no mount is found, as with an unreadable table.
    if (!FindMount(path, mount)) return path.empty() || path[0] != '/' ? std::string() : std::string("/");
    return WithSlash(mount.mountPoint);
}

std::string CMountTable::MapPathToRoot(const std::string& rawPath, const std::string& rawReference) const
{
    if (rawPath.empty() || rawReference.empty()) return rawPath;
    const std::string path = Normalised(rawPath);
    const std::string reference = Normalised(rawReference);
    if (IsUncPath(path)) return rawPath;
    if (IsUncPath(reference)) {
        // A share named by its path: the path's own root is its mount here, when it has one.
        const std::string root = GetPathRoot(reference);
        CMountEntry own;
        // With a mount at "/data", "/data/run1/a.kav" becomes the share's root followed by
        // "run1/a.kav".
        return root + (FindMount(path, own) ? Below(path, own.mountPoint) : Below(path, "/"));
    }
    CMountEntry mount;
    if (!FindMount(reference, mount) || !IsNetworkFileSystem(mount.fileSystemType)) return rawPath;
    const std::string root = WithSlash(mount.mountPoint);
    const size_t colon = mount.source.find(":/");
    if (!IsUncPath(mount.source) && colon != std::string::npos) {
        // The '/' after the colon is kept and trailing ones are cut, as IsUnder expects. With the
        // source "host:/export" mounted at "/mnt/st", "/export/run1/a.kav" becomes
        // "/mnt/st/run1/a.kav".
        std::string exported = mount.source.substr(colon + 1);
        while (exported.size() > 1 && exported.back() == '/') exported.pop_back();
        if (IsUnder(path, exported)) return root + Below(path, exported);
    }
    return LongestExistingTail(path, root);
}

std::string CMountTable::GetStationComputerName(const std::string& rawPath) const
{
    const std::string path = Normalised(rawPath);
    if (IsUncPath(path)) return GetDriveDisplayName(path);
    CMountEntry mount;
    if (FindMount(path, mount) && IsNetworkFileSystem(mount.fileSystemType) && !mount.source.empty())
        return mount.source;
    return "Unknown";
}

bool CMountTable::IsOnNetworkShare(const std::string& path) const
{
    CMountEntry mount;
    // A leading "//" settles it without reading the mount table.
    return path.rfind("//", 0) == 0 || (FindMount(path, mount) && IsNetworkFileSystem(mount.fileSystemType));
}

bool FindMount(const std::string& path, CMountEntry& mount) { return CMountTable().FindMount(path, mount); }
bool IsOnNetworkShare(const std::string& path) { return CMountTable().IsOnNetworkShare(path); }
std::string GetMountRoot(const std::string& path) { return CMountTable().GetMountRoot(path); }
std::string MapPathToRoot(const std::string& path, const std::string& reference)
{
    return CMountTable().MapPathToRoot(path, reference);
}
std::string GetStationComputerName(const std::string& path) { return CMountTable().GetStationComputerName(path); }
