/*
 * The nitrogen model is driven by a manual clock, so levels can be computed exactly from the time
 * advanced. Commands take 300 ms to complete, and the station's readings change only when a read
 * completes, while the Now levels follow the clock. The expected values combine slow losses per
 * hour with fill rates per second.
 */
#include "simulators/ln2/colvey_model.h"

#include <gtest/gtest.h>

namespace {

class ColveyModelTest : public testing::Test {
protected:
    // Reads the state values as the station does and gives the detector level read.
    double Read()
    {
        EXPECT_TRUE(model.ReadStateValues());
        EXPECT_FALSE(model.IsCommandComplete());
        clock.Advance(300);
        EXPECT_TRUE(model.IsCommandComplete());
        EXPECT_TRUE(model.AreStateValuesValid());
        return model.GetDetectorLevel();
    }

    CManualSimulatorClock clock{1'000'000};
    SColveyParameters parameters;
    CColveyModel model{clock, parameters};
};

TEST_F(ColveyModelTest, TheDetectorLosesItsRateAndTheReadingsAreThoseOfTheRead)
{
    // Read when the command completes, 300 ms after it was given.
    const double first = Read();
    EXPECT_NEAR(first, 60.0 - 2.0 * 0.3 / 3600.0, 1e-9);
    // Brings the clock to one full hour. The next read completes 300 ms later, giving 60 - 2 *
    // 3600.3 / 3600, just under 58.
    clock.Advance(3600'000 - 300);
    EXPECT_DOUBLE_EQ(model.GetDetectorLevel(), first) << "the last reading, until read again";
    EXPECT_NEAR(Read(), 58.0 - 2.0 * 0.3 / 3600.0, 1e-9);
    EXPECT_DOUBLE_EQ(model.GetDetectorLossRate(), 2.0);
    EXPECT_NEAR(model.GetSupplyLevel(), 80.0 - 0.5 * 3600.3 / 3600.0, 1e-9);
    EXPECT_TRUE(model.IsProbe2Valid());
}

TEST_F(ColveyModelTest, AFillRaisesTheDetectorDrainsTheSupplyAndStopsWhenFull)
{
    model.SetLevels(90.0, 50.0);
    ASSERT_TRUE(model.SetFillStatus(1));
    EXPECT_EQ(model.GetFillStatus(), 0) << "not before the command completes";
    clock.Advance(300);
    EXPECT_EQ(model.GetFillStatus(), 1);
    clock.Advance(4000);
    // Filling runs for 4 s after the 300 ms delay at one percent per second, 90 to 94.
    EXPECT_NEAR(model.DetectorLevelNow(), 94.0, 1e-3);
    // Four detector percent cost one supply percent; the supply's own loss runs for the whole 4.3
    // s.
    EXPECT_NEAR(model.SupplyLevelNow(), 50.0 - 1.0 - 0.5 * 4.3 / 3600.0, 1e-6);
    clock.Advance(10'000);
    // 14 s of filling would reach 104, so the level is held at 100.
    EXPECT_DOUBLE_EQ(model.DetectorLevelNow(), 100.0);
    EXPECT_EQ(model.GetFillStatus(), 0) << "stopped by itself";
    EXPECT_EQ(model.GetFillRequests(), 1);
}

TEST_F(ColveyModelTest, AStopRequestCloses)
{
    model.SetLevels(20.0, 50.0);
    ASSERT_TRUE(model.SetFillStatus(1));
    // 300 ms to take effect and one second of filling.
    clock.Advance(1300);
    ASSERT_EQ(model.GetFillStatus(), 1);
    ASSERT_TRUE(model.SetFillStatus(3));
    clock.Advance(300);
    EXPECT_EQ(model.GetFillStatus(), 3);
    const double level = model.DetectorLevelNow();
    clock.Advance(10'000);
    // Once closed, the ordinary loss lowers the level again.
    EXPECT_LT(model.DetectorLevelNow(), level);
    EXPECT_FALSE(model.SetFillStatus(2));
}

TEST_F(ColveyModelTest, AnEmptySupplyEndsTheFill)
{
    // Without its own loss the supply's one percent all goes into the detector, which gives
    // exactly 20 + 4.
    ASSERT_TRUE(model.SetParameter("SupplyLossRate", 0.0));
    model.SetLevels(20.0, 1.0); // four detector percent
    ASSERT_TRUE(model.SetFillStatus(1));
    clock.Advance(20'000);
    EXPECT_NEAR(model.DetectorLevelNow(), 24.0, 0.01);
    EXPECT_EQ(model.GetFillStatus(), 0);
}

TEST_F(ColveyModelTest, Faults)
{
    ASSERT_TRUE(model.SetFault("read-failure", true));
    EXPECT_FALSE(model.ReadStateValues());
    model.SetFault("read-failure", false);

    model.SetFault("invalid-values", true);
    ASSERT_TRUE(model.ReadStateValues());
    clock.Advance(300);
    EXPECT_TRUE(model.IsCommandComplete());
    EXPECT_FALSE(model.AreStateValuesValid());
    model.SetFault("invalid-values", false);

    model.SetFault("never-complete", true);
    ASSERT_TRUE(model.ReadStateValues());
    clock.Advance(60'000);
    EXPECT_FALSE(model.IsCommandComplete());
    model.SetFault("never-complete", false);
    // The command's time passed long ago, so it completes as soon as the fault is lifted, with no
    // further advance.
    EXPECT_TRUE(model.IsCommandComplete());

    model.SetFault("no-fill", true);
    model.SetLevels(20.0, 50.0);
    ASSERT_TRUE(model.SetFillStatus(1)) << "accepted";
    clock.Advance(5000);
    // The request is accepted, but the valve status never changes, so a caller has to read it
    // back.
    EXPECT_EQ(model.GetFillStatus(), 0);
    EXPECT_FALSE(model.SetFault("leak", true));
    EXPECT_FALSE(model.SetParameter("Colour", 1.0));
}

} // namespace
