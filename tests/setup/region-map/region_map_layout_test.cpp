/*
 * Tests the geometry behind the region map without a window. Build turns a setup's regions into
 * rows of bars, cuts long uncovered stretches out of the axis and gives overlapping bars of a row
 * separate lanes. Place then turns wavenumbers into pixels, after which hit tests and axis labels
 * can be used. Most tests take a single-chemical layout from LayoutOf and compare it with tables
 * of expected values.
 */
#include "setup/region-map/region_map_layout.h"

#include "tests/setup/setup_view_document.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Range = std::pair<float, float>;

// One chemical quantified in every region given.
CRegionMapLayout LayoutOf(const std::vector<Range>& regions, unsigned role = kRoleAnalyte)
{
    // The document is gone when this function returns, so whatever the tests read has to be held
    // by the layout itself.
    CSetupViewDocument document;
    std::vector<unsigned> roles;
    for (const Range& r : regions) {
        document.AddRegion(r.first, r.second);
        roles.push_back(role);
    }
    document.AddChemical("Methane", roles);
    CRegionMapLayout layout;
    layout.Build(document.cls, {"Methane"});
    return layout;
}

// The offsets run parallel to the segments. Each is the share of the total width that lies before
// its segment, from 0 up to but not including 1.
struct SegmentCase {
    const char* what;
    std::vector<Range> regions;
    std::vector<Range> segments;
    std::vector<float> offsets;
};

TEST(RegionMapLayout, LongUncoveredStretchesAreCutOutOfTheAxis)
{
    // Starts go down to a multiple of ten, and a region ending at 800 gives a segment ending at
    // 810. With ends at 800 and starts at 901, cells 801 to 900 are uncovered: exactly 100, which
    // is not enough to split. For three segments the widths are 110, 110 and 210, in total 430, so
    // the offsets are 0, 110/430 and 220/430.
    const SegmentCase cases[] = {
        {"a gap of more than 100 cm-1 splits", {{700, 800}, {2000, 2100}}, {{700, 810}, {2000, 2110}}, {0.0f, 0.5f}},
        {"a gap of 50 stays", {{700, 800}, {850, 900}}, {{700, 910}}, {0.0f}},
        {"a gap of exactly 100 cells stays", {{700, 800}, {901, 950}}, {{700, 960}}, {0.0f}},
        {"starts are truncated to tens", {{705.5f, 800}}, {{700, 810}}, {0.0f}},
        {"three segments share the width", {{700, 800}, {1000, 1100}, {3000, 3200}}, {{700, 810}, {1000, 1110}, {3000, 3210}},
         {0.0f, 110.0f / 430.0f, 220.0f / 430.0f}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CRegionMapLayout layout = LayoutOf(c.regions);
        ASSERT_EQ(layout.GetSegmentCount(), static_cast<int>(c.segments.size()));
        for (std::size_t s = 0; s < c.segments.size(); ++s) {
            EXPECT_FLOAT_EQ(layout.GetSegments()[s].start, c.segments[s].first);
            EXPECT_FLOAT_EQ(layout.GetSegments()[s].end, c.segments[s].second);
            EXPECT_TRUE(layout.GetSegments()[s].used);
            EXPECT_FLOAT_EQ(layout.GetSegments()[s].offset, c.offsets[s]);
        }
        // Every bar lies in the segment it was given.
        for (const CMolRegionRgnDesc& bar : layout.GetRows()[0].bars) {
            // A negative index would mean that the bar has no segment, so this is checked before
            // it is used as a subscript.
            ASSERT_GE(bar.segment, 0);
            EXPECT_LE(layout.GetSegments()[bar.segment].start, bar.start);
            EXPECT_GE(layout.GetSegments()[bar.segment].end, bar.end);
        }
    }
}

TEST(RegionMapLayout, RegionsUpTo9999AreMappedAndGapsPastTheEighthSegmentStayInIt)
{
    // Ends above 7999 cm-1 (where a map of 8000 cells would end) still cut the axis.
    const CRegionMapLayout high = LayoutOf({{7000, 7100}, {9500, 9900}});
    ASSERT_EQ(high.GetSegmentCount(), 2);
    EXPECT_FLOAT_EQ(high.GetSegments()[1].start, 9500.0f);
    EXPECT_FLOAT_EQ(high.GetSegments()[1].end, 9910.0f);

    // Ten regions 300 cm-1 apart: eight segments, the last one holding the last three regions.
    std::vector<Range> regions;
    // Regions are 50 wide with 250 between them, so each gap is long enough to split. The eighth
    // segment starts at 500 + 7 * 300 = 2600; the tenth region ends at 3250, which makes the
    // segment end 3260.
    for (int i = 0; i < 10; ++i) regions.push_back({500.0f + 300.0f * i, 550.0f + 300.0f * i});
    const CRegionMapLayout many = LayoutOf(regions);
    ASSERT_EQ(many.GetSegmentCount(), CRegionMapLayout::kMaxSegments);
    EXPECT_FLOAT_EQ(many.GetSegments()[7].start, 2600.0f);
    EXPECT_FLOAT_EQ(many.GetSegments()[7].end, 3260.0f);
    // Bars of the ninth and tenth regions must not be left without a segment just because the
    // limit of eight is reached.
    for (const CMolRegionRgnDesc& bar : many.GetRows()[0].bars) EXPECT_GE(bar.segment, 0) << bar.start;
}

struct LaneCase {
    const char* what;
    std::vector<Range> regions;
    std::vector<int> lanes;
    int laneCount;
};

// A bar takes the lowest lane that is free at its start. For 700-800, 750-900 and 850-950 the
// second bar needs lane 1, but by 850 lane 0 is free again, so the third returns to it. Bars that
// only touch, such as 700-800 and 800-900, do not count as overlapping.
TEST(RegionMapLayout, OverlappingBarsOfARowTakeSeparateLanes)
{
    const LaneCase cases[] = {
        {"overlapping", {{700, 800}, {750, 900}}, {0, 1}, 2},
        {"touching at one wavenumber", {{700, 800}, {800, 900}}, {0, 0}, 1},
        {"a third overlapping both", {{700, 800}, {750, 900}, {760, 780}}, {0, 1, 2}, 3},
        {"a lane freed further on is reused", {{700, 800}, {750, 900}, {850, 950}}, {0, 1, 0}, 2},
        {"apart", {{700, 800}, {1000, 1100}}, {0, 0}, 1},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CRegionMapLayout layout = LayoutOf(c.regions);
        const CMolRegionInfoWorker& row = layout.GetRows()[0];
        ASSERT_EQ(row.bars.size(), c.lanes.size());
        for (std::size_t b = 0; b < c.lanes.size(); ++b) EXPECT_EQ(row.bars[b].lane, c.lanes[b]) << b;
        EXPECT_EQ(row.laneCount, c.laneCount);
        // The layout has one row, so the total must equal that row's own count.
        EXPECT_EQ(layout.GetTotalLaneCount(), c.laneCount);
    }
}

TEST(RegionMapLayout, RowsFollowTheDisplayedOrderAndKeepChemicalsWithoutRoles)
{
    CSetupViewDocument document;
    document.AddRegion(700, 800);
    document.AddRegion(2000, 2100);
    document.AddChemical("Ammonia", {kRoleInterferent, kRoleAnalyte});
    document.AddChemical("Water", {kRoleNotFitted, kRoleNotFitted});
    document.AddChemical("Methane", {kRoleAnalyte, kRoleNotFitted});
    CRegionMapLayout layout;
    // The names passed here decide the order of the rows, not the order in which chemicals were
    // added. "Unknown" is not in the setup and gets no row.
    layout.Build(document.cls, {"Methane", "Unknown", "Water", "Ammonia"});
    ASSERT_EQ(layout.GetRows().size(), 3u);
    EXPECT_EQ(layout.GetRows()[0].name, "Methane");
    EXPECT_EQ(layout.GetRows()[1].name, "Water");
    EXPECT_TRUE(layout.GetRows()[1].bars.empty());
    EXPECT_EQ(layout.GetRows()[2].name, "Ammonia");
    // Bars follow the regions, so Ammonia's interferent bar comes before its analyte bar.
    EXPECT_EQ(layout.GetRows()[2].bars[0].role, 2);
    EXPECT_EQ(layout.GetRows()[2].bars[1].role, 1);
    // Water has no bars but still takes one lane, so the total is 1 + 1 + 1.
    EXPECT_EQ(layout.GetTotalLaneCount(), 3);
    // Two segments of 110 each, 700-810 and 2000-2110; the stretch between them takes no width.
    EXPECT_FLOAT_EQ(layout.GetTotalWidth(), 220.0f);
}

TEST(RegionMapLayout, PlacementPutsBarsOnTheirLanesWithHitRectangles)
{
    // The two regions starting at 2000 overlap, so the narrow one goes to the second lane, just as
    // 750-900 does beside 700-800.
    CRegionMapLayout layout = LayoutOf({{700, 800}, {750, 900}, {2000, 2100}, {2000, 2002}});
    // Here c is the character width and h the line height. They give an axis start of 4 + 60 = 64
    // and a chart width of 1000 - 4 - 60 - 8 = 928 pixels.
    const int c = 8, h = 16, nameWidth = 60, width = 1000, top = 16;
    layout.Place(c, h, nameWidth, width, top);
    const int x0 = c / 2 + nameWidth, chart = width - c / 2 - nameWidth - c;
    EXPECT_EQ(layout.GetAxisX(), x0);
    EXPECT_EQ(layout.GetChartWidth(), chart);
    // The segments 700-910 and 2000-2110 are 210 and 110 wide, together 320, so the scale is 928 /
    // 320 = 2.9 pixels per cm-1.
    EXPECT_DOUBLE_EQ(layout.GetScale(), chart / 320.0);

    struct Expected {
        int x1, x2, y;
        bool letter;
    };
    const double scale = chart / 320.0;
    // The segment offset and the distance within the segment are rounded separately; rounding
    // their sum could differ by a pixel. For 2002 this gives 64 + 609 + 6 = 679, where 6 is 5.8
    // rounded. That bar is 6 pixels wide, less than the 8 of a character.
    const auto x = [&](double offset, double v, double start) {
        return x0 + static_cast<int>(offset * chart + 0.5) + static_cast<int>((v - start) * scale + 0.5);
    };
    const double second = 210.0 / 320.0;
    const Expected expected[] = {
        {x(0, 700, 700), x(0, 800, 700), top + h / 2, true},
        {x(0, 750, 700), x(0, 900, 700), top + h + h / 2, true},
        {x(second, 2000, 2000), x(second, 2100, 2000), top + h / 2, true},
        // 2 cm-1 is narrower than a character: no letter.
        {x(second, 2000, 2000), x(second, 2002, 2000), top + h + h / 2, false},
    };
    const auto& bars = layout.GetRows()[0].bars;
    ASSERT_EQ(bars.size(), 4u);
    for (std::size_t b = 0; b < bars.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(bars[b].x1, expected[b].x1);
        EXPECT_EQ(bars[b].x2, expected[b].x2);
        EXPECT_EQ(bars[b].y, expected[b].y);
        EXPECT_EQ(bars[b].showsLetter, expected[b].letter);
        // A bar can be hit a quarter of a line above and below its centre, here 4 pixels, which
        // leaves a gap between neighbouring lanes.
        EXPECT_EQ(bars[b].hitTop, bars[b].y - h / 4);
        EXPECT_EQ(bars[b].hitBottom, bars[b].y + h / 4);
    }
    // The axis lies below both lanes: 16 + 2 * 16 = 48.
    EXPECT_EQ(layout.GetAxisY(), top + 2 * h);

    int row = -1, bar = -1;
    // HitTest returns the row and bar through its last two arguments. The point is just inside the
    // right end; three pixels past that end is already a miss.
    ASSERT_TRUE(layout.HitTest(bars[1].x2 - 1, bars[1].y + 1, row, bar));
    EXPECT_EQ(bar, 1);
    EXPECT_FALSE(layout.HitTest(bars[1].x2 + 3, bars[1].y, row, bar));

    // Labels: each segment's start on the first line, the previous end and the last end on
    // the second, separators except at the first segment.
    const auto& labels = layout.GetLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].value, 700);
    EXPECT_FALSE(labels[0].separator);
    EXPECT_EQ(labels[1].value, 2000);
    EXPECT_TRUE(labels[1].separator);
    // The first segment's end, 910, is labelled on the second line, because the next start, 2000,
    // sits at the same place on the axis.
    EXPECT_EQ(labels[2].value, 910);
    EXPECT_EQ(labels[2].line, 1);
    EXPECT_EQ(labels[3].value, 2110);
    EXPECT_EQ(labels[3].x, x0 + chart);
}

TEST(RegionMapLayout, TheTipNamesChemicalTypeAndEnds)
{
    CMolRegionRgnDesc bar;
    // Numbers are shown with six significant digits and no trailing zeros, so 2050.123456 becomes
    // 2050.12 and 2180.0 becomes 2180.
    bar.start = 2050.123456f;
    bar.end = 2180.0f;
    bar.role = kRoleInterferent;
    const CRegionMapTip tip = MakeRegionMapTip("Carbon monoxide", bar);
    // Labels and values are separate texts that are matched line by line, so both must keep the
    // same number and order of lines.
    EXPECT_EQ(tip.labels, "Chemical: \nType:\nStarting Wavenumber: \nEnding Wavenumber:");
    EXPECT_EQ(tip.values, "Carbon monoxide\nInterferant\n2050.12\n2180");
    bar.role = kRoleAnalyte;
    // The first 21 characters are the 7 of the name, the line break and the 13 of the type, which
    // leaves the wavenumbers out of this check.
    EXPECT_EQ(MakeRegionMapTip("Methane", bar).values.substr(0, 21), "Methane\nConcentration");
}

} // namespace
