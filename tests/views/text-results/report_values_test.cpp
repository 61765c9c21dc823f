// The value rules of the text results report.
#include "views/text-results/report_values.h"

#include "core/results/cls_result_record.h"
#include "core/results/results.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

// Holds the report's value functions to exact strings and numbers: formatted values, exceed
// levels, region labels, gas percentages, weight file wavenumbers and page positions. Each test
// builds its own input and calls the functions directly, without a view, so the tests share no
// state and may run in any order. The digit rule is checked twice, first through the finished text
// and then by calling DigitsForUncertainty itself. The weight file test works on files it writes
// into a sandbox.
TEST(ReportValues, ValueTextFollowsDetectionStyleAndUncertainty)
{
    struct Case {
        double a, c, m;
        int style;
        const char* expected;
    } cases[] = {
        {0.0345, 12.3, 1.0, 0, "12.300"},   // d = -4, n = 5 significant digits
        {0.0345, 12.3, 1.0, 1, "12.3"},     // TO-16: %.3g
        {0.1, 0.5, 1.0, 0, "<1.0"},         // below the limit
        {0.1, 0.5, 1.0, 1, "ND"},           // below the limit in TO-16
        {0.0, 5.0, 1.0, 0, "<1.0"},         // no uncertainty counts as below detection
        {0.1, -1.0, 0.5, 0, "<500e-3"},     // a negative concentration too
        {0.1, 0.0, 0.0, 1, "ND"},
        {5.0, 12.0, 1.0, 0, "12.0"},        // d = -2, n = 3
        {100.0, 1.5, 1.0, 0, "1.5"},        // at least 2 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReportValue(c.a, c.c, c.m, c.style, "ND").toStdString(), c.expected)
            << c.a << " " << c.c << " " << c.m << " style " << c.style;
}

TEST(ReportValues, ALogarithmOfZeroTakesEachTablesOwnBranch)
{
    // Uncertainty 1 (log 0) and concentration 10: the value text counts it as not positive
    // (d = -3, n = 4), the CLS detail as positive (d = -2, n = 3).
    EXPECT_EQ(DigitsForUncertainty(1.0, 10.0, false), 4);
    // Only the flag differs from the call above, so it alone selects the branch. In both cases the
    // digit count is 1 - d: d = -3 gives 4 and d = -2 gives 3.
    EXPECT_EQ(DigitsForUncertainty(1.0, 10.0, true), 3);
    EXPECT_EQ(DigitsForUncertainty(0.0345, 12.3, false), 5);
    // The count never drops below two here, which is why the value text above prints 1.5 and not 2
    // for an uncertainty of 100.
    EXPECT_EQ(DigitsForUncertainty(100.0, 1.0, false), 2);
}

TEST(ReportValues, ExceedLevelByFlagsAndThresholds)
{
    // Either flag wins over the concentration: 100 is above both thresholds and still gives "N/A".
    // Both thresholds are inclusive, so exactly 10 is a warning and exactly 50 a trigger, while
    // 9.99 is neither.
    struct Case {
        bool below, hidden;
        double c;
        const char* expected;
    } cases[] = {
        {true, false, 100.0, "N/A"}, {false, true, 100.0, "N/A"}, {false, false, 50.0, "Trigger"},
        {false, false, 20.0, "Warning"}, {false, false, 10.0, "Warning"}, {false, false, 9.99, "None"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceedLevelText(c.below, c.hidden, c.c, 10.0, 50.0).toStdString(), c.expected) << c.c;
}

TEST(ReportValues, DetailRegionsAreNumberedByListedRegions)
{
    CResults results(nullptr, 1, 1, 3);
    // The middle region's role 5 keeps it out of the list. The label counts places in the list, so
    // the region with index 2 reads "region 2", where its own index plus one would give 3.
    const int roles[3] = {1, 5, 1};
    for (int r = 0; r < 3; ++r) results.GetClsRegionResults()[0][r] = CClsResultRecord(1, 1, 0, 0, roles[r], 0, 0);
    CClsAlgorithmParameters parameters;
    for (int r = 0; r < 3; ++r) parameters.SetRegionParameters(r, CClsRegionAlgorithmParameters(1000 + r, 1100 + r));
    const auto listed = ListClsRegions(results, 0, parameters);
    // The size is asserted because the lines below index into the list.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].region, 0);
    EXPECT_EQ(listed[1].region, 2);
    EXPECT_EQ(ClsRegionLabel(listed[0]).toStdString(), "  region 1 (c)");
    EXPECT_EQ(ClsRegionLabel(listed[1]).toStdString(), "  region 2 (c)");

    // An interferent is "(i)"; a region the parameters do not hold is left out.
    results.GetClsRegionResults()[0][1] = CClsResultRecord(1, 1, 0, 0, 0, 0, 0);
    // These parameters hold regions 0 and 1 only. Region 2 still has role 1 but drops out, while
    // region 1 now has role 0 and is listed, so the size is two again for a different reason.
    CClsAlgorithmParameters two;
    two.SetRegionParameters(0, CClsRegionAlgorithmParameters(1000, 1100));
    two.SetRegionParameters(1, CClsRegionAlgorithmParameters(1200, 1300));
    const auto fewer = ListClsRegions(results, 0, two);
    ASSERT_EQ(fewer.size(), 2u);
    EXPECT_EQ(ClsRegionLabel(fewer[1]).toStdString(), "  region 2 (i)");
    // Index 4 lies beyond the single entry the results were built with and must give an empty
    // list.
    EXPECT_TRUE(ListClsRegions(results, 4, two).empty());
}

TEST(ReportValues, CalibrationGasPercentIsMeasuredOverReference)
{
    // 40 / 50 gives 80 percent, and values over 100 are not capped. A zero reference gives 0
    // instead of a division by zero, and a set flag gives 0 even for usable numbers.
    EXPECT_EQ(PercentOfReference(40.0, 50.0, false), 80);
    EXPECT_EQ(PercentOfReference(60.0, 50.0, false), 120);
    EXPECT_EQ(PercentOfReference(40.0, 0.0, false), 0);
    EXPECT_EQ(PercentOfReference(40.0, 50.0, true), 0);
    EXPECT_EQ(PercentOfReference(0.0, 50.0, false), 0);
}

TEST(ReportValues, WeightFileWavenumbersOrNothing)
{
    CTestSandbox box;
    // The two floats fill bytes 58 to 65, so the 75-byte file still contains both; it is turned
    // down for its length alone. They are copied bytewise because offset 58 is not aligned for a
    // float.
    std::string block(76, '\0');
    const float start = 950.5f, end = 1210.25f;
    std::memcpy(&block[58], &start, 4);
    std::memcpy(&block[62], &end, 4);
    ASSERT_TRUE(WriteTextFile(box.Path("good.pnn"), block));
    ASSERT_TRUE(WriteTextFile(box.Path("short.pnn"), block.substr(0, 75)));
    const auto good = ReadWeightFileWavenumbers(box.Path("good.pnn"));
    ASSERT_TRUE(good.has_value());
    EXPECT_FLOAT_EQ(good->first, start);
    EXPECT_FLOAT_EQ(good->second, end);
    EXPECT_FALSE(ReadWeightFileWavenumbers(box.Path("short.pnn")).has_value());
    EXPECT_FALSE(ReadWeightFileWavenumbers(box.Path("missing.pnn")).has_value());
}

TEST(ReportValues, ASectionThatWouldCrossThePageStartsOnTheNext)
{
    // 950 + 100 would pass the boundary at 1000, so the section moves to 1000 + 20. The last case
    // does the same at 2000, which shows that boundaries repeat at each multiple of the page
    // height.
    EXPECT_EQ(MoveSectionToNextPage(950, 100, 1000, 20), 1020);
    EXPECT_EQ(MoveSectionToNextPage(800, 100, 1000, 20), 800);
    EXPECT_EQ(MoveSectionToNextPage(900, 100, 1000, 20), 900); // ends exactly at the boundary
    EXPECT_EQ(MoveSectionToNextPage(1950, 100, 1000, 20), 2020);
}
