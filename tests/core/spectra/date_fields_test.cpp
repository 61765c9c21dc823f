#include "core/spectra/date_fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {
// The test's zone in TZ for its time, the one before after it.
class CZoneForTest {
public:
    explicit CZoneForTest(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        Set(zone);
    }
    ~CZoneForTest() { m_old ? Set(m_old->c_str()) : (void)(::unsetenv("TZ"), ::tzset()); }
    static void Set(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

int64_t ByTheCLibrary(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}
} // namespace

// Local times are kept a moment: each answer, asked once or again at once, is the C library's
// own for exactly those fields (daylight saving's gap and its doubled hour included), and a
// zone set in TZ is followed at once.
TEST(DateFields, LocalSecondsAreTheCLibrarysAndFollowTheZone)
{
    CZoneForTest zone("EST5EDT,M3.2.0,M11.1.0");
    struct Case {
        int year, month, day, hour, minute, second;
    } const cases[] = {
        {2026, 1, 15, 12, 0, 0},  {2026, 1, 15, 12, 0, 1},  {2026, 1, 15, 12, 1, 0}, {2026, 1, 16, 12, 0, 0},
        {2026, 7, 15, 12, 0, 0},  {2026, 3, 8, 2, 30, 0},   {2026, 11, 1, 1, 30, 0}, {1971, 1, 1, 0, 0, 0},
        {2026, 2, 30, 25, 61, 0}, {2027, 1, 15, 12, 0, 0},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(date_fields::ToSecondsLocal(c.year, c.month, c.day, c.hour, c.minute, c.second),
                      ByTheCLibrary(c.year, c.month, c.day, c.hour, c.minute, c.second))
                << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second
                << " round " << round;

    const int64_t eastern = date_fields::ToSecondsLocal(2026, 1, 15, 12, 0, 0);
    CZoneForTest::Set("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(date_fields::ToSecondsLocal(2026, 1, 15, 12, 0, 0), eastern - 6 * 3600) << "TZ changed";
}

// Around each change of offset, in zones that move by an hour, by half an hour, the other way
// (a winter "daylight" time), with no daylight flag at all, and by a whole day, every answer is
// mktime's own: the skipped hour, the doubled hour as reached from either side (mktime keeps the
// offset it found last), and times a day and more away, in the order a station might ask them.
TEST(DateFields, LocalSecondsAroundChangesOfOffsetAreTheCLibrarys)
{
    struct Time {
        int year, month, day, hour, minute, second;
    };
    struct Case {
        const char* zone;
        std::vector<Time> times;
    } const cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0",
         {{2026, 3, 8, 1, 59, 59}, {2026, 3, 8, 2, 0, 0}, {2026, 3, 8, 2, 30, 0}, {2026, 3, 8, 3, 0, 0},
          {2026, 3, 6, 2, 30, 0}, {2026, 3, 10, 2, 30, 0}, {2026, 11, 1, 0, 59, 59}, {2026, 11, 1, 1, 30, 0},
          {2026, 11, 3, 1, 30, 0}, {2026, 11, 1, 1, 30, 0}, {2026, 10, 29, 1, 30, 0}, {2026, 11, 1, 1, 59, 59},
          {2026, 11, 1, 2, 0, 0}, {2026, 3, 7, 26, 30, 0}}},
        {"Europe/London", {{2026, 3, 29, 1, 30, 0}, {2026, 10, 25, 1, 30, 0}, {2026, 10, 27, 1, 30, 0}}},
        {"Europe/Dublin", {{2026, 3, 29, 1, 30, 0}, {2026, 10, 25, 1, 30, 0}, {2026, 7, 1, 12, 0, 0}}},
        {"Australia/Lord_Howe", {{2026, 4, 5, 1, 45, 0}, {2026, 10, 4, 2, 15, 0}, {2026, 10, 1, 2, 15, 0}}},
        {"Europe/Moscow", {{2011, 3, 27, 2, 30, 0}, {2014, 10, 26, 1, 30, 0}, {2014, 10, 29, 1, 30, 0}}},
        {"Pacific/Apia", {{2011, 12, 30, 12, 0, 0}, {2011, 12, 29, 23, 59, 59}, {2011, 12, 31, 0, 0, 0}}},
        {"UTC", {{2026, 3, 29, 1, 30, 0}, {1970, 1, 1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        CZoneForTest zone(c.zone);
        for (const Time& t : c.times)
            EXPECT_EQ(date_fields::ToSecondsLocal(t.year, t.month, t.day, t.hour, t.minute, t.second),
                      ByTheCLibrary(t.year, t.month, t.day, t.hour, t.minute, t.second))
                << c.zone << " " << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
                << ":" << t.second;
    }
}
