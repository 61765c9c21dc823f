/*
 * Checks the texts built for error boxes and file errors, and which status messages reach the log.
 * The box and status bar cases run inside a CTestSandbox and read what its recorder collected,
 * while the formatting cases compare returned strings. The log case also hands over a
 * CCollectingSink and switches logging off and on between messages, so the order of its calls
 * decides the expected lines.
 */
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "tests/platform/collecting_sink.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
// Registered at namespace scope, so text 60001 can be found by its number when the first test asks
// for it.
const CStringTableRegistration kTexts{{60001, "Could not read the header."}, {60002, "Ends in a line feed.\n"}};
} // namespace

TEST(StatusReporting, ErrorBoxNamesFileWithoutFoldersAndLine)
{
    CTestSandbox box;
    ShowErrorWithLocation(60001, "/src/core/Matrix", 42);
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Could not read the header.\n\nFILE: Matrix         LINE# 42");
    // An empty text still gets both line feeds, and folders are cut at backslashes as well as at
    // slashes.
    EXPECT_EQ(FormatErrorWithLocation("", "a\\b\\Spcfile.cpp", 7), "\n\nFILE: Spcfile.cpp         LINE# 7");
}

TEST(StatusReporting, FileIoErrorTexts)
{
    struct Case { std::string text, file; unsigned cause; std::string expected; };
    // The text is closed so that one blank line follows it: "Bad." gets two line feeds, "Bad.\n"
    // and an empty text get one. "NO FILE" drops the file line, and cause 17 falls through to the
    // unknown error.
    const Case cases[] = {
        {"Bad.", "NO FILE", 2, "Bad.\n\n I/O Error 2: The file was not found."},
        {"Bad.", "/d/a.dat", 13, "Bad.\n\nFile: /d/a.dat\n\n I/O Error 13: The disk is full."},
        {"Bad.\n", "/d/a.dat", 4, "Bad.\n\nFile: /d/a.dat\n\n I/O Error 4: The permitted number of open files was exceeded"},
        {"", "/d/a.dat", 15, "\nFile: /d/a.dat\n\n I/O Error 15: The file is no longer the one this station made: another file or a link was put at its name. Nothing was written into it."},
        {"", "/a.dat", 16, "\nFile: /a.dat\n\n I/O Error 16: The file was removed while this station was making it, before it was in place."},
        {"", "/d/a.dat", 17, "\nFile: /d/a.dat\n\n I/O Error 17: An unknown error occurred, cause = 17"},
        // A folder that is not there is named.
        {"Error creating file.", "/no-such-folder-here/a.rlt", 3,
         "Error creating file.\n\nFile: /no-such-folder-here/a.rlt\n\n I/O Error 3: All or part of the path is invalid. "
         "The folder /no-such-folder-here does not exist."},
        {"Bad.", "/no-such-folder-here/a.rlt", 2,
         "Bad.\n\nFile: /no-such-folder-here/a.rlt\n\n I/O Error 2: The file was not found. "
         "The folder /no-such-folder-here does not exist."},
        {"Bad.", "/no-such-folder-here/a.rlt", 16,
         "Bad.\n\nFile: /no-such-folder-here/a.rlt\n\n I/O Error 16: The file was removed while this station was making "
         "it, before it was in place. The folder /no-such-folder-here does not exist."},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFileIoError(c.text, c.file, c.cause), c.expected) << c.text;
}

TEST(StatusReporting, StatusGoesToLogOnlyWhenAskedAndEnabled)
{
    CTestSandbox box;
    CCollectingSink sink;
    SetStatusLogSink(&sink);
    ShowStatusMessage("bar only");
    ShowStatusMessage("bar and log", true);
    // The switch holds back the log alone: "logging off" must still reach the status bar.
    SetLogStatusMessages(false);
    ShowStatusMessage("logging off", true);
    WriteStatusLog("log only, off");
    SetLogStatusMessages(true);
    WriteStatusLog("log only");
    // The sink is a local object, so its pointer is taken back before the object ends.
    SetStatusLogSink(nullptr);

    EXPECT_EQ(box.recorder.StatusTexts(), (std::vector<std::string>{"bar only", "bar and log", "logging off"}));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"bar and log", "log only"}));
}
