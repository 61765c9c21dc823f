// The desktop's command texts: the three forms read, anything else refused.

#include "app/bus/dde_command.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe a command with nothing but a path. An open or print row therefore also
// checks that the printer fields stay empty, and a refused row can stop after false.
struct SParseCase {
    const char* text;
    bool parsed;
    CDdeCommand::EKind kind = CDdeCommand::EKind::Open;
    const char* path = "";
    const char* printer = "";
    const char* driver = "";
    const char* port = "";
};

// The refused rows cover missing quotes, a missing end, a leading blank, a capital letter, an
// unknown verb, too few arguments and an empty path. A printto may leave its three printer texts
// empty, but not its path.
const SParseCase kCases[] = {
    {"[open(\"/data/run.rlt\")]", true, CDdeCommand::EKind::Open, "/data/run.rlt"},
    {"[print(\"/data/run.rlt\")]", true, CDdeCommand::EKind::Print, "/data/run.rlt"},
    {"[printto(\"/data/run.rlt\",\"Lab\",\"pdf\",\"lpt1\")]", true, CDdeCommand::EKind::PrintTo, "/data/run.rlt",
     "Lab", "pdf", "lpt1"},
    {"[printto(\"/a.rlt\",\"\",\"\",\"\")]", true, CDdeCommand::EKind::PrintTo, "/a.rlt"},
    // Paths keep blanks, quotes and brackets.
    {"[open(\"/my data/\"q\") [1].dat\")]", true, CDdeCommand::EKind::Open, "/my data/\"q\") [1].dat"},
    {"[open(\"\")]", false},
    {"[open(/data/run.rlt)]", false},
    {"[open(\"/data/run.rlt\")", false},
    {" [open(\"/data/run.rlt\")]", false},
    {"[Open(\"/data/run.rlt\")]", false},
    {"[close(\"/data/run.rlt\")]", false},
    {"[printto(\"/a.rlt\",\"Lab\")]", false},
    {"[printto(\"\",\"Lab\",\"pdf\",\"lpt1\")]", false},
    {"", false},
};

class DdeCommandParse : public ::testing::TestWithParam<SParseCase> {};

TEST_P(DdeCommandParse, ReadsTheThreeFormsOnly)
{
    const SParseCase& c = GetParam();
    CDdeCommand command;
    ASSERT_EQ(ParseDdeCommand(c.text, command), c.parsed) << c.text;
    // After a refusal the command's contents are left unchecked, so callers get no promise about
    // them from this test.
    if (!c.parsed)
        return;
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.path, c.path);
    EXPECT_EQ(command.printer, c.printer);
    EXPECT_EQ(command.driver, c.driver);
    EXPECT_EQ(command.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(Texts, DdeCommandParse, ::testing::ValuesIn(kCases));

TEST(DdeCommand, TheOpenOfAPathReadsBackAsThatPath)
{
    CDdeCommand command;
    // The blank and the inner quotes must survive MakeOpenCommand and ParseDdeCommand together, so
    // a change of quoting on one side alone fails here.
    const std::string path = "/home/station/runs/2026 12/\"a\".rlt";
    ASSERT_TRUE(ParseDdeCommand(MakeOpenCommand(path), command));
    EXPECT_EQ(command.kind, CDdeCommand::EKind::Open);
    EXPECT_EQ(command.path, path);
}

} // namespace
