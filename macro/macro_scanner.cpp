#include "macro/macro_scanner.h"

#include "platform/regular_file.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The state table, as rules applied in order (a later rule wins where two overlap).
enum class ECharacters { Listed, Digit, Letter, Printable, PrintableExceptDoubleQuote };

struct STransitionRule {
    int16_t from;
    ECharacters characters;
    const char* listed;  // for ECharacters::Listed
    int16_t to;
};

constexpr int16_t kAcceptCodes[CMacroScanner::kStateCount + 1] = {
    0,                                    // (no state 0)
    0, kTokenBlanks, 0, 0, kTokenOpenParen, kTokenCloseParen, 0, kTokenComma, 0,           // 1-9
    kTokenInteger, kTokenSemicolon, kTokenIdentifier, kTokenString, 0, kTokenReal,         // 10-15
    kTokenComment, 0, 0, 0, 0, kTokenCharacter, 0, kTokenReal, 0, kTokenReal, 0, 0,        // 16-27
};

constexpr STransitionRule kTransitionRules[] = {
    {1, ECharacters::Listed, "\t ", 2},
    {1, ECharacters::Listed, "\"", 3},
    {1, ECharacters::Listed, "'", 4},
    {1, ECharacters::Listed, "(", 5},
    {1, ECharacters::Listed, ")", 6},
    {1, ECharacters::Listed, "+-", 7},
    {1, ECharacters::Listed, ",", 8},
    {1, ECharacters::Listed, "/", 9},
    {1, ECharacters::Digit, nullptr, 10},
    {1, ECharacters::Listed, ";", 11},
    {1, ECharacters::Letter, nullptr, 12},
    {2, ECharacters::Listed, "\t ", 2},
    {3, ECharacters::PrintableExceptDoubleQuote, nullptr, 3},
    {3, ECharacters::Listed, "\"", 13},
    {4, ECharacters::Printable, nullptr, 14},
    {7, ECharacters::Digit, nullptr, 15},
    {9, ECharacters::Listed, "/", 16},
    {10, ECharacters::Digit, nullptr, 10},
    {10, ECharacters::Listed, ".", 17},
    {10, ECharacters::Listed, "Ee", 18},
    {10, ECharacters::Listed, "_", 19},
    {12, ECharacters::Digit, nullptr, 12},
    {12, ECharacters::Letter, nullptr, 12},
    {12, ECharacters::Listed, "_", 20},
    {13, ECharacters::Listed, "\"", 3},
    {14, ECharacters::Listed, "'", 21},
    {15, ECharacters::Digit, nullptr, 15},
    {15, ECharacters::Listed, ".", 17},
    {15, ECharacters::Listed, "Ee", 18},
    {15, ECharacters::Listed, "_", 22},
    {17, ECharacters::Digit, nullptr, 23},
    {18, ECharacters::Listed, "+-", 24},
    {18, ECharacters::Digit, nullptr, 25},
    {19, ECharacters::Digit, nullptr, 10},
    {20, ECharacters::Digit, nullptr, 12},
    {20, ECharacters::Letter, nullptr, 12},
    {22, ECharacters::Digit, nullptr, 15},
    {23, ECharacters::Digit, nullptr, 23},
    {23, ECharacters::Listed, "Ee", 18},
    {23, ECharacters::Listed, "_", 26},
    {24, ECharacters::Digit, nullptr, 25},
    {25, ECharacters::Digit, nullptr, 25},
    {25, ECharacters::Listed, "_", 27},
    {26, ECharacters::Digit, nullptr, 23},
    {27, ECharacters::Digit, nullptr, 25},
};

bool InClass(int c, const STransitionRule& rule)
{
    switch (rule.characters) {
    case ECharacters::Listed: return c != 0 && std::strchr(rule.listed, c) != nullptr;
    case ECharacters::Digit: return c >= '0' && c <= '9';
    case ECharacters::Letter: return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case ECharacters::Printable: return c >= ' ' && c <= '~';
    case ECharacters::PrintableExceptDoubleQuote: return c >= ' ' && c <= '~' && c != '"';
    }
    return false;
}

// The length of the UTF-8 sequence of a character other than ASCII at the start of the bytes
// (shortest form, no surrogates, at most U+10FFFF); 0 when they do not start one.
int Utf8SequenceLength(const unsigned char* bytes, size_t available)
{
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (available < static_cast<size_t>(length)) return 0;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (bytes[i] & 0x3Fu);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The character at the start of the bytes as a message names it: printable ASCII as itself
// (quoted), a UTF-8 character as itself with its code point, any other byte by its code.
std::string NameCharacter(const unsigned char* bytes, size_t available)
{
    char code[32];
    if (bytes[0] >= ' ' && bytes[0] <= '~') return std::string("'") + static_cast<char>(bytes[0]) + "'";
    if (const int length = Utf8SequenceLength(bytes, available)) {
        unsigned point = bytes[0] & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
        for (int i = 1; i < length; ++i) point = (point << 6) | (bytes[i] & 0x3Fu);
        std::snprintf(code, sizeof code, " (U+%04X)", point);
        return "'" + std::string(reinterpret_cast<const char*>(bytes), length) + "'" + code;
    }
    std::snprintf(code, sizeof code, "byte 0x%02X", bytes[0]);
    return code;
}

} // namespace

CMacroScanner::CMacroScanner()
{
    std::memset(m_transitions, 0, sizeof m_transitions);
    for (int state = 0; state <= kStateCount; ++state) m_accept[state] = kAcceptCodes[state];
    for (const auto& rule : kTransitionRules)
        for (int c = 0; c < kCharacterCount; ++c)
            if (InClass(c, rule)) m_transitions[rule.from][c] = rule.to;
}

CMacroScanner::~CMacroScanner()
{
    Close();
}

void CMacroScanner::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_held.Release();
    m_inMemory = false;
    m_text.clear();
    m_textPos = 0;
    m_atEnd = false;
    m_line.clear();
    m_lineLength = 0;
    m_position = 0;
    m_error.clear();
    m_openError.clear();
    m_errorLocated = false;
    m_refusal.clear();
}

bool CMacroScanner::Open(const std::string& path)
{
    Close();
    // Other programs may go on reading and writing the file meanwhile.
    // Only a regular file: a FIFO would block the start-up, a device never ends.
    EFileKind kind = EFileKind::Missing;
    const int fd = OpenRegularFile(path, O_RDONLY, 0, &kind);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (kind != EFileKind::Missing && kind != EFileKind::Regular)
            m_openError = "Error opening " + path + ": it is " + DescribeFileKind(kind) + ", not a macro file.";
        else
            m_openError = "Error opening " + path + ", " + GetSystemErrorText(error);
        return false;
    }
    m_file = file;
    m_held = CHeldFile("running macro", path);
    m_name = path;
    m_lineNumber = 0;
    ReadLine();
    m_lineNumber = 1;
    return true;
}

bool CMacroScanner::OpenText(const std::string& name, const std::string& text)
{
    Close();
    m_inMemory = true;
    m_text = text;
    m_name = name;
    m_lineNumber = 0;
    ReadLine();
    m_lineNumber = 1;
    return true;
}

int CMacroScanner::GetByte()
{
    if (m_inMemory)
        return m_textPos < m_text.size() ? static_cast<unsigned char>(m_text[m_textPos++]) : EOF;
    return std::getc(m_file);
}

// Reads the next line into the buffer, without its line end (CR LF reads as LF). False at the
// end of the file, and when the line cannot be held or read: the scan then stops with an error
// rather than splitting the line or passing it off as the end of the file.
bool CMacroScanner::ReadLine()
{
    m_line.clear();
    m_lineLength = 0;
    m_position = 0;
    if (!IsOpen() || m_atEnd || !m_error.empty()) return false;

    bool any = false;
    bool tooLong = false;
    int c;
    while ((c = GetByte()) != EOF) {
        any = true;
        if (c == '\n') break;
        // One more than the longest line, for a CR that a LF may follow.
        if (m_line.size() > static_cast<size_t>(kMaxLineLength)) {
            tooLong = true;
            break;
        }
        m_line.push_back(static_cast<char>(c));
    }
    if (m_file && std::ferror(m_file)) {
        const int error = errno;
        m_line.clear();
        m_error = "Error reading " + m_name + ", " + GetSystemErrorText(error);
        m_errorLocated = false;
        return false;
    }
    if (!any) {
        m_atEnd = true;
        return false;
    }
    ++m_lineNumber;
    if (c == '\n' && !m_line.empty() && m_line.back() == '\r') m_line.pop_back();
    if (tooLong || m_line.size() > static_cast<size_t>(kMaxLineLength)) {
        m_line.clear();
        m_error = "Line longer than 255 characters.";
        m_errorLocated = true;
        return false;
    }
    m_lineLength = static_cast<int>(m_line.size());
    return true;
}

void CMacroScanner::NextToken(int16_t& code, std::string& text)
{
    for (;;) {
        code = kTokenEnd;
        while (m_position >= m_lineLength) {
            if (!m_error.empty()) {
                code = kTokenReadError;
                text.clear();
                return;
            }
            if (!IsOpen() || m_atEnd) {
                text.clear();
                return;
            }
            ReadLine();
        }

        const int start = m_position;
        int lastEnd = m_position;
        int state = 1;
        int stoppedAt = -1;  // where the scan found no transition
        code = m_accept[1];
        m_refusal.clear();
        const auto* line = reinterpret_cast<const unsigned char*>(m_line.data());
        while (state > 0 && m_position < m_lineLength) {
            const unsigned char c = line[m_position];
            int next = c < kCharacterCount ? m_transitions[state][c] : 0;
            int width = 1;
            // A string holds UTF-8 text: each whole character of it stays in the string.
            if (c >= kCharacterCount && state == kStringState) {
                width = Utf8SequenceLength(line + m_position, m_lineLength - m_position);
                next = width > 0 ? kStringState : 0;
                width = std::max(width, 1);
            }
            if (next == 0) stoppedAt = m_position;
            if (next > 0 && m_accept[next] > 0) {
                code = m_accept[next];
                lastEnd = m_position + width - 1;
            }
            state = next;
            m_position += width;
        }
        if (code == 0) {
            // Why nothing was taken: said by the caller's message.
            const bool inString = line[start] == '"';
            if (stoppedAt > start) {
                m_refusal = (inString ? "the string stops at " : "it stops at ") +
                            NameCharacter(line + stoppedAt, m_lineLength - stoppedAt) +
                            (line[stoppedAt] >= kCharacterCount && inString ? ", which is not UTF-8 text" : "");
            } else if (stoppedAt < 0 && inString) {
                m_refusal = "the string is not closed on its line";
            } else if (stoppedAt == start && Utf8SequenceLength(line + start, m_lineLength - start) > 0) {
                // (Any other character that starts nothing is the token itself, named by the caller.)
                m_refusal = NameCharacter(line + start, m_lineLength - start) + " may stand only inside a string";
            }
        }
        if (code == kTokenBlanks) code = kTokenEnd;
        if (code == kTokenComment) {
            code = kTokenEnd;
            lastEnd = m_lineLength - 1;
        }
        // Longest match: what was read past the last accepting state is scanned again, and a
        // character that starts no token is consumed alone.
        m_position = lastEnd + 1;
        if (code != kTokenEnd) {
            text.assign(m_line, start, lastEnd - start + 1);
            return;
        }
    }
}
