/*
 * Checks how recent concentration levels become an alarm state, first on a single track and then
 * on a tracker fed with whole result frames. The frame tests share a fixture that sets up three
 * chemicals and sends each frame through one reused record. Windows carry over from call to call,
 * so the order of the frames within a test decides the expected values.
 */
#include "analysis/alarms/mol_track.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/statistics/results_statistics_results.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Requires m of the last n levels, with the warning threshold at 10 and the trigger threshold at
// 20.
CMolSingleTrack Track(int m, int n)
{
    CMolSingleTrack track;
    track.SetWindowSize(n);
    track.SetRequiredCount(m);
    track.warningThreshold = 10.0f;
    track.triggerThreshold = 20.0f;
    track.tracked = true;
    return track;
}

// Returns the state after each level, not just the last, so a case also shows when an alarm begins
// and ends. The track is taken by value, so the caller's own does not advance.
std::vector<int> States(CMolSingleTrack track, const std::vector<int>& levels)
{
    std::vector<int> states;
    for (int level : levels) states.push_back(track.AddLevel(level));
    return states;
}

struct CAlarmFixture {
    CAlarmFixture()
    {
        // Comes before the header and record are made; one test later fetches the statistics block
        // from that record.
        RegisterResultsStatisticsResults();
        header = std::make_unique<CResultHdr>();
        // M of N: benzene 2 of 3, toluene 1 of 1, water not an analyte.
        definitions.Add("Benzene", CChemicalDefinition("Benzene", "71-43-2", 78.1f, 10.0f, 20.0f, 2, 3, true, 0.0f));
        definitions.Add("Toluene", CChemicalDefinition("Toluene", "108-88-3", 92.1f, 5.0f, 50.0f, 1, 1, true, 0.0f));
        definitions.Add("Water", CChemicalDefinition("Water", "7732-18-5", 18.0f, 0.0f, 0.0f, 1, 1, false, 0.0f));
        track.Setup(definitions);
        record = std::make_unique<CResults>(header.get(), 3, 0, 0);
    }
    // One frame: concentrations of benzene, toluene and water; flags of benzene's result.
    int Frame(double benzene, double toluene, int16_t benzeneBelowLimit = 0, int16_t benzeneInvalid = 0)
    {
        const char* names[3] = {"Benzene", "Toluene", "Water"};
        // Water is far above any threshold in each frame. It is not an analyte, so a frame level
        // of 0 also shows that untracked chemicals are left out.
        const double values[3] = {benzene, toluene, 1e5};
        for (int i = 0; i < 3; ++i) {
            CArbitratedResult& r = record->GetArbitratedResults()[static_cast<size_t>(i)];
            r.SetName(names[i]);
            r.concentration = values[i];
            r.belowDetectionLimit = i == 0 ? benzeneBelowLimit : 0;
            r.invalid = i == 0 ? benzeneInvalid : 0;
        }
        // Marked valid again each time, since a test may have cleared it and an invalid frame gets
        // level 0.
        record->SetValid(1);
        track.UpdateAlarmLevel(record.get());
        return record->GetAlarmLevel();
    }
    CTestSandbox box;
    // Declared before the record built on it, so the record is destroyed first.
    std::unique_ptr<CResultHdr> header;
    CChemicalDefinitions definitions;
    CMolTrack track;
    std::unique_ptr<CResults> record;
};

} // namespace

TEST(MolSingleTrack, LevelsOfAConcentration)
{
    // Both thresholds are inclusive: 10.0 already warns and 20.0 already triggers. State 2 cannot
    // occur here, as it needs a warning and a trigger in one window.
    const struct {
        double concentration;
        int state;  // with M = N = 1
    } cases[] = {{9.99, 0}, {10.0, 1}, {19.99, 1}, {20.0, 3}, {500.0, 3}, {-3.0, 0}};
    for (const auto& c : cases) {
        CMolSingleTrack track = Track(1, 1);
        EXPECT_EQ(track.AddValue(c.concentration), c.state) << c.concentration;
    }
}

TEST(MolSingleTrack, MOfNClassification)
{
    // Levels are 0 quiet, 1 warning, 2 trigger. State 3 needs M triggers in the window; failing
    // that, M levels of at least 1 give state 2 if a trigger is among them and 1 if not. With 3 of
    // 3, the levels 1, 2, 1 end in state 2.
    const struct {
        const char* what;
        int m, n;
        std::vector<int> levels, states;
    } cases[] = {
        {"single trigger frame then a quiet one", 1, 1, {2, 0}, {3, 0}},
        {"two of three, trigger twice", 2, 3, {2, 0, 2, 0}, {0, 0, 3, 0}},
        {"warning then trigger", 2, 3, {1, 2}, {0, 2}},
        {"three warnings", 3, 3, {1, 1, 1}, {0, 0, 1}},
        {"two warnings and a trigger", 3, 3, {1, 2, 1}, {0, 0, 2}},
        {"ring keeps the last N", 2, 2, {2, 2, 0, 0, 1, 1}, {0, 3, 0, 0, 0, 1}},
        // M = 0 would count an empty ring as an alarm on every frame.
        {"M of 0 taken as 1", 0, 3, {0, 0, 1}, {0, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(States(Track(c.m, c.n), c.levels), c.states) << c.what;

    // A window of zero or negative size holds nothing, so even a trigger level with M = 1 gives
    // state 0.
    CMolSingleTrack none = Track(1, 0);
    EXPECT_EQ(none.AddLevel(2), 0);
    EXPECT_TRUE(none.GetRing().empty());
    CMolSingleTrack negative = Track(1, -4);
    EXPECT_EQ(negative.AddLevel(2), 0);
    EXPECT_EQ(negative.GetFilled(), 0);
}

TEST(MolTrack, SetupFollowsTheDefinitions)
{
    CAlarmFixture f;
    ASSERT_EQ(f.track.GetTrackCount(), 3);
    const CMolSingleTrack& benzene = *f.track.GetTrack(0);
    EXPECT_EQ(benzene.name, "Benzene");
    EXPECT_EQ(benzene.GetWindowSize(), 3);
    EXPECT_EQ(benzene.GetRequiredCount(), 2);
    EXPECT_EQ(benzene.warningThreshold, 10.0f);
    EXPECT_EQ(benzene.triggerThreshold, 20.0f);
    EXPECT_TRUE(benzene.tracked);
    // Water still gets a track, marked as not tracked, so track numbers match the order of the
    // definitions.
    EXPECT_FALSE(f.track.GetTrack(2)->tracked);
    // Without definitions nothing changes.
    f.track.Setup(CChemicalDefinitions());
    EXPECT_EQ(f.track.GetTrackCount(), 3);
}

TEST(MolTrack, FrameLevelIsTheHighestState)
{
    // Toluene's window of one follows the current frame alone, while benzene's remembers three, so
    // a quiet frame can still report benzene.
    CAlarmFixture f;
    EXPECT_EQ(f.Frame(25.0, 6.0), 1);   // benzene 0 (one trigger of two needed), toluene 1
    EXPECT_EQ(f.Frame(25.0, 0.0), 3);   // benzene 3
    EXPECT_EQ(f.Frame(0.0, 60.0), 3);   // benzene 3 still (2 of 3), toluene 3
    EXPECT_EQ(f.Frame(0.0, 0.0), 0);    // benzene: one trigger left in its window
}

// A ramp across the thresholds: benzene (2 of 3; warning 10, trigger 20) alone.
TEST(MolTrack, RampAcrossTheThresholds)
{
    CAlarmFixture f;
    const double ramp[] = {0, 5, 10, 15, 20, 25, 30, 15, 5, 0, 0};
    // At 20 the window holds levels 1, 1, 2: three alarms but one trigger, so 2. At the falling 15
    // it holds 2, 2, 1 and stays 3; at 5 it holds 2, 1, 0 and drops to 2.
    const int expected[] = {0, 0, 0, 1, 2, 3, 3, 3, 2, 0, 0};
    for (size_t k = 0; k < std::size(ramp); ++k) EXPECT_EQ(f.Frame(ramp[k], 0.0), expected[k]) << k;
}

TEST(MolTrack, FlaggedOrMissingResultsDoNotAdvanceTheRing)
{
    CAlarmFixture f;
    EXPECT_EQ(f.Frame(25.0, 0.0), 0);
    // Below the detection limit or without a valid result: contributes 0, ring unchanged.
    EXPECT_EQ(f.Frame(25.0, 0.0, 1, 0), 0);
    EXPECT_EQ(f.Frame(25.0, 0.0, 0, 1), 0);
    EXPECT_EQ(f.track.GetTrack(0)->GetFilled(), 1);
    // The second trigger completes 2 of 3 only because the flagged frames added nothing. Had they
    // entered as zeros, the window would be 0, 0, 2 and the state 0.
    EXPECT_EQ(f.Frame(25.0, 0.0), 3);

    // Results are matched to tracks by name, so benzene now finds none. The tracker is called
    // directly because Frame would restore the name.
    f.record->GetArbitratedResults()[0].SetName("Benzene (renamed)");
    f.track.UpdateAlarmLevel(f.record.get());
    EXPECT_EQ(f.record->GetAlarmLevel(), 0);
    EXPECT_EQ(f.track.GetTrack(0)->GetFilled(), 2);
}

// The document reuses one results object from frame to frame: a frame the tracker skips must not
// keep the level of the frame before it.
TEST(MolTrack, SkippedFramesGetLevelZeroAndLeaveTheRings)
{
    CAlarmFixture f;
    EXPECT_EQ(f.Frame(25.0, 60.0), 3);
    auto* statistics = f.record->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
    ASSERT_NE(statistics, nullptr);
    statistics->output.anomaly = true;
    f.record->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
    // The same concentrations gave 3 a moment ago; the anomaly alone makes the level 0. Benzene's
    // count staying at 1 shows that the frame was not entered.
    EXPECT_EQ(f.Frame(25.0, 60.0), 0);
    EXPECT_EQ(f.track.GetTrack(0)->GetFilled(), 1);
    EXPECT_EQ(f.track.GetTrack(1)->GetFilled(), 1);
    // Cleared so that only the invalid mark can explain the next 0.
    statistics->output.anomaly = false;

    // A leftover level is planted by hand, so the 0 below must have been written by the tracker.
    f.record->SetAlarmLevel(3);
    f.record->SetValid(0);
    f.track.UpdateAlarmLevel(f.record.get());
    EXPECT_EQ(f.record->GetAlarmLevel(), 0);
    EXPECT_EQ(f.track.GetTrack(0)->GetFilled(), 1);

    // A tracker that was never set up has no tracks, yet it must still reset a valid record's
    // level.
    CMolTrack empty;
    f.record->SetValid(1);
    f.record->SetAlarmLevel(3);
    empty.UpdateAlarmLevel(f.record.get());
    EXPECT_EQ(f.record->GetAlarmLevel(), 0);
    // Nothing to compare: a null record just has to be accepted without a crash.
    empty.UpdateAlarmLevel(nullptr);
}
