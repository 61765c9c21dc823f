/*
 * Checks that a user report gathers boxes, status lines, log lines and formatted errors and passes
 * them on in order. The usual path is to fill a report and then show it, which sends its messages
 * to the sandbox's recorder and the logged ones to the status log sink. The last test covers
 * reports that pass each message on the moment it is added.
 */
#include "platform/user_report.h"
#include "tests/platform/collecting_sink.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

// A report is shown in the order its messages arose, each in its own way, and only once.
TEST(UserReport, ShowsEachMessageInOrderAndItsWay)
{
    using Kind = CRecordingInteraction::Kind;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*fill)(CUserReport&);
        // What the recorder must hold, in order; a line meant for the log alone appears only in
        // the logged list.
        std::vector<std::pair<Kind, std::string>> shown;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"empty", [](CUserReport&) {}, {}, {}},
        {"box and logged status line",
         [](CUserReport& r) {
             r.Box("first");
             r.StatusLine("second", true);
         },
         {{Kind::Box, "first"}, {Kind::Status, "second"}},
         {"second"}},
        {"status line not logged, then a log line",
         [](CUserReport& r) {
             r.StatusLine("bar only");
             r.LogLine("log only");
         },
         {{Kind::Status, "bar only"}},
         {"log only"}},
        {"internal error and file error boxes",
         [](CUserReport& r) {
             // Both errors become boxes with finished text: the source path loses its folders, and
             // cause 13 becomes its sentence.
             r.InternalError("No memory.", "/src/core/Spectrum", 12);
             r.FileError("Bad.", "/d/a.dat", 13);
         },
         {{Kind::Box, "No memory.\n\nFILE: Spectrum         LINE# 12"},
          {Kind::Box, "Bad.\n\nFile: /d/a.dat\n\n I/O Error 13: The disk is full."}},
         {}},
    };
    for (const Case& c : cases) {
        // Each row gets its own sandbox, sink and report, so nothing shown for one row is counted
        // in the next.
        CTestSandbox box;
        CCollectingSink sink;
        SetStatusLogSink(&sink);
        CUserReport report;
        c.fill(report);
        EXPECT_EQ(report.IsEmpty(), c.shown.empty() && c.logged.empty()) << c.name;
        // The first call shows the messages and empties the report; the second must then add
        // nothing, or every text would be in the lists twice.
        ShowAndClearUserReport(report);
        ShowUserReport(report);
        SetStatusLogSink(nullptr);
        std::vector<std::pair<Kind, std::string>> shown;
        for (const auto& e : box.recorder.events) shown.emplace_back(e.kind, e.text);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(sink.lines, c.logged) << c.name;
    }
}

TEST(UserReport, AppendKeepsBothInOrderAndBoxKeepsItsIcon)
{
    CUserReport first, second;
    first.StatusLine("a");
    second.Box("b", MessageIcon::Error);
    // The appended box goes behind the status line already there, at index 1, and must bring its
    // error icon along.
    first.Append(second);
    ASSERT_EQ(first.Messages().size(), 2u);
    EXPECT_EQ(first.Messages()[0].text, "a");
    EXPECT_EQ(first.Messages()[1].icon, MessageIcon::Error);
    CTestSandbox box;
    ShowUserReport(first);
    ASSERT_EQ(box.recorder.events.size(), 2u);
    EXPECT_EQ(box.recorder.events[1].icon, MessageIcon::Error);
}

// A report shown at once: each message reaches the user the moment it is added (a status line
// between two steps of long work is seen then, not at the end), appended messages too, and the
// report keeps none, so showing it again afterwards shows nothing twice.
TEST(UserReport, ShownAtOnceShowsEachMessageWhenItArises)
{
    CTestSandbox box;
    CUserReport report = ShownAtOnceReport();
    report.StatusLine("step 1", true);
    ASSERT_EQ(box.recorder.StatusTexts(), std::vector<std::string>{"step 1"});
    CUserReport earlier;
    earlier.Box("from a reader", MessageIcon::Error);
    report.Append(earlier);
    ASSERT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"from a reader"});
    EXPECT_EQ(box.recorder.events.back().icon, MessageIcon::Error);
    EXPECT_TRUE(report.IsEmpty());
    // The count stays at two, the status line and the appended box, because the report kept
    // neither.
    ShowUserReport(report);
    EXPECT_EQ(box.recorder.events.size(), 2u);

    std::vector<std::string> heard;
    // A report made with a listener calls it during the add, with the text already formatted; no
    // show call is needed.
    CUserReport listened([&heard](const CUserMessage& message) { heard.push_back(message.text); });
    listened.InternalError("No memory.", "/src/core/Spectrum", 12);
    EXPECT_EQ(heard, std::vector<std::string>{"No memory.\n\nFILE: Spectrum         LINE# 12"});
}
