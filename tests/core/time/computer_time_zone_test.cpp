#include "core/time/computer_time_zone.h"
#include "core/time/time_zone.h"
#include "test_zones.h"
#include "tests/support/test_support.h"
#include "tzif_fixture.h"

#include <filesystem>

#include <gtest/gtest.h>

// Where the computer's zone comes from. A system without zone data has no /etc/localtime: the
// C library then keeps UTC, and so must the station (an empty zone name and an unknown zone in
// every results file would be wrong); a zone link or file that cannot be read stays a failure.
TEST(ComputerTimeZone, FoundFromTzTheZoneLinkOrUtcWhenNoZoneIsSet)
{
    CTestSandbox box;
    namespace fs = std::filesystem;
    const std::string folder = box.Dir() + "/zoneinfo";
    fs::create_directories(folder + "/America");
    WriteTextFile(folder + "/America/New_York", MakeTzif("EST5EDT,M3.2.0,M11.1.0"));
    fs::create_directories(box.Dir() + "/etc");
    const std::string linked = box.Dir() + "/etc/linked", dangling = box.Dir() + "/etc/dangling",
                      garbage = box.Dir() + "/etc/garbage", missing = box.Dir() + "/etc/missing";
    fs::create_symlink(folder + "/America/New_York", linked);
    fs::create_symlink(folder + "/Europe/Gone", dangling); // the zone data was removed
    WriteTextFile(garbage, "not a zone file");

    struct Case { const char* tz; std::string localtime; bool found; std::string fileName; int bias; };
    const Case cases[] = {
        {nullptr, missing, true, "UTC", 0},
        {nullptr, linked, true, "America/New_York", 300},
        {nullptr, dangling, false, "", 0},
        {nullptr, garbage, false, "", 0},
        {"", missing, true, "UTC", 0},
        {"America/New_York", missing, true, "America/New_York", 300},
        {":America/New_York", missing, true, "America/New_York", 300},
        {"CET-1CEST,M3.5.0,M10.5.0/3", missing, true, "", -60},
        // A zone name the system has no data for is no zone, whatever /etc/localtime says.
        {"Europe/Berlin", linked, false, "", 0},
    };
    for (const auto& c : cases) {
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = 12345;
        std::string fileName = "before";
        const bool found = FindComputerTimeZone(c.tz, c.localtime, folder, zone, fileName);
        const std::string name = std::string(c.tz ? c.tz : "(no TZ)") + " " + c.localtime;
        EXPECT_EQ(found, c.found) << name;
        if (!found) continue;
        EXPECT_EQ(fileName, c.fileName) << name;
        EXPECT_EQ(zone.Bias, c.bias) << name;
    }
    // The UTC of a system without zone data is a named zone, not an empty one.
    TIME_ZONE_INFORMATION zone{};
    std::string fileName;
    ASSERT_TRUE(FindComputerTimeZone(nullptr, missing, folder, zone, fileName));
    EXPECT_EQ(CTimeZone(zone).GetStandardName(), "UTC");
}
