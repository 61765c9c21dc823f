#include "platform/xdg_folders.h"

#include <cstdlib>

namespace {
std::string FromEnvironment(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + homeRelative;
}
} // namespace

std::string XdgDataHome() { return FromEnvironment("XDG_DATA_HOME", "/.local/share"); }
std::string XdgConfigHome() { return FromEnvironment("XDG_CONFIG_HOME", "/.config"); }
std::string XdgStateHome() { return FromEnvironment("XDG_STATE_HOME", "/.local/state"); }
