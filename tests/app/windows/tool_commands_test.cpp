// The frame around the tools' dialogs: the status line cleared and logged after the dialog,
// an out-of-memory failure reported with its line and logged, the program going on.

#include "app/windows/tool_commands.h"

#include "platform/status_reporting.h"
#include "tests/app/document/document_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <new>

namespace {

TEST(ToolCommands, ClearTheStatusLineOrReportOutOfMemory)
{
    struct Case {
        bool outOfMemory;
        int line;
        std::string box;         // part of the box shown, empty for none
        std::string lastLogLine; // the last status log line
    };
    const Case cases[] = {
        {false, 0, "", ""},
        {false, kResultsConversionMemoryErrorLine, "", ""},
        {true, kResultsConversionMemoryErrorLine, FormatErrorWithLocation("Insufficient memory to run application.", "Kav", 3499),
         "Memory Error Detected"},
        {true, kInterferogramToolMemoryErrorLine, FormatErrorWithLocation("Insufficient memory to run application.", "Kav", 3590),
         "Memory Error Detected"},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CStatusLines log;
        box.recorder.SetStatusText("Busy");
        bool ran = false;
        RunToolCommand(
            [&] {
                ran = true;
                if (c.outOfMemory)
                    throw std::bad_alloc();
            },
            c.line);
        EXPECT_TRUE(ran);
        const std::vector<std::string> boxes = box.recorder.BoxTexts();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.front(), c.box);
        }
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), c.lastLogLine);
        EXPECT_EQ(box.recorder.LastStatus(), c.lastLogLine);
    }
}

TEST(ToolCommands, WithoutAMemoryLineTheFailurePassesOn)
{
    CTestSandbox box;
    EXPECT_THROW(RunToolCommand([] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

} // namespace
