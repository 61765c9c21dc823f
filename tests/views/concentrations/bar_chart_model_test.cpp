// The chart's entries, scale rule, percent axis and signed bottom.
#include "views/concentrations/bar_chart_model.h"

#include <gtest/gtest.h>

TEST(BarChartModel, ScaleRule)
{
    struct Case {
        int m;
        double x;
        bool signedValues;
        int expected;
    } cases[] = {
        {10, 100.0, false, 200},  // n = 130, k = 26 raised to 40
        {10, 8.0, false, 10},     // r = 0.8 keeps the top
        {10, 4.0, false, 10},     // n = 5 raised to 10
        {10, 0.0, false, 10},
        {200, 1500.0, false, 2000}, // n = 1950, k = 390 raised to 400
        {10, 20000.0, false, 30000}, // n = 26000, k = 5200 raised to 6000
        {10, 12.0, false, 20},    // n = 16, k = 4 (even)
        {10, 7.5, true, 10},      // signed: 0.7 < 0.75 < 0.85 keeps
        {10, 6.0, true, 10},      // signed: n = 7 raised to 10
        {10, 7696.0, false, 20000}, // n = 10005, k = 2001 raised to 4000: the data at 0.38 of it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyScaleRule(c.m, c.x, 5, c.signedValues), c.expected) << c.x;
        // Applied again to the same data the top stays: a frame painted in parts draws one axis.
        EXPECT_EQ(ApplyScaleRule(c.expected, c.x, 5, c.signedValues), c.expected) << c.x << " again";
    }
}

TEST(BarChartModel, PercentOfTriggerAndItsAxis)
{
    EXPECT_EQ(PercentOfTrigger(60.0, 50.0), 120.0);
    EXPECT_EQ(PercentOfTrigger(10.0, 30.0), 33.0);
    EXPECT_EQ(PercentOfTrigger(5.0, 0.0), 100.0); // trigger 0 with a positive value
    EXPECT_EQ(PercentOfTrigger(0.0, 0.0), 0.0);
    EXPECT_EQ(PercentAxisTop(151.0), 175);
    EXPECT_EQ(PercentAxisTop(120.0), 150);
    EXPECT_EQ(PercentAxisTop(150.0), 150);
    EXPECT_EQ(PercentAxisTop(176.0), 200);
}

TEST(BarChartModel, EntriesTakeStatusClassesAndNoData)
{
    CBarInput base{"Ammonia", false, 20.0, 1.0, 2.0, 10.0, 50.0, false, false};
    EXPECT_EQ(MakeBarEntry(base, false).status, kBarAboveWarning);
    CBarInput exact = base;
    exact.concentration = 10.0; // exactly at the warning level
    EXPECT_EQ(MakeBarEntry(exact, false).status, kBarAboveWarning);
    exact.concentration = 50.0;
    EXPECT_EQ(MakeBarEntry(exact, false).status, kBarAboveTrigger);
    exact.concentration = 5.0;
    EXPECT_EQ(MakeBarEntry(exact, false).status, kBarBelowWarning);
    CBarInput below = base;
    below.belowDetectionLimit = true;
    const CBarEntry nd = MakeBarEntry(below, false);
    EXPECT_TRUE(nd.notDetected);
    EXPECT_FALSE(nd.noData);
    EXPECT_EQ(nd.detectionLimit, 2.0);

    // Hidden low confidence, an invalid result, or a missing result or definition: no data.
    for (const CBarEntry& e : {MakeBarEntry(base, true), MakeBarEntry({"X", false, 5, 1, 1, 1, 1, true, false}, false),
                               MakeBarEntry({"Missing", true}, false)}) {
        EXPECT_TRUE(e.noData) << e.name;
        EXPECT_EQ(e.status, kBarNotDetected);
        EXPECT_EQ(e.value, 0.0);
    }
}

TEST(BarChartModel, SignedBottomIsTheSameOnEveryDrawing)
{
    int carried = 0;
    std::vector<int> bottoms;
    for (int i = 0; i < 4; ++i) {
        carried = SignedAxisBottom(carried, -37.0);
        bottoms.push_back(carried);
    }
    for (int b : bottoms) EXPECT_EQ(b, bottoms.front());
    EXPECT_LE(bottoms.front(), -37);
    EXPECT_EQ(SignedAxisBottom(-50, 3.0), 0);
}
