// Opens that must not block or read without end: a FIFO, a device, a folder are refused at
// once, by the shared check and by the file object every reader and writer uses.

#include "core/util/file.h"
#include "platform/regular_file.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

TEST(RegularFile, WhatIsNotARegularFileIsRefusedWithoutBlocking)
{
    CTestSandbox box;
    const std::string fifo = box.Path("results.rlt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = box.Path("folder.dat");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string regular = box.Path("plain.dat");
    std::ofstream(regular) << "data";
    struct SCase {
        std::string path;
        EFileKind kind;
        const char* said;  // after the path; empty when nothing is said
    } cases[] = {
        {fifo, EFileKind::Fifo, " is not a regular file (it is a FIFO)."},
        {"/dev/zero", EFileKind::Device, " is not a regular file (it is a device)."},
        {folder, EFileKind::Folder, " is not a regular file (it is a folder)."},
        {regular, EFileKind::Regular, ""},
        {box.Path("missing.dat"), EFileKind::Missing, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileKind(c.path), c.kind);
        EXPECT_EQ(CheckRegularFile(c.path, {}), *c.said ? c.path + c.said : std::string());
        EFileKind kind = EFileKind::Other;
        const int fd = OpenRegularFile(c.path, O_RDONLY, 0, &kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(fd >= 0, c.kind == EFileKind::Regular);
        if (fd >= 0) {
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads block again as usual";
            ::close(fd);
        }
        for (unsigned mode : {CFile::modeRead, CFile::modeReadWrite}) {
            if (c.kind == EFileKind::Missing) continue;
            CFile file;
            CFileException error;
            EXPECT_EQ(file.Open(c.path, mode, &error), c.kind == EFileKind::Regular) << mode;
            if (c.kind != EFileKind::Regular) {
                EXPECT_EQ(error.m_cause, kFileAccessDenied);
            }
        }
    }
}

TEST(RegularFile, CreatingOverAFifoIsRefusedAndLeavesItAsItWas)
{
    CTestSandbox box;
    const std::string fifo = box.Path("new.rlt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CFile file;
    EXPECT_FALSE(file.Open(fifo, CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(GetFileKind(fifo), EFileKind::Fifo);
}

// A look at a path on a share that does not answer is given up after its time; one that answers
// gives its answer.
TEST(RegularFile, ALookThatDoesNotAnswerIsGivenUpAfterItsTime)
{
    EXPECT_EQ(GetFileKindWithin("/dev/zero", 5000), EFileKind::Device);
    auto hangs = [](const std::string&) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return EFileKind::Regular;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetFileKindWithin("//north/share/run.rlt", 50, hangs), EFileKind::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the caller was not held";
    EXPECT_STREQ(DescribeFileKind(EFileKind::NoAnswer), "not answering");

    // The message names the time the look had: the user's 5 s, or the shorter time a test gave.
    const std::string path = "//north/share/run.rlt";
    EXPECT_EQ(WhyNotARegularFile(path, EFileKind::NoAnswer),
              path + " did not answer within 5 s (a network share that does not respond).");

    // Through the shares the opener is given: only a path that may hang goes to the worker's
    // look, and it has the shares' time.
    SNetworkShares shares;
    shares.mayHang = [](const std::string& p) { return p.rfind("//north/", 0) == 0; };
    shares.look = hangs;
    shares.answerMs = 250;
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(CheckRegularFile(path, shares),
              path + " did not answer within 0.25 s (a network share that does not respond).");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2)) << "the opener was not held";
    EXPECT_EQ(GetFileKindBounded("/dev/zero", shares), EFileKind::Device) << "a local path is looked at directly";
    EXPECT_EQ(GetFileKindBounded(path, {}), EFileKind::Missing) << "no shares given: no path may hang";
}
