/*
 * Writes and reads the text of desktop entry files, with two layers of escaping around an Exec
 * value. Writing goes from QuoteExecArgument through JoinExecArguments to EscapeDesktopString;
 * reading goes from FindDesktopEntryValue to SplitExecValue, which undoes the layers in the
 * opposite order. For example, one backslash in an argument is two after quoting and four in the
 * file.
 */
#include "app/shell/desktop_entry.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
bool IsReserved(char c)
{
    // strchr also matches the terminating null, so a null character counts as reserved.
    return std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

std::string QuoteExecArgument(const std::string& argument)
{
    // '%' is doubled whether or not quotes are needed: 50% becomes 50%% and stays unquoted.
    std::string percentSafe;
    for (char c : argument) {
        percentSafe += c;
        if (c == '%') percentSafe += '%';
    }
    // An empty argument needs its quotes, or it would vanish between the blanks of the joined
    // line.
    bool needsQuotes = argument.empty();
    for (char c : argument) needsQuotes = needsQuotes || IsReserved(c);
    if (!needsQuotes) return percentSafe;
    std::string quoted = "\"";
    for (char c : percentSafe) {
        // These four keep a special meaning inside double quotes: a$b is written as "a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JoinExecArguments(const std::vector<std::string>& quotedArguments)
{
    std::string line;
    for (const auto& argument : quotedArguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

std::string EscapeDesktopString(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Just a leading blank needs \s, because FindDesktopEntryValue strips the blanks after
        // '='.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == ' ' && i == 0) out += "\\s";
        else out += c;
    }
    return out;
}

std::string UnescapeDesktopString(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown pair keeps its backslash, so that \$ or \" reaches the quoting layer of
        // SplitExecValue intact.
        default: out += '\\'; out += next; break;
        }
    }
    return out;
}

bool SplitExecValue(const std::string& rawValue, std::vector<std::string>& arguments)
{
    arguments.clear();
    const std::string value = UnescapeDesktopString(rawValue);
    std::string current;
    // Kept apart from current being empty, so that "" yields an empty argument while a run of
    // blanks yields none.
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size() && std::strchr("\"`$\\", value[i + 1])) {
                current += value[++i];
            } else if (c == '"') {
                // The closing quote does not end the argument: a"b c"d is the single argument ab
                // cd.
                quoted = false;
            } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            current += '%';
            ++i;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // On failure the vector still holds the arguments completed before the open quote.
    if (quoted) return false;
    if (inArgument) arguments.push_back(current);
    return true;
}

bool FindDesktopEntryValue(const std::string& content, const std::string& group,
                           const std::string& key, std::string& rawValue)
{
    std::istringstream in(content);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (trimmed[0] == '[') {
            inGroup = trimmed == "[" + group + "]";
            continue;
        }
        if (!inGroup) continue;
        const size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        // The whole key has to match, so Name[de] does not answer for Name. The first match wins.
        if (Trim(trimmed.substr(0, equals)) != key) continue;
        // Only the blanks around '=' go; a value's own leading blank is written as \s.
        rawValue = trimmed.substr(equals + 1);
        const size_t start = rawValue.find_first_not_of(' ');
        rawValue = start == std::string::npos ? std::string() : rawValue.substr(start);
        return true;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // For an empty file this insertion sets the buffer's fail bit, but str() is still empty and
    // the result is true.
    buffer << in.rdbuf();
    content = buffer.str();
    return true;
}
