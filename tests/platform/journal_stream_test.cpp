/*
 * Checks that a stream text counts as the journal only when it gives the device and inode numbers
 * of the descriptor, joined by a colon.
 */
#include "platform/journal_stream.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(JournalStream, OnlyTheStreamSystemdNamesIsTheJournal)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = fileno(file);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string device = std::to_string(status.st_dev), inode = std::to_string(status.st_ino);
    // Only the inode differs here, so a check of the device alone would fail this case.
    const std::string other = std::to_string(status.st_ino + 1);
    struct Case { const char* stream; bool journal; };
    // Named strings, because the cases keep bare pointers into them.
    const std::string same = device + ":" + inode, otherInode = device + ":" + other;
    const Case cases[] = {
        {same.c_str(), true},
        {otherInode.c_str(), false},
        {nullptr, false},
        {"", false},
        {"not a stream", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsJournalStream(c.stream, fd), c.journal) << (c.stream ? c.stream : "(unset)");
    std::fclose(file);
}
