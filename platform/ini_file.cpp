/*
 * Reads settings text into named sections of key and value entries, answers and changes them in
 * memory, and writes them back as text. Load reads the whole file and hands it to Parse; Save
 * joins the entries again through Serialise and replaces the file in one go, so a change by Set or
 * Remove reaches the disk only with the next Save. Section and key names are compared without
 * regard to case throughout. Comments and blank lines are skipped on reading, so a Save drops them
 * from the file.
 */
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The unsigned char parameters keep bytes above 127 from reaching tolower as negative numbers.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Values may hold any byte; line breaks and backslashes are escaped so one value is one line.
std::string Escape(const std::string& v)
{
    std::string out;
    out.reserve(v.size());
    // The backslash itself is doubled, so that a backslash followed by an n in a value comes back
    // as those two characters and not as a line break.
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& v)
{
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            switch (n) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '0': out += '\0'; break;
            default: out += n;
            }
        } else {
            out += v[i];
        }
    }
    return out;
}

} // namespace

bool CIniFile::Load()
{
    // Emptied before anything can fail, so a failed load leaves no entries of an earlier one.
    m_sections.clear();
    m_refusal.clear();
    struct stat st{};
    if (::stat(m_path.c_str(), &st) != 0) return errno == ENOENT; // missing: an empty store
    // Only a regular file, as every other open: a FIFO would hold the reader until a writer
    // came, a device would never end.
    EFileKind kind = EFileKind::Missing;
    const int fd = OpenRegularFile(m_path, O_RDONLY | O_CLOEXEC, 0, &kind);
    if (fd < 0) {
        m_refusal = WhyNotARegularFile(m_path, kind);
        return false; // present but unreadable
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any byte has come; it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    Parse(text);
    return true;
}

void CIniFile::Parse(const std::string& text)
{
    m_sections.clear();
    Section* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a \r here. A \r that belongs to a value was written
        // escaped, so it is not lost.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            std::string name = t.substr(1, t.size() - 2);
            // A section that appears twice, in whatever case, is merged into the first.
            current = FindSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // Cut from the untrimmed line: the key is trimmed but the value keeps its spaces, so " a =
        // b" gives key "a" and value " b". Only the first '=' divides, and entries before the
        // first section header are dropped.
        size_t eq = line.find('=');
        if (eq == std::string::npos || !current) continue;
        std::string key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        std::string value = Unescape(line.substr(eq + 1));
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return EqualsNoCase(e.key, key); });
        // For a repeated key the last value wins, at the place and in the spelling of the first.
        if (it != current->entries.end())
            it->value = value;
        else
            current->entries.push_back({key, value});
    }
}

std::string CIniFile::Serialise() const
{
    std::string out;
    for (const auto& s : m_sections) {
        out += "[" + s.name + "]\n";
        // No spaces are put around '=', since Parse would take one after it as part of the value.
        for (const auto& e : s.entries) out += e.key + "=" + Escape(e.value) + "\n";
        out += "\n";
    }
    return out;
}

bool CIniFile::Save() const
{
    return WriteFileAtomically(m_path, Serialise());
}

CIniFile::Section* CIniFile::FindSection(const std::string& name)
{
    for (auto& s : m_sections)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

const CIniFile::Section* CIniFile::FindSection(const std::string& name) const
{
    for (const auto& s : m_sections)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

std::optional<std::string> CIniFile::Get(const std::string& section, const std::string& key) const
{
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    // An entry with an empty value gives an empty string, unlike a missing one, which gives
    // nullopt.
    for (const auto& e : s->entries)
        if (EqualsNoCase(e.key, key)) return e.value;
    return std::nullopt;
}

void CIniFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    Section* s = FindSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (auto& e : s->entries)
        if (EqualsNoCase(e.key, key)) {
            // The key keeps the spelling it was first stored with.
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

bool CIniFile::Remove(const std::string& section, const std::string& key)
{
    Section* s = FindSection(section);
    if (!s) return false;
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const Entry& e) { return EqualsNoCase(e.key, key); });
    if (it == s->entries.end()) return false;
    // The section stays even when this was its last entry, and is still written as a bare header.
    s->entries.erase(it);
    return true;
}

bool CIniFile::RemoveSection(const std::string& section)
{
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Section& s) { return EqualsNoCase(s.name, section); });
    if (it == m_sections.end()) return false;
    m_sections.erase(it);
    return true;
}

bool CIniFile::HasSection(const std::string& section) const
{
    return FindSection(section) != nullptr;
}

std::vector<std::string> CIniFile::Sections() const
{
    std::vector<std::string> out;
    for (const auto& s : m_sections) out.push_back(s.name);
    return out;
}

std::vector<std::string> CIniFile::Keys(const std::string& section) const
{
    std::vector<std::string> out;
    // An unknown section and an empty one both give an empty list; HasSection tells them apart.
    if (const Section* s = FindSection(section))
        for (const auto& e : s->entries) out.push_back(e.key);
    return out;
}
