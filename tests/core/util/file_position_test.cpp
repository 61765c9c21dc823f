// The file's kept position (reads, writes and seeks in any order land where the kernel's offset
// would), and reads served from a window of bytes read before.

#include "core/util/file.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
std::string ReadAt(CFile& f, int64_t at, unsigned n)
{
    f.Seek(at, CFile::begin);
    std::string out(n, '\0');
    out.resize(f.Read(out.data(), n));
    return out;
}
} // namespace

// Writes after reads and seeks go where the position says, a relative seek counts from the kept
// position, a seek before the start fails and leaves it, and a second descriptor of the file
// (as another program) sees every byte at its place.
TEST(FilePosition, ReadsWritesAndSeeksInAnyOrder)
{
    CTestSandbox box;
    const std::string path = box.Path("p.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetPosition(), 10u);
    EXPECT_EQ(ReadAt(f, 2, 3), "234");
    f.Write("ab", 2);  // after the read: at 5
    EXPECT_EQ(f.Seek(-4, CFile::current), 3u);
    EXPECT_THROW(f.Seek(-4, CFile::current), CFileException);
    EXPECT_EQ(f.GetPosition(), 3u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    f.Write("XY", 2);
    EXPECT_EQ(f.Seek(15, CFile::begin), 15u);
    f.Write("Z", 1);
    EXPECT_EQ(f.GetLength(), 16u);
    char tail[8] = {};
    EXPECT_EQ(f.Read(tail, 8), 0u) << "at the end";
    f.Close();

    std::string bytes(16, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::read(fd, bytes.data(), bytes.size()), 16);
    ::close(fd);
    EXPECT_EQ(bytes, std::string("01234ab78XY", 11) + std::string(4, '\0') + "Z");
}

// A write cut short by the size limit (a full disk) leaves the position where the kernel has it:
// the next write goes on from what was written.
TEST(FilePosition, AFailedWriteTakesThePositionFromTheKernel)
{
    CTestSandbox box;
    const std::string path = box.Path("full.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    // This process writes past the limit itself and ignores SIGXFSZ as the station's main does.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 6;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(f.Write("0123456789", 10), CFileException);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(f.GetPosition(), 6u);
    f.Write("!", 1);
    EXPECT_EQ(ReadAt(f, 0, 10), "012345!");
}

// Reads within the window come from its bytes, reads that reach past it (or start before it)
// from the file; seeks and the position behave as if every read went to the file, and the file
// is read as it is once the window is gone.
TEST(FilePosition, ReadsWithinAWindowComeFromItsBytes)
{
    CTestSandbox box;
    const std::string path = box.Path("w.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    f.Write("abcdefghijklmnop", 16);
    const char copy[] = "CDEFGH";  // bytes 2..7, in capitals to tell where a read came from
    {
        CFileReadWindow window(f, 2, copy, 6);
        EXPECT_EQ(ReadAt(f, 2, 3), "CDE");
        EXPECT_EQ(f.GetPosition(), 5u);
        char c[3] = {};
        EXPECT_EQ(f.Read(c, 3), 3u);
        EXPECT_EQ(std::string(c, 3), "FGH");
        EXPECT_EQ(f.Seek(-2, CFile::current), 6u);
        EXPECT_EQ(ReadAt(f, 6, 4), "ghij") << "past the window: from the file";
        EXPECT_EQ(ReadAt(f, 1, 2), "bc") << "before the window: from the file";
        EXPECT_EQ(ReadAt(f, 7, 1), "H");
        EXPECT_EQ(f.GetPosition(), 8u);
        f.Write("!", 1);  // at 8, as the position says
    }
    EXPECT_EQ(ReadAt(f, 2, 8), "cdefgh!j");
}

// Gathered writes: nothing reaches the file until the gather ends (another descriptor sees the
// old bytes), the length and position count them, a read or a seek elsewhere writes them first,
// and a discarded gather leaves the file as it was.
TEST(FilePosition, GatheredWritesReachTheFileInOneWrite)
{
    CTestSandbox box;
    const std::string path = box.Path("g.bin");
    CFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    f.Write("0123456789", 10);
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    auto seen = [other] {
        char bytes[64];
        const ssize_t n = ::pread(other, bytes, sizeof bytes, 0);
        return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
    };

    f.Seek(8, CFile::begin);
    f.BeginWriteGather();
    f.Write("ab", 2);
    f.Write("cd", 2);
    EXPECT_EQ(seen(), "0123456789");
    EXPECT_EQ(f.GetPosition(), 12u);
    EXPECT_EQ(f.GetLength(), 12u);
    f.EndWriteGather();
    EXPECT_EQ(seen(), "01234567abcd");

    // A seek elsewhere, then a write there: the gathered bytes go first, each to its place.
    f.BeginWriteGather();
    f.Write("XY", 2);
    f.Seek(0, CFile::begin);
    f.Write("Q", 1);
    EXPECT_EQ(seen(), "Q1234567abcdXY");
    // A read sees what was gathered.
    f.Write("R", 1);
    EXPECT_EQ(ReadAt(f, 0, 2), "QR");
    f.EndWriteGather();

    // Discarded: the file keeps its bytes and the next write goes where the position says.
    f.Seek(0, CFile::end);
    f.BeginWriteGather();
    f.Write("lost", 4);
    f.DiscardWriteGather();
    EXPECT_EQ(seen(), "QR234567abcdXY");
    EXPECT_EQ(f.GetLength(), 14u);
    f.Seek(2, CFile::begin);
    f.Write("z", 1);
    EXPECT_EQ(seen(), "QRz34567abcdXY");

    // Closing writes an unfinished gather.
    f.Seek(0, CFile::end);
    f.BeginWriteGather();
    f.Write("end", 3);
    f.Close();
    EXPECT_EQ(seen(), "QRz34567abcdXYend");
    ::close(other);
}
