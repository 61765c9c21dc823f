#pragma once
// Where a path lies as this machine sees it: the mounts of the machine (read from
// /proc/self/mountinfo, or from the reader a CMountTable is given), the root of a path (its mount point, or
// "//server/share/" for a network path), which mounts are network file systems, and from that
// how a path that another station wrote is found here (MapPathToRoot) and the short name of the
// station that serves a file (GetStationComputerName).

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CMountEntry {
    std::string mountPoint;     // "/mnt/station" (no trailing '/', "/" for the root)
    std::string fileSystemType; // "nfs4", "cifs", "ext4", ...
    std::string source;         // "host:/export", "//server/share", "/dev/sda1"
};

// The text of a mountinfo table; the default reads /proc/self/mountinfo.
using MountTableReader = std::function<std::string()>;

// The entries of a mountinfo text ("\040" and the other octal escapes decoded); malformed lines
// are skipped.
std::vector<CMountEntry> ParseMountInfo(const std::string& text);
// NFS, CIFS/SMB and the other file systems whose files another machine serves.
bool IsNetworkFileSystem(const std::string& fileSystemType);

// The lookups below over one mount table, read afresh at each lookup: this machine's, or the
// reader's (a test's or a fuzz target's table). The free functions use this machine's.
class CMountTable {
public:
    explicit CMountTable(MountTableReader reader = {}) : m_reader(std::move(reader)) {}
    bool FindMount(const std::string& path, CMountEntry& mount) const;
    bool IsOnNetworkShare(const std::string& path) const;
    std::string GetMountRoot(const std::string& path) const;
    std::string MapPathToRoot(const std::string& path, const std::string& reference) const;
    std::string GetStationComputerName(const std::string& path) const;

private:
    std::string Read() const;
    MountTableReader m_reader;
};

// The mount that holds an absolute path (the longest mount point above it); false when none.
bool FindMount(const std::string& path, CMountEntry& mount);

// A path another machine serves ("//server/share/...", or on a network mount): its open may
// hang while the share does not answer. The program's may-hang test (SNetworkShares, handed to
// the opens that check first), so such paths are looked at on a worker with a time-out
// (platform/regular_file.h).
bool IsOnNetworkShare(const std::string& path);

// The root of the path: "//server/share/" for a network path, else its mount point with a
// trailing '/'; empty for an empty or relative path.
std::string GetMountRoot(const std::string& path);

// A path that the station wrote, as found beside the reference (the definition file as this
// machine reaches it). Empty texts and network paths stay as they are, and so does every path
// when the reference lies on a file system of this machine: one machine sees the station's
// paths as written. For a reference on a network mount the result is the reference's root
// followed by the part of the path below its own root. The path's own root is the exported
// folder of an NFS mount ("host:/export") when the path lies under it; otherwise (a share that
// names no folder of the station, or a path outside the export) it is chosen so that the
// longest tail of the path whose folder exists under the reference's root is kept; when no
// folder matches, the file name alone under the reference's root.
std::string MapPathToRoot(const std::string& path, const std::string& reference);

// The short name of the station that serves the file: "//server/share" for a network path,
// the source of the network mount that holds it ("host:/export", "//server/share"), else
// "Unknown".
std::string GetStationComputerName(const std::string& path);
