#pragma once
// The recent data-file list of the File menu: the last four documents opened, newest first,
// kept in the per-user profile (section "Recent File List", entries "File1" to "File4").

#include <string>
#include <vector>

class CRecentFileList {
public:
    static constexpr int kSize = 4;
    static constexpr const char* kSection = "Recent File List";

    // Reads the stored entries (empty ones and repeats are skipped).
    void ReadList();
    // Writes every entry, the unused ones as empty texts.
    void WriteList() const;

    // The path goes to the top (a path already listed, in any letter case, moves there); the
    // oldest falls off. The list is written at once.
    void Add(const std::string& path);
    // Drops the path (a file that could not be opened again); written at once.
    void Remove(const std::string& path);
    const std::vector<std::string>& GetEntries() const { return m_entries; }
    // The menu text of entry n (0 based): "&1 name" with the file name, or the path when two
    // entries share a file name.
    std::string GetMenuText(int index) const;

private:
    std::vector<std::string> m_entries;
};
