/*
 * Checks how a COM name becomes a device path: an entry under [SerialPorts] in the settings file
 * wins, and without one COMn means ttyS(n-1). Labels show the result of the same mapping for a
 * port number.
 */
#include "platform/serial_port_names.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SerialPortNamesTest, PortNamesMapThroughTheSettingsFile)
{
    CTestSandbox sandbox;
    std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
    ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"),
                              "[SerialPorts]\nCOM2=/tmp/pos-com2\ncom3=/dev/ttyUSB0\nCOM4=\n"));
    // Keys match in either case, so com3 in the file serves COM3. The empty COM4 entry counts as
    // none and gives ttyS3. Numbers below 1 or too large, and other names, give an empty path.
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

TEST(SerialPortNamesTest, WithoutASettingsFileThePortsAreTheStandardOnes)
{
    CTestSandbox sandbox;
    EXPECT_EQ(ResolveSerialPortPath("COM2"), "/dev/ttyS1");
}

TEST(SerialPortNamesTest, ALabelNamesThePortAndTheDeviceItOpens)
{
    CTestSandbox sandbox;
    std::filesystem::create_directories(sandbox.Path("config/tovadrex"));
    ASSERT_TRUE(WriteTextFile(sandbox.Path("config/tovadrex/tovadrex.ini"), "[SerialPorts]\nCOM2=/dev/ttyUSB0\n"));
    EXPECT_EQ(SerialPortLabel(1), "COM1 (/dev/ttyS0)");
    EXPECT_EQ(SerialPortLabel(2), "COM2 (/dev/ttyUSB0)");
    // Port 0 has no device, so its label is the bare name.
    EXPECT_EQ(SerialPortLabel(0), "COM0");
}

} // namespace
