/*
 * Tests the per-frame concentration history and the functions that feed records into it and into
 * the wind-sector summary. The history keeps time and validity once per frame and an entry per
 * chemical and frame, in a ring of slots that a capacity can limit to the latest frames. The
 * feeding functions take the record's chemicals, look up their mass and detection limit in the
 * header and pass the values on. Their return value tells whether processing may go on, not
 * whether the frame was added.
 */
#include "summaries_fixture.h"

#include "reports/summaries/concentration_feeding.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"
#include "tests/support/shown_report.h"

#include <cmath>

TEST(ConcentrationHistoryTest, FramesAndEntries)
{
    CConcentrationHistory h;
    EXPECT_EQ(h.GetFirstChemicalPosition(), 0);
    h.AddFrameResult("CO", 10, 1000, 1, 28, 0.1f, {1, 0.1, 0.2, 0});
    h.AddFrameResult("CO", 10, 1001, 0, 28, 0.1f, {2, 0.1, 0.2, 0}); // the same frame again overwrites
    h.AddFrameResult("NO", 10, 1002, 1, 30, 0.1f, {3, 0.1, 0.2, 0}); // a second chemical
    h.AddFrameResult("CO", 13, 1300, 1, 28.5f, 0.1f, {4, 0.1, 0.2, 0});
    EXPECT_FLOAT_EQ(h.GetChemicalFrameInformation("CO", 10)->concentration, 2);
    EXPECT_FLOAT_EQ(h.GetChemicalFrameInformation("NO", 10)->concentration, 3);
    // Time and validity are shared by all chemicals of a frame, so the NO entry, added last,
    // replaces the 1001 and 0 that CO had stored.
    EXPECT_EQ(h.GetFrameData(10)->time, 1002);
    EXPECT_EQ(h.GetFrameData(10)->valid, 1);
    EXPECT_EQ(h.GetFrameData(11), nullptr); // skipped
    EXPECT_EQ(h.GetFrameData(9), nullptr);  // before the first
    EXPECT_EQ(h.GetChemicalFrameInformation("NO", 13), nullptr);
    // The mass is kept per chemical, not per frame, and the latest one given wins. An unknown
    // chemical gives 0.
    EXPECT_FLOAT_EQ(h.GetMolecularMass("CO"), 28.5f);
    EXPECT_EQ(h.GetMolecularMass("SO2"), 0);

    // The position is a cursor that GetNextChemical moves on: 2 after the first of two chemicals,
    // 0 once there are no more. An empty history starts at 0, so a loop that runs while the
    // position is not 0 handles it too.
    int position = h.GetFirstChemicalPosition();
    std::string name;
    CConcentrationHistoryChemicalHistory* chemical = nullptr;
    h.GetNextChemical(position, name, chemical);
    EXPECT_EQ(name, "CO");
    EXPECT_EQ(position, 2);
    h.GetNextChemical(position, name, chemical);
    EXPECT_EQ(name, "NO");
    EXPECT_EQ(position, 0);
}

TEST(ConcentrationHistoryTest, MinimumAndMaximum)
{
    CConcentrationHistory h;
    h.AddFrameResult("CO", 1, 100, 1, 28, 0, {5, 0, 1, 0});
    h.AddFrameResult("CO", 2, 200, 0, 28, 0, {-2, 0, 8, 0}); // invalid frame
    h.AddFrameResult("CO", 4, 400, 1, 28, 0, {9, 0, 1, 1});  // excluded
    h.AddFrameResult("CO", 5, 500, 1, 28, 0, {5, 0, 1, 0});  // ties keep the earlier frame
    float minimum = 0, maximum = 0;
    int minimumFrame = -1, maximumFrame = -1;
    // With true the invalid frame takes part with its own value, -2. The excluded 9 of frame 4
    // does not become the maximum.
    ASSERT_TRUE(h.FindMinMax("CO", 1, 5, true, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FLOAT_EQ(minimum, -2);
    EXPECT_EQ(minimumFrame, 2);
    EXPECT_FLOAT_EQ(maximum, 5);
    EXPECT_EQ(maximumFrame, 1);

    ASSERT_TRUE(h.FindMinMax("CO", 1, 5, false, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FLOAT_EQ(minimum, 0); // the invalid frame counts as 0
    EXPECT_EQ(minimumFrame, 2);

    // The maximum now considers detection limits as well: frame 2 offers 8 against its
    // concentration of -2. The minimum is still the lowest concentration.
    ASSERT_TRUE(h.FindMinMaxWithDetectionLimit("CO", 1, 5, true, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FLOAT_EQ(minimum, -2);
    EXPECT_FLOAT_EQ(maximum, 8);
    EXPECT_EQ(maximumFrame, 2);

    // A range holding nothing but an excluded entry still succeeds, with 0 for both values.
    ASSERT_TRUE(h.FindMinMax("CO", 4, 4, true, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FLOAT_EQ(minimum, 0);
    EXPECT_FLOAT_EQ(maximum, 0);
    EXPECT_EQ(minimumFrame, 4);

    // The search fails for an unknown chemical, for a range given backwards and for a range past
    // the last frame held.
    EXPECT_FALSE(h.FindMinMax("NO", 1, 5, true, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FALSE(h.FindMinMax("CO", 5, 1, true, minimum, minimumFrame, maximum, maximumFrame));
    EXPECT_FALSE(h.FindMinMax("CO", 6, 9, true, minimum, minimumFrame, maximum, maximumFrame));
}

using ConcentrationFeedingTest = SummariesFixture;

TEST_F(ConcentrationFeedingTest, LookupsOfTheHeaderDefinitions)
{
    MakeRecord({"Benzene"});
    EXPECT_NEAR(GetChemicalMolecularMass("Benzene", header.get()), 78.11, 1e-5);
    EXPECT_NEAR(GetChemicalDetectionLimit("Benzene", header.get()), 0.7, 1e-6);
    EXPECT_EQ(GetChemicalMolecularMass("Toluene", header.get()), 0);
    EXPECT_EQ(GetChemicalMolecularMass("Benzene", nullptr), 0);
    // The second argument leaves the header without a usable definition of the chemical, and both
    // lookups then fall back to 0, just as for an unknown name or a null header.
    MakeRecord({"Benzene"}, false);
    EXPECT_EQ(GetChemicalMolecularMass("Benzene", header.get()), 0);
    EXPECT_EQ(GetChemicalDetectionLimit("Benzene", header.get()), 0);
}

TEST_F(ConcentrationFeedingTest, SummaryWindFromTheSiteOrTheFrame)
{
    MakeRecord({"Benzene"});
    CConcentrationResultsSummary summary;
    EXPECT_EQ(AddFrameToConcentrationSummary(1, &Frame(100, {{5, 1}}, false, 1, 90), &summary, true), 1);
    // Sectors are 22.5 degrees wide, so 90 degrees falls in sector 4 and 180 in sector 8.
    EXPECT_NE(summary.LookupChemical("Benzene")->GetSector(4), nullptr);
    // A weather station without a valid reading: not added.
    EXPECT_EQ(AddFrameToConcentrationSummary(2, &Frame(200, {{5, 1}}, false, 0, 180), &summary, true), 1);
    EXPECT_EQ(summary.LookupChemical("Benzene")->GetSector(8), nullptr);
    // The call above returned 1 although it added nothing; the unchanged last frame shows that the
    // frame was skipped.
    EXPECT_EQ(summary.lastFrame, 1);

    // Hand-entered weather: the site's direction whatever the frame holds.
    header->GetProcessingSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    header->GetProcessingSourceParameters().Acquisition().Weather().SetWindDirection(180);
    EXPECT_EQ(AddFrameToConcentrationSummary(3, &Frame(300, {{5, 1}}, false, 1, 90), &summary, true), 1);
    // The frame says 90 but the site says 180: sector 8 gets its first frame and sector 4 stays at
    // one.
    EXPECT_EQ(summary.LookupChemical("Benzene")->GetSector(8)->frames, 1);
    EXPECT_EQ(summary.LookupChemical("Benzene")->GetSector(4)->frames, 1);

    record->SetValid(0);
    // An invalid record is skipped and still gives 1. Only a null record or a null summary gives
    // 0.
    EXPECT_EQ(AddFrameToConcentrationSummary(4, record.get(), &summary, true), 1);
    EXPECT_EQ(summary.lastFrame, 3);
    EXPECT_EQ(AddFrameToConcentrationSummary(4, record.get(), nullptr, true), 0);
    EXPECT_EQ(AddFrameToConcentrationSummary(4, nullptr, &summary, true), 0);
}

TEST_F(ConcentrationFeedingTest, HistoryRefusesAChemicalFirstSeenLater)
{
    CTestSandbox box;
    MakeRecord({"Benzene"});
    CConcentrationHistory history;
    CUserReport report;
    EXPECT_EQ(AddFrameToConcentrationHistory(1, &Frame(100, {{5, 1}}, true), &history, report), 1);
    // A low-confidence frame is stored but marked invalid; its chemical entry is there and is not
    // excluded.
    EXPECT_EQ(history.GetFrameData(1)->valid, 0); // low confidence
    EXPECT_NEAR(history.LookupChemical("Benzene")->molecularMass, 78.11, 1e-5);
    EXPECT_NEAR(history.LookupChemical("Benzene")->detectionLimit, 0.7, 1e-6);
    EXPECT_EQ(history.GetChemicalFrameInformation("Benzene", 1)->exclusion, 0);

    MakeRecord({"Benzene", "Toluene"});
    EXPECT_TRUE(report.IsEmpty());
    // The refusal belongs to this function: the history's own AddFrameResult takes a new chemical
    // in any frame. Chemicals are added one by one without undoing earlier ones, so the failure on
    // Toluene comes after Benzene is in.
    EXPECT_EQ(AddFrameToConcentrationHistory(2, &Frame(200, {{6, 1, 1}, {2, 1}}), &history, report), 0);
    EXPECT_EQ(ReportBoxes(report),
              std::vector<std::string>{"Encountered results for chemical Toluene for the first time in frame 2. Since "
                                       "results for all processed chemicals must appear in all frames, the results "
                                       "file is invalid for frame 2 and all subsequent frames."});
    // Benzene of frame 2 stays added, with its exclusion flag.
    ASSERT_NE(history.GetChemicalFrameInformation("Benzene", 2), nullptr);
    EXPECT_EQ(history.GetChemicalFrameInformation("Benzene", 2)->exclusion, 1);
    EXPECT_EQ(history.LookupChemical("Toluene"), nullptr);

    record->SetValid(0);
    // An invalid record gives 1 and leaves no trace in the history, not even frame data.
    EXPECT_EQ(AddFrameToConcentrationHistory(3, record.get(), &history, report), 1);
    EXPECT_EQ(history.GetFrameData(3), nullptr);
}

// The ring index computed in integers must stay the floating remainder the history was built
// on: inside the ring, past its end, and before the first frame (negative, so no slot).
TEST(ConcentrationHistoryTest, RingIndexIsTheFloatingRemainder)
{
    struct Case {
        // 64 bits are needed because offset plus frame can exceed an int: 2147483645 + 2147483647
        // - 1 is 4294967291, whose remainder by 2147483646 is 2147483645.
        int64_t offset, frame, first, capacity;
    };
    const Case cases[] = {
        {0, 10, 10, 2147483646},          {0, 10, 11, 2147483646},           {5, 7, 3, 10},
        {5, 8, 3, 10},                    {9, 3, 3, 10},                     {9, 4, 3, 10},
        {0, 2147483645, 0, 2147483646},   {2147483645, 2147483647, 1, 2147483646},
        {3, 0, 100, 10},                  {0, 25, 0, 10},
    };
    for (const Case& c : cases) {
        // Doubles hold integers of this size exactly, so the expected value has no rounding. Like
        // fmod, the integer remainder keeps the sign of the dividend: 3 + 0 - 100 = -97 gives -7
        // for a capacity of 10.
        const auto expected = static_cast<int64_t>(
            std::fmod(static_cast<double>(c.offset + c.frame - c.first), static_cast<double>(c.capacity)));
        EXPECT_EQ(HistoryRingIndex(c.offset, c.frame, c.first, c.capacity), expected)
            << c.offset << " " << c.frame << " " << c.first << " " << c.capacity;
    }
}

// A history with a window keeps its last frames only: the first kept frame moves on, the slots
// are used again, and a slot left from a frame a whole window ago is not taken for the frame
// asked for (a chemical missing from a frame, a frame with no result at all).
TEST(ConcentrationHistoryTest, AWindowKeepsTheLastFramesOnly)
{
    CConcentrationHistory h;
    // Must come before the first AddFrameResult; the later call with 1000 has no effect.
    h.SetCapacity(3);
    for (int frame = 1; frame <= 100; ++frame) {
        if (frame == 99) continue;  // no result at all
        h.AddFrameResult("CO", frame, 1000 + frame, 1, 28, 0.1f, {double(frame), 0.1, 0.2, 0});
        // NO appears in frame 97 only. With three slots, frame 100 reuses that slot, so the old
        // entry has to be recognised as belonging to another frame.
        if (frame == 97) h.AddFrameResult("NO", frame, 1000 + frame, 1, 30, 0.1f, {-1.0, 0.1, 0.2, 0});
    }
    // The window counts frame numbers, not stored results: 100 - 3 + 1 = 98, although frame 99 was
    // never added.
    EXPECT_EQ(h.GetFirstFrame(), 98);
    EXPECT_EQ(h.GetFrameSlotCount(), 3) << "the memory is the window's, not the run's";
    EXPECT_EQ(h.GetFrameData(97), nullptr);
    EXPECT_EQ(h.GetChemicalFrameInformation("CO", 97), nullptr);
    ASSERT_NE(h.GetChemicalFrameInformation("CO", 100), nullptr);
    EXPECT_FLOAT_EQ(h.GetChemicalFrameInformation("CO", 100)->concentration, 100);
    EXPECT_EQ(h.GetFrameData(100)->time, 1100);
    EXPECT_FLOAT_EQ(h.GetChemicalFrameInformation("CO", 98)->concentration, 98);
    EXPECT_EQ(h.GetFrameData(99), nullptr) << "frame 96's slot is not frame 99's";
    EXPECT_EQ(h.GetChemicalFrameInformation("CO", 99), nullptr);
    EXPECT_EQ(h.GetChemicalFrameInformation("NO", 100), nullptr) << "frame 97's entry is not frame 100's";

    // A window is set before the first frame only.
    h.SetCapacity(1000);
    h.AddFrameResult("CO", 101, 1101, 1, 28, 0.1f, {101.0, 0.1, 0.2, 0});
    // The window is still three frames: 101 - 3 + 1 = 99. The first kept frame is therefore one
    // that has no data.
    EXPECT_EQ(h.GetFirstFrame(), 99);

    // Without a window the whole run stays.
    CConcentrationHistory whole;
    for (int frame = 1; frame <= 100; ++frame)
        whole.AddFrameResult("CO", frame, 1000 + frame, 1, 28, 0.1f, {double(frame), 0.1, 0.2, 0});
    EXPECT_EQ(whole.GetFirstFrame(), 1);
    EXPECT_FLOAT_EQ(whole.GetChemicalFrameInformation("CO", 1)->concentration, 1);
}
