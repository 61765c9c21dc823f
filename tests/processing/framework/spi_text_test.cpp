// Lines of setup files: their limit, their ends, and what an over-long line does to a reader.

#include "tests/support/no_progress.h"
#include "processing/framework/spi_text.h"
#include "processing/framework/unavailable_algorithm.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

// Checks how the text of setup files is read under a length limit, given its line ends and
// searched for section headings. ReadSpiLine returns false both at the end of the text and on an
// over-long line, so the tests pair it with SpiStreamFailed, which tells the two apart.
// ReadSpiTextLine also refuses lines shaped as headings and marks the stream failed in the same
// way. The last test takes an algorithm that cannot run through selection, setup, validation and
// storage, and expects a setup file to stay untouched.
TEST(SpiText, LinesUpToTheLimitAndTheirEnds)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        bool failedAfter;
    };
    const std::string longest(kSpiLineLimit, 'x');
    // One carriage return before the line feed, or at the end of the text, does not count towards
    // the limit. A second one does: it is stripped from the short "a\r\r\n", but after a line of
    // exactly kSpiLineLimit characters it makes the line too long. The line "next" after an
    // over-long line is not delivered, since the failed stream ends the loop.
    const Case cases[] = {
        {"a\nb\r\n\nlast", {"a", "b", "", "last"}, false},
        {longest + "\r\nnext\n", {longest, "next"}, false},
        {longest + "\r", {longest}, false},
        {longest + "y\nnext\n", {}, true},
        {"ok\n" + longest + "\r\r\n", {"ok"}, true},
        {"a\r\r\n\r\r\r\nb\n", {"a", "", "b"}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<std::string> lines;
        std::string line;
        while (ReadSpiLine(in, line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
        EXPECT_EQ(SpiStreamFailed(in), c.failedAfter) << c.text.substr(0, 20);
        // Nothing more comes once a read has ended.
        EXPECT_FALSE(ReadSpiLine(in, line));
    }
    // The names have 31 and 32 characters, so a limit of 31 accepts the first and refuses the
    // second: the limit itself is still allowed.
    std::istringstream names("thirty-one characters long name\nthirty-two characters long name!\n");
    std::string name;
    EXPECT_TRUE(ReadSpiLine(names, name, 31));
    EXPECT_FALSE(ReadSpiLine(names, name, 31));
}

TEST(SpiText, WrittenLinesEndWithCarriageReturnAndLineFeed)
{
    struct Case {
        std::string text, written;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n[S]\n1\n", "\r\n\r\n[S]\r\n1\r\n"},
        {"kept\r\nend", "kept\r\nend"},    // an end already CR LF stays as it is
        {"a\rb\n", "a\rb\r\n"},            // a carriage return inside a line is not a line end
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ToSpiLineEnds(c.text), c.written) << c.text;
}

TEST(SpiText, SectionsAreWholeLines)
{
    // The first three lines are near misses: text before the heading, a space after it, and
    // another case. Reading "value" next proves that the search stopped at the fourth line,
    // because a match on an earlier one would have left a bracketed line to be read.
    std::istringstream in("x [SECTION]\n[SECTION] \n[section]\n[SECTION]\r\nvalue\n");
    ASSERT_TRUE(FindSpiSection(in, "[SECTION]"));
    std::string value;
    ASSERT_TRUE(ReadSpiLine(in, value));
    EXPECT_EQ(value, "value");
    // The search goes forward from the current position, so the heading already passed is not
    // found again. Running out of lines is no stream failure.
    EXPECT_FALSE(FindSpiSection(in, "[SECTION]"));
    EXPECT_FALSE(SpiStreamFailed(in));
}

TEST(SpiText, TextLinesShapedAsHeadingsAreRefused)
{
    // Blanks around the brackets are ignored, but text outside them makes the line ordinary, so
    // paths with bracketed folders can still be read.
    const struct {
        const char* line;
        bool heading;
    } cases[] = {
        {"[CLS_SETUP_PARAMETERS]", true}, {" \t[x] ", true},      {"[]", true},        {"Methane", false},
        {"[", false},                     {"]", false},            {"x [A]", false},    {"[A] x", false},
        {"", false},                      {"/lib/[a]/b.pnn", false}, {"[a]/b.pnn", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSpiSectionHeading(c.line), c.heading) << c.line;
        std::istringstream in(std::string(c.line) + "\nnext\n");
        std::string line;
        EXPECT_EQ(ReadSpiTextLine(in, line), !c.heading) << c.line;
        // The failed state lets a caller tell a refused heading from the plain end of the text.
        EXPECT_EQ(SpiStreamFailed(in), c.heading) << c.line;
        if (!c.heading) {
            EXPECT_EQ(line, c.line);
        }
    }
    // Over-long lines and the end of the stream fail as with ReadSpiLine.
    std::istringstream longLine(std::string(6, 'a') + "\n");
    std::string line;
    EXPECT_FALSE(ReadSpiTextLine(longLine, line, 5));
    std::istringstream empty("");
    EXPECT_FALSE(ReadSpiTextLine(empty, line));
    EXPECT_FALSE(SpiStreamFailed(empty));
}

TEST(UnavailableAlgorithm, KeepsItsSlotButNeverRuns)
{
    CTestSandbox box;
    CUnavailableAlgorithm algorithm("NEA Noise", "[NEA_NOISE_PARAMETERS]");
    algorithm.SetSelected(true);
    // Selecting has no effect, so code that looks for selected algorithms passes over this one.
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_FALSE(algorithm.Setup(nullptr, true));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_FALSE(algorithm.IsSelected());
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"The NEA Noise algorithm is not available in this version of the program."}));
    EXPECT_FALSE(algorithm.Validate(nullptr, nullptr, NoProgress()));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_EQ(algorithm.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunNotRun);
    const std::string path = box.Path("a.spi");
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n"));
    // A file without this algorithm's section still reads as a success, while writing returns
    // false and adds nothing to the file.
    EXPECT_TRUE(algorithm.ReadParameters(path, nullptr));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_FALSE(algorithm.WriteParameters(path));
    ShowAndClearUserReport(algorithm.Report());
    EXPECT_EQ(ReadTextFile(path), "Script(Version_2.1)\n");
    auto clone = algorithm.Clone();
    EXPECT_EQ(clone->GetName(), "NEA Noise");
}
