// The laser wavenumber in the machine-wide store: what a fresh store, a stored number and text
// that is no usable laser give, and that it is stored with six significant digits.

#include "core/util/application_constants.h"

#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ApplicationConstants, TheLaserWaveNumberReadsFromTheStoreAndFallsBackToOneDefault)
{
    struct Case {
        std::optional<std::string> stored;  // none: nothing in the store
        double read;
    };
    const Case cases[] = {
        {std::nullopt, 15031.5},
        {"15798", 15798.0},
        {"14000.25", 14000.25},
        {"1.5798e4", 15798.0},
        {"", 15031.5},
        {"laser", 15031.5},
        {"0", 15031.5},
        {"-15798", 15031.5},
        {"inf", 15031.5},
        {"nan", 15031.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        CTestSandbox sandbox;
        CSettingsStore machine(sandbox.Path("machine.ini"));
        if (c.stored) {
            ASSERT_TRUE(machine.WriteString("ApplicationConstants", "LaserWaveNumber", *c.stored));
        }
        EXPECT_DOUBLE_EQ(GetApplicationLaserWaveNumber(machine), c.read);
    }
}

TEST(ApplicationConstants, SettingTheLaserStoresSixSignificantDigitsAndGivesThePrevious)
{
    CTestSandbox sandbox;
    CSettingsStore machine(sandbox.Path("machine.ini"));
    EXPECT_DOUBLE_EQ(SetApplicationLaserWaveNumber(machine, 15798.123), 15031.5);
    EXPECT_EQ(machine.GetString("ApplicationConstants", "LaserWaveNumber"), "15798.1");
    EXPECT_DOUBLE_EQ(GetApplicationLaserWaveNumber(machine), 15798.1);
    EXPECT_DOUBLE_EQ(SetApplicationLaserWaveNumber(machine, 14000.0), 15798.1);
    EXPECT_DOUBLE_EQ(GetApplicationLaserWaveNumber(machine), 14000.0);
    // The process's own store is another store: it was not touched.
    EXPECT_FALSE(MachineValueExists("ApplicationConstants", "LaserWaveNumber"));
    EXPECT_DOUBLE_EQ(GetApplicationLaserWaveNumber(), 15031.5);
}

} // namespace
