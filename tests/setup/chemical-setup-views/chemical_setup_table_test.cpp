/*
 * Tests the chemical setup view in the order in which it is laid out: the table of roles by
 * region, the detailed block of each chemical, and the split into pages. The first two are built
 * from a small setup document filled by each test, while the paging functions work on plain
 * numbers. The block's fixed height links the parts, since paging must keep its lines together.
 */
#include "setup/chemical-setup-views/chemical_setup_table.h"

#include "tests/setup/setup_view_document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the table twice from one document, first without Methane and then with it, to show that
// the displayed names decide which regions get a column.
TEST(ChemicalSetupTable, ColumnsOnlyForRegionsWhereADisplayedChemicalHasARole)
{
    CSetupViewDocument document;
    // The regions are deliberately not sorted by start; their indices 0, 1 and 2 follow the order
    // in which they are added, and so do the columns.
    document.AddRegion(2050, 2180);
    document.AddRegion(1000, 1100.5f);
    document.AddRegion(2980, 3100);
    document.AddChemical("Carbon monoxide", {kRoleAnalyte, kRoleNotFitted, kRoleInterferent});
    // Roles are given in region order. The last argument withholds the definition of Methane,
    // which matters for the second table.
    document.AddChemical("Methane", {kRoleNotFitted, kRoleAnalyte, kRoleAnalyte}, false);
    document.AddChemical("Water", {kRoleInterferent, kRoleNotFitted, kRoleInterferent});

    // Methane is not displayed: region 1 has no role for a displayed chemical.
    const CChemicalSetupTable table =
        BuildChemicalSetupTable(document.cls, &document.definitions, {"Water", "Unknown", "Carbon monoxide"});
    EXPECT_EQ(table.regions, (std::vector<int>{0, 2}));
    EXPECT_EQ(table.regionStarts, (std::vector<std::string>{"2050.00", "2980.00"}));
    EXPECT_EQ(table.regionEnds, (std::vector<std::string>{"2180.00", "3100.00"}));
    // Three names were asked for, but Unknown is not in the document and gets no line. The lines
    // follow the order asked for, with Water first.
    ASSERT_EQ(table.lines.size(), 2u);
    EXPECT_EQ(table.lines[0].name, "Water");
    EXPECT_EQ(table.lines[0].letters, (std::vector<std::string>{"I", "I"}));
    EXPECT_EQ(table.lines[1].letters, (std::vector<std::string>{"C", "I"}));

    // A chemical without a definition gets a line and no detailed block.
    const CChemicalSetupTable all =
        BuildChemicalSetupTable(document.cls, &document.definitions, {"Carbon monoxide", "Methane", "Water"});
    EXPECT_EQ(all.regions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(all.lines[1].letters, (std::vector<std::string>{"-", "C", "C"}));
    EXPECT_EQ(all.detailed, (std::vector<std::string>{"Carbon monoxide", "Water"}));
    EXPECT_EQ(all.regionStarts[1], "1000.00");
    EXPECT_EQ(all.regionEnds[1], "1100.50");
}

// Checks the full text of a block, with a converter that multiplies by 1000 and ignores its string
// argument.
TEST(ChemicalSetupTable, DetailedBlockConvertsToTheViewsUnit)
{
    CSetupViewDocument document;
    document.AddRegion(2050, 2180);
    document.AddChemical("Carbon monoxide", {kRoleAnalyte});
    const auto lines = DetailedBlockLines(
        "Carbon monoxide", document.cls, document.definitions,
        [](double value, const std::string&) { return value * 1000.0; }, "ppb*m");
    ASSERT_EQ(static_cast<int>(lines.size()), kDetailedBlockLines);
    // Only the path product, detection limit and alarms pass through the converter, as in 2.5 *
    // 1000 = 2500.00; the mass and the number of deviations stay as they are. The blank last pair
    // is part of the block and brings it to 12 lines.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Chemical Name:", "Carbon monoxide"},
        {"Reference File:", "<ReferenceLibraryRoot>/RefFile/Carbon monoxide.dat"},
        {"CAS Number:", "630-08-0"},
        {"Molecular Mass:", "28.01"},
        {"Concentration Path Product:", "100000.00  ppb*m"},
        {"Number of Std Deviations:", "3.00"},
        {"TO-16 Detection Limit:", "2500.00  ppb*m"},
        {"Warning Alarm:", "50000.00  ppb*m"},
        {"Trigger Alarm:", "200000.00  ppb*m"},
        {"M-Value:", "2"},
        {"N-Value:", "3"},
        {"", ""},
    };
    EXPECT_EQ(lines, expected);
}

// A value that converts to no number (a damaged setup file) reads N/A, not "nan  ppm*m".
TEST(ChemicalSetupBlock, AValueThatIsNoNumberReadsNotAvailable)
{
    CSetupViewDocument document;
    document.AddRegion(2050, 2180);
    document.AddChemical("Methane", {kRoleAnalyte});
    // The converter fails only for 100, the unconverted path product, so the other values show
    // that one bad number does not spoil the block.
    const auto lines = DetailedBlockLines(
        "Methane", document.cls, document.definitions,
        [](double value, const std::string&) { return value == 100.0 ? std::nan("") : value; }, "ppm*m");
    ASSERT_EQ(static_cast<int>(lines.size()), kDetailedBlockLines);
    // N/A replaces the unit along with the number.
    EXPECT_EQ(lines[4], (std::pair<std::string, std::string>{"Concentration Path Product:", "N/A"}));
    EXPECT_EQ(lines[6].second, "2.50  ppm*m");
}

// One paging case: the inputs first, then the expected counts. Each block place is a page, counted
// from 1, and the line on it, counted from 0.
struct PageCase {
    const char* what;
    int lines, linesPerPage, slices, blocks;
    int tablePages, pageCount;
    std::vector<std::pair<int, int>> blockPlaces;
};

// Table pages are the pages needed for the lines, rounded up, times the slices: 50 lines at 40
// need 2 pages, in 2 slices 4. Without blocks no detailed page is added.
TEST(ChemicalSetupPages, TablePagesThenBlocksThatNeverSplit)
{
    const PageCase cases[] = {
        {"50 chemicals at 40 lines in 2 slices", 50, 40, 2, 0, 4, 4, {}},
        {"exactly one page of lines", 40, 40, 1, 0, 1, 1, {}},
        {"one line more", 41, 40, 3, 0, 6, 6, {}},
        // Heading lines 2, then blocks of 12: 2-14, 14-26, 26-38 on the first detailed page;
        // the fourth would end at 50 and starts the next page.
        {"blocks start after the table", 10, 40, 1, 4, 1, 3, {{2, 2}, {2, 14}, {2, 26}, {3, 0}}},
        // A page too short for a block: each block on a page of its own after the heading page.
        {"a page too short for a block", 3, 5, 1, 2, 1, 4, {{3, 0}, {4, 0}}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CChemicalSetupPages pages = PaginateChemicalSetup(c.lines, c.linesPerPage, c.slices, c.blocks, 2);
        EXPECT_EQ(pages.tablePages, c.tablePages);
        EXPECT_EQ(pages.pageCount, c.pageCount);
        EXPECT_EQ(pages.blocks, c.blockPlaces);
    }
    // The result is two lines fewer than 1000 / 20 = 50. A height of 30 has no room for that, yet
    // the result stays at 1, so paging never divides by zero.
    EXPECT_EQ(ChemicalSetupLinesPerPage(1000, 20), 48);
    EXPECT_EQ(ChemicalSetupLinesPerPage(30, 20), 1);
    int perSlice = 0;
    // After the first 200 of the width, 800 is left for columns of 100, so 8 fit in a slice and 20
    // columns need 3 slices.
    EXPECT_EQ(ChemicalSetupSlices(1000, 200, 100, 20, &perSlice), 3);
    EXPECT_EQ(perSlice, 8);
    // With no columns there is still one slice, so the chemical names have a page to stand on.
    EXPECT_EQ(ChemicalSetupSlices(1000, 200, 100, 0), 1);
}

} // namespace
