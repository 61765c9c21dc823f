/*
 * Derives the installed data folder from the program folder and checks that it exists.
 */
#include "core/util/installed_data.h"

#include "core/util/app_paths.h"

#include <filesystem>
#include <system_error>

std::string FindInstalledDataFolder(const std::string& programFolder)
{
    if (programFolder.empty()) return {};
    // For example, /opt/bin/ gives /opt/share/sorvane/.
    const std::filesystem::path folder =
        (std::filesystem::path(programFolder) / kInstalledDataFromProgram).lexically_normal();
    std::error_code error;
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    if (!std::filesystem::is_directory(folder, error)) return {};
    std::string text = folder.string();
    if (text.back() != '/') text += '/';
    return text;
}

std::string GetInstalledDataFolder() { return FindInstalledDataFolder(GetProgramFolder()); }
