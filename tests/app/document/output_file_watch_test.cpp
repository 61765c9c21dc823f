// What the run's watch over its output files tells the next append: a file removed or replaced
// under the run is gone, one cut short shrank, one left alone is unchanged; a file removed between
// its write and the watch's look at it is gone too (it used to be forgotten, and the run wrote
// into nothing for ever).

#include "app/document/output_file_watch.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

TEST(OutputFileWatch, TellsTheNextAppendWhatBecameOfTheFile)
{
    struct SCase {
        const char* name;
        bool removeBeforeRemember;
        const char* afterwards;  // "remove", "replace", "shorten" or "" (left alone)
        COutputFileWatch::EChange expected;
    };
    const SCase cases[] = {
        {"left alone", false, "", COutputFileWatch::kUnchanged},
        {"cut short", false, "shorten", COutputFileWatch::kShrank},
        {"removed", false, "remove", COutputFileWatch::kGone},
        {"replaced", false, "replace", COutputFileWatch::kGone},
        {"removed before the watch looked", true, "", COutputFileWatch::kGone},
        {"removed before the watch looked, then made again", true, "replace", COutputFileWatch::kGone},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = box.Path("run.rlt");
        ASSERT_TRUE(WriteTextFile(path, std::string(4096, 'r')));
        if (c.removeBeforeRemember) {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        }
        COutputFileWatch watch;
        watch.Remember(path, 2);
        const std::string afterwards = c.afterwards;
        if (afterwards == "remove") {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        }
        if (afterwards == "replace") {
            // A new file of the same length under the name (another inode).
            std::remove(path.c_str());
            ASSERT_TRUE(WriteTextFile(box.Path("other"), std::string(4096, 'o')));
            ASSERT_TRUE(WriteTextFile(path, std::string(4096, 'n')));
        }
        if (afterwards == "shorten") {
            ASSERT_TRUE(WriteTextFile(path, std::string(2048, 'r')));
        }
        uint64_t length = 0;
        EXPECT_EQ(watch.Check(path, length), c.expected);
    }
    // A file the watch was never told of is none of its business.
    CTestSandbox box;
    COutputFileWatch watch;
    uint64_t length = 0;
    EXPECT_EQ(watch.Check(box.Path("unknown.rlt"), length), COutputFileWatch::kUnchanged);
}
