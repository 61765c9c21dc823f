#include "platform/xdg_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsFolder(const char* path)
{
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FromEnvironment(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    const std::string home = UserHomeFolder();
    return home.empty() ? std::string() : home + homeRelative;
}
} // namespace

std::string ChooseHomeFolder(const char* homeVariable, const char* passwordHome, const char* stateDirectory)
{
    if (homeVariable && *homeVariable == '/') return homeVariable;
    if (passwordHome && *passwordHome == '/' && IsFolder(passwordHome)) return passwordHome;
    if (stateDirectory && *stateDirectory == '/') {
        // systemd lists one folder per StateDirectory= entry, separated by ':'.
        const std::string list = stateDirectory;
        return list.substr(0, list.find(':'));
    }
    return {};
}

std::string UserHomeFolder()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return ChooseHomeFolder(std::getenv("HOME"), entry ? entry->pw_dir : nullptr, std::getenv("STATE_DIRECTORY"));
}

std::string NoHomeFolderMessage()
{
    if (!UserHomeFolder().empty()) return {};
    return "No home folder for the settings and logs: HOME is not set, the account (user id " +
           std::to_string(::geteuid()) +
           ") has no existing home folder in the password database, and no StateDirectory= was given "
           "to the service. Set HOME, or give the service a StateDirectory=.";
}

std::string XdgDataHome() { return FromEnvironment("XDG_DATA_HOME", "/.local/share"); }
std::string XdgConfigHome() { return FromEnvironment("XDG_CONFIG_HOME", "/.config"); }
std::string XdgStateHome() { return FromEnvironment("XDG_STATE_HOME", "/.local/state"); }
