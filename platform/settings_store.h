#pragma once
// The station's two settings stores, kept as INI files in place of the registry:
//  - the per-user profile (display choices, dialog values, recent files):
//      $XDG_CONFIG_HOME/Halvern/Sorvane.ini
//  - the machine-wide store (station configuration and running counters):
//      $SORVANE_MACHINE_CONFIG/Sorvane.ini when that variable names a folder,
//      else /var/lib/sorvane/Sorvane.ini when that folder exists and is writable,
//      else $XDG_DATA_HOME/Halvern/Sorvane/machine/Sorvane.ini.
// Integers are kept as decimal text. A store that cannot be read gives the defaults, and writes
// that fail return false; a store whose path is not a regular file (a FIFO would hold the
// program at its first setting) is refused without blocking, and said once on standard error,
// the status line and the log.

#include "platform/ini_file.h"

#include <array>
#include <cstdint>
#include <string>

class CSettingsStore {
public:
    explicit CSettingsStore(std::string path);

    const std::string& GetPath() const { return m_path; }

    int GetInt(const std::string& section, const std::string& entry, int defaultValue) const;
    bool WriteInt(const std::string& section, const std::string& entry, int value);
    std::string GetString(const std::string& section, const std::string& entry,
                          const std::string& defaultValue = {}) const;
    bool WriteString(const std::string& section, const std::string& entry, const std::string& value);
    bool ValueExists(const std::string& section, const std::string& entry) const;
    // Removes one value, or the whole section.
    bool DeleteValue(const std::string& section, const std::string& entry);
    bool DeleteSection(const std::string& section);

private:
    bool Read(CIniFile& ini) const;
    // The file as Read gives it, without a copy (readers look up a value or two in it): the kept
    // one, else scratch once loaded; null when it cannot be read. Valid under the store's lock.
    const CIniFile* ReadView(CIniFile& scratch) const;
    std::string m_path;
    // The file as last read, kept while its identity, size and times are unchanged: the station
    // reads some settings at every frame, and parsing the file each time cost more than the
    // values. Every writer (this process, another station, the tools) replaces the file through
    // a rename, so a change always shows in the key.
    mutable CIniFile m_cache;
    mutable std::array<int64_t, 7> m_cacheKey{};
    mutable bool m_cached = false;
    mutable bool m_refusalSaid = false;
    void ReportRefusedStore(const std::string& why) const;
};

// Folder paths of the two stores, from the environment at the time of the call.
std::string GetUserProfilePath();
std::string GetMachineStorePath();

// The process's two stores. Their paths are taken from the environment when first used;
// ResetSettingsStores makes them take it again (tests point both at a temporary folder).
CSettingsStore& UserProfile();
CSettingsStore& MachineStore();
void ResetSettingsStores();

// Per-user profile, as the class library's profile calls.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

// Machine-wide store.
int GetMachineProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteMachineProfileInt(const std::string& section, const std::string& entry, int value);
std::string GetMachineProfileString(const std::string& section, const std::string& entry,
                                    const std::string& defaultValue = {});
// An empty entry deletes the whole section.
bool WriteMachineProfileString(const std::string& section, const std::string& entry,
                               const std::string& value);
// Deletes one value of the machine-wide store (a write with no value).
bool DeleteMachineProfileValue(const std::string& section, const std::string& entry);
bool MachineValueExists(const std::string& section, const std::string& entry);
bool UserValueExists(const std::string& section, const std::string& entry);

// Reading with migration: the machine-wide value when present; otherwise a per-user value,
// copied into the machine-wide store (the per-user value stays); otherwise the default, and
// nothing is written.
int GetMigratedProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetMigratedProfileString(const std::string& section, const std::string& entry,
                                     const std::string& defaultValue = {});
