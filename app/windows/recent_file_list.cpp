/*
 * Keeps a short list of paths in memory, newest first, and mirrors it to the profile. Add and
 * Remove store their changes themselves, while ReadList replaces the memory copy and is needed
 * before the stored entries show. Paths are compared without regard to letter case throughout.
 */
#include "app/windows/recent_file_list.h"

#include "platform/settings_store.h"

#include <algorithm>
#include <cctype>

namespace {

bool SamePath(const std::string& a, const std::string& b)
{
    // The length check comes first because std::equal reads as many characters from b as a has.
    // The unsigned char parameters keep tolower from getting a negative value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string EntryName(int index) { return "File" + std::to_string(index + 1); }

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void CRecentFileList::ReadList()
{
    // Gaps close up: with File1 empty, the path in File2 becomes entry 0. Of repeated paths the
    // first, newer one stays.
    m_entries.clear();
    for (int i = 0; i < kSize; ++i) {
        const std::string path = GetProfileString(kSection, EntryName(i), "");
        if (path.empty())
            continue;
        if (std::none_of(m_entries.begin(), m_entries.end(), [&](const std::string& e) { return SamePath(e, path); }))
            m_entries.push_back(path);
    }
}

void CRecentFileList::WriteList() const
{
    // Runs over all slots, so a shortened list leaves no old path behind in the profile.
    for (int i = 0; i < kSize; ++i)
        WriteProfileString(kSection, EntryName(i), i < static_cast<int>(m_entries.size()) ? m_entries[i] : "");
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing before inserting makes a listed path move up instead of pushing another entry off
    // the end.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const std::string& e) { return SamePath(e, path); }),
                    m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > static_cast<size_t>(kSize))
        m_entries.resize(kSize);
    WriteList();
}

void CRecentFileList::Remove(const std::string& path)
{
    const size_t before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const std::string& e) { return SamePath(e, path); }),
                    m_entries.end());
    if (m_entries.size() != before)
        WriteList();
}

std::string CRecentFileList::GetMenuText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    const std::string name = FileNameOf(m_entries[index]);
    // The count includes the entry itself, so only 2 or more means a shared name. With /a/run.dat
    // and /b/run.dat, index 1 gives "&2 /b/run.dat".
    const bool shared = std::count_if(m_entries.begin(), m_entries.end(), [&](const std::string& e) {
                            return SamePath(FileNameOf(e), name);
                        }) > 1;
    // '&' in a name would become a mnemonic.
    std::string shown = shared ? m_entries[index] : name;
    std::string escaped;
    for (char c : shown) {
        if (c == '&')
            escaped += '&';
        escaped += c;
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}
