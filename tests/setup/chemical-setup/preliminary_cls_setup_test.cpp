// The chemical and region lists of the setup dialogs without their widgets: rebuilding the
// region list, the role grid confirmed, the marks a dialog leaves, and the region texts.
#include "setup/chemical-setup/preliminary_cls_setup.h"

#include <gtest/gtest.h>

namespace {

// Only the name and regions matter to these tests, so the remaining form values are fixed. A
// region is written as start, end, index, role.
CPreliminaryClsSetup Chemical(const std::string& name, std::vector<CRegionInfo> regions)
{
    return CPreliminaryClsSetup(name, "", 1.0f, "/ref.dat", 0.0f, 0.0f, regions, 100.0f, 3.0f, 1, 1, 0.0f, 0);
}

std::vector<std::pair<float, float>> Ranges(const CSpectralRegionList& regions)
{
    std::vector<std::pair<float, float>> ranges;
    for (const CSpectralRegion& r : regions) ranges.emplace_back(r.GetStart(), r.GetEnd());
    return ranges;
}

// The indices come in the order of the chemical's own entries, not of the region list, so {2, 0}
// means that its first entry lies in region 2.
std::vector<int> Indices(const CPreliminaryClsSetup& chemical)
{
    std::vector<int> indices;
    for (const CRegionInfo& r : chemical.GetRegions()) indices.push_back(r.GetRegionIndex());
    return indices;
}

TEST(PreliminaryClsSetup, AnEntryFromFormValuesTakesItsRegionsUnplacedAndKnowsWhetherItIsAnAnalyte)
{
    const CPreliminaryClsSetup entry =
        Chemical("Methane", {{1200, 1300, 4, "I"}, {2900, 3100, 2, "C"}});
    ASSERT_EQ(entry.GetRegions().size(), 2u);
    // The indices 4 and 2 passed in are discarded: an entry built from form values holds -1 until
    // a rebuild or the role grid places it. The indices given to Chemical in the other tests
    // therefore have no effect.
    EXPECT_EQ(Indices(entry), (std::vector<int>{-1, -1}));
    EXPECT_EQ(entry.GetRegions()[1].GetRole(), "C");
    EXPECT_TRUE(entry.IsAnalyte());
    EXPECT_FALSE(entry.IsSuperseded());
    EXPECT_FALSE(Chemical("Water", {{1200, 1300, 0, "I"}}).IsAnalyte());
    EXPECT_EQ(CRegionInfo().GetRegionIndex(), -1);
}

TEST(PreliminaryClsSetup, RebuiltRegionsAreSortedByStartWithTheLaterOfEqualStartsFirst)
{
    CPreliminaryClsSetupList chemicals = {Chemical("A", {{2000, 2100, -1, "C"}, {900, 1000, -1, "C"}}),
                                          Chemical("B", {{2000, 2050, -1, "C"}, {900, 1000, -1, "I"}})};
    // This region belongs to no chemical and must vanish, as the list is built anew from the
    // chemicals' entries.
    CSpectralRegionList regions = {{1, 2}};
    RebuildRegionList(chemicals, regions, false);
    // Both chemicals name 900-1000, which is merged into one region. 2000-2100 and 2000-2050 share
    // only their start and stay separate, with the one from B, met later, placed first. A
    // therefore gets indices 2 and 0, B gets 1 and 0.
    EXPECT_EQ(Ranges(regions), (std::vector<std::pair<float, float>>{{900, 1000}, {2000, 2050}, {2000, 2100}}));
    EXPECT_EQ(Indices(chemicals[0]), (std::vector<int>{2, 0}));
    EXPECT_EQ(Indices(chemicals[1]), (std::vector<int>{1, 0}));
}

TEST(PreliminaryClsSetup, RebuildingWithDeletionDropsRegionsUsedOnlyByInterferents)
{
    CPreliminaryClsSetupList chemicals = {
        Chemical("A", {{900, 1000, -1, "C"}, {1200, 1300, -1, "I"}}),
        Chemical("B", {{1200, 1300, -1, "I"}, {900, 1000, -1, "I"}, {1500, 1600, -1, "C"}})};
    CSpectralRegionList regions;
    RebuildRegionList(chemicals, regions, true);
    EXPECT_EQ(Ranges(regions), (std::vector<std::pair<float, float>>{{900, 1000}, {1500, 1600}}));
    EXPECT_EQ(Indices(chemicals[0]), (std::vector<int>{0}));
    EXPECT_EQ(Indices(chemicals[1]), (std::vector<int>{0, 1}));
    EXPECT_EQ(chemicals[1].GetRegions()[0].GetRole(), "I");

    // Without deletion the interferent region stays.
    chemicals[0].GetRegions().emplace_back(1200, 1300, -1, "I");
    RebuildRegionList(chemicals, regions, false);
    EXPECT_EQ(regions.size(), 3u);
}

TEST(PreliminaryClsSetup, TheConfirmedGridRebuildsEntriesAndDropsUnusedColumns)
{
    CPreliminaryClsSetupList chemicals = {Chemical("A", {{900, 1000, 0, "C"}}), Chemical("B", {{1500, 1600, 2, "C"}})};
    CSpectralRegionList regions = {{900, 1000}, {1200, 1300}, {1500, 1600}, {2000, 2100}};
    // Row names as the grid shows them: an entry takes the first row of its name; the role
    // text must be exactly "C" or "I" ("c" leaves its column unused).
    const std::vector<std::string> names = {"A", "B", "A"};
    const std::vector<std::vector<std::string>> roles = {
        {"C", "", "I", ""}, {"", "", "C", "c"}, {"I", "", "", ""}};
    ApplyRoleGrid(chemicals, regions, names, roles);
    EXPECT_EQ(Ranges(regions), (std::vector<std::pair<float, float>>{{900, 1000}, {1500, 1600}}));
    ASSERT_EQ(chemicals[0].GetRegions().size(), 2u);
    EXPECT_EQ(Indices(chemicals[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(chemicals[0].GetRegions()[1].GetRole(), "I");
    // A had no entry here before; its range is taken from the region of the column.
    EXPECT_EQ(chemicals[0].GetRegions()[1].GetStart(), 1500);
    EXPECT_EQ(Indices(chemicals[1]), (std::vector<int>{1}));
    EXPECT_TRUE(chemicals[1].IsAnalyte());

    // A chemical whose row holds nothing is left without regions and without the analyte flag.
    ApplyRoleGrid(chemicals, regions, {"A", "B"}, {{"C", ""}, {"", " "}});
    EXPECT_TRUE(chemicals[1].GetRegions().empty());
    EXPECT_FALSE(chemicals[1].IsAnalyte());
    EXPECT_EQ(regions.size(), 1u);
}

TEST(PreliminaryClsSetup, CancellingDropsAppendedEntriesAndRevivesMarkedOnes)
{
    CPreliminaryClsSetupList chemicals = {Chemical("A", {}), Chemical("B", {})};
    chemicals[0].SetSuperseded(true);
    chemicals.push_back(Chemical("A", {}));
    chemicals.push_back(Chemical("C", {}));
    // The superseded A at index 0 is skipped in favour of the new one at 2. Case counts unless the
    // third argument is true.
    EXPECT_EQ(FindActiveChemical(chemicals, "A"), 2);
    EXPECT_EQ(FindActiveChemical(chemicals, "a"), -1);
    EXPECT_EQ(FindActiveChemical(chemicals, "a", true), 2);
    // Confirming is tried on a copy, so that cancelling can start from the same edited list.
    // Removing the marked A leaves B, A, C.
    CPreliminaryClsSetupList confirmed = chemicals;
    RemoveSupersededChemicals(confirmed);
    ASSERT_EQ(confirmed.size(), 3u);
    EXPECT_EQ(confirmed[0].GetName(), "B");

    // The 2 is the number of entries before the edit: everything from that index on is dropped and
    // the marks on the rest are cleared. This works because a deleted entry is only marked, which
    // keeps the original positions intact.
    DiscardChangesSince(chemicals, 2);
    ASSERT_EQ(chemicals.size(), 2u);
    EXPECT_FALSE(chemicals[0].IsSuperseded());
    EXPECT_EQ(FindActiveChemical(chemicals, "A"), 0);
}

TEST(PreliminaryClsSetup, RegionTextsOfAddedAndLoadedRegions)
{
    struct Case {
        float start, end;
        const char* added;
        const char* loaded;
    };
    // The spacing follows no single field width, so the exact texts are pinned. With start 50, the
    // added text begins with six spaces for end 80, five for 500 and six again for 1500, while the
    // loaded text begins with five each time. From start 100 on, both forms agree in these cases.
    const Case cases[] = {
        {5, 50, "       5.00         50.00", "      5.00        50.00"},
        {5, 1500, "       5.00       1500.00", "      5.00      1500.00"},
        {50, 80, "      50.00         80.00", "     50.00        80.00"},
        {50, 500, "     50.00        500.00", "     50.00       500.00"},
        {50, 1500, "      50.00     1500.00", "     50.00      1500.00"},
        {100, 1000, "    100.00      1000.00", "    100.00      1000.00"},
        {100, 500, "    100.00       500.00", "    100.00       500.00"},
        {1000, 2000, "  1000.00     2000.00", "  1000.00     2000.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAddedRegionText(c.start, c.end), c.added) << c.start << "-" << c.end;
        EXPECT_EQ(FormatRegionText(c.start, c.end), c.loaded) << c.start << "-" << c.end;
    }
}

} // namespace
