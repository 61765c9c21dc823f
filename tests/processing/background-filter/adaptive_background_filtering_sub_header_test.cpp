/*
 * Checks the binary form in which a results file carries the filter parameters: a 32-byte head
 * with the two limits and the count, then 64 bytes per chemical, the name in the first 32. Encode
 * and Decode are tried on byte vectors, Write and Read on files, and the last test goes through a
 * whole results header. Writing is stricter than reading, which accepts a name that fills its
 * field and drops repeats while remembering the size on file. Failures go into a CUserReport,
 * which has to be shown before the recorder's status texts can be compared.
 */
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CAdaptiveBackgroundFilteringAlgorithmParameters Parameters(float lower, float upper, std::vector<std::string> names)
{
    CAdaptiveBackgroundFilteringAlgorithmParameters p;
    p.upwindDirectionLowerLimit = lower;
    p.upwindDirectionUpperLimit = upper;
    p.chemicalsToSubtract = std::move(names);
    return p;
}

TEST(AbfSubHeader, Layout)
{
    const CAdaptiveBackgroundFilteringResultsFileHeader header(Parameters(300.0f, 60.0f, {"CO", "Methane"}));
    const std::vector<uint8_t> bytes = header.Encode();
    ASSERT_EQ(bytes.size(), 32u + 2 * 64u);
    EXPECT_EQ(header.GetSize(), 160);
    // Starting from zeros and comparing the whole vector also proves that the unused bytes of the
    // head and of each record are written as zero.
    std::vector<uint8_t> expected(160, 0);
    // Values are stored low byte first: 300.0f is 0x43960000 and so appears as 00 00 96 43. The
    // count takes two bytes at offset 8.
    const uint8_t head[] = {0x00, 0x00, 0x96, 0x43,  // 300.0f
                            0x00, 0x00, 0x70, 0x42,  // 60.0f
                            0x02, 0x00};             // two chemicals
    std::memcpy(expected.data(), head, sizeof head);
    std::memcpy(expected.data() + 32, "CO", 2);
    // The second record starts at 32 + 64 = 96.
    std::memcpy(expected.data() + 96, "Methane", 7);
    EXPECT_EQ(bytes, expected);
}

// A name is stored whole with its terminator or refused: a 32-character name would fill its
// field without one.
TEST(AbfSubHeader, NamesTooLongForTheirFieldAreRefused)
{
    CTestSandbox sandbox;
    const std::string longest(31, 'n');
    CAdaptiveBackgroundFilteringResultsFileHeader fits(Parameters(1, 2, {longest}));
    const auto bytes = fits.Encode();
    ASSERT_EQ(bytes.size(), 96u);
    // The last byte of the name field, offset 63, must be the terminator after 31 characters.
    EXPECT_EQ(bytes[32 + 31], 0);

    // One name that is too long refuses the whole header, although "CO" would fit.
    CAdaptiveBackgroundFilteringResultsFileHeader tooLong(Parameters(1, 2, {"CO", std::string(32, 'n')}));
    EXPECT_TRUE(tooLong.Encode().empty());
    CKavFile file;
    ASSERT_TRUE(file.Open(sandbox.Path("h.bin"), CFile::modeCreate | CFile::modeReadWrite));
    CUserReport report;
    EXPECT_FALSE(tooLong.Write(file, report));
    ShowUserReport(report);
    // The refusal comes before any byte is written, so no partial header is left in the file.
    EXPECT_EQ(file.GetLength(), 0u);
    ASSERT_FALSE(sandbox.recorder.StatusTexts().empty());
    EXPECT_EQ(sandbox.recorder.StatusTexts().back(),
              "Error writing the ABF results file header, the chemical name \"" + std::string(32, 'n') +
                  "\" is longer than 31 characters.");
}

TEST(AbfSubHeader, ReadingDropsRepeatsAndKeepsTheSizeOnFile)
{
    CTestSandbox sandbox;
    // Room for three records, 32 + 3 * 64 = 224 bytes, with names at offsets 32, 96 and 160.
    std::vector<uint8_t> bytes(32 + 3 * 64, 0);
    bytes[8] = 3;
    std::memcpy(bytes.data() + 32, "CO", 2);
    std::memcpy(bytes.data() + 96, "CO", 2);
    // A name that fills its field without a terminator is read up to the field's end.
    std::memset(bytes.data() + 160, 'x', 32);
    // These bytes follow directly on the unterminated name, in the second half of the same record;
    // a read running past the field would pick up the y characters.
    std::memset(bytes.data() + 192, 'y', 32);
    CAdaptiveBackgroundFilteringResultsFileHeader header;
    ASSERT_TRUE(header.Decode(bytes.data(), bytes.size()));
    EXPECT_EQ(header.parameters.chemicalsToSubtract, (std::vector<std::string>{"CO", std::string(32, 'x')}));
    EXPECT_TRUE(header.IsChemicalFiltered("CO"));
    EXPECT_FALSE(header.IsChemicalFiltered("co"));
    // Rewriting the header of a growing file keeps its size.
    EXPECT_EQ(header.GetSize(), 224);
    // The two names kept would need only 160 bytes, but the size read from file, 224, is used
    // while the list is unchanged. The 32-character name does not cause a refusal here, as it does
    // in a header built from parameters.
    EXPECT_EQ(header.Encode().size(), 224u);
    // A changed list is written as it stands.
    header.parameters.chemicalsToSubtract = {"CO"};
    // With one name the size is worked out afresh, 32 + 64 = 96, and the size on file no longer
    // counts.
    EXPECT_EQ(header.GetSize(), 96);
}

// The count is signed, so FF FF reads as -1. The other two cases run out of data: a count of 2
// needs 160 bytes where 96 exist, and 20 bytes do not fill the head.
TEST(AbfSubHeader, DamagedSubHeadersAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string status;
    } cases[] = {
        {"negative count", [] { std::vector<uint8_t> b(32, 0); b[8] = 0xFF; b[9] = 0xFF; return b; }(),
         "Error reading the ABF results file header, the number of chemicals is negative."},
        {"records missing", [] { std::vector<uint8_t> b(32 + 64, 0); b[8] = 2; return b; }(),
         "Error reading the ABF results file header, " + GetFileExceptionText(kFileEndOfFile)},
        {"head cut", std::vector<uint8_t>(20, 0),
         "Error reading the ABF results file header, " + GetFileExceptionText(kFileEndOfFile)},
    };
    for (const Case& c : cases) {
        CTestSandbox sandbox;
        const std::string path = sandbox.Path("h.bin");
        {
            // The inner scope closes the file, so the bytes are complete on disk before it is
            // opened for reading.
            CKavFile out;
            ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
            out.Write(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        }
        CKavFile in;
        ASSERT_TRUE(in.Open(path, CFile::modeRead));
        // The name given here must survive the failed read, which shows that Read does not touch
        // the list until the data has proved good.
        CAdaptiveBackgroundFilteringResultsFileHeader header(Parameters(5, 6, {"kept"}));
        CUserReport report;
        EXPECT_FALSE(header.Read(in, report)) << c.what;
        ShowUserReport(report);
        EXPECT_EQ(header.parameters.chemicalsToSubtract, std::vector<std::string>{"kept"}) << c.what;
        ASSERT_FALSE(sandbox.recorder.StatusTexts().empty()) << c.what;
        EXPECT_EQ(sandbox.recorder.StatusTexts().back(), c.status) << c.what;
    }
}

// Through a whole results header: flagged, written, read back with the repeat dropped, and
// the header's size unchanged when it is written again.
TEST(AbfSubHeader, TravelsWithTheResultsHeader)
{
    CTestSandbox sandbox;
    CResultHdr header;
    // The repeated "CO" is passed in on purpose, as this call does not have to remove it; the list
    // is checked for repeats only after reading.
    SetAdaptiveBackgroundFilteringParameters(header, Parameters(10.5f, 20.0f, {"CO", "CO", "Methane"}));
    ASSERT_NE(header.GetFilteredChemicals(), nullptr);
    EXPECT_TRUE(header.GetFilteredChemicals()->IsChemicalFiltered("Methane"));
    const std::string path = sandbox.Path("r.rlt");
    {
        CKavFile out;
        ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(header.Write(out));
    }
    CResultHdr read;
    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    ASSERT_TRUE(read.Read(in));
    const auto* sub = GetAdaptiveBackgroundFilteringResultsFileHeader(read);
    // A non-null result shows that the flag for this sub-header came back from the file along with
    // its contents.
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parameters.upwindDirectionLowerLimit, 10.5f);
    EXPECT_EQ(sub->parameters.upwindDirectionUpperLimit, 20.0f);
    EXPECT_EQ(sub->parameters.chemicalsToSubtract, (std::vector<std::string>{"CO", "Methane"}));
    // The list read back has two names where three were set, yet both headers report the same
    // size, so whatever follows the header in a file keeps its position.
    EXPECT_EQ(read.GetSize(), header.GetSize());
}

} // namespace
