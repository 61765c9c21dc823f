#pragma once
// Cuts a macro file into tokens, one line at a time, with a finite automaton of 27 states over
// the 128 ASCII characters. The longest match wins; blanks and // comments are skipped. A string
// also holds UTF-8 text (a path with a name in any language); elsewhere, bytes outside ASCII
// (and NUL) have no transition, so each comes back as one code-0 token, and GetRefusal says why.

#include "platform/held_files.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Token codes returned by CMacroScanner::NextToken.
enum : int16_t {
    kTokenReadError = -2,  // the line could not be read (too long, read error): see GetError
    kTokenEnd = -1,        // end of the file
    kTokenUnknown = 0,     // one character that starts no token
    kTokenOpenParen = 3,
    kTokenCloseParen = 4,
    kTokenComma = 5,
    kTokenSemicolon = 6,
    kTokenCharacter = 7,   // 'x'
    kTokenInteger = 8,     // digits, with single underscores between them
    kTokenReal = 9,        // signed, or with a fraction or exponent
    kTokenString = 10,     // the whole literal with both double quotes
    kTokenIdentifier = 11,
    kTokenBlanks = 100,    // skipped
    kTokenComment = 200,   // skipped
};

class CMacroScanner {
public:
    static constexpr int kStateCount = 27;
    static constexpr int kCharacterCount = 128;
    // Longest line held; a longer one stops the scan with an error.
    static constexpr int kMaxLineLength = 255;

    CMacroScanner();
    ~CMacroScanner();
    CMacroScanner(const CMacroScanner&) = delete;
    CMacroScanner& operator=(const CMacroScanner&) = delete;

    // Closes a file still open and opens the path for reading. On failure returns false and
    // GetOpenError says "Error opening <path>, <error text>" (or names what the path is when it
    // is not a regular file). On success reads the first line.
    bool Open(const std::string& path);
    // The same over a text held in memory; name stands for the path in messages.
    bool OpenText(const std::string& name, const std::string& text);
    void Close();
    bool IsOpen() const { return m_file != nullptr || m_inMemory; }

    // The next token: its code and its text (empty at the end of the file).
    void NextToken(int16_t& code, std::string& text);

    // The number of the line being scanned, counting from 1.
    int GetLineNumber() const { return m_lineNumber; }
    // After kTokenReadError: the message ("Line longer than 255 characters." or
    // "Error reading <path>, <cause>") and whether it names the line itself.
    const std::string& GetError() const { return m_error; }
    // After a failed Open: why it failed.
    const std::string& GetOpenError() const { return m_openError; }
    // After a kTokenUnknown token: why the scan took nothing longer, naming the character it
    // stopped at (e.g. "the string stops at byte 0xFF, which is not UTF-8 text").
    const std::string& GetRefusal() const { return m_refusal; }
    bool IsErrorLocated() const { return m_errorLocated; }

private:
    int GetByte();
    bool ReadLine();

    // next state per state and character (0: no transition), and accept code per state
    int16_t m_transitions[kStateCount + 1][kCharacterCount];
    int16_t m_accept[kStateCount + 1];

    std::FILE* m_file = nullptr;
    // The macro file, held while it is open: no output of the station is written over it.
    CHeldFile m_held;
    bool m_inMemory = false;
    std::string m_text;      // the in-memory text
    size_t m_textPos = 0;
    std::string m_name;      // path or name, for read errors
    bool m_atEnd = false;

    std::string m_line;      // at most kMaxLineLength characters
    int m_lineLength = 0;
    int m_position = 0;
    int m_lineNumber = 0;

    std::string m_error;
    std::string m_openError;
    bool m_errorLocated = false;
    std::string m_refusal;

    static constexpr int kStringState = 3;  // inside a string literal
};
