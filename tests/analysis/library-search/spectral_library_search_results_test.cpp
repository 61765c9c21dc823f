#include "analysis/library-search/spectral_library_search_results.h"

#include "analysis/library-search/spectral_library_search_output.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CClsChemicalAlgorithmParameters Chemical(const std::string& path, float cpl, std::vector<unsigned> roles)
{
    CClsChemicalAlgorithmParameters c;
    c.referenceFile = path;
    c.referenceCpl = cpl;
    c.detectionLimitFactor = 6.0f;
    c.roles = std::move(roles);
    c.UpdateAnalyteFlag();
    return c;
}

// Set 9 of the reference library as its table gives it.
CClsAlgorithmParameters SetNine()
{
    const float regions[14][2] = {{800.42f, 842.20f},   {926.87f, 997.50f},   {949.77f, 1026.90f}, {949.77f, 1009.10f},
                                  {1004.70f, 1294.20f}, {1015.80f, 1089.10f}, {1018.90f, 1064.70f}, {1018.90f, 1071.70f},
                                  {1052.00f, 1158.00f}, {1101.15f, 1117.06f}, {1118.27f, 1127.91f}, {1220.00f, 1357.00f},
                                  {1233.50f, 1263.87f}, {2844.30f, 2990.90f}};
    auto roles = [](std::initializer_list<int> analyte, unsigned other, std::initializer_list<int> interferent) {
        std::vector<unsigned> r(14, other);
        for (int k : analyte) r[static_cast<std::size_t>(k - 1)] = kRoleAnalyte;
        for (int k : interferent) r[static_cast<std::size_t>(k - 1)] = kRoleInterferent;
        return r;
    };
    CClsAlgorithmParameters s;
    s.SetChemicalParameters("TriethylPhosphate", Chemical("Morvelref/TEP-74pp.spc", 74, roles({2, 3, 4, 6, 7, 8}, 0, {})));
    s.SetChemicalParameters("p-tert-butyltoluene", Chemical("Morvelref/p-tbt-final.spc", 51, roles({1, 5, 14}, 0, {})));
    s.SetChemicalParameters("Diethyl phthalate", Chemical("Morvelref/dep-final.spc", 50, roles({9, 12}, 0, {})));
    s.SetChemicalParameters("Hexafluoroethane (freon 116)", Chemical("Morvelref/hfe-47p.spc", 47, roles({10, 11, 13}, 0, {})));
    s.SetChemicalParameters("Carbon dioxide", Chemical("Morvelref/co2-50kp.spc", 50000, roles({}, 2, {})));
    s.SetChemicalParameters("Methane", Chemical("Morvelref/meth81p.spc", 81, roles({}, 0, {14})));
    s.SetChemicalParameters("Water", Chemical("Morvelref/h2o95711.spc", 7900000, roles({}, 2, {})));
    for (int k = 0; k < 14; ++k) s.SetRegionParameters(k, CClsRegionAlgorithmParameters(regions[k][0], regions[k][1]));
    return s;
}

// Two chemicals, two regions: A the analyte of region 0, B an interferent of both.
CClsAlgorithmParameters Tiny()
{
    CClsAlgorithmParameters s;
    s.SetChemicalParameters("A", Chemical("/r/a.spc", 100.0f, {kRoleAnalyte, kRoleNotFitted}));
    s.SetChemicalParameters("B", Chemical("/r/b.spc", 2.0f, {kRoleInterferent, kRoleInterferent}));
    s.SetRegionParameters(0, CClsRegionAlgorithmParameters(1000.0f, 1010.0f));
    s.SetRegionParameters(1, CClsRegionAlgorithmParameters(2000.0f, 2010.0f));
    return s;
}

TEST(SpectralLibrarySearchResults, SetNineTakesItsShareOfBlockAndSubHeader)
{
    CSpectralLibrarySearchAlgorithmParameters parameters;
    parameters.SetClsParameters(0, SetNine());
    EXPECT_EQ(parameters.GetClsParameters(0)->GetRegionRoleCount(), 43);
    const CSpectralLibrarySearchResults results(&parameters);
    EXPECT_EQ(results.GetRecordSize(), 8 + 1928);
    CSpectralLibrarySearchResultsFileHeader header;
    header.parameters = parameters;
    EXPECT_EQ(header.GetSize(), 16 + 8 + 3 * 40 + 3312);
    EXPECT_EQ(header.Encode().size(), static_cast<std::size_t>(header.GetSize()));
    header.parameters.SetVersion(0);
    EXPECT_EQ(header.GetSize(), 16 + 3312);
    EXPECT_EQ(header.Encode().size(), static_cast<std::size_t>(header.GetSize()));
}

std::vector<uint8_t> Doubles(std::initializer_list<uint64_t> bits)
{
    std::vector<uint8_t> out;
    for (uint64_t b : bits)
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(b >> (8 * i)));
    return out;
}

class TinyResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        parameters.SetClsParameters(0, Tiny());
        CClsOutput output(2, 2, true);
        output.GetAverage(0) = CClsResult(2.0, 0.5, 0.25, 0, CClsResult::kAnalyte, 0, 0);
        output.GetResult(0, 0) = CClsResult(2.0, 0.5, 0.25, 0, CClsResult::kAnalyte, 0, 0);
        output.GetResult(1, 0) = CClsResult(-1.0, 1.0, 0.0, 1, CClsResult::kInterferent, 0, 0);
        output.GetResult(1, 1) = CClsResult(4.0, 0.0, 0.0, 0, CClsResult::kInterferent, 1, 1);
        CSpectralLibrarySearchOutput out;
        out.SetSetOutput(0, output);
        results.SetFromOutput(out);
    }
    CTestSandbox sandbox;
    CSpectralLibrarySearchAlgorithmParameters parameters;
    CSpectralLibrarySearchResults results{&parameters};
};

TEST_F(TinyResults, TheBlockLayoutIsPinned)
{
    std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0, 0, 0,                          // one set
                                     1, 0, 3, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // E 1, C 3, 2 x 2
    auto append = [&](const std::vector<uint8_t>& bytes) { expected.insert(expected.end(), bytes.begin(), bytes.end()); };
    // The entry: 2.0, 0.5, 0.25; below 0, role 1, invalid 0, saturated 0; 16 reserved.
    append(Doubles({0x4000000000000000, 0x3FE0000000000000, 0x3FD0000000000000}));
    append({0, 0, 1, 0, 0, 0, 0, 0});
    append(std::vector<uint8_t>(16, 0));
    // Cells (0, 0), (1, 0), (1, 1); (0, 1) has no role and is not stored.
    append({0, 0, 0, 0});
    append(Doubles({0x4000000000000000, 0x3FE0000000000000, 0x3FD0000000000000}));
    append({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    append({1, 0, 0, 0});
    append(Doubles({0xBFF0000000000000, 0x3FF0000000000000, 0}));
    append({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    append({1, 0, 1, 0});
    append(Doubles({0x4010000000000000, 0, 0}));
    append({0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(results.GetRecordSize(), 8 + 16 + 48 + 3 * 40);
    EXPECT_EQ(results.Encode(), expected);

    CSpectralLibrarySearchResults back(&parameters);
    ASSERT_TRUE(back.Decode(expected.data(), expected.size()));
    EXPECT_EQ(back.Encode(), expected);
    EXPECT_EQ(back.GetCellText(0, 0), "A");
    EXPECT_EQ(back.FindChemical("A")->m_concentration, 2.0);
    EXPECT_EQ(back.FindChemical("B"), nullptr);
    EXPECT_EQ(back.GetClsResult(0, 1, 1)->m_concentration, 4.0);
    EXPECT_EQ(back.GetClsResult(0, 0, 1)->m_role, CClsResult::kNotFitted);  // a default result
    EXPECT_EQ(back.GetClsResult(0, 2, 0), nullptr);
    EXPECT_EQ(back.GetResult(0, 1), nullptr);
    EXPECT_EQ(back.GetResult(1, 0), nullptr);
}

TEST_F(TinyResults, AnAnalyteWithoutAValidResultIsStoredAsNotDetected)
{
    for (int16_t role : {int16_t(CClsResult::kAnalyteOnlyExcluded), int16_t(CClsResult::kNotFitted)}) {
        CClsOutput output(2, 2, true);
        output.GetAverage(0) = CClsResult(7.0, 1.0, 1.0, 0, role, 1, 1);
        CSpectralLibrarySearchOutput out;
        out.SetSetOutput(0, output);
        results.SetFromOutput(out);
        ASSERT_EQ(results.GetEntryCount(0), 1) << role;
        EXPECT_EQ(*results.GetResult(0, 0), CClsResult(0.0, 0.0, 0.0, 1, CClsResult::kAnalyte, 0, 0)) << role;
        EXPECT_EQ(results.Encode().size(), static_cast<std::size_t>(results.GetRecordSize()));
    }
}

TEST_F(TinyResults, DamagedBlocksAreRefused)
{
    const std::vector<uint8_t> good = results.Encode();
    const struct {
        const char* what;
        std::size_t offset;
        uint8_t value;
    } cases[] = {
        {"more sets than the header", 0, 2},  {"more entries than analytes", 8, 2}, {"rows", 12, 3},
        {"columns", 14, 1},                   {"cells beyond the matrix", 10, 5},   {"cell row outside", 72, 2},
        {"cell column outside", 74, 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        CSpectralLibrarySearchResults back(&parameters);
        EXPECT_FALSE(back.Decode(bytes.data(), bytes.size())) << c.what;
    }
    for (std::size_t length = 0; length < good.size(); ++length) {
        CSpectralLibrarySearchResults back(&parameters);
        EXPECT_FALSE(back.Decode(good.data(), length)) << length;
    }
    // Unbound results take no set at all.
    CSpectralLibrarySearchResults unbound(static_cast<const CSpectralLibrarySearchAlgorithmParameters*>(nullptr));
    EXPECT_FALSE(unbound.Decode(good.data(), good.size()));
    EXPECT_EQ(unbound.GetRecordSize(), 8);
}

TEST(SpectralLibrarySearchResultsFileHeader, TheLayoutIsPinnedAndRoundTrips)
{
    CSpectralLibrarySearchResultsFileHeader header;
    header.parameters.SetGroupIncluded(kGroupHydrocarbons, false);
    header.parameters.SetClsParameters(0, Tiny());
    const std::vector<uint8_t> bytes = header.Encode();
    ASSERT_EQ(bytes.size(), 16u + 8u + 120u + 8u * ((2 + 40) * 2 + 2 * 2 + 8));
    std::vector<uint8_t> expected(bytes.size(), 0);
    auto u16 = [&](std::size_t at, unsigned v) {
        expected[at] = static_cast<uint8_t>(v);
        expected[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto text = [&](std::size_t at, const char* s) { std::memcpy(&expected[at], s, std::strlen(s)); };
    auto f32 = [&](std::size_t at, float f) { std::memcpy(&expected[at], &f, 4); };
    u16(0, 1);   // sets
    u16(2, 1);   // version
    u16(16, 3);  // groups
    text(24, "Aromatics");
    u16(24 + 32, 1);
    text(64, "Hydrocarbons");
    u16(64 + 32, 0);
    text(104, "Other Chemicals");
    u16(104 + 32, 1);
    const std::size_t set = 144;
    u16(set, 2);
    u16(set + 2, 2);
    std::size_t at = set + 64;
    text(at, "A");
    text(at + 32, "/r/a.spc");
    f32(at + 292, 100.0f);
    f32(at + 296, 6.0f);
    u16(at + 320, 1);
    u16(at + 328, 0);
    at += 320 + 16;
    text(at, "B");
    text(at + 32, "/r/b.spc");
    f32(at + 292, 2.0f);
    f32(at + 296, 6.0f);
    u16(at + 320, 2);
    u16(at + 328, 2);
    at += 320 + 16;
    f32(at, 1000.0f);
    f32(at + 4, 1010.0f);
    f32(at + 16, 2000.0f);
    f32(at + 20, 2010.0f);
    EXPECT_EQ(bytes, expected);

    CSpectralLibrarySearchResultsFileHeader back;
    std::size_t used = 0;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size() + 0, &used));
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(back.Encode(), bytes);
    EXPECT_FALSE(back.parameters.IsGroupIncluded(kGroupHydrocarbons));
    EXPECT_TRUE(back.parameters.GetClsParameters(0)->LookupChemical("A")->anyAnalyte);
    EXPECT_FALSE(back.parameters.GetClsParameters(0)->LookupChemical("B")->anyAnalyte);
}

TEST(SpectralLibrarySearchResultsFileHeader, VersionZeroHasNoGroupBlockAndIncludesEveryGroup)
{
    CSpectralLibrarySearchResultsFileHeader header;
    header.parameters.SetVersion(0);
    header.parameters.SetGroupIncluded(kGroupAromatics, false);
    header.parameters.SetClsParameters(0, Tiny());
    const std::vector<uint8_t> bytes = header.Encode();
    EXPECT_EQ(bytes.size(), 16u + 8u * ((2 + 40) * 2 + 2 * 2 + 8));
    CSpectralLibrarySearchResultsFileHeader back;
    back.parameters.SetGroupIncluded(kGroupOtherChemicals, false);
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size()));
    EXPECT_EQ(back.parameters.GetVersion(), 0);
    for (int g = 0; g < kChemicalGroupCount; ++g) EXPECT_TRUE(back.parameters.IsGroupIncluded(g));
    EXPECT_EQ(back.parameters.GetClsParameters(0)->GetRegionCount(), 2);
}

TEST(SpectralLibrarySearchResultsFileHeader, DamagedSubHeadersAreRefused)
{
    CSpectralLibrarySearchResultsFileHeader header;
    header.parameters.SetClsParameters(0, Tiny());
    const std::vector<uint8_t> good = header.Encode();
    const std::size_t set = 144;
    const struct {
        const char* what;
        std::size_t offset;
        std::vector<uint8_t> value;
    } cases[] = {
        {"sets beyond the file", 0, {0xFF, 0xFF}},
        {"groups beyond the file", 16, {0xFF, 0x00}},
        {"chemicals beyond the file", set, {0xFF, 0xFF}},
        {"regions beyond the file", set + 2, {0xFF, 0xFF}},
        {"a chemical named twice", set + 64 + 336, {'A'}},
        {"a role of 3", set + 64 + 320, {3, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + static_cast<long>(c.offset));
        CSpectralLibrarySearchResultsFileHeader back;
        EXPECT_FALSE(back.Decode(bytes.data(), bytes.size())) << c.what;
    }
    for (std::size_t length = 0; length < good.size(); ++length) {
        CSpectralLibrarySearchResultsFileHeader back;
        EXPECT_FALSE(back.Decode(good.data(), length)) << length;
    }
    // A set the results container could not hold, although the bytes are there.
    {
        CSpectralLibrarySearchResultsFileHeader big;
        CClsAlgorithmParameters summary;
        for (int c = 0; c < 1100; ++c) summary.SetChemicalParameters("c" + std::to_string(c), CClsChemicalAlgorithmParameters());
        for (int k = 0; k < 1000; ++k) summary.SetRegionParameters(k, CClsRegionAlgorithmParameters(1.0f, 2.0f));
        big.parameters.SetClsParameters(0, summary);
        const std::vector<uint8_t> bytes = big.Encode();
        CSpectralLibrarySearchResultsFileHeader back;
        EXPECT_FALSE(back.Decode(bytes.data(), bytes.size()));
    }
    // Unknown group names are passed over.
    std::vector<uint8_t> renamed = good;
    std::memcpy(&renamed[24], "Solvents\0", 9);
    CSpectralLibrarySearchResultsFileHeader back;
    EXPECT_TRUE(back.Decode(renamed.data(), renamed.size()));
}

// A set's output goes in its place or right after the last; an index beyond leaves the outputs
// as they were, which the run reports.
TEST(SpectralLibrarySearchOutput, ASetOutputGoesInPlaceOrAtTheEndOnly)
{
    struct Case {
        int index;
        bool taken;
        int count;       // outputs afterwards
        int chemicals;   // of the output at the index, when taken
    } cases[] = {{0, true, 2, 3}, {1, true, 2, 3}, {2, true, 3, 3}, {3, false, 2, 0}, {-1, false, 2, 0}};
    for (const Case& c : cases) {
        CSpectralLibrarySearchOutput out;
        ASSERT_TRUE(out.SetSetOutput(0, CClsOutput(1, 1, true)));
        ASSERT_TRUE(out.SetSetOutput(1, CClsOutput(1, 1, true)));
        EXPECT_EQ(out.SetSetOutput(c.index, CClsOutput(3, 1, true)), c.taken) << c.index;
        EXPECT_EQ(out.GetSetCount(), c.count) << c.index;
        if (c.taken) {
            EXPECT_EQ(out.GetSetOutput(c.index)->GetChemicalCount(), c.chemicals) << c.index;
        }
        for (int i = 0; i < 2; ++i)
            if (i != c.index) {
                EXPECT_EQ(out.GetSetOutput(i)->GetChemicalCount(), 1) << c.index << " set " << i;
            }
    }
}

} // namespace
