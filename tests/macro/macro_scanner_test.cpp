/*
 * Splits texts and files into tokens with CMacroScanner and compares codes and spellings with
 * lists written out by hand. The tests use the bare code numbers: 3 to 6 are punctuation, 7 a
 * quoted character, 8 an unsigned whole number, 9 a number with a sign, point or exponent, 10 a
 * string, 11 an identifier, 0 a single byte that fits nothing else, -1 the end and -2 a read
 * error. Opening comes first, then NextToken until -1 or -2. Errors are kept in the scanner for
 * the caller to fetch, and no box is shown.
 */
#include "macro/macro_scanner.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// The end or error token is kept in the list, so a comparison also covers how the scan finished.
// The limit of 10000 turns a scanner that never ends into a failed comparison instead of a hang.
Tokens ScanAll(CMacroScanner& scanner)
{
    Tokens tokens;
    for (int guard = 0; guard < 10000; ++guard) {
        int16_t code;
        std::string text;
        scanner.NextToken(code, text);
        tokens.emplace_back(code, text);
        if (code == kTokenEnd || code == kTokenReadError) break;
    }
    return tokens;
}

Tokens ScanText(const std::string& text)
{
    CMacroScanner scanner;
    scanner.OpenText("m.mac", text);
    return ScanAll(scanner);
}

} // namespace

TEST(MacroScanner, TokensOfTheCorpusFile)
{
    CTestSandbox box;
    CMacroScanner scanner;
    ASSERT_TRUE(scanner.Open(SourceDir() + "/tests/data/macro/tokens.mac"));
    const Tokens expected = {
        {11, "Start"}, {3, "("}, {4, ")"}, {6, ";"},
        {8, "1_000"}, {8, "1"}, {0, "_"}, {0, "_"}, {8, "0"}, {8, "1"}, {0, "."}, {9, "-12.5e-3"}, {0, "+"}, {11, "x"},
        {10, "\"a\"\"b\""}, {7, "'x'"}, {0, "\""}, {11, "t"}, {11, "z"}, {0, "\""},
        {-1, ""},
    };
    EXPECT_EQ(ScanAll(scanner), expected);
    EXPECT_EQ(scanner.GetLineNumber(), 4);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(MacroScanner, LongestMatchAndTokenShapes)
{
    struct Case { std::string text; Tokens tokens; };
    // The scanner takes the longest text that forms a token and returns what is left over byte by
    // byte. So "1e" falls apart into 1 and e, an underscore counts only between two letters or
    // digits, and 'ab' is no character literal, which leaves its quotes alone. A lone slash is a
    // token, two start a comment, even one that ends with the text.
    const std::vector<Case> cases = {
        {"-5 5", {{9, "-5"}, {8, "5"}}},
        {"+1.5E+10 2e3 3.25_5", {{9, "+1.5E+10"}, {9, "2e3"}, {9, "3.25_5"}}},
        {"1e", {{8, "1"}, {11, "e"}}},                 // an exponent needs digits
        {"1.e5", {{8, "1"}, {0, "."}, {11, "e5"}}},    // a point needs a digit after it
        {"a_b1 _a a__b b_", {{11, "a_b1"}, {0, "_"}, {11, "a"}, {11, "a"}, {0, "_"}, {0, "_"}, {11, "b"},
                             {11, "b"}, {0, "_"}}},
        {"'ab'\t''", {{0, "'"}, {11, "ab"}, {0, "'"}, {0, "'"}, {0, "'"}}},
        {"\"\" \"x", {{10, "\"\""}, {0, "\""}, {11, "x"}}},
        {"/ x // (", {{0, "/"}, {11, "x"}}},
        {"Start();//", {{11, "Start"}, {3, "("}, {4, ")"}, {6, ";"}}},
        {"\t,;", {{5, ","}, {6, ";"}}},
    };
    for (const auto& c : cases) {
        Tokens expected = c.tokens;
        expected.emplace_back(-1, "");
        EXPECT_EQ(ScanText(c.text), expected) << c.text;
    }
}

TEST(MacroScanner, BytesOutsideAsciiAndNulAreSingleUnknownTokensOutsideStrings)
{
    // The length 2 is needed to keep the NUL, at which a plain literal would end. "\x7F" and "b"
    // are separate literals because b is a hex digit and would otherwise be read as part of the
    // escape.
    const std::string text = std::string("a\x00", 2) + "\xC3\xA9" + "\x80\xFF" + "\x7F" + "b";
    const Tokens expected = {{11, "a"}, {0, std::string(1, '\0')}, {0, "\xC3"}, {0, "\xA9"}, {0, "\x80"},
                             {0, "\xFF"}, {0, "\x7F"}, {11, "b"}, {-1, ""}};
    EXPECT_EQ(ScanText(text), expected);
    // A string holds UTF-8 text whole.
    EXPECT_EQ(ScanText("\"caf\xC3\xA9\""), (Tokens{{10, "\"caf\xC3\xA9\""}, {-1, ""}}));
    // A string that reaches a byte that is not UTF-8 text is unterminated: its quote comes back
    // alone, and the scanner says where it stopped.
    const Tokens inString = {{0, "\""}, {11, "caf"}, {0, "\xE9"}, {0, "\""}, {-1, ""}};
    EXPECT_EQ(ScanText("\"caf\xE9\""), inString);
    CMacroScanner scanner;
    scanner.OpenText("m.mac", "\"caf\xE9\"");
    // Starts at a value the tests expect from no token, so the 0 below must have been written by
    // NextToken.
    int16_t code = -3;
    std::string token;
    scanner.NextToken(code, token);
    EXPECT_EQ(code, 0);
    // The reason is read right after the quote token; ScanText would have scanned on and discarded
    // its scanner.
    EXPECT_EQ(scanner.GetRefusal(), "the string stops at byte 0xE9, which is not UTF-8 text");
}

TEST(MacroScanner, LinesCountFromOneAndCrLfReadsAsLf)
{
    CMacroScanner scanner;
    scanner.OpenText("m.mac", "\r\n// only a comment\r\n  \r\nx\r\ny");
    int16_t code;
    std::string text;
    EXPECT_EQ(scanner.GetLineNumber(), 1);
    scanner.NextToken(code, text);
    EXPECT_EQ(code, 11);
    EXPECT_EQ(text, "x");
    EXPECT_EQ(scanner.GetLineNumber(), 4);
    scanner.NextToken(code, text);
    EXPECT_EQ(text, "y");
    EXPECT_EQ(scanner.GetLineNumber(), 5);
    scanner.NextToken(code, text);
    EXPECT_EQ(code, -1);
    // A CR that no LF follows is a character of its own.
    EXPECT_EQ(ScanText("a\rb"), (Tokens{{11, "a"}, {0, "\r"}, {11, "b"}, {-1, ""}}));
}

TEST(MacroScanner, LineLengthLimitStopsTheScanWithAnError)
{
    // The line end is not part of the length: 255 characters followed by CR LF are still accepted.
    const std::string longest(255, 'a');
    EXPECT_EQ(ScanText(longest + "\r\nb"), (Tokens{{11, longest}, {11, "b"}, {-1, ""}}));

    for (const std::string& tooLong : {std::string(256, 'a'), std::string(300, 'a') + "\n",
                                       std::string(256, 'a') + "\r\n"}) {
        CMacroScanner scanner;
        scanner.OpenText("m.mac", "x\n" + tooLong + "\ny\n");
        const Tokens tokens = ScanAll(scanner);
        ASSERT_EQ(tokens, (Tokens{{11, "x"}, {-2, ""}})) << tooLong.size();
        EXPECT_EQ(scanner.GetError(), "Line longer than 255 characters.");
        EXPECT_TRUE(scanner.IsErrorLocated());
        EXPECT_EQ(scanner.GetLineNumber(), 2);
        // The error stays: the scan neither resumes on the next line nor ends as if complete.
        int16_t code;
        std::string text;
        scanner.NextToken(code, text);
        EXPECT_EQ(code, -2);
    }
}

TEST(MacroScanner, OpenFailureSaysWhyAndShowsNothing)
{
    CTestSandbox box;
    CMacroScanner scanner;
    EXPECT_FALSE(scanner.Open(box.Path("missing.mac")));
    EXPECT_FALSE(scanner.IsOpen());
    EXPECT_EQ(scanner.GetOpenError(), "Error opening " + box.Path("missing.mac") + ", No such file or directory");
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    int16_t code;
    std::string text;
    scanner.NextToken(code, text);
    // A scanner that failed to open gives the same -1 as an empty macro, so callers must look at
    // the result of Open to tell the two apart.
    EXPECT_EQ(code, -1);

}

// A start-up macro naming a FIFO would block the start for good, a device never ends: what is
// not a regular file is refused at the open, saying what it is.
TEST(MacroScanner, WhatIsNotARegularFileIsRefusedAtOnce)
{
    CTestSandbox box;
    const std::string fifo = box.Path("start.mac");
    // Nothing writes to this FIFO, so a plain blocking open for reading would never return and the
    // test itself would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "a FIFO"}, {"/dev/zero", "a device"}, {box.Dir(), "a folder"}};
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        box.recorder.Clear();
        CMacroScanner scanner;
        EXPECT_FALSE(scanner.Open(path));
        EXPECT_FALSE(scanner.IsOpen());
        EXPECT_EQ(scanner.GetOpenError(), "Error opening " + path + ": it is " + kind + ", not a macro file.");
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
    }
}

TEST(MacroScanner, CloseEndsTheScanAndOpenStartsAgain)
{
    CTestSandbox box;
    const std::string path = box.Path("m.mac");
    ASSERT_TRUE(WriteTextFile(path, "a b\n"));
    CMacroScanner scanner;
    ASSERT_TRUE(scanner.Open(path));
    int16_t code;
    std::string text;
    scanner.NextToken(code, text);
    EXPECT_EQ(text, "a");
    scanner.Close();
    // b is still unread at this point, so the -1 comes from Close and not from the end of the
    // file.
    scanner.NextToken(code, text);
    EXPECT_EQ(code, -1);
    ASSERT_TRUE(scanner.Open(path));
    // Opening the same path again begins at a, so no position is carried over from the scan that
    // was cut short.
    EXPECT_EQ(ScanAll(scanner), (Tokens{{11, "a"}, {11, "b"}, {-1, ""}}));
}
