#include "platform/held_files.h"

#include <filesystem>

uint64_t CHeldFiles::Hold(const std::string& label, const std::string& path)
{
    if (path.empty())
        return 0;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::lock_guard lock(m_mutex);
    const uint64_t id = m_next++;
    m_files[id] = {label, error ? path : absolute.string()};
    return id;
}

void CHeldFiles::Release(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_files.erase(id);
}

std::vector<CHeldFiles::SFile> CHeldFiles::Files() const
{
    std::lock_guard lock(m_mutex);
    std::vector<SFile> files;
    files.reserve(m_files.size());
    for (const auto& [id, file] : m_files)
        files.push_back(file);
    return files;
}

CHeldFiles& HeldFiles()
{
    // Made at its first use and never destroyed: a file held by a static object is let go
    // into it at the process's exit, whatever the order of destruction.
    static CHeldFiles* const g_heldFiles = new CHeldFiles;
    return *g_heldFiles;
}

CHeldFile::CHeldFile(const std::string& label, const std::string& path) : m_id(HeldFiles().Hold(label, path)) {}

CHeldFile& CHeldFile::operator=(CHeldFile&& other) noexcept
{
    if (this != &other) {
        Release();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void CHeldFile::Release()
{
    if (m_id != 0)
        HeldFiles().Release(std::exchange(m_id, 0));
}
