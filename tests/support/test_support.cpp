/*
 * Gives a test its own folder tree, points the XDG and machine settings variables into it, and
 * finds, reads and writes test files. The sandbox sets the variables before it resets the settings
 * stores, and resets the stores again before its folder goes.
 */
#include "tests/support/test_support.h"

#include "platform/settings_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

CTestSandbox::CTestSandbox() : m_install(recorder)
{
    std::string pattern = (fs::temp_directory_path() / "sorvane-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so the pattern must be a writable
    // buffer.
    if (!::mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    for (const char* sub : {"config", "data", "state", "machine", "cache"})
        fs::create_directories(m_dir + "/" + sub);
    ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (m_dir + "/state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_dir + "/cache").c_str(), 1);
    ::setenv("SORVANE_MACHINE_CONFIG", (m_dir + "/machine").c_str(), 1);
    ResetSettingsStores();
}

CTestSandbox::~CTestSandbox()
{
    ResetSettingsStores();
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

bool WriteTextFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

extern const char* const kSorvaneSourceDirFallback;

std::string SourceDir()
{
    // A variable set to an empty string counts as unset.
    if (const char* v = std::getenv("SORVANE_SOURCE_DIR"); v && *v) return v;
    return kSorvaneSourceDirFallback;
}

std::string SharedTestDataDir()
{
    std::string dir;
    if (const char* v = std::getenv("SORVANE_TESTDATA"); v && *v)
        dir = v;
    else
        dir = SourceDir() + "/../shared/testdata";
    // canonical throws on a path that does not exist, hence the check first.
    return fs::is_directory(dir) ? fs::canonical(dir).string() : std::string();
}
