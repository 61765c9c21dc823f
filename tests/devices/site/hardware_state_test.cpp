/*
 * Checks the container that holds one device per kind, and the tip text built from one or several
 * such containers. Containers given a factory hold real devices that attach to fake servers; the
 * ones made without it get fake devices through SetDevice. Identity, release order and the exact
 * label and value texts are compared, since the lines of the two texts have to pair up.
 */
#include "devices/site/hardware_state.h"

#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "tests/devices/site/device_test_support.h"

#include <gtest/gtest.h>

namespace {

class HardwareStateTest : public CDeviceTestBase, public testing::Test {};

TEST_F(HardwareStateTest, DevicesByKind)
{
    CHardwareState state{&factory, services};
    EXPECT_EQ(state.GetDevice(kLiquidNitrogenController).GetShortName(), "LN2");
    EXPECT_EQ(state.GetDevice(kPositioner).GetShortName(), "POS");
    EXPECT_EQ(state.GetDevice(kWeatherStation).GetShortName(), "WTHR");
    // Compares addresses: the general and the typed getter must give the very same device, not two
    // alike.
    EXPECT_EQ(&state.GetDevice(kPositioner), state.GetPositioner());
    EXPECT_EQ(&state.GetDevice(kLiquidNitrogenController), state.GetLiquidNitrogenController());
    EXPECT_TRUE(Boxes().empty());

    // An int cast to a kind that is none is a programming error: logged, never a box.
    EXPECT_EQ(&state.GetDevice(static_cast<DeviceKind>(3)), state.GetWeatherStation());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(journal.Logged("Internal application error: unknown device kind requested."));

    // The replacement is no CPositioner. The general getter hands it out, while the typed one must
    // answer null instead of a pointer of the wrong type.
    state.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceRed));
    EXPECT_EQ(state.GetDevice(kPositioner).GetShortName(), "FAKE");
    EXPECT_EQ(state.GetPositioner(), nullptr);
}

TEST_F(HardwareStateTest, DevicesReleaseTheirServersWeatherFirstThenPositionerThenLiquidNitrogen)
{
    // Declared outside the block below because the hooks write to it while the state is being
    // destroyed.
    std::vector<std::string> released;
    factory.makeWeather = [&] {
        auto fake = std::make_unique<CFakeWeatherDispatch>();
        fake->onDestroy = [&] { released.push_back("Wendrel"); };
        return fake;
    };
    factory.makePositioner = [&] {
        auto fake = std::make_unique<CFakePositionerDispatch>();
        fake->onDestroy = [&] { released.push_back("Tovadrex"); };
        return fake;
    };
    factory.makeLn2 = [&] {
        auto fake = std::make_unique<CFakeLn2Dispatch>();
        fake->onDestroy = [&] { released.push_back("Colvey"); };
        return fake;
    };
    {
        // Each device must have attached, or there would be no fake whose destruction could be
        // noted. The closing brace destroys the state and so runs the hooks.
        CHardwareState state{&factory, services};
        ASSERT_TRUE(state.GetLiquidNitrogenController()->AttachServer());
        ASSERT_TRUE(state.GetPositioner()->AttachServer());
        ASSERT_TRUE(state.GetWeatherStation()->AttachServer());
    }
    EXPECT_EQ(released, (std::vector<std::string>{"Wendrel", "Tovadrex", "Colvey"}));
}

TEST_F(HardwareStateTest, TipOfTheCurrentMachineWithAtMostOneAttached)
{
    CHardwareState local, north;
    local.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceDarkGreen, "Normal"));
    north.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceRed, "Device error"));
    // Old text in both strings shows that the call replaces it and does not append.
    std::string labels = "old", values = "old";
    GetHardwareStatusText(kPositioner, false, nullptr, local, {}, labels, values);
    EXPECT_EQ(labels, "Status: ");
    EXPECT_EQ(values, "Normal");
    // NORTH would give "Device error", so "Normal" proves that a single attached machine does not
    // switch to the list form.
    GetHardwareStatusText(kPositioner, false, nullptr, local, {{"NORTH", &north}}, labels, values);
    EXPECT_EQ(values, "Normal") << "one attached machine: still the current one";
    // With the flag set, the state passed by pointer is used in place of the local one.
    GetHardwareStatusText(kPositioner, true, &north, local, {}, labels, values);
    EXPECT_EQ(values, "Device error") << "the given state";
    // No weather station was put into this state, so its tip is that of an unconnected device.
    GetHardwareStatusText(kWeatherStation, false, nullptr, local, {}, labels, values);
    EXPECT_EQ(values, "N/A") << "not connected";
}

TEST_F(HardwareStateTest, TipListsEveryAttachedMachineWithItsName)
{
    CHardwareState local, north, south;
    north.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceRed, "Device error"));
    south.SetDevice(kPositioner, std::make_unique<CFakeSiteDevice>(true, kDeviceDarkGreen, "Normal"));
    std::string labels, values;
    GetHardwareStatusText(kPositioner, false, nullptr, local, {{"NORTH", &north}, {"SOUTH", &south}}, labels, values);
    // Every machine takes a heading line in the labels and an empty line in the values. Both texts
    // thus have four lines, and "Device error" and "Normal" stand beside their own "Status: ".
    EXPECT_EQ(labels, "NORTH: \n  Status: \nSOUTH: \n  Status: ");
    EXPECT_EQ(values, "\nDevice error\n\nNormal");
}

TEST_F(HardwareStateTest, TipAsksForNothingItCannotGive)
{
    CHardwareState local{&factory, services};
    std::string labels = "kept", values = "kept";
    // Two requests without an answer: 3 is past the last kind, and the next call asks for a given
    // state but passes null. Both must leave the strings untouched and show no box.
    GetHardwareStatusText(3, false, nullptr, local, {}, labels, values);
    GetHardwareStatusText(kPositioner, true, nullptr, local, {}, labels, values);
    EXPECT_EQ(labels, "kept");
    EXPECT_EQ(values, "kept");
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
