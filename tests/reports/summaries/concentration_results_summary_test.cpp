/*
 * Checks how frames are sorted into wind sectors and condensed per chemical into counts, running
 * averages and a maximum. AddResults takes a record, a wind direction, a frame number and a flag
 * that lets low-confidence results count as detections. Sector entries exist only where frames
 * fell, so looking up an empty sector gives null.
 */
#include "summaries_fixture.h"

#include "reports/summaries/concentration_results_summary.h"

#include <cmath>

using ConcentrationResultsSummaryTest = SummariesFixture;

TEST_F(ConcentrationResultsSummaryTest, SectorsOfDirections)
{
    CConcentrationResultsSummary summary;
    // The cases fit (direction + 11.25) / 22.5 cut toward zero, with 16 wrapping to 0: 348.7 gives
    // 15.99, so 15, while 348.75 gives 16, so 0. Cutting toward zero also keeps -33.7 in sector 0,
    // since -22.45 / 22.5 is above -1. Values that are not finite have no sector.
    const struct {
        float direction;
        int sector;
    } cases[] = {{0, 0},      {11.24f, 0}, {11.25f, 1}, {33.75f, 2}, {348.75f, 0}, {348.7f, 15},
                 {360, 0},    {371, 0},    {-20, 0},    {-33.7f, 0}, {-33.75f, -1}, {-50, -1},
                 {NAN, -1},   {INFINITY, -1}};
    for (const auto& c : cases) EXPECT_EQ(summary.GetSectorOf(c.direction), c.sector) << c.direction;
}

TEST_F(ConcentrationResultsSummaryTest, DetectionsAveragesAndTheMaximum)
{
    MakeRecord({"Benzene"});
    CConcentrationResultsSummary summary;
    EXPECT_TRUE(summary.AddResults(&Frame(1000, {{1, 2}}), 67.5f, 7, true));
    EXPECT_TRUE(summary.AddResults(&Frame(2000, {{5, 4}}), 67.5f, 8, true));
    EXPECT_TRUE(summary.AddResults(&Frame(3000, {{5, 1}}), 90.0f, 9, true)); // same maximum later: kept earlier
    const CChemicalConcentrationResultsSummary* benzene = summary.LookupChemical("Benzene");
    ASSERT_NE(benzene, nullptr);
    const CWindSectorConcentrationResultsSummary* ene = benzene->GetSector(3);
    ASSERT_NE(ene, nullptr);
    EXPECT_EQ(ene->frames, 2);
    EXPECT_EQ(ene->detections, 1);
    // Only detections enter this average: the first frame's 1 is below its limit of 2, so the
    // result is 5 and not 3. The detection limit is averaged over both frames, (2 + 4) / 2.
    EXPECT_DOUBLE_EQ(ene->averageConcentration, 5);
    EXPECT_DOUBLE_EQ(ene->averageDetectionLimit, 3);
    EXPECT_DOUBLE_EQ(benzene->maximumConcentration, 5);
    // The third frame reaches 5 again in sector 4, but only a larger value moves the maximum.
    EXPECT_EQ(benzene->maximumSector, 3);
    EXPECT_EQ(benzene->maximumTime, 2000);
    EXPECT_EQ(benzene->GetSector(2), nullptr);
    EXPECT_EQ(summary.firstFrame, 7);
    EXPECT_EQ(summary.lastFrame, 9);
    EXPECT_EQ(summary.firstTime, 1000);
    EXPECT_EQ(summary.lastTime, 3000);
}

TEST_F(ConcentrationResultsSummaryTest, WhatCountsForDetections)
{
    MakeRecord({"Benzene"});
    CConcentrationResultsSummary confident;
    confident.AddResults(&Frame(1000, {{3, 3}}), 0, 1, false);           // equal to its limit: no detection
    confident.AddResults(&Frame(1100, {{9, 1}}, true), 0, 2, false);     // low confidence: frame counted only
    confident.AddResults(&Frame(1200, {{9, 1, 1}}), 0, 3, false);        // invalid: frame counted only
    confident.AddResults(&Frame(1300, {{NAN, 1}}), 0, 4, false);         // NaN is never a detection
    const CWindSectorConcentrationResultsSummary* north = confident.LookupChemical("Benzene")->GetSector(0);
    EXPECT_EQ(north->frames, 4);
    EXPECT_EQ(north->detections, 0);
    // The running mean weighs by the sector's frame count: (3 x 3 + 1) / 4.
    EXPECT_DOUBLE_EQ(north->averageDetectionLimit, 2.5);

    CConcentrationResultsSummary all;
    all.AddResults(&Frame(1100, {{9, 1}}, true), 0, 2, true);
    EXPECT_EQ(all.LookupChemical("Benzene")->GetSector(0)->detections, 1);
}

TEST_F(ConcentrationResultsSummaryTest, RecordsThatAddNothing)
{
    MakeRecord({"Benzene"});
    CConcentrationResultsSummary summary;
    // Taken before any call, because the test asks that the starting time be left alone, whatever
    // its value is.
    const int64_t created = summary.firstTime;
    record->SetValid(0);
    EXPECT_FALSE(summary.AddResults(record.get(), 0, 5, true));
    EXPECT_FALSE(summary.AddResults(nullptr, 0, 5, true));
    // -40 degrees gives no sector, so the frame is refused.
    EXPECT_FALSE(summary.AddResults(&Frame(1000, {{1, 1}}), -40, 5, true));
    EXPECT_FALSE(summary.HasResults());
    EXPECT_EQ(summary.firstFrame, 0);
    EXPECT_EQ(summary.firstTime, created);
}

TEST_F(ConcentrationResultsSummaryTest, ChemicalEntriesCopyDeeply)
{
    CChemicalConcentrationResultsSummary a;
    a.SetSector(5, CWindSectorConcentrationResultsSummary{3, 4, 1.5, 0.5});
    CChemicalConcentrationResultsSummary b = a;
    // Changing the copy's sector must not show in the original, which means each entry owns its
    // sectors.
    b.GetSector(5)->detections = 9;
    EXPECT_EQ(a.GetSector(5)->detections, 3);
    EXPECT_EQ(b.GetSector(4), nullptr);
    // Self-assignment must not release the sectors before copying them; the 9 set above has to
    // survive.
    b = b;
    EXPECT_EQ(b.GetSector(5)->detections, 9);
    a.RemoveAllSectors();
    EXPECT_EQ(a.GetSector(5), nullptr);
}
