// The data sources folder may be named in its own settings section (machine-wide): the folder is
// found from it where it is asked for.
#include "core/util/data_sources.h"

#include "core/util/app_paths.h"
#include "core/util/installed_data.h"
#include "platform/settings_store.h"
#include "platform/xdg_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string UserDataFolder() { return WithTrailingSlash(XdgDataHome()); }
} // namespace

std::string FindBuildTreeOf(const std::string& programFolder)
{
    if (programFolder.empty()) return {};
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(programFolder, error);
    if (error) folder = programFolder;
    while (!folder.empty()) {
        if (std::filesystem::is_regular_file(folder / "CMakeCache.txt", error)) return WithTrailingSlash(folder.string());
        const std::filesystem::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return {};
}

std::string GetDataSourceFolder()
{
    const std::string configured = GetMachineProfileString(kDataSourcesSection, kDataSourcesFolderEntry);
    if (!configured.empty()) return WithTrailingSlash(configured);
    const std::string buildTree = FindBuildTreeOf(GetProgramFolder());
    if (!buildTree.empty()) return buildTree + "data/data-sources/";
    // The user's own databases first; an installed station otherwise reads the ones it was
    // installed with (read-only: the station never writes a data source).
    const std::string user = UserDataFolder() + "Halvern/Sorvane/data-sources/";
    std::error_code error;
    if (std::filesystem::is_directory(user, error)) return user;
    const std::string installed = GetInstalledDataFolder();
    if (!installed.empty() && std::filesystem::is_directory(installed + "data/data-sources", error))
        return installed + "data/data-sources/";
    return user;
}

std::string GetDataSourcePath(const std::string& dataSourceName)
{
    return GetDataSourceFolder() + dataSourceName + ".sqlite";
}
