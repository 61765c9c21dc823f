#include "core/util/file_creation.h"

#include "platform/status_reporting.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kSuffix[] = ".creating";
constexpr size_t kSuffixLength = sizeof kSuffix - 1;
} // namespace

std::string CreationPathOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + kSuffix;
}

bool IsCreationPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.size() > nameStart + 1 + kSuffixLength && path[nameStart] == '.' &&
           path.compare(path.size() - kSuffixLength, kSuffixLength, kSuffix) == 0;
}

bool IsBeingCreated(const CFile& file) { return file.IsOpen() && IsCreationPath(file.GetFilePath()); }

std::string FinalPathOf(const CFile& file)
{
    const std::string path = file.GetFilePath();
    if (!IsCreationPath(path)) return path;
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + path.substr(nameStart + 1, path.size() - nameStart - 1 - kSuffixLength);
}

std::vector<std::string> RemoveLeftoverCreations(const std::string& folder, std::time_t olderThan)
{
    std::vector<std::string> removed;
    const std::string prefix = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/");
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = prefix + entry->d_name;
        if (!IsCreationPath(path)) continue;
        struct stat st {};
        // Only regular files: a link or a FIFO of that name is nobody's temporary file.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime >= olderThan) continue;
        if (CFile::FindWriter(path) != CFile::EWriter::None) continue;
        if (::unlink(path.c_str()) == 0) removed.push_back(path);
    }
    ::closedir(dir);
    return removed;
}

void RemoveLeftoverCreationsOnce(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    for (const std::string& path : RemoveLeftoverCreations(folder, std::time(nullptr) - kLeftoverCreationAgeSeconds))
        WriteStatusLog("Removed " + path + ", a temporary file left by a file creation that did not end");
}

bool OpenForCreation(CKavFile& file, const std::string& path, unsigned flags, CFileException* error)
{
    const size_t slash = path.find_last_of('/');
    RemoveLeftoverCreationsOnce(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    if (!file.Open(CreationPathOf(path), flags | CFile::modeCreate, error)) {
        // Named by the file it makes; who holds its temporary file stays known.
        if (error) {
            std::string heldBy = std::move(error->m_heldBy);
            *error = CFileException(error->m_cause, error->m_osError, path);
            error->m_heldBy = std::move(heldBy);
        }
        return false;
    }
    CreationStep();
    return true;
}

bool CommitCreation(CKavFile& file, unsigned flags, CFileException* error)
{
    if (!IsBeingCreated(file)) return true;
    const std::string temporary = file.GetFilePath();
    const std::string path = FinalPathOf(file);
    try {
        const uint64_t position = file.GetPosition();
        file.Flush();
        CreationStep();
        file.Close();
        if (::rename(temporary.c_str(), path.c_str()) != 0) throw CFileException(FileExceptionCauseFromErrno(errno), errno, path);
        CreationStep();
        if (!file.Open(path, flags & ~static_cast<unsigned>(CFile::modeCreate), error)) return false;
        file.Seek(static_cast<int64_t>(position), CFile::begin);
    } catch (const CFileException& e) {
        if (error) *error = CFileException(e.m_cause, e.m_osError, path);
        file.Abort();
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void AbandonCreation(CFile& file) noexcept
{
    const std::string path = file.GetFilePath();
    file.Abort();
    if (IsCreationPath(path)) ::unlink(path.c_str());
}

void CreationStep()
{
    static const long killAt = [] {
        const char* value = std::getenv("SORVANE_KILL_AT_CREATION_STEP");
        return value ? std::strtol(value, nullptr, 10) : 0L;
    }();
    static long steps = 0;
    if (killAt > 0 && ++steps == killAt) ::raise(SIGKILL);
}
