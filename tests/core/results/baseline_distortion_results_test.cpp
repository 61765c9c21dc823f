// The baseline distortion block every frame's results carry: its settings, an empty list and
// the verdict whether it stays within its limits, kept in memory only.

#include "core/results/result_hdr.h"
#include "core/results/results.h"

#include <gtest/gtest.h>

namespace {

// Nothing is set before the checks, so they show what construction alone gives. The verdict starts
// out true with an empty list.
TEST(BaselineDistortionResults, EveryResultsObjectStartsWithTheTestSettingsAndNoEntry)
{
    CResultHdr header;
    CResults results(&header, 0, 0, 0);
    const CBaselineDistortionResults& block = results.GetBaselineDistortionResults();
    EXPECT_TRUE(block.IsWithinLimits());
    EXPECT_TRUE(block.GetEntries().empty());
    const auto& regions = block.GetParameters().GetRegions();
    const float bounds[][2] = {{700, 900}, {900, 1200}, {2400, 2800}, {2800, 3200}};
    // An ASSERT, because the loop indexes bounds by k and a fifth region would read past its four
    // rows.
    ASSERT_EQ(regions.size(), 4u);
    for (size_t k = 0; k < regions.size(); ++k) {
        EXPECT_EQ(regions[k].GetStart(), bounds[k][0]);
        EXPECT_EQ(regions[k].GetEnd(), bounds[k][1]);
    }
    const auto& widths = block.GetParameters().GetFrequencyWidths();
    const CBaselineDistortionFrequencyWidth expected[] = {{20, 200}, {40, 400}, {100, 600}, {200, 1000}, {600, 2000}};
    // Guards the loop below in the same way: expected has five entries.
    ASSERT_EQ(widths.size(), 5u);
    for (size_t k = 0; k < widths.size(); ++k) {
        EXPECT_EQ(widths[k].points, expected[k].points);
        EXPECT_EQ(widths[k].width, expected[k].width);
    }
}

TEST(BaselineDistortionResults, TheBlockNeverChangesTheRecord)
{
    CResultHdr header;
    CResults results(&header, 2, 0, 0);
    // Taken before the entry is added and the verdict is turned to false, so the comparison shows
    // that neither of them adds to the record size.
    const int size = results.GetRecordSize();
    results.GetBaselineDistortionResults().AddEntry({1});
    results.GetBaselineDistortionResults().SetWithinLimits(false);
    EXPECT_EQ(results.GetRecordSize(), size);
}

} // namespace
