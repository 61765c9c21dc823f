/*
 * Pins down how CLS results are stored: the single 48-byte record, the sub-header that lists
 * chemicals, roles and regions, and the block of results per region. Tests write an object through
 * CKavFile into a sandbox file, then compare raw bytes at fixed offsets or read the file back and
 * compare objects. The damage tests patch those bytes and check how Read reacts. The sizes and
 * offsets in the sub-header and block tests follow from the setup TwoByThree builds, so a change
 * there moves them. The block is read and written with the help of a results header that already
 * carries the CLS sub-header.
 */
#include "processing/cls/cls_results_records.h"

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "platform/user_report.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector, so check the size before indexing unless the
// file is known to be there.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, so a shortened copy leaves no tail of the longer one behind.
void WriteRecordBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies with memcpy because stored values need not be aligned, such as the double at byte 12 of a
// region block. The bytes are taken in the machine's own order, so the expected values assume a
// little-endian host. The caller keeps offset + sizeof(T) within the vector.
template <typename T>
T At(const std::vector<uint8_t>& b, size_t offset)
{
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

TEST(ClsResultRecord, FortyEightLittleEndianBytes)
{
    CTestSandbox sandbox;
    const CClsResult r(1.5, -2.0, 0.25, 1, CClsResult::kAnalyte, 0, 1);
    uint8_t bytes[48];
    r.ToBytes(bytes);
    // 1.5 is 0x3ff8000000000000, -2.0 is 0xc000000000000000 and 0.25 is 0x3fd0000000000000, each
    // stored low byte first; four 16-bit values follow from byte 24. The list names 32 bytes and
    // the language zeroes the other 16. Since bytes starts uninitialised, ToBytes has to write
    // those zeros itself.
    const uint8_t expected[48] = {0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0xc0, 0, 0, 0, 0, 0, 0, 0xd0, 0x3f,
                                  1, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 48), 0);

    const std::string path = sandbox.Path("r.bin");
    {
        CKavFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        CUserReport report;
        EXPECT_TRUE(r.Write(f, report));
        f.Close();
    }
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CClsResult back;
    CUserReport report;
    EXPECT_TRUE(back.Read(f, report));
    EXPECT_EQ(back, r);
    // Nothing left: a short read is false without a message.
    EXPECT_FALSE(back.Read(f, report));
    EXPECT_TRUE(report.IsEmpty());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

// Chemical 0 analyte in regions 0 and 2, chemical 1 interferent in region 1.
CClsAlgorithmParameters TwoByThree(const std::string& name0 = "Carbon monoxide")
{
    std::vector<CMolSetup> chemicals(2);
    chemicals[0].SetName(name0);
    chemicals[0].SetReferenceFile("/lib/RefFile/co.dat");
    chemicals[0].SetReferenceCpl(100.0f);
    chemicals[0].SetDetectionLimitFactor(3.0f);
    chemicals[0].SetTo16DetectionLimit(2.5f);
    chemicals[1].SetName("Water");
    chemicals[1].SetReferenceFile("/lib/RefFile/water.dat");
    chemicals[1].SetReferenceCpl(50.0f);
    chemicals[1].SetDetectionLimitFactor(4.0f);
    CClsInput input;
    // The analyte rows come before the interferent rows, with one string per chemical and one
    // character per region. This gives 2 + 1 = 3 roles, the number of entries the region block
    // tests expect.
    EXPECT_TRUE(input.SetSetup(chemicals, {{2050, 2180}, {2190, 2260}, {1240, 1360}}, {"101", "000"}, {"000", "010"}));
    input.SetTo16(true);
    CClsAlgorithmParameters p;
    EXPECT_TRUE(p.SetFromClsInput(&input));
    return p;
}

// Gives each test a sandbox, a captured log and a report. Members are destroyed in reverse order,
// so log puts the former sink back before the sandbox goes.
class ClsResultsFiles : public ::testing::Test {
protected:
    void SetUp() override { RegisterClsResultsParts(); }
    // Checks with EXPECT because ASSERT needs a function returning void; after a failed write the
    // test therefore carries on. Each call uses the same file name, so read what you need before
    // calling it again.
    std::string Write(const std::function<bool(CKavFile&)>& write)
    {
        const std::string path = sandbox.Path("f.bin");
        CKavFile f;
        EXPECT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(write(f));
        f.Close();
        return path;
    }
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    CUserReport report;
};

TEST_F(ClsResultsFiles, SubHeaderLayout)
{
    const CClsResultsFileHeader header(TwoByThree());
    EXPECT_EQ(header.GetSize(), 800);
    // Counted in units of 8 bytes: 40 for a chemical plus 1 for each of its 3 roles, 2 for each of
    // the 3 regions, and 8 in front. (43 * 2 + 6 + 8) * 8 = 800.
    EXPECT_EQ(header.GetSize(), ((3 + 40) * 2 + 6 + 8) * 8);
    const auto b = ReadBytes(Write([&](CKavFile& f) { return header.Write(f, report); }));
    ASSERT_EQ(b.size(), 800u);
    EXPECT_EQ(At<int16_t>(b, 0), 2);
    EXPECT_EQ(At<int16_t>(b, 2), 3);
    EXPECT_EQ(At<int16_t>(b, 4), 1);
    // Reads up to the first zero byte, which works here because 15 letters leave padding in the
    // 32-byte field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[64])), "Carbon monoxide");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[64 + 32])), "/lib/RefFile/co.dat");
    EXPECT_EQ(At<float>(b, 64 + 292), 100.0f);
    EXPECT_EQ(At<float>(b, 64 + 296), 3.0f);
    EXPECT_EQ(At<float>(b, 64 + 300), 2.5f);
    // Roles of chemical 0 after its 320 bytes: 1, 0, 1; of chemical 1: 0, 2, 0.
    const size_t roles0 = 64 + 320, roles1 = 64 + 344 + 320;
    // Role slots lie 8 bytes apart although the value takes 2, so three of them fill 24 bytes and
    // chemical 1 starts at 64 + 320 + 24 = 408.
    EXPECT_EQ(At<int16_t>(b, roles0), 1);
    EXPECT_EQ(At<int16_t>(b, roles0 + 8), 0);
    EXPECT_EQ(At<int16_t>(b, roles0 + 16), 1);
    EXPECT_EQ(At<int16_t>(b, roles1 + 8), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[64 + 344])), "Water");
    // Regions after both chemicals.
    EXPECT_EQ(At<float>(b, 64 + 2 * 344), 2050.0f);
    EXPECT_EQ(At<float>(b, 64 + 2 * 344 + 4), 2180.0f);
    // Regions lie 16 bytes apart, start then end, so the end of region 2 is at 64 + 688 + 32 + 4 =
    // 788.
    EXPECT_EQ(At<float>(b, 64 + 2 * 344 + 32 + 4), 1360.0f);
    // The three 16-bit values end at byte 6; the rest of the 64 bytes in front must be zero.
    for (size_t k = 6; k < 64; ++k) EXPECT_EQ(b[k], 0) << k;
}

TEST_F(ClsResultsFiles, SubHeaderReadsBackWithFullWidthNames)
{
    // A name of 32 characters fills its field and leaves no room for a closing zero: byte 96 is
    // already the '/' of the reference path. Read has to stop at the field's width, or the path
    // would be joined to the name.
    const std::string fullName(32, 'N');
    const CClsResultsFileHeader header(TwoByThree(fullName));
    const std::string path = Write([&](CKavFile& f) { return header.Write(f, report); });
    EXPECT_EQ(ReadBytes(path)[64 + 32], '/');
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CClsResultsFileHeader back;
    ASSERT_TRUE(back.Read(f, report));
    // Read must consume exactly the sub-header, so that whatever follows it in a file starts at
    // the right place.
    EXPECT_EQ(f.GetPosition(), 800u);
    const CClsAlgorithmParameters& p = back.GetParameters();
    ASSERT_EQ(p.GetChemicalCount(), 2);
    EXPECT_EQ(p.GetNames()[0], fullName);
    EXPECT_EQ(back.GetChemicalName(1), "Water");
    EXPECT_TRUE(back.IsAnalyteInAnyRegion(0));
    EXPECT_FALSE(back.IsAnalyteInAnyRegion(1));
    EXPECT_TRUE(p.GetTo16());
    EXPECT_EQ(p.LookupChemical("Water")->GetRole(1), 2u);
    EXPECT_EQ(p.LookupChemical(fullName)->referenceFile, "/lib/RefFile/co.dat");
    EXPECT_EQ(p.LookupChemical(fullName)->to16DetectionLimit, 2.5f);
    EXPECT_EQ(p.GetRegionParameters(2)->end, 1360.0f);
    EXPECT_EQ(p.GetRegionRoleCount(), 3);
}

TEST_F(ClsResultsFiles, TheResultsHeaderCarriesTheSubHeader)
{
    CResultHdr header;
    CClsInput input;
    std::vector<CMolSetup> chemicals(1);
    chemicals[0].SetName("Methane");
    ASSERT_TRUE(input.SetSetup(chemicals, {{1240, 1360}}, {"1"}, {"0"}));
    ASSERT_TRUE(SetClsParameters(header, &input));
    // Copying the header must keep the sub-header's share of the size.
    EXPECT_EQ(header.GetSize(), CResultHdr(header).GetSize());
    const std::string path = Write([&](CKavFile& f) { return header.Write(f); });
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CResultHdr back;
    ASSERT_TRUE(back.Read(f));
    const CClsResultsFileHeader* cls = GetClsResultsFileHeader(back);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetChemicalName(0), "Methane");
    ASSERT_NE(back.GetClsChemicalRoles(), nullptr);
    EXPECT_TRUE(back.GetClsChemicalRoles()->IsAnalyteInAnyRegion(0));
}

TEST_F(ClsResultsFiles, DamagedSubHeadersAreRefused)
{
    const std::string path = Write([&](CKavFile& f) { return CClsResultsFileHeader(TwoByThree()).Write(f, report); });
    const auto good = ReadBytes(path);
    // Each case damages a fresh copy of the good 800 bytes. A cut at 700 falls inside the second
    // chemical, which spans 408 to 751. Setting byte 1 to 0xff turns the count 2 into 0xff02,
    // which is -254 as a signed 16-bit value. The 16 bytes copied over "Water" are 15 letters and
    // their closing zero, so the two names match exactly.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string message;
    } cases[] = {
        {"ends early", [](std::vector<uint8_t>& b) { b.resize(700); }, "Error reading the CLS results file header, "},
        {"negative count", [](std::vector<uint8_t>& b) { b[1] = 0xff; }, "count is negative"},
        {"a name twice", [](std::vector<uint8_t>& b) { std::memcpy(&b[64 + 344], "Carbon monoxide", 16); },
         "listed twice"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        auto bytes = good;
        c.damage(bytes);
        WriteRecordBytes(path, bytes);
        CKavFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        // Starts with other contents, so that the last check can show a failed Read leaving the
        // object as it was.
        CClsResultsFileHeader back(TwoByThree("Kept"));
        EXPECT_FALSE(back.Read(f, report)) << c.what;
        // Showing the report brings its text into the captured log, and clearing it keeps one
        // case's message out of the next.
        ShowAndClearUserReport(report);
        EXPECT_TRUE(log.Has(c.message)) << c.what;
        EXPECT_EQ(back.GetChemicalName(0), "Kept") << c.what;
    }
}

class ClsRegionBlock : public ClsResultsFiles {
protected:
    void SetUp() override
    {
        // The base SetUp registers the CLS parts; an override that leaves out this call would skip
        // that.
        ClsResultsFiles::SetUp();
        header.SetSubHeader(EResultsSubHeader::Cls, std::make_unique<CClsResultsFileHeader>(TwoByThree()), 1);
        // Cell [i][j] gets 10 * i + j as its first value and 1 + j as its second, so [1][1] holds
        // 11 and 2 and swapped indexes show up. The cells without a role are filled too, which
        // lets the tests see whether they are stored.
        table.assign(2, std::vector<CClsResultRecord>(3));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                table[i][j] = ToResultRecord(CClsResult(10 * i + j, 1 + j, 2, 0, static_cast<int16_t>(i == 0 ? 1 : 0), 0, 0));
    }
    CResultHdr header;
    CClsRegionTable table;
    CClsRegionResults block;
};

TEST_F(ClsRegionBlock, EntriesForEachRoleInChemicalThenRegionOrder)
{
    // 8 bytes in front and 3 entries of 40 bytes make 128; the three cells without a role take no
    // space.
    EXPECT_EQ(block.GetSize(header, 2, 3), 128);
    const auto b = ReadBytes(Write([&](CKavFile& f) { return block.Write(f, header, table, 2, 3, report); }));
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(At<int16_t>(b, 0), 3);
    const int expected[3][2] = {{0, 0}, {0, 2}, {1, 1}};
    for (int e = 0; e < 3; ++e) {
        const size_t p = 8 + 40 * e;
        // An entry starts with its chemical and region, followed by doubles from byte 4, the role
        // at 30 and four zero bytes at 36. The last entry starts at 88 and holds 10 * 1 + 1 = 11
        // at byte 92.
        EXPECT_EQ(At<int16_t>(b, p), expected[e][0]);
        EXPECT_EQ(At<int16_t>(b, p + 2), expected[e][1]);
        EXPECT_EQ(At<double>(b, p + 4), 10.0 * expected[e][0] + expected[e][1]);
        EXPECT_EQ(At<double>(b, p + 12), 1.0 + expected[e][1]);
        EXPECT_EQ(At<int16_t>(b, p + 30), expected[e][0] == 0 ? 1 : 0);
        EXPECT_EQ(At<int32_t>(b, p + 36), 0);
    }
}

TEST_F(ClsRegionBlock, CellsWithoutAnEntryReadAsNotFittedAndInvalid)
{
    const std::string path = Write([&](CKavFile& f) { return block.Write(f, header, table, 2, 3, report); });
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CClsRegionTable back;
    ASSERT_TRUE(block.Read(f, header, back, 2, 3, report));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0][0], table[0][0]);
    EXPECT_EQ(back[0][2], table[0][2]);
    EXPECT_EQ(back[1][1], table[1][1]);
    // These cells held 1, 10 and 12 in the table but have no role in the sub-header, so the file
    // knows nothing of them and Read must fill them in itself.
    for (auto [i, j] : {std::pair{0, 1}, {1, 0}, {1, 2}}) {
        const CClsResult r = FromResultRecord(back[i][j]);
        EXPECT_EQ(r, CClsResult(0, 0, 0, 0, CClsResult::kNotFitted, 1, 0)) << i << j;
    }
}

TEST_F(ClsRegionBlock, DamagedEntriesAreCheckedBeforeUse)
{
    const std::string path = Write([&](CKavFile& f) { return block.Write(f, header, table, 2, 3, report); });
    auto bytes = ReadBytes(path);
    // The second entry names chemical 7 and the third region -1.
    bytes[8 + 40] = 7;
    // Entries start at 8, 48 and 88. Both region bytes at 0xff give -1, which a check against the
    // upper limit alone would let through.
    bytes[8 + 80 + 2] = 0xff;
    bytes[8 + 80 + 3] = 0xff;
    WriteRecordBytes(path, bytes);
    {
        CKavFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        CClsRegionTable back;
        // Entries with bad indexes are skipped and counted while the others are kept, so Read
        // still succeeds. The skipped third entry belonged to cell [0][2], which therefore stays
        // not fitted.
        ASSERT_TRUE(block.Read(f, header, back, 2, 3, report));
        ShowAndClearUserReport(report);
        EXPECT_EQ(back[0][0], table[0][0]);
        EXPECT_EQ(FromResultRecord(back[0][2]).m_role, CClsResult::kNotFitted);
        EXPECT_TRUE(log.Has("2 entries name a chemical or region the file does not hold"));
    }
    // An entry count beyond the block.
    bytes[0] = 4;
    // Four entries need 8 + 4 * 40 = 168 bytes, more than the 128 this setup allows, so here Read
    // fails as a whole.
    WriteRecordBytes(path, bytes);
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CClsRegionTable back;
    EXPECT_FALSE(block.Read(f, header, back, 2, 3, report));
}

TEST_F(ClsRegionBlock, VersionsBeforeOneTenHoldFullRecords)
{
    header.SetVersion(1, 9);
    // Version 1.9 counts as earlier than 1.10, since the minor part is a number and not a decimal
    // fraction. All 2 * 3 cells are stored as 48-byte records, 288 bytes in total, so cells
    // without a role come back as well.
    EXPECT_EQ(block.GetSize(header, 2, 3), 288);
    const std::string path = Write([&](CKavFile& f) { return block.Write(f, header, table, 2, 3, report); });
    EXPECT_EQ(ReadBytes(path).size(), 288u);
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CClsRegionTable back;
    ASSERT_TRUE(block.Read(f, header, back, 2, 3, report));
    EXPECT_EQ(back, table);
    // Counts of a damaged record that no record can hold.
    EXPECT_EQ(block.GetSize(header, 65535, 65535), -1);
    EXPECT_FALSE(block.Read(f, header, back, 65535, 65535, report));
    // Without a CLS sub-header there is no block.
    CResultHdr none;
    EXPECT_EQ(block.GetSize(none, 2, 3), 0);
}

TEST_F(ClsRegionBlock, HeaderTakesItsParametersFromTheSetup)
{
    CResultHdr fresh;
    CClsInput empty;
    // An empty setup is refused just like a null one, and the header must not be left with a
    // sub-header after the refusal.
    EXPECT_FALSE(SetClsParameters(fresh, &empty));
    EXPECT_EQ(GetClsResultsFileHeader(fresh), nullptr);
    EXPECT_FALSE(SetClsParameters(fresh, nullptr));
}

} // namespace
