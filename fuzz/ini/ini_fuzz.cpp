// Fuzz target of the settings files. The input is an INI file. It is loaded as the settings
// stores load it, every value read as text and as a number, then written back (through the
// store's atomic save) and loaded again. Beyond not crashing: what is written reads back the
// same, sections, keys and values, and writing what was read back gives the same text; a
// value written through the store reads back as written.

#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool SameContents(const CIniFile& a, const CIniFile& b)
{
    if (a.Sections() != b.Sections()) return false;
    for (const std::string& section : a.Sections()) {
        if (a.Keys(section) != b.Keys(section)) return false;
        for (const std::string& key : a.Keys(section))
            if (a.Get(section, key) != b.Get(section, key)) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzInputFile("Sorvane.ini", data, size);
    CIniFile ini(path);
    if (!ini.Load()) std::abort(); // the file is there and readable

    const CSettingsStore store(path);
    int asked = 0;
    for (const std::string& section : ini.Sections()) {
        for (const std::string& key : ini.Keys(section)) {
            const std::optional<std::string> value = ini.Get(section, key);
            if (!value) std::abort(); // a listed key has its value
            // The store (which reads the whole file each time: a few keys only) finds a
            // section and key the way the file does; its strings end at their first NUL, as a
            // registry string does.
            if (++asked > 8) continue;
            if (store.GetString(section, key, "\x01missing") != value->substr(0, value->find('\0'))) std::abort();
            (void)store.GetInt(section, key, -7);
        }
    }

    const std::string text = ini.Serialise();
    CIniFile copy(FuzzInputFolder() + "/copy.ini");
    copy.Parse(text);
    if (!SameContents(ini, copy)) {
        std::fprintf(stderr, "what was written does not read back the same\n");
        std::abort();
    }
    if (copy.Serialise() != text) std::abort();
    if (!copy.Save()) std::abort();
    CIniFile loaded(copy.GetPath());
    if (!loaded.Load() || !SameContents(ini, loaded)) std::abort();

    // A value written through the store into that file reads back as written, and the rest
    // stays.
    CSettingsStore copyStore(copy.GetPath());
    const std::string section = ini.Sections().empty() ? std::string("Fuzz") : ini.Sections().front();
    if (!copyStore.WriteString(section, "FuzzWritten", "a=b\\c\nd")) std::abort();
    if (copyStore.GetString(section, "FuzzWritten") != "a=b\\c\nd") std::abort();
    if (!copyStore.WriteInt(section, "FuzzNumber", -123456)) std::abort();
    if (copyStore.GetInt(section, "FuzzNumber", 0) != -123456) std::abort();
    CIniFile after(copy.GetPath());
    if (!after.Load()) std::abort();
    for (const std::string& s : ini.Sections())
        for (const std::string& key : ini.Keys(s))
            if (!EqualsNoCase(key, "FuzzWritten") && !EqualsNoCase(key, "FuzzNumber") && after.Get(s, key) != ini.Get(s, key))
                std::abort();
    FuzzTrace("  %zu sections\n", ini.Sections().size());
    return 0;
}
