#pragma once
// A small INI file: "[Section]" lines and "Key=Value" lines. It stands in for the registry
// keys that hold the station's settings. Section and key names compare without regard to case,
// as registry names do, and keep the case they were first written with.

#include <optional>
#include <string>
#include <vector>

class CIniFile {
public:
    CIniFile() = default;
    explicit CIniFile(std::string path) : m_path(std::move(path)) {}

    const std::string& GetPath() const { return m_path; }

    // Reads the file. A missing file reads as empty and succeeds; an unreadable one fails, and
    // so does a path that is not a regular file (a FIFO, a device, a folder), without blocking.
    bool Load();
    // Why the last Load refused the path because it is not a regular file ("<path> is not a
    // regular file (it is a FIFO)."); empty otherwise.
    const std::string& GetRefusal() const { return m_refusal; }
    // Writes through a temporary file and a rename, creating missing folders, so that a crash
    // never leaves a half-written settings file.
    [[nodiscard]] bool Save() const;

    // Parses text in the file's syntax (used by Load; handy for tests).
    void Parse(const std::string& text);
    std::string Serialise() const;

    std::optional<std::string> Get(const std::string& section, const std::string& key) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    bool Remove(const std::string& section, const std::string& key);
    bool RemoveSection(const std::string& section);
    bool HasSection(const std::string& section) const;

    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;

    std::string m_path;
    std::vector<Section> m_sections;
    std::string m_refusal;
};

// Case-insensitive equality of ASCII names.
bool EqualsNoCase(const std::string& a, const std::string& b);
