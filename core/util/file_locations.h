#pragma once
// The three folders the user can configure (Options, File Locations): the reference library
// root, the folder of the remote access definition files, and the folder of the status
// message logs and discarded-scan files. Kept under "FileLocations" in the machine-wide store;
// an empty or missing value means the default folder. Folders end in '/'.

#include <functional>
#include <string>
#include <vector>

class CUserReport;

// The default of the reference library root and of the remote access definition folder: the
// program folder while it is a folder of the user's own (a build or an unpacked tree the user may
// write), else dataFolder. An installed program (its data beside it in ../share/sorvane) or one
// in a folder the user may not write never gets files written beside it.
std::string DefaultStationFolder(const std::string& programFolder, const std::string& dataFolder);
// The user's (or the service's) data folder of the station: <XDG data home>/Halvern/Sorvane/.
std::string StationDataFolder();

struct CFileLocationEntry {
    std::string label;          // shown in the dialog
    std::string currentFolder;
    std::string placeholder;    // shown instead of the folder while the default is used
    std::string defaultFolder;
    bool usesDefault = false;
    std::string profileKey;
};

class CFileLocations {
public:
    enum Index { kReferenceLibraryRoot = 0, kRemoteAccessDefinitionFiles = 1, kSessionLogAndDiscardFiles = 2 };
    static constexpr int kCount = 3;

    // The three entries with their defaults (DefaultStationFolder twice, then the start
    // directory as it is now), then Load.
    CFileLocations();

    // Reads each folder from the machine-wide store (with migration from the per-user
    // profile); empty means the default folder. A stored folder without its trailing '/'
    // gets one.
    void Load();
    // The current folder of entry 0, 1 or 2; empty for any other index.
    std::string GetPath(int index) const;
    const std::vector<CFileLocationEntry>& GetEntries() const { return m_entries; }

    // The working copy the dialog edits: the entries with one trailing '/' removed from the
    // current and default folders.
    std::vector<CFileLocationEntry> MakeWorkingCopy() const;
    // Takes the dialog's edited copy after OK: a '/' is appended to each folder that lacks one,
    // each entry's value is written (empty when it uses its default), then Load runs again.
    // False when the store could not be written (the folders then stay as they were).
    bool StoreWorkingCopy(const std::vector<CFileLocationEntry>& edited);
    // The File Locations command: runs the dialog on a working copy (the function returns true
    // for OK) and stores it on OK; a store that cannot be written is reported in a box in the
    // report. True after OK.
    bool Edit(const std::function<bool(std::vector<CFileLocationEntry>&)>& runDialog, CUserReport& report);

private:
    std::vector<CFileLocationEntry> m_entries;
};
