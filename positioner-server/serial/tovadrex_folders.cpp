#include "positioner-server/serial/tovadrex_folders.h"

#include <cstdlib>

namespace {
std::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + fallbackBelowHome;
}
} // namespace

std::string TovadrexStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state") + "/tovadrex";
}
