#include "app/document/output_file_watch.h"

#include "platform/file_writer.h"

#include <sys/stat.h>

void COutputFileWatch::Remember(const std::string& path, int frames, uint64_t written)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || static_cast<uint64_t>(status.st_size) != written) {
        // Gone, or another file at the name, since the file was opened: an identity no file has,
        // so that the next append notices it (remembering what the name leads to now would let
        // the run write into a removed file for ever).
        m_files[path] = CWritten{0, 0, 0, written, frames};
        return;
    }
    m_files[path] = CWritten{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                             FileBirth(path, true), static_cast<uint64_t>(status.st_size), frames};
}

COutputFileWatch::EChange COutputFileWatch::Check(const std::string& path, uint64_t& lengthNow) const
{
    const auto known = m_files.find(path);
    if (known == m_files.end())
        return kUnchanged;
    struct stat status {};
    // The writer's own comparison: another file may have been given the inode of the one removed.
    const SFileIdentity written{static_cast<dev_t>(known->second.device), static_cast<ino_t>(known->second.inode), true,
                                known->second.birth};
    if (::stat(path.c_str(), &status) != 0 ||
        !IsIdentifiedFile(written, status.st_dev, status.st_ino, known->second.birth != 0 ? FileBirth(path, true) : 0))
        return kGone;
    lengthNow = static_cast<uint64_t>(status.st_size);
    return lengthNow < known->second.length ? kShrank : kUnchanged;
}

bool COutputFileWatch::Find(const std::string& path, CWritten& written) const
{
    const auto known = m_files.find(path);
    if (known == m_files.end())
        return false;
    written = known->second;
    return true;
}
