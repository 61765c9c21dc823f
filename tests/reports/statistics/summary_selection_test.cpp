/*
 * Checks the steps that turn a user's choices into input for a summary: recognising results files
 * by name, reading numbers and start dates, listing a folder, and noticing an output that would
 * overwrite an input. The name and date checks are tables of literal cases. The folder and output
 * checks build real files and links in a sandbox, because their results depend on what the file
 * system resolves.
 */
#include "reports/statistics/summary_selection.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Without sumAll the name must begin with a two-character month and a two-character day, each in
// range: 1312 fails on month 13, 0400 on day 0. Digits in the folder part do not count, a blank
// may fill the second place of a number, and no extension is needed. With sumAll even an empty
// path passes.
TEST(SummarySelection, ResultsFileNamesCarryMonthAndDay)
{
    struct Case {
        const char* path;
        bool sumAll;
        bool accepted;
    } cases[] = {
        {"/data/0412A01.rlt", false, true},   {"/data/1231B.rlt", false, true},
        {"/data/report.rlt", false, false},   {"/data/report.rlt", true, true},
        {"/data/1312A01.rlt", false, false},  {"/data/0032A01.rlt", false, false},
        {"/data/0400A01.rlt", false, false},  {"/data/0131A01.rlt", false, true},
        {"/da12/04.rlt", false, false},       {"/data/1 5 A.rlt", false, true},
        {"", true, true},                     {"/data/0412", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDefaultResultsFileName(c.path, c.sumAll), c.accepted) << c.path << " sum " << c.sumAll;
}

TEST(SummarySelection, LeadingNumbers)
{
    EXPECT_EQ(ReadLeadingNumber(" 07x"), 7);
    EXPECT_EQ(ReadLeadingNumber("-3"), -3);
    EXPECT_EQ(ReadLeadingNumber("+12"), 12);
    // Text without digits gives 0, so a caller cannot tell it from a real zero. A number too large
    // for an int, as in the last case, stops at the largest int instead of wrapping.
    EXPECT_EQ(ReadLeadingNumber("ab"), 0);
    EXPECT_EQ(ReadLeadingNumber(""), 0);
    EXPECT_EQ(ReadLeadingNumber("99999999999"), 2147483647);
}

TEST(SummarySelection, StartDates)
{
    // Accepted years run from 1994 to 2037, and two digits map into that range: 98 is 1998, 03 is
    // 2003. With monthly set the day field is not examined and the result is day 1, so "5/x/03"
    // passes.
    struct Case {
        const char* text;
        bool monthly;
        bool accepted;
        int year, month, day;
    } cases[] = {
        {"01/01/98", false, true, 1998, 1, 1},  {"13/01/99", false, false, 0, 0, 0},
        {"0/5/99", false, false, 0, 0, 0},      {"1/1/93", false, false, 0, 0, 0},
        {"1/1/94", false, true, 1994, 1, 1},    {"7/4/03", false, true, 2003, 7, 4},
        {"07/04/2003", false, true, 2003, 7, 4}, {"5/17/03", true, true, 2003, 5, 1},
        {"5/x/03", true, true, 2003, 5, 1},     {"5/x/03", false, false, 0, 0, 0},
        {"2/30/03", false, false, 0, 0, 0},     {"2/29/04", false, true, 2004, 2, 29},
        {"2/29/03", false, false, 0, 0, 0},     {"4/31/03", false, false, 0, 0, 0},
        {"", false, false, 0, 0, 0},            {"1-1-98", false, false, 0, 0, 0},
        {"1/98", false, false, 0, 0, 0},        {"1/1/2038", false, false, 0, 0, 0},
        {"12/31/2037", false, true, 2037, 12, 31}, {"1/32/98", false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Set back for each case, so a date from an earlier case cannot pass as a result; refused
        // texts must leave zeros.
        int year = 0, month = 0, day = 0;
        EXPECT_EQ(ParseSummaryStartDate(c.text, c.monthly, year, month, day), c.accepted) << c.text;
        EXPECT_EQ(year, c.year) << c.text;
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
    }
}

TEST(SummarySelection, FolderListingTakesResultsFilesInNameOrder)
{
    CTestSandbox box;
    namespace fs = std::filesystem;
    const std::string folder = box.Path("in");
    // Also creates the parent folder, which the files below need.
    fs::create_directories(folder + "/0101Z.rlt"); // a folder, not a file
    for (const char* name : {"0412b01.rlt", "0412A01.RLT", "0101C.rlt", "report.rlt", "0301A.txt", "0201A.Rlt"})
        std::ofstream(folder + "/" + name) << "x";
    // The link sorts under its own name but is listed as its target, which is why 0101C.rlt is
    // expected twice.
    fs::create_symlink(folder + "/0101C.rlt", folder + "/0102L.rlt");
    // The sandbox path may itself contain links, so the expected names start from the resolved
    // folder.
    const std::string canonical = fs::canonical(folder).string();
    EXPECT_EQ(FillFilesFromFolder(folder + "/", false),
              (std::vector<std::string>{canonical + "/0101C.rlt", canonical + "/0101C.rlt", canonical + "/0201A.Rlt",
                                        canonical + "/0412A01.RLT", canonical + "/0412b01.rlt"}));
    const auto all = FillFilesFromFolder(folder, true);
    // The five files from before plus report.rlt; the .txt file stays out even when every name is
    // accepted.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.back(), canonical + "/report.rlt");
    EXPECT_TRUE(FillFilesFromFolder(box.Path("missing"), true).empty());
}

TEST(SummarySelection, OutputComparedWithInputsAsFiles)
{
    CTestSandbox box;
    namespace fs = std::filesystem;
    const std::string input = box.Path("0412A01.rlt");
    std::ofstream(input) << "x";
    // The folder has to exist, or "sub/.." would not resolve to a file.
    fs::create_directories(box.Path("sub"));
    const std::string viaDots = box.Path("sub/../0412A01.rlt");
    // A hard link is a second name for the same file, so comparing resolved paths alone would not
    // find the match.
    fs::create_hard_link(input, box.Path("link.sum"));
    EXPECT_TRUE(OutputIsOneOfInputs(input, {input}));
    EXPECT_TRUE(OutputIsOneOfInputs(viaDots, {box.Path("other.rlt"), input}));
    EXPECT_TRUE(OutputIsOneOfInputs(box.Path("link.sum"), {input}));
    EXPECT_FALSE(OutputIsOneOfInputs(box.Path("new.sum"), {input}));
    // Equal names are not enough: a file that does not exist is the same as nothing.
    EXPECT_FALSE(IsSameExistingFile(box.Path("new.sum"), box.Path("new.sum")));
}

} // namespace
