#include "app/document/live/station_interferogram_environment.h"

#include "core/interferogram/interferogram_environment.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

// The diagnostics switch that decides whether rejected raw scans are saved: the station's
// environment follows the profile at every question (the Diagnostics dialog writes it while a
// run goes on); the interferograms' own default reads no settings and saves none.
TEST(StationInterferogramEnvironment, FollowsTheDiagnosticsSwitchAtEveryQuestion)
{
    CTestSandbox box;
    CStationInterferogramEnvironment station;
    CDefaultInterferogramEnvironment bare;
    EXPECT_FALSE(station.SaveDiscardedScans()); // off when never set
    const struct {
        int stored;
        bool saves;
    } cases[] = {{1, true}, {0, false}, {5, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteProfileInt("Diagnostics", "SaveDiscardedScans", c.stored));
        EXPECT_EQ(station.SaveDiscardedScans(), c.saves) << c.stored;
        EXPECT_FALSE(bare.SaveDiscardedScans()) << c.stored;
    }
}
