/*
 * Reads and writes settings in two INI files, one per user and one for the machine, through free
 * functions that each forward to a store made on first use. Reads look a value up in a parsed
 * copy, kept until the file's stat key changes. Writes change a copy of their own and save the
 * whole file; they leave the kept copy alone, and the next read loads the new file because its key
 * differs. One mutex shared by both stores covers every lookup and every write.
 */
#include "platform/settings_store.h"

#include "platform/held_files.h"
#include "platform/ini_file.h"
#include "platform/status_reporting.h"
#include "platform/xdg_folders.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

CSettingsStore::CSettingsStore(std::string path) : m_path(std::move(path)) {}

namespace {
// Each write reads, changes and replaces the whole file: one at a time within the process.
std::recursive_mutex& StoreMutex()
{
    // Recursive, so a call that comes back into a store on the same thread, say from the status
    // line while ReportRefusedStore runs under the lock, does not deadlock.
    static std::recursive_mutex m;
    return m;
}
} // namespace

const CIniFile* CSettingsStore::ReadView(CIniFile& scratch) const
{
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        // Missing (reads as empty) or unreachable: nothing to keep.
        m_cached = false;
        // Scratch takes the path along: on a first write this is the object WriteString saves, and
        // Save is given no path of its own.
        scratch = CIniFile(m_path);
        return scratch.Load() ? &scratch : nullptr;
    }
    // The key is taken before the load. If the file is replaced in between, the new content is
    // kept under the old key, which fails to match at the next read and costs one extra load.
    // Taken after the load, the key could belong to a newer file than the content, and the old
    // values would stay.
    const std::array<int64_t, 7> key{static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
                                     static_cast<int64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                                     st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    if (m_cached && key == m_cacheKey) return &m_cache;
    CIniFile loaded(m_path);
    // A failed load clears m_cached, so each later read tries the file again and a repaired store
    // is picked up without a restart.
    m_cached = loaded.Load();
    if (m_cached) {
        m_cache = std::move(loaded);
        m_cacheKey = key;
        m_refusalSaid = false;
        return &m_cache;
    }
    if (!loaded.GetRefusal().empty() && !m_refusalSaid) {
        // Settings are read at every frame: a store that is not a file is said once, and
        // again only after it was readable in between.
        m_refusalSaid = true;
        // The flag is set before this call: a status line or log that reads a setting would
        // otherwise arrive here again and report without end.
        ReportRefusedStore(loaded.GetRefusal());
    }
    return nullptr;
}

// Gives a writer its own copy, so a change that Save then fails to store does not show up in
// m_cache. When ReadView loaded into ini itself, there is nothing to copy.
bool CSettingsStore::Read(CIniFile& ini) const
{
    const CIniFile* view = ReadView(ini);
    if (!view) return false;
    if (view != &ini) ini = *view;
    return true;
}

void CSettingsStore::ReportRefusedStore(const std::string& why) const
{
    const std::string text = "A settings file is not read: " + why +
                             " Its settings take their defaults and are not stored.";
    std::fprintf(stderr, "sorvane: %s\n", text.c_str());
    std::fflush(stderr);
    ShowStatusMessage(text, true);
}

namespace {
// Accepts one decimal number with spaces around it and nothing else: " 12 " gives 12, while "12a",
// "+5" and an empty text are refused. out is written only on success.
bool ParseInt(const std::string& text, int& out)
{
    // Values are 32-bit words: accept the full unsigned range too, kept as its bit pattern.
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(b, e, v);
    while (ptr < e && *ptr == ' ') ++ptr;
    if (ec != std::errc() || ptr == b || ptr != e) return false;
    // 4294967295 passes and becomes -1, the same as the text "-1"; 4294967296 is refused instead
    // of being cut to 0. Numbers too long for a long long have already failed in from_chars.
    if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
    out = static_cast<int>(static_cast<uint32_t>(v));
    return true;
}
} // namespace

int CSettingsStore::GetInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    std::lock_guard lock(StoreMutex());
    CIniFile scratch;
    const CIniFile* ini = ReadView(scratch);
    if (!ini) return defaultValue;
    auto v = ini->Get(section, entry);
    int out = defaultValue;
    // A value that is present but not a number is treated like a missing one.
    if (!v || !ParseInt(*v, out)) return defaultValue;
    return out;
}

bool CSettingsStore::WriteInt(const std::string& section, const std::string& entry, int value)
{
    // The text is signed decimal, so a stored 4294967295, read as -1, goes back as "-1". The texts
    // differ, so the file is rewritten once.
    return WriteString(section, entry, std::to_string(value));
}

std::string CSettingsStore::GetString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) const
{
    std::lock_guard lock(StoreMutex());
    CIniFile scratch;
    const CIniFile* ini = ReadView(scratch);
    if (!ini) return defaultValue;
    auto v = ini->Get(section, entry);
    if (!v) return defaultValue;
    // A stored value ends at its first NUL, as a registry string does.
    size_t nul = v->find('\0');
    return nul == std::string::npos ? *v : v->substr(0, nul);
}

bool CSettingsStore::WriteString(const std::string& section, const std::string& entry,
                                 const std::string& value)
{
    std::lock_guard lock(StoreMutex());
    CIniFile ini;
    // A store that cannot be read is not written either: saving from an empty object would replace
    // whatever the file still holds.
    if (!Read(ini)) return false;
    // A value written again unchanged (views and devices store theirs at every frame) leaves the
    // file alone: it is rewritten, and synced, only when a setting changes.
    if (const auto stored = ini.Get(section, entry); stored && *stored == value) return true;
    ini.Set(section, entry, value);
    return ini.Save();
}

// Only presence counts: an empty value exists, and so does one that GetInt cannot parse. The
// migrating reads rely on this to tell a stored value from a default.
bool CSettingsStore::ValueExists(const std::string& section, const std::string& entry) const
{
    std::lock_guard lock(StoreMutex());
    CIniFile scratch;
    const CIniFile* ini = ReadView(scratch);
    return ini && ini->Get(section, entry).has_value();
}

bool CSettingsStore::DeleteValue(const std::string& section, const std::string& entry)
{
    std::lock_guard lock(StoreMutex());
    CIniFile ini;
    if (!Read(ini)) return false;
    // Nothing to remove already is the wanted state, so this succeeds without rewriting the file.
    if (!ini.Remove(section, entry)) return true;
    return ini.Save();
}

bool CSettingsStore::DeleteSection(const std::string& section)
{
    std::lock_guard lock(StoreMutex());
    CIniFile ini;
    if (!Read(ini)) return false;
    if (!ini.RemoveSection(section)) return true;
    return ini.Save();
}

namespace {

std::unique_ptr<CSettingsStore>& UserSlot()
{
    // Made at the first call, so a setting read from another file's static initialiser finds the
    // slot ready.
    static std::unique_ptr<CSettingsStore> s;
    return s;
}

std::unique_ptr<CSettingsStore>& MachineSlot()
{
    static std::unique_ptr<CSettingsStore> s;
    return s;
}

// The process's stores are held while they are in use: no output is written over the settings.
CHeldFile& HeldStore(bool user)
{
    static CHeldFile heldUser, heldMachine;
    return user ? heldUser : heldMachine;
}

} // namespace

std::string GetUserProfilePath()
{
    return XdgConfigHome() + "/Halvern/Sorvane.ini";
}

std::string GetMachineStorePath()
{
    // A variable that is set but empty counts as not set.
    if (const char* v = std::getenv("SORVANE_MACHINE_CONFIG"); v && *v)
        return std::string(v) + "/Sorvane.ini";
    // access tests the rights of the real user, so a user who cannot write to this folder gets a
    // machine store in their own data folder.
    if (::access("/var/lib/sorvane", W_OK) == 0) return "/var/lib/sorvane/Sorvane.ini";
    return XdgDataHome() + "/Halvern/Sorvane/machine/Sorvane.ini";
}

CSettingsStore& UserProfile()
{
    auto& s = UserSlot();
    if (!s) {
        s = std::make_unique<CSettingsStore>(GetUserProfilePath());
        // The path comes from the store and is not worked out again, so the held file and the file
        // in use are the same even if the environment changes.
        HeldStore(true) = CHeldFile("settings file", s->GetPath());
    }
    return *s;
}

CSettingsStore& MachineStore()
{
    auto& s = MachineSlot();
    if (!s) {
        s = std::make_unique<CSettingsStore>(GetMachineStorePath());
        HeldStore(false) = CHeldFile("settings file", s->GetPath());
    }
    return *s;
}

// Destroys both stores, so a reference kept from UserProfile or MachineStore must not be used
// afterwards. No lock is taken here: no other thread may be using a store during the call.
void ResetSettingsStores()
{
    UserSlot().reset();
    MachineSlot().reset();
    HeldStore(true).Release();
    HeldStore(false).Release();
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    return UserProfile().GetInt(section, entry, defaultValue);
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return UserProfile().WriteInt(section, entry, value);
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue)
{
    return UserProfile().GetString(section, entry, defaultValue);
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return UserProfile().WriteString(section, entry, value);
}

int GetMachineProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    return MachineStore().GetInt(section, entry, defaultValue);
}

bool WriteMachineProfileInt(const std::string& section, const std::string& entry, int value)
{
    return MachineStore().WriteInt(section, entry, value);
}

std::string GetMachineProfileString(const std::string& section, const std::string& entry,
                                    const std::string& defaultValue)
{
    return MachineStore().GetString(section, entry, defaultValue);
}

bool WriteMachineProfileString(const std::string& section, const std::string& entry,
                               const std::string& value)
{
    // Only the machine side gives an empty entry this meaning; WriteProfileString passes it on as
    // an ordinary name.
    if (entry.empty()) return MachineStore().DeleteSection(section);
    return MachineStore().WriteString(section, entry, value);
}

bool DeleteMachineProfileValue(const std::string& section, const std::string& entry)
{
    return MachineStore().DeleteValue(section, entry);
}

bool MachineValueExists(const std::string& section, const std::string& entry)
{
    return MachineStore().ValueExists(section, entry);
}

bool UserValueExists(const std::string& section, const std::string& entry)
{
    return UserProfile().ValueExists(section, entry);
}

// With a user value of 7, no machine value and a default of 5, the first call copies 7 to the
// machine store and returns it. The next call stops at the machine value, so later changes to the
// user value are no longer seen.
int GetMigratedProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    if (MachineValueExists(section, entry)) return GetMachineProfileInt(section, entry, defaultValue);
    if (UserValueExists(section, entry)) {
        int v = GetProfileInt(section, entry, defaultValue);
        // The result is not needed: if the write fails, v is still returned and the next call
        // tries the copy again.
        WriteMachineProfileInt(section, entry, v);
        return v;
    }
    return defaultValue;
}

std::string GetMigratedProfileString(const std::string& section, const std::string& entry,
                                     const std::string& defaultValue)
{
    if (MachineValueExists(section, entry)) return GetMachineProfileString(section, entry, defaultValue);
    if (UserValueExists(section, entry)) {
        std::string v = GetProfileString(section, entry, defaultValue);
        // entry must not be empty here, because WriteMachineProfileString takes that as the order
        // to delete the whole machine section.
        WriteMachineProfileString(section, entry, v);
        return v;
    }
    return defaultValue;
}
