// The chemical definitions: building them from the setup and the library search sets, and
// their sub-header in results files.

#include "core/util/kav_file.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_input.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// The trigger level is twice the warning level, so a warning of 10 must show up later as a trigger
// of 20. The CAS number is built from the name to tell the chemicals apart.
CMolSetup MolSetup(const std::string& name, float warning)
{
    CMolSetup chemical;
    chemical.SetName(name);
    chemical.SetCasNumber("cas-" + name);
    chemical.SetMolecularMass(17.03f);
    chemical.SetWarningLevel(warning);
    chemical.SetTriggerLevel(warning * 2);
    chemical.SetMValue(2);
    chemical.SetNValue(5);
    chemical.SetTo16DetectionLimit(0.5f);
    return chemical;
}

// Takes one character per chemical and gives the setup a single region from 1 to 2. The
// interferent rows are the complement of the analyte rows: "101" makes the first and third
// chemicals analytes and the second an interferent. The string must be as long as the list of
// chemicals.
CClsInput MakeSetup(std::vector<CMolSetup> chemicals, const std::string& analyteRows)
{
    CClsInput input;
    std::vector<std::string> analyte, interferent;
    for (char c : analyteRows) {
        analyte.push_back(std::string(1, c));
        interferent.push_back(c == '1' ? "0" : "1");
    }
    EXPECT_TRUE(input.SetSetup(std::move(chemicals), {{1.0f, 2.0f}}, analyte, interferent));
    return input;
}

// Hands out pointers into its own vector, so they hold only until the vector changes. An index
// outside the range gives null.
class CSets : public IClsChemicalSets {
public:
    int GetChemicalSetCount() const override { return static_cast<int>(sets.size()); }
    const CClsInput* GetChemicalSet(int i) const override
    {
        return i >= 0 && i < GetChemicalSetCount() ? &sets[static_cast<std::size_t>(i)] : nullptr;
    }
    std::vector<CClsInput> sets;
};

// Walks the definitions by position. GetNextDefinition moves the position on and 0 marks the end,
// so an empty table, whose first position is 0, skips the loop.
std::vector<std::string> Order(const CChemicalDefinitions& definitions)
{
    std::vector<std::string> names;
    int position = definitions.GetFirstPosition();
    while (position != 0) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions.GetNextDefinition(position, name, definition);
        names.push_back(name);
    }
    return names;
}
} // namespace

TEST(ChemicalDefinitions, FromTheSetupAndTheLibrarySearchSets)
{
    const CClsInput cls = MakeSetup({MolSetup("Ammonia", 10), MolSetup("Water", 0), MolSetup("Ozone", 3)}, "101");
    CSets sets;
    // Water is in both sources with different values: an interferent with warning level 0 in the
    // CLS setup, an analyte with 99 here.
    sets.sets.push_back(MakeSetup({MolSetup("Freon", 1), MolSetup("Water", 99)}, "11"));

    CChemicalDefinitions definitions;
    // This entry has to vanish, which shows that loading clears the table first.
    definitions.Add("Stale", CChemicalDefinition());
    ASSERT_TRUE(definitions.LoadFromSetup(&cls, nullptr));
    EXPECT_EQ(Order(definitions), (std::vector<std::string>{"Ammonia", "Water", "Ozone"}));
    EXPECT_EQ(definitions.GetAnalyteCount(), 2);
    const CChemicalDefinition* ammonia = definitions.Lookup("Ammonia");
    ASSERT_NE(ammonia, nullptr);
    EXPECT_EQ(ammonia->casNumber, "cas-Ammonia");
    EXPECT_EQ(ammonia->triggerLevel, 20.0f);
    EXPECT_EQ(ammonia->m, 2);
    EXPECT_EQ(ammonia->n, 5);
    EXPECT_EQ(ammonia->to16DetectionLimit, 0.5f);
    // Names are looked up with regard to case.
    EXPECT_EQ(definitions.Lookup("ammonia"), nullptr);

    // A chemical of a library set takes its place in the order of the first and its values.
    ASSERT_TRUE(definitions.LoadFromSetup(&cls, &sets));
    EXPECT_EQ(Order(definitions), (std::vector<std::string>{"Ammonia", "Water", "Ozone", "Freon"}));
    EXPECT_EQ(definitions.Lookup("Water")->warningLevel, 99.0f);
    EXPECT_TRUE(definitions.Lookup("Water")->analyte);
    // Ammonia and Ozone were analytes already; Freon is added and Water turns from interferent to
    // analyte, which makes 4.
    EXPECT_EQ(definitions.GetAnalyteCount(), 4);

    // No setup is not an error: the load succeeds and leaves the table empty.
    ASSERT_TRUE(definitions.LoadFromSetup(nullptr, nullptr));
    EXPECT_EQ(definitions.GetCount(), 0);
    EXPECT_EQ(definitions.GetFirstPosition(), 0);
}

TEST(ChemicalDefinitionsSubHeader, RecordLayout)
{
    const CChemicalDefinition definition("Sulfur Hexafluoride", "2551-62-4", 146.06f, 1.5f, 3.0f, 2, 4, true,
                                         0.125f);
    const std::vector<uint8_t> record = CChemicalDefinitionsResultsFileHeader::EncodeRecord(definition);
    ASSERT_EQ(record.size(), 128u);
    // The expected bytes are laid out by hand: name at 0, CAS number at 32, three floats from 64,
    // then m at 76, n at 78, the analyte flag at 80 and the last float at 81. Comparing all 128
    // bytes also requires zeros in the gaps and after the texts.
    std::vector<uint8_t> expected(128, 0);
    std::memcpy(&expected[0], "Sulfur Hexafluoride", 19);
    std::memcpy(&expected[32], "2551-62-4", 9);
    const float values[] = {146.06f, 1.5f, 3.0f};
    std::memcpy(&expected[64], values, 12);
    expected[76] = 2;
    expected[78] = 4;
    expected[80] = 1;
    const float to16 = 0.125f;
    // Offset 81 is not a multiple of four, so the float is copied bytewise instead of being stored
    // through a float pointer.
    std::memcpy(&expected[81], &to16, 4);
    EXPECT_EQ(record, expected);

    const CChemicalDefinition back = CChemicalDefinitionsResultsFileHeader::DecodeRecord(record.data());
    EXPECT_EQ(back.name, definition.name);
    EXPECT_EQ(back.to16DetectionLimit, 0.125f);
    EXPECT_EQ(back.n, 4);

    // A name of 32 characters or more is cut so that the field still ends with a zero.
    const auto longName = CChemicalDefinitionsResultsFileHeader::EncodeRecord(
        CChemicalDefinition(std::string(40, 'x'), "", 0, 0, 0, 1, 1, false, 0));
    EXPECT_EQ(longName[31], 0);
    // 31 of the 40 characters survive, since the last byte of the 32-byte field is kept for the
    // zero.
    EXPECT_EQ(CChemicalDefinitionsResultsFileHeader::DecodeRecord(longName.data()).name, std::string(31, 'x'));
}

TEST(ChemicalDefinitionsSubHeader, FileRoundTripEmptyTableAndDamage)
{
    CTestSandbox box;
    CChemicalDefinitionsResultsFileHeader header;
    EXPECT_EQ(header.GetSize(), 64);
    EXPECT_EQ(header.Encode(), std::vector<uint8_t>(64, 0));
    header.definitions.Add("CO", CChemicalDefinition("CO", "630-08-0", 28.01f, 1, 2, 1, 1, true, 0));
    header.definitions.Add("H2O", CChemicalDefinition("H2O", "", 18.02f, 0, 0, 1, 1, false, 0));
    // The 64-byte header is followed by two records of 128 bytes each.
    EXPECT_EQ(header.GetSize(), 64 + 256);

    CKavFile file;
    ASSERT_TRUE(file.Open(box.Path("defs.bin"), CFile::modeCreate | CFile::modeReadWrite));
    CUserReport report;
    ASSERT_TRUE(header.Write(file, report));
    // An empty table is written right behind the first. Reading both back in turn works only if
    // the first read consumes exactly its 320 bytes.
    ASSERT_TRUE(CChemicalDefinitionsResultsFileHeader().Write(file, report));
    EXPECT_EQ(file.GetLength(), 64u + 256u + 64u);
    file.SeekToBegin();
    CChemicalDefinitionsResultsFileHeader read;
    ASSERT_TRUE(read.Read(file, report));
    EXPECT_EQ(Order(read.definitions), (std::vector<std::string>{"CO", "H2O"}));
    EXPECT_EQ(read.definitions.Lookup("CO")->casNumber, "630-08-0");
    EXPECT_EQ(read.definitions.GetAnalyteCount(), 1);
    CChemicalDefinitionsResultsFileHeader empty;
    ASSERT_TRUE(empty.Read(file, report));
    EXPECT_EQ(empty.definitions.GetCount(), 0);

    // A count that promises more records than the file holds keeps what was read.
    std::vector<uint8_t> bytes = header.Encode();
    // The first byte holds the low part of the count. Three records would need 64 + 384 = 448
    // bytes, but the file has 320.
    bytes[0] = 3;
    // Building the string from an iterator range keeps the many zero bytes, where a conversion
    // from a C string would stop at the first.
    ASSERT_TRUE(WriteTextFile(box.Path("short.bin"), std::string(bytes.begin(), bytes.end())));
    CKavFile shortFile;
    ASSERT_TRUE(shortFile.Open(box.Path("short.bin"), CFile::modeRead));
    CChemicalDefinitionsResultsFileHeader partial;
    EXPECT_FALSE(partial.Read(shortFile, report));
    ShowUserReport(report);
    EXPECT_EQ(partial.definitions.GetCount(), 2);
    // rfind with start position 0 tests for a prefix, so the text after the comma is left open.
    EXPECT_EQ(box.recorder.LastStatus().rfind("Error reading the chemical definitions results file header, ", 0), 0u);
}
