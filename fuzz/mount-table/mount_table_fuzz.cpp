// Fuzz target of the mount table. The input is the text of a mountinfo table, given to the
// remote viewing code in place of /proc/self/mountinfo. It is parsed, and paths on each of its
// mounts are looked up as a follower looks up a station's files: the mount and root of a path,
// a station's path mapped beside its definition file, the station's name. Beyond not
// crashing: every entry is an absolute mount point without a trailing '/', a path's mount
// holds it, and a path mapped beside a definition file on a network mount lies under that
// mount's root.

#include "app/remote/mount_table.h"
#include "fuzz/replay/fuzz_checks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

void LookUp(const CMountTable& table, const std::string& path)
{
    std::string normalised = path;
    std::replace(normalised.begin(), normalised.end(), '\\', '/');
    CMountEntry mount;
    if (table.FindMount(path, mount)) {
        if (mount.mountPoint.empty() || mount.mountPoint[0] != '/') std::abort();
        if (mount.mountPoint != "/" && !StartsWith(normalised, mount.mountPoint)) std::abort();
    }
    const std::string root = table.GetMountRoot(path);
    if (!root.empty() && root.back() != '/') std::abort();
    (void)table.GetStationComputerName(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string table(reinterpret_cast<const char*>(data), size);
    const CMountTable lookups([table] { return table; });

    const std::vector<CMountEntry> mounts = ParseMountInfo(table);
    for (const CMountEntry& entry : mounts) {
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') std::abort();
        if (entry.mountPoint.size() > 1 && entry.mountPoint.back() == '/') std::abort();
    }
    std::vector<std::string> paths = {"/", "/var/station/run.rlt", "//server/share/run.rlt", "relative.rlt", ""};
    for (size_t i = 0; i < mounts.size() && i < 8; ++i) {
        const std::string& point = mounts[i].mountPoint;
        paths.push_back(point + "/station/active.rad");
        paths.push_back(point);
    }
    for (const std::string& path : paths) LookUp(lookups, path);
    for (size_t i = 0; i < mounts.size() && i < 8; ++i) {
        const std::string reference = mounts[i].mountPoint + (mounts[i].mountPoint == "/" ? "" : "/") + "view/active.rad";
        for (const char* written : {"/data/station/2026/run.rlt", "C:/Sorvane/run.rlt", "//host/export/run.rlt"}) {
            const std::string mapped = lookups.MapPathToRoot(written, reference);
            CMountEntry mount;
            if (lookups.FindMount(reference, mount) && IsNetworkFileSystem(mount.fileSystemType) &&
                written[0] == '/' && written[1] != '/') {
                const std::string root = mount.mountPoint == "/" ? "/" : mount.mountPoint + "/";
                if (!StartsWith(mapped, root)) {
                    std::fprintf(stderr, "%s beside %s maps to %s, outside %s\n", written, reference.c_str(),
                                 mapped.c_str(), root.c_str());
                    std::abort();
                }
            }
            FuzzTrace("  %s beside %s: %s\n", written, reference.c_str(), mapped.c_str());
        }
    }
    return 0;
}
