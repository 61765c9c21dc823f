/*
 * Checks how a port name becomes a device path. The sandbox has to exist before the resolver is
 * called, since it decides whether a settings file is found.
 */
#include "positioner-server/serial/serial_port_map.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SerialPortMapTest, PortNamesMapThroughTheSettingsFile)
{
    CTestSandbox sandbox;
    std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
    ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"),
                              "[SerialPorts]\nCOM2=/tmp/pos-com2\ncom3=/dev/ttyUSB0\nCOM4=\n"));
    // A filled entry wins whatever the case of its key. An absent or empty one falls back to the
    // number less one, so COM12 gives /dev/ttyS11; an unusable name gives an empty path.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM2", "/tmp/pos-com2"}, {"COM3", "/dev/ttyUSB0"}, {"com3", "/dev/ttyUSB0"},
        {"COM1", "/dev/ttyS0"},    {"COM4", "/dev/ttyS3"},   {"COM12", "/dev/ttyS11"},
        {"COM0", ""},              {"COM-1", ""},            {"COM", ""},
        {"COMx", ""},              {"LPT1", ""},             {"COM99999999999", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveSerialPortPath(c.name), c.path) << c.name;
}

TEST(SerialPortMapTest, WithoutASettingsFileThePortsAreTheStandardOnes)
{
    CTestSandbox sandbox;
    EXPECT_EQ(ResolveSerialPortPath("COM2"), "/dev/ttyS1");
}

} // namespace
