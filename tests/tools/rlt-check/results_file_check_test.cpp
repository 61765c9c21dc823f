// rlt-check on a good results file and on the damage a station can leave: a file cut inside a
// record, a header that counts more records than the file holds, no header at all.

#include "tools/rlt-check/results_file_check.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace {

// three_frames_v1_17.rlt: a 5162-byte header, then 3 records of 1038 bytes, frame times
// 1772539500 + 300 x (n - 1) (2026-03-03 12:05 UTC on).
constexpr size_t kHeaderSize = 5162;
constexpr size_t kRecordSize = 1038;
constexpr size_t kRecordCountOffset = 38;

using Bytes = std::vector<uint8_t>;

Bytes StoredFile()
{
    std::ifstream in(SourceDir() + "/tests/data/results/three_frames_v1_17.rlt", std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetRecordCount(Bytes& b, int32_t count)
{
    for (int i = 0; i < 4; ++i) b[kRecordCountOffset + i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
}

struct CheckCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    ResultsFileCheckOutcome outcome;
    std::vector<std::string> lines;  // each must be in the output
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class RltCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RltCheck, ReportsWhatTheFileHolds)
{
    CTestSandbox box;
    Bytes bytes = StoredFile();
    ASSERT_EQ(bytes.size(), kHeaderSize + 3 * kRecordSize);
    GetParam().damage(bytes);
    const std::string path = box.Path("run.rlt");
    PutBytes(path, bytes);

    std::ostringstream out;
    EXPECT_EQ(CheckResultsFile(path, out), GetParam().outcome);
    for (const std::string& line : GetParam().lines) EXPECT_NE(out.str().find(line), std::string::npos) << line << "\nin:\n" << out.str();
    // The tool keeps the reader's boxes to itself: nothing reaches the user.
    EXPECT_TRUE(box.recorder.events.empty());
}

const CheckCase kCases[] = {
    {"Whole", [](Bytes&) {}, kResultsFileReads,
     {"records: 3\n", "time zone: (none)\n", "record size: 1038\n", "first: record 1, frame 1, 2026-03-03 12:05:00 UTC\n",
      "last: record 3, frame 3, 2026-03-03 12:15:00 UTC\n"}},
    // The frame-dependent block of record 2 is absent: its line has no frame number.
    {"LastRecordWithoutFrameNumber", [](Bytes& b) { b.resize(kHeaderSize + 2 * kRecordSize); SetRecordCount(b, 2); },
     kResultsFileReads, {"records: 2\n", "last: record 2, 2026-03-03 12:10:00 UTC\n"}},
    {"CutInsideTheLastRecord", [](Bytes& b) { b.resize(kHeaderSize + 2 * kRecordSize + 500); }, kResultsRecordDoesNotRead,
     {"record 3 does not read: the file ends inside it (500 of 1038 bytes); the header counts 3, the file holds 2 whole\n",
      "first: record 1, frame 1"}},
    {"HeaderCountsMoreThanItHolds", [](Bytes& b) { SetRecordCount(b, 5); }, kResultsRecordDoesNotRead,
     {"records: 5\n", "record 4 does not read: the file ends before it; the header counts 5, the file holds 3 whole\n"}},
    {"NoRecordBehindTheHeader", [](Bytes& b) { b.resize(kHeaderSize); }, kResultsRecordDoesNotRead,
     {"record 1 does not read: the file ends at its header\n"}},
    // A record appended after the header was last rewritten (a station stopped between the two).
    {"RecordBeyondTheCount", [](Bytes& b) { SetRecordCount(b, 2); }, kResultsFileReads,
     {"records: 2\n", "last: record 2,", "beyond count: 1038 bytes\n"}},
    {"EmptyFile", [](Bytes& b) { b.clear(); }, kResultsFileUnreadable, {"header does not read"}},
    {"NotAResultsFile", [](Bytes& b) { std::fill(b.begin(), b.begin() + 32, uint8_t('x')); }, kResultsFileUnreadable,
     {"header does not read"}},
};

INSTANTIATE_TEST_SUITE_P(Files, RltCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(RltCheckFile, AMissingFileIsUnreadable)
{
    CTestSandbox box;
    std::ostringstream out;
    EXPECT_EQ(CheckResultsFile(box.Path("none.rlt"), out), kResultsFileUnreadable);
    EXPECT_NE(out.str().find("header does not read: the file cannot be opened"), std::string::npos);
}

// The program: its exit code is the outcome, its summary on standard output.
TEST(RltCheckProgram, ExitCodeAndSummary)
{
    CTestSandbox box;
    Bytes bytes = StoredFile();
    const std::string good = box.Path("good.rlt"), cut = box.Path("cut.rlt");
    PutBytes(good, bytes);
    bytes.resize(kHeaderSize + kRecordSize + 10);
    PutBytes(cut, bytes);
    const auto run = [](const std::string& arguments, std::string& output) {
        FILE* pipe = popen((std::string(RLT_CHECK_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
        output.clear();
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string output;
    EXPECT_EQ(run(good, output), 0);
    EXPECT_NE(output.find("records: 3\n"), std::string::npos) << output;
    EXPECT_EQ(run(cut, output), 1);
    EXPECT_NE(output.find("record 2 does not read"), std::string::npos) << output;
    EXPECT_EQ(run("", output), 2);
    EXPECT_NE(output.find("usage: rlt-check"), std::string::npos) << output;
}

// Asking for help gives the usage and success; an option it does not know is not read as a
// file name.
TEST(RltCheckProgram, HelpAndUnknownOptions)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* output;
    };
    for (const Case& c : {Case{"--help", 0, "usage: rlt-check <results file>"}, Case{"-h", 0, "Exit status: 0"},
                          Case{"--verbose", 2, "usage: rlt-check"}}) {
        SCOPED_TRACE(c.arguments);
        FILE* pipe = popen((std::string(RLT_CHECK_PROGRAM) + " " + c.arguments + " 2>&1").c_str(), "r");
        std::string output;
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
        EXPECT_EQ(output.find("file: --"), std::string::npos) << output;
    }
}

} // namespace
