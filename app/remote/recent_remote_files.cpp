/*
 * Keeps a list of recently used paths in memory and mirrors it to the profile. ReadList has to run
 * before the first Add, because Add rewrites every slot from memory and would drop stored paths
 * not yet read.
 */
#include "app/remote/recent_remote_files.h"

#include "core/util/path_utils.h"
#include "platform/settings_store.h"

#include <algorithm>

void CRecentRemoteFileList::ReadList()
{
    m_entries.clear();
    for (int i = 1; i <= kSize; ++i) {
        const std::string path = GetProfileString(kSection, "File" + std::to_string(i), "");
        // Empty and repeated slots are skipped, so the entries after a gap move up.
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(path);
    }
}

void CRecentRemoteFileList::WriteList() const
{
    // Slots past the end of the list are written empty, so that no stale path stays behind.
    for (int i = 0; i < kSize; ++i)
        WriteProfileString(kSection, "File" + std::to_string(i + 1),
                           i < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(i)] : std::string());
}

void CRecentRemoteFileList::Add(const std::string& path)
{
    if (path.empty()) return;
    // Removed before the insert, so reopening a listed path pushes no other one out.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > static_cast<size_t>(kSize)) m_entries.resize(kSize);
    WriteList();
}

std::string CRecentRemoteFileList::GetMenuText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return {};
    const std::string shown = CompactPath(m_entries[static_cast<size_t>(index)], kMenuTextLength,
                                          [](const std::string& text) { return static_cast<int>(text.size()); });
    return "&" + std::to_string(index + 1) + " " + shown;
}
