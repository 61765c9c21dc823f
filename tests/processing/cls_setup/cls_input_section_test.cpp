// The "[CLS_SETUP_PARAMETERS]" section body: writing and reading back, the 2.0 layout, and
// damaged bodies.

#include "processing/framework/spi_data_source_description.h"
#include "platform/user_report.h"
#include "tests/processing/cls_setup/cls_setup_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The range check, showing what it reports as the caller that faces the user does.
void RangeCheckShowing(CClsInput& input, double first, double last, bool boxes)
{
    // The report is shown after the check has finished, so messages reach the recorder in the
    // order in which they were collected.
    CUserReport report;
    input.CheckFrequencyRange(first, last, boxes, report);
    ShowUserReport(report);
}
// The description passed to a read selects the layout. Version 2.0 lacks the flag line after the
// chemical count and the second number on the mass line.
const CSpiDataSourceDescription kVersion21(2, 1);
const CSpiDataSourceDescription kVersion20(2, 0);

std::string Written(const CClsInput& input)
{
    std::ostringstream out;
    // A failed write is recorded as a test failure, but the partial text is still returned, so a
    // later comparison shows how far the writer came.
    EXPECT_TRUE(WriteShowing(input, out));
    return out.str();
}

CClsInput TwoChemicalsThreeRegions(const std::string& root)
{
    CClsInput input;
    // One reference file lies below the library root and the other outside it, so both the token
    // form and the plain path are written. The roles "C-I" and "ICC" give the analyte rows 100 and
    // 011 and the interferent rows 001 and 100.
    EXPECT_TRUE(BuildSetup(input,
                           {MakeChemical("Carbon Monoxide", root + "RefFile/co.spc", 12.5f),
                            MakeChemical("Water", "/elsewhere/h2o.spc")},
                           {{2050.0f, 2220.0f}, {2600.25f, 2700.0f}, {3000.0f, 3100.5f}}, {"C-I", "ICC"}));
    input.SetTo16(true);
    return input;
}
} // namespace

TEST(ClsInputSection, WritesTheLayoutWithTheLibraryToken)
{
    CClsSetupSandbox box;
    const std::string text = Written(TwoChemicalsThreeRegions(box.root));
    // The order is the chemical count, the flag, one block per chemical, the region count and
    // ranges, the analyte matrix, the interferent matrix and the two stored values. Numbers with
    // fractions get two decimals, so 2600.25 survives a round trip but a third decimal would not.
    // Blank lines separate the blocks.
    EXPECT_EQ(text, "2\n1\n\n"
                    "Carbon Monoxide\nCarbon Monoxide-CAS\n28.01 12.50\n<ReferenceLibraryRoot>/RefFile/co.spc\n"
                    "100.00 3.00\n50.00 75.50 2 3\n\n"
                    "Water\nWater-CAS\n28.01 0.00\n/elsewhere/h2o.spc\n100.00 3.00\n50.00 75.50 2 3\n\n"
                    "3\n\n2050.00 2220.00\n2600.25 2700.00\n3000.00 3100.50\n\n"
                    "100\n011\n\n001\n100\n\n296\n760\n");
}

TEST(ClsInputSection, ReadsBackTheSameSetup)
{
    CClsSetupSandbox box;
    const CClsInput original = TwoChemicalsThreeRegions(box.root);
    std::istringstream in(Written(original));
    CClsInput read;
    // The token is expanded on reading with the same library root, so the paths compared below are
    // full paths again.
    ASSERT_TRUE(ReadShowing(read, in, kVersion21));

    ASSERT_EQ(read.GetChemicalCount(), 2);
    ASSERT_EQ(read.GetRegionCount(), 3);
    EXPECT_TRUE(read.GetTo16());
    EXPECT_EQ(read.GetStoredValue1(), 296);
    EXPECT_EQ(read.GetStoredValue2(), 760);
    EXPECT_EQ(read.GetQuantifiedCount(), 2);
    for (int c = 0; c < 2; ++c) {
        const CMolSetup& a = *original.GetChemical(c);
        const CMolSetup& b = *read.GetChemical(c);
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetCasNumber(), a.GetCasNumber());
        EXPECT_EQ(b.GetReferenceFile(), a.GetReferenceFile());
        EXPECT_FLOAT_EQ(b.GetMolecularMass(), a.GetMolecularMass());
        EXPECT_FLOAT_EQ(b.GetTo16DetectionLimit(), a.GetTo16DetectionLimit());
        EXPECT_FLOAT_EQ(b.GetReferenceCpl(), a.GetReferenceCpl());
        EXPECT_FLOAT_EQ(b.GetDetectionLimitFactor(), a.GetDetectionLimitFactor());
        EXPECT_FLOAT_EQ(b.GetWarningLevel(), a.GetWarningLevel());
        EXPECT_FLOAT_EQ(b.GetTriggerLevel(), a.GetTriggerLevel());
        EXPECT_EQ(b.GetMValue(), 2);
        EXPECT_EQ(b.GetNValue(), 3);
        EXPECT_EQ(read.GetAnalyteRow(c), original.GetAnalyteRow(c));
        EXPECT_EQ(read.GetInterferentRow(c), original.GetInterferentRow(c));
    }
    for (int r = 0; r < 3; ++r) EXPECT_EQ(*read.GetRegion(r), *original.GetRegion(r));
    // One entry per '1' cell, in region order, with the region's index.
    const auto& water = read.GetChemical(1)->GetRegions();
    ASSERT_EQ(water.size(), 3u);
    EXPECT_EQ(water[0].GetRole(), "I");
    EXPECT_EQ(water[1].GetRole(), "C");
    EXPECT_EQ(water[2].GetRegionIndex(), 2);
    EXPECT_EQ(water[2].GetStart(), 3000.0f);
    // Writing the result once more must give the same text, which also covers the layout around
    // the fields compared one by one above.
    EXPECT_EQ(Written(read), Written(original));
}

TEST(ClsInputSection, Version20HasNoTo16ValuesAndIsWrittenAs21)
{
    CClsSetupSandbox box;
    // The count is followed directly by the blank line, and the mass line holds 16.04 alone. Read
    // as 2.1, the flag and the second number would be missing.
    const std::string body = "1\n\n"
                             "Methane\n74-82-8\n16.04\n/refs/ch4.spc\n100.00 3.00\n1.00 2.00 1 1\n\n"
                             "1\n\n1250.00 1350.00\n\n1\n\n0\n\n-1\n-1\n";
    std::istringstream in(body);
    CClsInput input;
    ASSERT_TRUE(ReadShowing(input, in, kVersion20));
    EXPECT_FALSE(input.GetTo16());
    EXPECT_EQ(input.GetChemical(0)->GetTo16DetectionLimit(), 0.0f);
    EXPECT_EQ(input.GetChemical(0)->GetName(), "Methane");
    EXPECT_EQ(input.GetStoredValue1(), -1);
    // The writer has only the newer layout: it adds the flag line "0" and turns "16.04" into
    // "16.04 0.00". The stored values of -1 pass through unchanged.
    EXPECT_EQ(Written(input), "1\n0\n\nMethane\n74-82-8\n16.04 0.00\n/refs/ch4.spc\n100.00 3.00\n1.00 2.00 1 1\n\n"
                              "1\n\n1250.00 1350.00\n\n1\n\n0\n\n-1\n-1\n");
}

TEST(ClsInputSection, CarriageReturnLineEndsAndNoRegions)
{
    CClsSetupSandbox box;
    // A string stream does not translate line ends, so the reader itself must strip the carriage
    // return, or it would end up in the name and path. With no regions the chemical still has a
    // row in both matrices, each an empty line. Six blank lines therefore stand between the region
    // count and the 7.
    std::istringstream in("1\r\n0\r\n\r\nEthene\r\n74-85-1\r\n28.05 0.00\r\n/r/e.spc\r\n100.00 3.00\r\n"
                          "1.00 2.00 1 1\r\n\r\n0\r\n\r\n\r\n\r\n\r\n\r\n\r\n7\r\n8\r\n");
    CClsInput input;
    ASSERT_TRUE(ReadShowing(input, in, kVersion21));
    EXPECT_EQ(input.GetChemical(0)->GetName(), "Ethene");
    EXPECT_EQ(input.GetChemical(0)->GetReferenceFile(), "/r/e.spc");
    EXPECT_EQ(input.GetRegionCount(), 0);
    EXPECT_EQ(input.GetQuantifiedCount(), 0);
    EXPECT_EQ(input.GetStoredValue2(), 8);
}

TEST(ClsInputSection, DamagedBodiesAreRefusedAndLeaveTheSetup)
{
    CClsSetupSandbox box;
    // Each damaged body starts from text the writer itself produced, so a refusal comes from the
    // one change made to it.
    const std::string good = Written(TwoChemicalsThreeRegions(box.root));
    struct Case {
        const char* what;
        std::string body;
    };
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string body = good;
        // Only the first occurrence is replaced. The text to replace must exist in the good body,
        // because replacing at the position find returns for no match throws.
        body.replace(body.find(from), from.size(), to);
        return body;
    };
    // The token path is exactly 259 characters as written: 22 for the token, one slash and 236
    // letters. It becomes too long only once the longer library root is put in, so the length has
    // to be checked after expansion. The row "101" marks Carbon Monoxide as an interferent in
    // region 0, where it is already an analyte.
    const Case cases[] = {
        {"count not a number", replace("2\n1\n", "two\n1\n")},
        {"negative count", replace("2\n1\n", "-2\n1\n")},
        {"name over 31 characters", replace("Water\n", std::string(32, 'W') + "\n")},
        {"mass not a number", replace("28.01 0.00", "heavy 0.00")},
        {"path over 259 characters", replace("/elsewhere/h2o.spc", "/" + std::string(260, 'p'))},
        {"token path the library root lengthens beyond 259 characters",
         replace("<ReferenceLibraryRoot>/RefFile/co.spc", "<ReferenceLibraryRoot>/" + std::string(236, 'p'))},
        {"short matrix row", replace("100\n011\n", "10\n011\n")},
        {"ends in the matrices", good.substr(0, good.find("011\n"))},
        {"ends before the stored values", good.substr(0, good.rfind("296"))},
        {"analyte and interferent in one region", replace("\n001\n100\n", "\n101\n100\n")},
        {"a name twice", replace("Water\nWater-CAS", "Carbon Monoxide\nWater-CAS")},
        {"a name twice in another case", replace("Water\nWater-CAS", "CARBON monoxide\nWater-CAS")},
        {"region count not a number", replace("\n3\n\n2050", "\nthree\n\n2050")},
        {"empty", ""},
        // A section heading kept as a text would be written back inside this section and hide
        // the real section of that name from the next read.
        {"name is a heading", replace("Water\nWater-CAS", "[NN_SETUP_PARAMETERS]\nWater-CAS")},
        {"CAS number is a heading", replace("Water-CAS", " [EMISSION_RATE_PARAMETERS]")},
        {"path is a heading", replace("/elsewhere/h2o.spc", "[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]")},
    };
    for (const Case& c : cases) {
        CClsInput input;
        // The setup is filled before the read, so a reader that changed it before finding the
        // damage would be noticed by the checks below.
        ASSERT_TRUE(BuildSetup(input, {MakeChemical("Kept")}, {{1000.0f, 1100.0f}}, {"C"}));
        std::istringstream in(c.body);
        EXPECT_FALSE(ReadShowing(input, in, kVersion21)) << c.what;
        ASSERT_EQ(input.GetChemicalCount(), 1) << c.what;
        EXPECT_EQ(input.GetChemical(0)->GetName(), "Kept") << c.what;
        EXPECT_EQ(input.GetAnalyteRow(0), "1") << c.what;
    }
}

TEST(ClsInputSection, BuildingASetupRefusesDuplicateNamesAndMismatchedShapes)
{
    CClsInput input;
    // Names are compared without regard to case, so "A" and "a" are the same chemical.
    EXPECT_FALSE(BuildSetup(input, {MakeChemical("A"), MakeChemical("a")}, {{1, 2}}, {"C", "C"}));
    // The row has one column for two regions.
    EXPECT_FALSE(BuildSetup(input, {MakeChemical("A")}, {{1, 2}, {3, 4}}, {"C"}));
    // A refused setup leaves no matrices behind, so callers can tell that nothing was built.
    EXPECT_FALSE(input.HasMatrices());
    // The later spelling is returned, not the first one. An empty result means that there is no
    // duplicate.
    EXPECT_EQ(FindDuplicateChemicalName({"NH3", "CO", "co"}), "co");
    EXPECT_EQ(FindDuplicateChemicalName({"NH3", "CO"}), "");
}

TEST(ClsInputSection, CopiesAreDeep)
{
    CClsSetupSandbox box;
    CClsInput original = TwoChemicalsThreeRegions(box.root);
    CClsInput copy(original);
    copy.GetChemical(0)->SetName("Changed");
    // The limit of 2800 removes 3000-3100.5 from the copy, and with it Water, an analyte there.
    // Chemicals or regions shared between the two objects would make the original shrink as well.
    RangeCheckShowing(copy, 0.0, 2800.0, false);
    EXPECT_EQ(original.GetChemical(0)->GetName(), "Carbon Monoxide");
    EXPECT_EQ(original.GetRegionCount(), 3);
    EXPECT_EQ(copy.GetRegionCount(), 2);
    // Assigning over the reduced copy must bring back the removed region and chemical and the old
    // name, not merge with what is left.
    copy = original;
    EXPECT_EQ(Written(copy), Written(original));
}

TEST(ClsInputSection, FieldsTheReaderCouldNotTakeBackAreNotWritten)
{
    CClsSetupSandbox box;
    CMolSetup longName = MakeChemical(std::string(32, 'n'));
    // MakeChemical would derive a CAS number of 36 characters from this name. A short one leaves
    // the name as the only field that is too long.
    longName.SetCasNumber("1");
    for (const CMolSetup& chemical : {longName, MakeChemical("ok", "/" + std::string(260, 'p'))}) {
        CClsInput input;
        // Building accepts the long fields; it is the writer that enforces the limits.
        ASSERT_TRUE(BuildSetup(input, {chemical}, {{1.0f, 2.0f}}, {"C"}));
        std::ostringstream out;
        EXPECT_FALSE(WriteShowing(input, out));
        // The count, the flag and the blank line are already out when the chemical is refused, but
        // nothing of the chemical itself is. After a false result the stream holds an incomplete
        // section.
        EXPECT_EQ(out.str(), "1\n0\n\n");
    }
    EXPECT_EQ(box.recorder.BoxTexts().size(), 2u);
    // 31 characters still go.
    CMolSetup longest = MakeChemical(std::string(31, 'n'));
    // The derived number would have 35 characters, so it is set to the 31 that are still allowed.
    longest.SetCasNumber(std::string(31, 'c'));
    CClsInput input;
    ASSERT_TRUE(BuildSetup(input, {longest}, {{1.0f, 2.0f}}, {"C"}));
    std::stringstream text;
    ASSERT_TRUE(WriteShowing(input, text));
    CClsInput read;
    ASSERT_TRUE(ReadShowing(read, text, kVersion21));
    EXPECT_EQ(read.GetChemical(0)->GetName(), std::string(31, 'n'));
}
