#pragma once
// The recent remote access definition files of the File menu: the last four opened, newest
// first, kept in the per-user profile (section "RecentRemoteAccessDefinitionFiles", entries
// "File1" to "File4"); menu texts of at most 64 characters.

#include <string>
#include <vector>

class CRecentRemoteFileList {
public:
    static constexpr int kSize = 4;
    static constexpr int kMenuTextLength = 64;
    static constexpr const char* kSection = "RecentRemoteAccessDefinitionFiles";

    void ReadList();
    void WriteList() const;
    // To the top (a path already listed moves there); the oldest falls off; written at once.
    void Add(const std::string& path);
    const std::vector<std::string>& GetEntries() const { return m_entries; }
    // "&n path", the path shortened with "..." in its folders to fit 64 characters.
    std::string GetMenuText(int index) const;

private:
    std::vector<std::string> m_entries;
};
