/*
 * Takes paths apart, resolves them and shortens them for display, with '/' as the separator. The
 * splitting functions work on the text alone, while PathExists and GetPathRoot ask the file
 * system. GetPathRoot reads a network root from the text and finds other roots by walking up to
 * where the device changes; GetDriveDisplayName trims that result. An empty string stands for no
 * result.
 */
#include "core/util/path_utils.h"

#include "core/util/program_path.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

std::string GetPathDirectory(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    // "/data/a.txt" gives "/data", but "/a.txt" gives an empty string just as "a.txt" does.
    if (slash == std::string::npos || slash == 0) return {};
    return path.substr(0, slash);
}

std::string GetPathFileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileBaseName(const std::string& path)
{
    std::string name = GetPathFileName(path);
    // Searched in the name only, so a dot in a folder does not count. Only the last extension
    // goes: "run.tar.gz" gives "run.tar", and ".profile" gives an empty string.
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetPathExtension(const std::string& path) { return GetFileExtension(path); }

std::string GetFullPath(const std::string& path)
{
    if (path.empty()) return {};
    try {
        // Links are not followed and the path need not exist: "/a/link/../b" becomes "/a/b"
        // wherever link points.
        std::string full = fs::absolute(fs::path(path)).lexically_normal().string();
        // "a/b/" normalises to "/x/a/b/"; "." to "/x/": keep the root's slash only.
        if (full.size() > 1 && full.back() == '/' && path.back() != '/') full.pop_back();
        return full.size() < PATH_MAX ? full : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

bool PathExists(const std::string& path)
{
    if (path.empty()) return false;
    // stat fails on a regular file's name with a slash after it, so one trailing slash is dropped;
    // "/" itself stays.
    std::string p = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

std::string StripQuotes(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string s = text.substr(b, e - b);
    // Each quote is removed on its own, so an unpaired one goes too. After a lone quote the text
    // is empty, which the second test must catch before pop_back. Spaces inside the quotes stay.
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

bool IsUncPath(const std::string& path)
{
    size_t slash = path.find('/');
    return slash != std::string::npos && slash + 1 < path.size() && path[slash + 1] == '/';
}

bool GetShellResolvedPath(const std::string& path, std::string& resolved) { return GetShellPath(path, resolved); }

namespace {
// "//server/share/" of a network path; empty when it names no share.
std::string NetworkRoot(const std::string& path)
{
    size_t start = path.find("//");
    if (start == std::string::npos) return {};
    std::string rest = path.substr(start + 2);
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return {};
    std::string server = rest.substr(0, slash);
    std::string share = rest.substr(slash + 1);
    share = share.substr(0, share.find('/'));
    return "//" + server + "/" + share + "/";
}

// The highest folder above (and including) an existing canonical path on the same device.
std::string MountPoint(const std::string& canonical)
{
    struct stat st {};
    if (::stat(canonical.c_str(), &st) != 0) return {};
    fs::path current = canonical;
    if (!S_ISDIR(st.st_mode)) current = current.parent_path();
    const dev_t device = st.st_dev;
    // With a device mounted at "/mnt/usb", "/mnt/usb/a/b.txt" starts at "/mnt/usb/a", moves up to
    // "/mnt/usb" and stops, because "/mnt" is on another device. The walk also ends at "/", which
    // has no relative part.
    while (current.has_relative_path()) {
        struct stat up {};
        fs::path parent = current.parent_path();
        if (::stat(parent.c_str(), &up) != 0 || up.st_dev != device) break;
        current = parent;
    }
    std::string root = current.string();
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}
} // namespace

std::string GetPathRoot(const std::string& path)
{
    if (path.empty()) return {};
    if (IsUncPath(path)) return NetworkRoot(path);
    std::string resolved;
    if (GetShellResolvedPath(path, resolved)) return MountPoint(resolved);
    // Not there yet (a file about to be written): the root of the nearest existing folder.
    fs::path probe = GetFullPath(path);
    while (!probe.empty() && probe.has_relative_path()) {
        // Goes up before testing, since the full path itself has just failed to resolve.
        probe = probe.parent_path();
        if (GetShellResolvedPath(probe.string(), resolved)) return MountPoint(resolved);
    }
    return probe.empty() ? std::string() : MountPoint(probe.string());
}

std::string GetDriveDisplayName(const std::string& path)
{
    std::string root = GetPathRoot(path);
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string CompactPath(const std::string& path, int width, const TextWidthFunction& textWidth)
{
    if (textWidth(path) <= width) return path;

    std::string prefix, rest;
    if (path.compare(0, 2, "//") == 0) {
        size_t slash = path.find('/', 2);
        prefix = slash == std::string::npos ? path : path.substr(0, slash + 1);
    } else if (!path.empty() && path[0] == '/') {
        prefix = "/";
    }
    rest = path.substr(prefix.size());

    static const std::string kEllipsisFolder = ".../";
    // Drops leading folders until the text fits. With one unit per character and width 12,
    // "/a/bb/ccc/d.txt" becomes "/.../bb/ccc/d.txt", "/.../ccc/d.txt" and then "/.../d.txt", which
    // is 10 wide.
    while (textWidth(prefix) + textWidth(rest) > width) {
        // The ellipsis of the previous round must go first; otherwise its own slash would be found
        // next and the loop would never get shorter.
        if (rest.compare(0, kEllipsisFolder.size(), kEllipsisFolder) == 0) rest.erase(0, kEllipsisFolder.size());
        size_t slash = rest.find('/');
        if (slash != std::string::npos) {
            rest.erase(0, slash + 1);
            if (!prefix.empty()) rest = kEllipsisFolder + rest;
        } else {
            if (!prefix.empty()) rest = kEllipsisFolder + rest;
            // Only the file name is left, so no further round could shorten the text.
            break;
        }
    }
    std::string result = prefix + rest;
    if (textWidth(result) > width && !result.empty()) {
        // The first cut puts "..." in place of the last character; each later one removes one more
        // character before the dots. It stops below 7 characters, so the result can still be wider
        // than width.
        result.replace(result.size() - 1, 1, "...");
        while (textWidth(result) > width && result.size() >= 7) result.replace(result.size() - 4, 4, "...");
    }
    return result;
}
