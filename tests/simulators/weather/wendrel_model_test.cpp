/*
 * Drives a simulated weather station by a hand-advanced clock, so that waiting for a collection
 * takes no real time. A model has to be initialised before it accepts a collection, and the
 * collection becomes ready when the clock reaches its end. The tests advance the clock in
 * milliseconds, while collections are started in seconds.
 */
#include "simulators/weather/wendrel_model.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(WendrelModelTest, ACollectionIsReadyAfterItsSeconds)
{
    CManualSimulatorClock clock(1'700'000'000'000);
    CWendrelModel model(clock);
    EXPECT_FALSE(model.StartDataCollection(10)) << "not initialised";
    EXPECT_FALSE(model.Initialize(0, 2)) << "no third kind";
    ASSERT_TRUE(model.Initialize(3, 1));
    EXPECT_TRUE(model.IsInitialized());
    EXPECT_FALSE(model.IsDataReady());
    ASSERT_TRUE(model.StartDataCollection(10));
    // One millisecond short of the 10 s, so the next step tests the exact boundary.
    clock.Advance(9'999);
    EXPECT_FALSE(model.IsDataReady());
    clock.Advance(1);
    EXPECT_TRUE(model.IsDataReady());

    // The reading carries the time at which the collection ends, 10 s after the clock's start.
    const std::time_t end = 1'700'000'010;
    std::tm local{};
    // Converted in the machine's own time zone, as the model's reading is expected to be, so the
    // test holds in any zone.
    localtime_r(&end, &local);
    // The date is packed as month * 100 + day, so 5 March reads 305; tm_mon counts from 0, hence
    // the + 1.
    EXPECT_DOUBLE_EQ(model.GetReadingDate(), (local.tm_mon + 1) * 100 + local.tm_mday);
    EXPECT_DOUBLE_EQ(model.GetReadingTime(), local.tm_hour * 100 + local.tm_min);
    EXPECT_DOUBLE_EQ(model.GetReadingSeconds(), local.tm_sec);
    EXPECT_EQ(model.GetCollectionsStarted(), 1);
}

TEST(WendrelModelTest, TheWindTurnsAtItsRate)
{
    CManualSimulatorClock clock(0);
    SWendrelParameters p;
    p.windDirection = 350.0;
    p.windTurnRate = 2.0;
    CWendrelModel model(clock, p);
    ASSERT_TRUE(model.Initialize(0, 0));
    // Leaves one minute for the collection, so that it ends exactly ten minutes after the start:
    // 350 + 2 * 10 = 370, which wraps to 10.
    clock.Advance(600'000 - 60'000);
    ASSERT_TRUE(model.StartDataCollection(60));
    clock.Advance(60'000);
    EXPECT_NEAR(model.GetWindDirection(), 10.0, 1e-9) << "20 degrees in ten minutes, past north";
    EXPECT_DOUBLE_EQ(model.GetTemperature(), 68.0);
    EXPECT_DOUBLE_EQ(model.GetWindDirectionStdDev(), 12.0);
}

TEST(WendrelModelTest, FaultsAndKinds)
{
    CManualSimulatorClock clock(0);
    CWendrelModel model(clock);
    EXPECT_EQ(model.GetStationKindCount(), 2);
    EXPECT_EQ(model.GetStationKindName(1), "Portable mast");
    EXPECT_EQ(model.GetStationKindName(5), "");
    // Set before Initialize, and still expected to hold after it.
    ASSERT_TRUE(model.SetFault("never-ready", true));
    ASSERT_TRUE(model.Initialize(0, 0));
    ASSERT_TRUE(model.StartDataCollection(1));
    // A minute is far beyond the one-second collection, so only the fault can keep the data from
    // being ready.
    clock.Advance(60'000);
    EXPECT_FALSE(model.IsDataReady());
    ASSERT_TRUE(model.SetParameter("IoStatus", 7));
    EXPECT_EQ(model.GetIoStatus(), 7);
    EXPECT_FALSE(model.SetFault("rain", true));
}

} // namespace
