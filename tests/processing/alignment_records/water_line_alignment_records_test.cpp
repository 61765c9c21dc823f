// The water-line alignment's results-file record and sub-header, pinned byte by byte, and its
// positions.

#include "core/util/kav_file.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Copies the double's memory as it stands, so the expected bytes follow the byte order of the
// machine that runs the test.
std::vector<uint8_t> DoubleBytes(double value)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// The string is built from the iterator range, so zero bytes inside the data are kept; building it
// from a C pointer would stop at the first one.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}
} // namespace

TEST(WaterLineAlignmentParameters, TwentyDefaultPositionsAndGrowingSets)
{
    CWaterLineAlignmentAlgorithmParameters parameters;
    ASSERT_EQ(parameters.GetPositionCount(), 20);
    EXPECT_DOUBLE_EQ(parameters.GetPositions().front(), 2576.6446);
    EXPECT_DOUBLE_EQ(parameters.GetPositions()[3], 2612.534);
    EXPECT_DOUBLE_EQ(parameters.GetPositions().back(), 2779.9622);
    // Writing index 22 into a list of 20 grows it to 23 entries, and the skipped indices are
    // filled with 0.0 rather than with defaults.
    parameters.SetPosition(22, 3000.0);
    ASSERT_EQ(parameters.GetPositionCount(), 23);
    EXPECT_EQ(parameters.GetPositions()[20], 0.0);
    EXPECT_EQ(parameters.GetPositions()[22], 3000.0);
    // A negative index is ignored and the count stays 23.
    parameters.SetPosition(-1, 1.0);
    EXPECT_EQ(parameters.GetPositionCount(), 23);
}

TEST(WaterLineAlignmentRecords, FrameRecordLayout)
{
    CWaterLineAlignmentResults results;
    results.output.aligned = true;
    EXPECT_EQ(results.Encode(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    results.output.aligned = false;
    EXPECT_EQ(results.Encode(), std::vector<uint8_t>(8, 0));
    // A stored 2 still decodes as aligned, so the reader must not compare the flag with exactly 1.
    const uint8_t two[8] = {2, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(results.Decode(two, 8));
    EXPECT_TRUE(results.output.aligned);
    // One byte less than the record's eight is refused.
    EXPECT_FALSE(results.Decode(two, 7));
}

TEST(WaterLineAlignmentRecords, SubHeaderLayoutAndShortListsKeepTheDefaults)
{
    CWaterLineAlignmentResultsFileHeader header;
    header.parameters.SetPositions({2600.5, 2700.25});
    // 16 fixed bytes plus 12 for each position: 16 + 2 x 12 = 40.
    EXPECT_EQ(header.GetSize(), 40);
    std::vector<uint8_t> expected(40, 0);
    expected[0] = 2;
    const auto first = DoubleBytes(2600.5), second = DoubleBytes(2700.25);
    // An entry is the double followed by four zero bytes, so the second one starts at 16 + 12 =
    // 28.
    std::copy(first.begin(), first.end(), expected.begin() + 16);
    std::copy(second.begin(), second.end(), expected.begin() + 28);
    EXPECT_EQ(header.Encode(), expected);

    CTestSandbox box;
    CWaterLineAlignmentResultsFileHeader stored;
    stored.parameters.SetPositions({1.0, 2.0, 3.0, 4.0, 5.0});
    CKavFile file;
    ASSERT_TRUE(file.Open(box.Path("wla.bin"), CFile::modeCreate | CFile::modeReadWrite));
    CUserReport report;
    ASSERT_TRUE(stored.Write(file, report));
    EXPECT_EQ(file.GetLength(), 16u + 12u * 5u);
    // Writing left the position at the end of the file; the read has to start at the header's
    // first byte.
    file.SeekToBegin();
    CWaterLineAlignmentResultsFileHeader read;
    ASSERT_TRUE(read.Read(file, report));
    // The read stops after the five stored entries, 16 + 60 = 76, which is where the records of a
    // results file would begin.
    EXPECT_EQ(file.GetPosition(), 76u);
    ASSERT_EQ(read.parameters.GetPositionCount(), 20);
    EXPECT_EQ(read.parameters.GetPositions()[4], 5.0);
    EXPECT_DOUBLE_EQ(read.parameters.GetPositions()[5],
                     CWaterLineAlignmentAlgorithmParameters::GetDefaultPositions()[5]);
    // Rewritten (as the header of a growing file is after each record), it keeps its size.
    EXPECT_EQ(read.GetSize(), 76);
    // The header remembers that five entries were stored although it now holds 20 positions.
    // Encoding 20 would take 256 bytes and run over whatever follows byte 76.
    EXPECT_EQ(read.Encode(), stored.Encode());
    auto copy = read.Clone();
    EXPECT_EQ(copy->GetSize(), 76);
}

TEST(WaterLineAlignmentRecords, ShortAndDamagedFilesAreReported)
{
    CTestSandbox box;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool subHeader;
        std::string status;
    };
    // Two 0xff bytes followed by zeros are -1 only when the count is a signed 16-bit field; a
    // 32-bit one would read 65535.
    std::vector<uint8_t> negative(16, 0);
    negative[0] = 0xff;
    negative[1] = 0xff;
    // The count says two positions but there is room for one: 28 bytes where 40 are needed.
    std::vector<uint8_t> missingEntry(16 + 12, 0);
    missingEntry[0] = 2;
    const Case cases[] = {
        {"short record", {1, 0, 0}, false, "Error reading water line alignment results, "},
        {"negative count", negative, true,
         "Error reading the water line alignment results file header, the number of water line positions is "
         "negative."},
        {"entry missing", missingEntry, true, "Error reading the water line alignment results file header, "},
    };
    for (const Case& c : cases) {
        // The recorder is shared by the cases, so old texts are dropped before the last one is
        // examined.
        box.recorder.Clear();
        ASSERT_TRUE(WriteBytes(box.Path("bad.bin"), c.bytes));
        CKavFile file;
        ASSERT_TRUE(file.Open(box.Path("bad.bin"), CFile::modeRead));
        CUserReport report;
        CWaterLineAlignmentResults results;
        const bool read = c.subHeader ? CWaterLineAlignmentResultsFileHeader().Read(file, report) : results.Read(file);
        ShowUserReport(report);
        ShowUserReport(results.GetReport()); // a record block leaves its failure to the results object
        EXPECT_FALSE(read) << c.what;
        ASSERT_FALSE(box.recorder.StatusTexts().empty()) << c.what;
        // rfind from position 0 is a prefix test; the text after the prefix is left open and shows
        // up in the failure message.
        EXPECT_EQ(box.recorder.StatusTexts().back().rfind(c.status, 0), 0u) << box.recorder.StatusTexts().back();
    }
}
