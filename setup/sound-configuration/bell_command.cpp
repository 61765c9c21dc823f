/*
 * Checks for the bell file first, then walks the PATH folders in order and returns the first
 * paplay found, with the bell as its one argument.
 */
#include "setup/sound-configuration/bell_command.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

std::vector<std::string> ChooseBellCommand(const std::function<bool(const std::string&)>& exists,
                                           const std::string& pathVariable)
{
    const auto isThere = exists ? exists : [](const std::string& p) { return ::access(p.c_str(), R_OK) == 0; };
    if (!isThere(kBellSoundFile)) return {};
    std::string path = pathVariable;
    if (path.empty()) {
        const char* env = std::getenv("PATH");
        path = env ? env : "/usr/bin:/bin";
    }
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, as in "/usr/bin::/bin", is skipped rather than taken as the current
        // folder.
        if (folder.empty()) continue;
        const std::string program = folder + "/paplay";
        if (isThere(program)) return {program, kBellSoundFile};
    }
    return {};
}
