// What the run's watch over its output files tells the next append: a file removed or replaced
// under the run is gone, one cut short shrank, one left alone is unchanged; a file removed between
// its write and the watch's look at it is gone too (it used to be forgotten, and the run wrote
// into nothing for ever), and so is one whose name leads to another file by then (a copy put there
// as a hard link before the first append: the watch used to take the copy for the file written).

#include "app/document/output_file_watch.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(OutputFileWatch, TellsTheNextAppendWhatBecameOfTheFile)
{
    struct SCase {
        const char* name;
        const char* before;      // before the watch looks: "remove", "link a copy" or "" (left alone)
        const char* afterwards;  // "remove", "replace", "shorten" or "" (left alone)
        COutputFileWatch::EChange expected;
    };
    const SCase cases[] = {
        {"left alone", "", "", COutputFileWatch::kUnchanged},
        {"cut short", "", "shorten", COutputFileWatch::kShrank},
        {"removed", "", "remove", COutputFileWatch::kGone},
        {"replaced", "", "replace", COutputFileWatch::kGone},
        {"removed before the watch looked", "remove", "", COutputFileWatch::kGone},
        {"removed before the watch looked, then made again", "remove", "replace", COutputFileWatch::kGone},
        {"a copy linked at its name before the watch looked", "link a copy", "", COutputFileWatch::kGone},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        const std::string path = box.Path("run.rlt");
        // The file the run wrote: 3,072 bytes, then 1,024 appended through its open handle after
        // another program had been at its name.
        ASSERT_TRUE(WriteTextFile(path, std::string(3072, 'r')));
        std::FILE* written = std::fopen(path.c_str(), "a");
        ASSERT_NE(written, nullptr);
        const std::string before = c.before;
        if (before == "remove") {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        }
        if (before == "link a copy") {
            ASSERT_EQ(std::rename(path.c_str(), box.Path("away").c_str()), 0);
            ASSERT_TRUE(WriteTextFile(box.Path("copy"), std::string(3072, 'r')));
            ASSERT_EQ(::link(box.Path("copy").c_str(), path.c_str()), 0);
        }
        ASSERT_EQ(std::fwrite(std::string(1024, 'r').data(), 1, 1024, written), 1024u);
        ASSERT_EQ(std::fclose(written), 0);
        COutputFileWatch watch;
        watch.Remember(path, 2, 4096);
        const std::string afterwards = c.afterwards;
        if (afterwards == "remove") {
            ASSERT_EQ(std::remove(path.c_str()), 0);
        }
        if (afterwards == "replace") {
            // A new file of the same length under the name, made at once: ext4 gives it the inode
            // just freed, and only its birth tells it from the file written.
            std::remove(path.c_str());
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
