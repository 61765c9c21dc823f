/*
 * Gives each process one private folder, made at the first request, and writes the fuzz inputs
 * into it. The public functions all reach it through one function-local static, so they agree on
 * the path, and its destructor removes the folder at a normal exit. Making the folder first sweeps
 * away those left by processes that no longer exist. A folder that cannot be made or entered, or
 * an input that cannot be written, ends the run.
 */
#include "fuzz/replay/fuzz_input_file.h"

#include "platform/settings_store.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace {

// A target that crashes (what it is there for) leaves its folder behind; the next one to start
// removes the folders of processes that have ended (named by their process id).
void RemoveFoldersOfEndedProcesses(const std::string& base)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "sorvane-fuzz-";
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // In sorvane-fuzz-4321-Ab12Cd the parse gives 4321 and stops on the dash. Zero and
        // negative numbers are passed over because kill takes them as process groups.
        if (pid <= 0 || !end || *end != '-') continue;
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it
        // gone: EPERM means it is alive under another user.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

class CInputFolder {
public:
    CInputFolder()
    {
        std::error_code ec;
        const std::string base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path(ec).string();
        RemoveFoldersOfEndedProcesses(base);
        std::string pattern = base + "/sorvane-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp replaces the six X in place, so afterwards pattern holds the real path.
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz input folder");
            std::abort();
        }
        m_path = pattern;
    }
    ~CInputFolder()
    {
        // SORVANE_FUZZ_KEEP keeps the files for a look at what a reader made of an input.
        if (std::getenv("SORVANE_FUZZ_KEEP")) {
            std::fprintf(stderr, "fuzz input files kept in %s\n", m_path.c_str());
            return;
        }
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

const CInputFolder& Folder()
{
    static CInputFolder folder;
    return folder;
}

} // namespace

std::string FuzzInputFolder()
{
    return Folder().Path();
}

std::string EnterFuzzInputFolder()
{
    static const std::string folder = [] {
        const std::string path = Folder().Path();
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("SORVANE_MACHINE_CONFIG", (path + "/machine").c_str(), 1);
        ResetSettingsStores();
        std::error_code ec;
        std::filesystem::current_path(path, ec);
        if (ec) {
            std::fprintf(stderr, "cannot enter the fuzz input folder %s\n", path.c_str());
            std::abort();
        }
        return path;
    }();
    return folder;
}

std::string WriteFuzzInputFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = Folder().Path() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, so that a failure to flush the last buffered bytes counts too.
    if (!out) {
        std::fprintf(stderr, "cannot write the fuzz input %s\n", path.c_str());
        std::abort();
    }
    return path;
}
