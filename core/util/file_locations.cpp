// The file locations keep their own settings section (machine-wide, with the per-user fallback):
// loading and saving it is what the class is for.
#include "core/util/file_locations.h"

#include "core/util/app_paths.h"
#include "core/util/installed_data.h"
#include "core/util/program_path.h"
#include "platform/settings_store.h"
#include "platform/user_report.h"
#include "platform/xdg_folders.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
// Shared by Load and StoreWorkingCopy, so that both address the same settings section.
const char kSection[] = "FileLocations";
} // namespace

std::string StationDataFolder() { return XdgDataHome() + "/Halvern/Sorvane/"; }

// An empty programFolder falls through to dataFolder. Otherwise the program folder is taken only
// when no installed data folder is found from it and it can be written.
std::string DefaultStationFolder(const std::string& programFolder, const std::string& dataFolder)
{
    if (!programFolder.empty() && FindInstalledDataFolder(programFolder).empty() &&
        ::access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    return dataFolder;
}

CFileLocations::CFileLocations()
{
    const std::string program = GetProgramFolder();
    const std::string station = DefaultStationFolder(program, StationDataFolder());
    const char* placeholder = station == program ? "<executable directory>" : "<data folder>";
    // Only the data folder may have to be made.
    if (station != program) {
        // The definition file is created in it at start-up.
        std::error_code ignored;
        // With the error code a failure does not throw, and the entries below name the folder all
        // the same.
        std::filesystem::create_directories(station, ignored);
    }
    // The order must match CFileLocations::Index, since GetPath picks an entry by position and
    // StoreWorkingCopy pairs entries by position.
    m_entries = {
        {"Reference library root", "", placeholder, station, false, "ReferenceLibraryRootPath"},
        {"Remote access definition file", "", placeholder, station, false, "RemoteAccessDefinitionFile"},
        {"Session log and discard files", "", "<working directory>", GetStartDirectory(), false,
         "SessionLogAndDiscardFiles"},
    };
    Load();
}

void CFileLocations::Load()
{
    for (auto& e : m_entries) {
        std::string folder = GetMigratedProfileString(kSection, e.profileKey, "");
        // Taken before the '/' is added below, since an empty setting is what marks the default.
        e.usesDefault = folder.empty();
        // A folder written without its '/' (by hand, or by an older version) still names a
        // folder: file names are appended to it directly.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        e.currentFolder = folder.empty() ? e.defaultFolder : folder;
    }
}

std::string CFileLocations::GetPath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
    return m_entries[index].currentFolder;
}

std::vector<CFileLocationEntry> CFileLocations::MakeWorkingCopy() const
{
    std::vector<CFileLocationEntry> copy = m_entries;
    for (auto& e : copy) {
        e.currentFolder = StripTrailingBackslash(e.currentFolder);
        e.defaultFolder = StripTrailingBackslash(e.defaultFolder);
    }
    return copy;
}

bool CFileLocations::StoreWorkingCopy(const std::vector<CFileLocationEntry>& edited)
{
    bool stored = true;
    // Pairs by position: surplus edited entries are ignored, and entries without an edited
    // counterpart stay unwritten.
    for (size_t i = 0; i < m_entries.size() && i < edited.size(); ++i) {
        std::string folder = edited[i].currentFolder;
        // An empty folder becomes "/", which restores a root folder whose only '/' MakeWorkingCopy
        // took off.
        if (folder.empty() || folder.back() != '/') folder += '/';
        m_entries[i].usesDefault = edited[i].usesDefault;
        // &= does not short-circuit, so the remaining entries are still written after one fails. A
        // default is stored as empty rather than as its folder, so it is worked out afresh at each
        // start.
        stored &= WriteMachineProfileString(kSection, m_entries[i].profileKey,
                                            m_entries[i].usesDefault ? "" : folder);
    }
    // Rereading makes the entries show what the store holds, not what was edited, and turns empty
    // values back into default folders.
    Load();
    return stored;
}

bool CFileLocations::Edit(const std::function<bool(std::vector<CFileLocationEntry>&)>& runDialog,
                          CUserReport& report)
{
    std::vector<CFileLocationEntry> copy = MakeWorkingCopy();
    // A missing dialog function counts as Cancel. The dialog changes only the copy, so m_entries
    // is untouched until OK.
    if (!runDialog || !runDialog(copy)) return false;
    if (!StoreWorkingCopy(copy))
        report.Box("The file locations could not be saved in the settings store " + MachineStore().GetPath() + ".");
    // Still true when saving failed: the result tells that OK was chosen, and the report carries
    // the failure.
    return true;
}
