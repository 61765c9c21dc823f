/*
 * Checks how zones are listed, found by name and matched back to a name, and how the computer's
 * own zone follows from TZ. ZoneFolder writes a small set of zone files into a sandbox and points
 * the database at it; tests that change those files afterwards call Reload before they ask again.
 * CScopedTz does the same kind of work for the environment variable. The last test uses the
 * installed zone files and is skipped where there are none.
 */
#include "core/time/computer_time_zone.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/time/time_zone_database.h"
#include "tests/support/test_support.h"
#include "tzif_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {
// A zone folder: zone.tab naming five zones (one of them damaged), their files, and UTC.
class ZoneFolder : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test may add or remove files without affecting
    // the next. The database is pointed at the folder last, when the files are complete.
    void SetUp() override
    {
        // In these rules offsets count west of UTC as positive, like Bias: EST5 is 300 minutes and
        // CET-1 is -60. M3.2.0 is the second Sunday of March and week 5 means the last; a change
        // is at 02:00 unless "/3" or the like follows.
        Add("America/New_York", "EST5EDT,M3.2.0,M11.1.0");
        Add("America/Detroit", "EST5EDT,M3.2.0,M11.1.0");
        Add("America/Panama", "EST5");
        Add("Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3");
        Add("Europe/Paris", "CET-1CEST,M3.5.0,M10.5.0/3");
        Add("Asia/Tokyo", "JST-9");
        Add("UTC", "UTC0");
        // J60 and J300 are fixed days of the year, not weekdays of a month. The tests count on
        // this rule being unusable.
        Add("Broken/Zone", "EST5EDT,J60,J300");
        Add("US/Eastern", "EST5EDT,M3.2.0,M11.1.0"); // a file not listed in zone.tab
        WriteTextFile(box.Path("zone.tab"),
                      "# comment line\n"
                      "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n"
                      "US\t+421953-0830245\tAmerica/Detroit\tEastern - MI (most areas)\n"
                      "PA\t+0858-07932\tAmerica/Panama\n"
                      "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
                      "FR\t+4852+00220\tEurope/Paris\n"
                      "JP\t+353916+1394441\tAsia/Tokyo\n"
                      "XX\t+0000+00000\tBroken/Zone\n");
        folder.emplace(box.Dir());
    }

    void Add(const std::string& name, const std::string& rule)
    {
        // Zone names contain a slash, so the region's folder must exist before the file can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(box.Path(name)).parent_path());
        WriteTextFile(box.Path(name), MakeTzif(rule));
    }

    // Declared before folder, and therefore destroyed after it: the override ends while the files
    // are still there.
    CTestSandbox box;
    // Optional because the override can only be made in SetUp, once the files exist.
    std::optional<CScopedTimeZoneDatabaseFolder> folder;
};

// Sets TZ for the test's lifetime.
class CScopedTz {
public:
    // A null value removes TZ, which differs from an empty one. The refresh after each change
    // makes the computer's zone follow the new value.
    explicit CScopedTz(const char* value)
    {
        // Copied before setenv, which may overwrite or free the text getenv points to.
        if (const char* old = std::getenv("TZ")) m_old = old;
        value ? setenv("TZ", value, 1) : unsetenv("TZ");
        RefreshComputerTimeZone();
    }
    ~CScopedTz()
    {
        m_old ? setenv("TZ", m_old->c_str(), 1) : unsetenv("TZ");
        RefreshComputerTimeZone();
    }

private:
    // Empty if TZ was not set, so that the destructor removes it again and does not leave an empty
    // value behind.
    std::optional<std::string> m_old;
};
} // namespace

TEST_F(ZoneFolder, ListedInNameOrderOrByBiasThenName)
{
    // The entry already in the vector shows that names are appended, not replaced.
    std::vector<std::string> names{"kept"};
    // The damaged zone is left out and reported.
    EXPECT_FALSE(EnumerateTimeZones(false, names));
    // UTC is listed although zone.tab does not name it, while US/Eastern has a file but no line in
    // the table and stays out.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "America/Detroit", "America/New_York", "America/Panama",
                                               "Asia/Tokyo", "Europe/Berlin", "Europe/Paris", "UTC"}));
    names.clear();
    EnumerateTimeZones(true, names);
    // The biases are -540 for Tokyo, -60 for Berlin and Paris, 0 for UTC and 300 for the last
    // three; equal biases are ordered by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Asia/Tokyo", "Europe/Berlin", "Europe/Paris", "UTC",
                                               "America/Detroit", "America/New_York", "America/Panama"}));
    EXPECT_EQ(GetTimeZonesKeyPath(), box.Dir());
}

TEST_F(ZoneFolder, FoundByDisplayStandardOrDaylightName)
{
    const char* const names[] = {"America/New_York", "america/new_york", "EST", "est", "EDT", "Edt"};
    for (const char* name : names) {
        TIME_ZONE_INFORMATION z;
        ASSERT_TRUE(FindTimeZoneByName(name, z)) << name;
        EXPECT_EQ(z.Bias, 300) << name;
        EXPECT_EQ(TimeZoneNameToUtf8(z.StandardName), "EST") << name;
        EXPECT_EQ(TimeZoneNameToUtf8(z.DaylightName), "EDT") << name;
        // Panama also uses EST but has no daylight time. New York and Detroit outnumber it two to
        // one, so the lookup by "EST" gives March.
        EXPECT_EQ(z.DaylightDate.wMonth, 3) << name;
    }
    TIME_ZONE_INFORMATION z;
    // An abbreviation shared by zones with different rules gives the rules most of them follow,
    // whatever the order of the list.
    Add("America/Cancun", "EST5");
    Add("America/Jamaica", "EST5");
    struct Case {
        const char* table;
        int daylightMonth;
    };
    // In the first table two zones with daylight time outvote Cancun, giving month 3 although
    // Cancun comes first. In the second, Cancun and Jamaica outvote New York, giving month 0.
    const Case cases[] = {
        {"MX\t+0\tAmerica/Cancun\nUS\t+0\tAmerica/New_York\nUS\t+0\tAmerica/Detroit\n", 3},
        {"MX\t+0\tAmerica/Cancun\nJM\t+0\tAmerica/Jamaica\nUS\t+0\tAmerica/New_York\n", 0},
        {"MX\t+0\tAmerica/Cancun\nUS\t+0\tAmerica/New_York\n", 0}, // a tie: the first in the list
    };
    for (const Case& c : cases) {
        WriteTextFile(box.Path("zone.tab"), c.table);
        // The table has just been replaced on disk; the lookup below must work from the new one.
        TimeZoneDatabase().Reload();
        ASSERT_TRUE(FindTimeZoneByName("est", z)) << c.table;
        EXPECT_EQ(z.DaylightDate.wMonth, c.daylightMonth) << c.table;
    }

    // A marker value: failed lookups must leave the caller's structure as it was.
    z.Bias = 7;
    EXPECT_FALSE(FindTimeZoneByName("Mars/Olympus", z));
    EXPECT_FALSE(FindTimeZoneByName("Broken/Zone", z));
    EXPECT_FALSE(FindTimeZoneByName("US/Eastern", z)); // not in the list
    EXPECT_EQ(z.Bias, 7);
}

TEST_F(ZoneFolder, DisplayNameOnlyForAnIdenticalZone)
{
    TIME_ZONE_INFORMATION berlin;
    // Berlin and Paris are built from the same rule, so their records are equal and it does not
    // matter which of them answers to CEST.
    ASSERT_TRUE(FindTimeZoneByName("CEST", berlin));
    std::string display = "unchanged";
    ASSERT_TRUE(FindTimeZoneName(berlin, display));
    EXPECT_EQ(display, "Europe/Berlin"); // the first of two identical zones

    TIME_ZONE_INFORMATION moved = berlin;
    // The rule's "/3" makes this hour 3. One changed field is enough for no zone to match.
    moved.StandardDate.wHour = 2;
    display = "unchanged";
    EXPECT_FALSE(FindTimeZoneName(moved, display));
    EXPECT_EQ(display, "unchanged");

    TIME_ZONE_INFORMATION renamed = berlin;
    // Names must agree in case here, unlike in FindTimeZoneByName.
    SetTimeZoneName(renamed.StandardName, "cet");
    EXPECT_FALSE(FindTimeZoneName(renamed, display));
}

TEST_F(ZoneFolder, ListWithoutZoneTableIsEveryZoneFile)
{
    // Without the table the folder itself is searched, so US/Eastern now appears. The files added
    // below must not: a table, a second tree under posix, localtime and a plain text file.
    std::filesystem::remove(box.Path("zone.tab"));
    WriteTextFile(box.Path("iso3166.tab"), "DE\tGermany\n");
    std::filesystem::create_directories(box.Path("posix"));
    WriteTextFile(box.Path("posix/UTC"), MakeTzif("UTC0"));
    WriteTextFile(box.Path("localtime"), MakeTzif("UTC0"));
    WriteTextFile(box.Path("README"), "not a zone file\n");
    TimeZoneDatabase().Reload();
    std::vector<std::string> names;
    EXPECT_FALSE(EnumerateTimeZones(false, names)); // Broken/Zone
    EXPECT_EQ(names, (std::vector<std::string>{"America/Detroit", "America/New_York", "America/Panama", "Asia/Tokyo",
                                               "Europe/Berlin", "Europe/Paris", "US/Eastern", "UTC"}));
}

TEST(TimeZoneDatabase, MissingFolderGivesNothing)
{
    // With no folder to read, even UTC is not found, so it is not built in.
    CScopedTimeZoneDatabaseFolder folder("/nonexistent/zoneinfo");
    std::vector<std::string> names;
    EXPECT_FALSE(EnumerateTimeZones(true, names));
    EXPECT_TRUE(names.empty());
    TIME_ZONE_INFORMATION z;
    EXPECT_FALSE(FindTimeZoneByName("UTC", z));
    std::string display;
    EXPECT_FALSE(FindTimeZoneName(z, display));
}

TEST_F(ZoneFolder, ComputerZoneFromTz)
{
    {
        // Each block has its own object, so TZ is put back and the zone refreshed before the next
        // value is tried.
        CScopedTz tz("Asia/Tokyo");
        TIME_ZONE_INFORMATION z;
        ASSERT_TRUE(GetComputerTimeZoneInformation(z));
        EXPECT_EQ(z.Bias, -540);
        EXPECT_EQ(GetComputerTimeZoneFileName(), "Asia/Tokyo");
    }
    {
        // A leading colon marks a file. The path lies inside the database folder, so the name
        // comes back relative to that folder.
        CScopedTz tz((":" + box.Path("Europe/Paris")).c_str());
        EXPECT_EQ(CTimeZone().GetStandardName(), "CET");
        EXPECT_EQ(GetComputerTimeZoneFileName(), "Europe/Paris");
    }
    {
        // A rule written out in TZ needs no zone file, hence the empty file name. 3:30 west of UTC
        // is 3 * 60 + 30 = 210 minutes.
        CScopedTz tz("NST3:30NDT,M3.2.0,M11.1.0");
        EXPECT_EQ(CTimeZone().GetInformation().Bias, 210);
        EXPECT_EQ(GetComputerTimeZoneFileName(), "");
    }
    {
        // An empty TZ means UTC.
        CScopedTz tz("");
        EXPECT_EQ(CTimeZone().GetStandardName(), "UTC");
    }
    {
        CScopedTz tz("Nowhere/Unknown");
        TIME_ZONE_INFORMATION z;
        EXPECT_FALSE(GetComputerTimeZoneInformation(z));
        // When the zone cannot be determined, the default constructor falls back to an empty
        // record and does not throw.
        EXPECT_EQ(CTimeZone(), CTimeZone(TIME_ZONE_INFORMATION{}));
    }
}

// The zone files installed on this computer (Debian's tzdata).
TEST(SystemZoneFiles, RulesOfWellKnownZones)
{
    if (!std::filesystem::exists("/usr/share/zoneinfo/zone.tab"))
        GTEST_SKIP() << "The zone files (/usr/share/zoneinfo, package tzdata) are not installed.";
    TimeZoneDatabase().Reload();
    TIME_ZONE_INFORMATION z;
    ASSERT_TRUE(FindTimeZoneByName("America/New_York", z));
    EXPECT_EQ(CTimeZone(z).GetStandardName(), "EST");
    EXPECT_EQ(z.Bias, 300);
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    EXPECT_EQ(z.StandardDate.wMonth, 11);

    // Abbreviations give the rules most zones that use them follow.
    ASSERT_TRUE(FindTimeZoneByName("CET", z));
    // Some zones use CET or EST all year, so these checks depend on the majority rule and not on
    // the first match.
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    ASSERT_TRUE(FindTimeZoneByName("EST", z));
    EXPECT_EQ(z.DaylightDate.wMonth, 3);

    ASSERT_TRUE(FindTimeZoneByName("Australia/Sydney", z));
    EXPECT_TRUE(CTimeStamp(2026, 1, 15, 0, 0, 0, 0).IsDaylightTime(CTimeZone(z)));
    EXPECT_FALSE(CTimeStamp(2026, 7, 15, 0, 0, 0, 0).IsDaylightTime(CTimeZone(z)));

    std::string display;
    ASSERT_TRUE(FindTimeZoneByName("Asia/Kolkata", z));
    // Finding the name again requires that no zone earlier in the list has an identical record,
    // since the first match is returned.
    ASSERT_TRUE(FindTimeZoneName(z, display));
    EXPECT_EQ(display, "Asia/Kolkata");

    std::vector<std::string> names;
    // True means that no listed zone had to be left out.
    EXPECT_TRUE(EnumerateTimeZones(true, names)) << "some listed zone could not be read";
    EXPECT_GT(names.size(), 300u);
    EXPECT_EQ(names.front(), "Pacific/Kiritimati"); // the lowest bias: 14 hours east of UTC
}
