#include "core/util/file_creation.h"

#include "platform/file_writer.h"
#include "platform/status_reporting.h"

#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

bool IsCreationPath(const std::string& path) { return IsTemporaryFilePath(path); }

bool IsBeingCreated(const CFile& file) { return file.IsOpen() && !file.GetTemporaryTarget().empty(); }

std::string FinalPathOf(const CFile& file)
{
    return file.GetTemporaryTarget().empty() ? file.GetFilePath() : file.GetTemporaryTarget();
}

namespace {

const timespec gProcessStart = [] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

timespec ProcessStartTime() { return gProcessStart; }

std::vector<std::string> RemoveLeftoverCreations(const std::string& folder, std::time_t olderThan,
                                                 std::vector<std::string>* kept)
{
    return RemoveLeftoverCreations(folder, timespec{olderThan, 0}, kept);
}

std::vector<std::string> RemoveLeftoverCreations(const std::string& folder, const timespec& olderThan,
                                                 std::vector<std::string>* kept)
{
    std::vector<std::string> removed;
    const std::string prefix = folder.empty() ? std::string() : (folder.back() == '/' ? folder : folder + "/");
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = prefix + entry->d_name;
        if (!IsCreationPath(path)) continue;
        struct stat st {};
        // Only regular files with no other name: a link, a FIFO or another file's hard link of
        // that name is nobody's temporary file.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
        if (!Before(st.st_mtim, olderThan)) continue;
        if (CFile::FindWriter(path) != CFile::EWriter::None) continue;
        // Someone's file given such a name (by hand, or a copy of a leftover) is not the writer's.
        // An empty one holds nothing to lose: a kill between the temporary's creation and its
        // record leaves one, which would otherwise stay for good.
        if (st.st_size != 0 && !HasCreationRecord(path)) {
            if (kept) kept->push_back(path);
            continue;
        }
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
    timespec olderThan {std::time(nullptr) - kLeftoverCreationAgeSeconds, 0};
    if (Before(gProcessStart, olderThan)) olderThan = gProcessStart;
    std::vector<std::string> kept;
    for (const std::string& path : RemoveLeftoverCreations(folder, olderThan, &kept))
        WriteStatusLog("Removed " + path + ", a temporary file left by a file creation that did not end");
    for (const std::string& path : kept)
        WriteStatusLog("Kept " + path + ": it is named like a temporary file of a file creation, but no file creation of "
                       "this station made it");
}

bool OpenForCreation(CKavFile& file, const std::string& path, unsigned flags, CFileException* error)
{
    const size_t slash = path.find_last_of('/');
    RemoveLeftoverCreationsOnce(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    return file.OpenTemporaryFor(path, flags, error);
}

bool CommitCreation(CKavFile& file, unsigned flags, CFileException* error)
{
    (void)flags;
    return CommitCreation(file, error);
}

bool CommitCreation(CKavFile& file, CFileException* error)
{
    if (!IsBeingCreated(file)) return true;
    const std::string path = FinalPathOf(file);
    try {
        file.CommitTemporary();
    } catch (const CFileException& e) {
        if (error) {
            *error = CFileException(e.m_cause, e.m_osError, path);
            error->m_heldBy = e.m_heldBy;
        }
        AbandonCreation(file);
        return false;
    }
    return true;
}

void AbandonCreation(CFile& file) noexcept
{
    const std::string path = file.GetFilePath();
    const bool temporary = !file.GetTemporaryTarget().empty();
    const SFileIdentity identity = file.GetIdentity();
    file.Abort();
    // Only the file's own name: a link or another file put at it since is not the writer's.
    if (temporary) RemoveOwnTemporary(path, identity);
}
