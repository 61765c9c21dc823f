/*
 * Pins down the 64-byte record that CTimeZoneRule makes from a TIME_ZONE_INFORMATION. The record
 * has room for one name only: the caller passes the name now in use, the other one is stored, and
 * the same current name is needed again to rebuild both. A rule is filled from a zone or by Read
 * from bytes, and leaves through ToBytes, Write or ToTimeZoneInformation. The tests cover the
 * exact layout, the choice of name, the losses on the way and the refusal of damaged bytes.
 */
#include "core/time/time_zone_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {
// Builds a yearly rule, not a date: dayOfWeek counts from Sunday as 0 and week is the occurrence
// within the month, so (11, 0, 1, 2) is the first Sunday of November at 02:00.
SYSTEMTIME Rule(int month, int dayOfWeek, int week, int hour)
{
    SYSTEMTIME st;
    st.wMonth = static_cast<std::uint16_t>(month);
    st.wDayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    st.wDay = static_cast<std::uint16_t>(week);
    st.wHour = static_cast<std::uint16_t>(hour);
    return st;
}

// Returns a fresh copy each time, so a test can change fields without affecting others.
TIME_ZONE_INFORMATION Eastern()
{
    TIME_ZONE_INFORMATION z;
    z.Bias = 300;
    SetTimeZoneName(z.StandardName, "EST");
    SetTimeZoneName(z.DaylightName, "EDT");
    z.StandardDate = Rule(11, 0, 1, 2);
    z.DaylightDate = Rule(3, 0, 2, 2);
    z.DaylightBias = -60;
    return z;
}

// The record of Eastern() made with the current name "EST".
const std::array<unsigned char, 64> kEasternBytes = {
    0x2C, 0x01,                                                             // bias 300
    'E', 'D', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                   // daylight name
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                         //
    0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, // standard date
    0x00, 0x00,                                                             // standard bias
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, // daylight date
    0xC4, 0xFF,                                                             // daylight bias -60
    0x03, 0x00,                                                             // flags, reserved
};
} // namespace

// Offsets: bias at 0, name at 2 (32 bytes), standard date at 34, standard bias at 46, daylight
// date at 48, daylight bias at 60, flags at 62 and a reserved byte at 63. Numbers are stored low
// byte first, so 2C 01 is 0x012C = 300 and C4 FF is -60. A date is six 16-bit values: year, month,
// weekday, day, hour, minute.
TEST(TimeZoneRule, LayoutIsPinnedByteForByte)
{
    CTimeZoneRule rule;
    EXPECT_TRUE(rule.FromTimeZoneInformation(Eastern(), "EST"));
    EXPECT_EQ(rule.ToBytes(), kEasternBytes);

    unsigned char buffer[70];
    // The filler reveals a write outside the record: starting at 3 it may touch bytes 3 to 66
    // only, so 2 and 67 must still hold 0xAA. The odd start also shows that no alignment is
    // needed.
    std::memset(buffer, 0xAA, sizeof buffer);
    rule.Write(buffer + 3);
    EXPECT_EQ(buffer[2], 0xAA);
    EXPECT_EQ(buffer[67], 0xAA);
    EXPECT_EQ(0, std::memcmp(buffer + 3, kEasternBytes.data(), 64));

    CTimeZoneRule read;
    std::string why;
    EXPECT_TRUE(read.Read(kEasternBytes.data(), &why)) << why;
    EXPECT_EQ(read.GetBias(), 300);
    EXPECT_EQ(read.GetDaylightBias(), -60);
    EXPECT_EQ(read.GetStoredName(), "EDT");
    // Bit 1 marks the record valid and bit 2 says that the stored name is the daylight name; here
    // both are set.
    EXPECT_EQ(read.GetFlags(), 3);
    EXPECT_EQ(read.GetStandardDate(), (CTimeZoneRule::Date{0, 11, 0, 1, 2, 0}));
    EXPECT_EQ(read.GetDaylightDate(), (CTimeZoneRule::Date{0, 3, 0, 2, 2, 0}));
    EXPECT_EQ(read.ToBytes(), kEasternBytes);

    // The reserved last byte is ignored on reading and written as 0.
    auto withReserved = kEasternBytes;
    withReserved[63] = 0x7F;
    EXPECT_TRUE(read.Read(withReserved.data()));
    EXPECT_EQ(read.ToBytes(), kEasternBytes);

    // Clearing also removes the valid mark, since the flags become 0.
    read.Clear();
    EXPECT_EQ(read.ToBytes(), (std::array<unsigned char, 64>{}));
    EXPECT_FALSE(read.IsValid());
}

TEST(TimeZoneRule, CurrentNameDecidesWhichNameIsStored)
{
    struct Case {
        std::string current;
        bool result;
        std::uint8_t flags;
        std::string stored;
    };
    // The name stored is the one not in use: with EST current, EDT is kept and the flags are 1 + 2
    // = 3. With any other current name the standard name is kept and the flags are 1.
    const Case cases[] = {
        {"EST", true, 3, "EDT"},
        {"est", true, 3, "EDT"}, // compared without regard to case
        {"EDT", true, 1, "EST"},
        {"Pacific", false, 1, "EST"}, // neither name: still filled and marked valid
    };
    for (const Case& c : cases) {
        CTimeZoneRule rule;
        // The result tells whether the current name matched, not whether the rule is usable;
        // IsValid below answers that.
        EXPECT_EQ(rule.FromTimeZoneInformation(Eastern(), c.current), c.result) << c.current;
        EXPECT_EQ(rule.GetFlags(), c.flags) << c.current;
        EXPECT_EQ(rule.GetStoredName(), c.stored) << c.current;
        EXPECT_TRUE(rule.IsValid());
    }

    // Rebuilt with the same current name, both names come back.
    CTimeZoneRule rule;
    rule.FromTimeZoneInformation(Eastern(), "EST");
    // The record holds only "EDT", so "EST" comes from the argument, and the flags tell which of
    // the two is the daylight name.
    TIME_ZONE_INFORMATION back = rule.ToTimeZoneInformation("EST");
    EXPECT_EQ(TimeZoneNameToUtf8(back.StandardName), "EST");
    EXPECT_EQ(TimeZoneNameToUtf8(back.DaylightName), "EDT");
    EXPECT_EQ(back.Bias, 300);
    EXPECT_EQ(back.StandardBias, 0);
    EXPECT_EQ(back.DaylightBias, -60);
    EXPECT_EQ(back.StandardDate, Eastern().StandardDate);
    EXPECT_EQ(back.DaylightDate, Eastern().DaylightDate);

    // Now "EST" is the stored name and the argument supplies the daylight one, the reverse of the
    // case above.
    rule.FromTimeZoneInformation(Eastern(), "EDT");
    back = rule.ToTimeZoneInformation("EDT");
    EXPECT_EQ(TimeZoneNameToUtf8(back.StandardName), "EST");
    EXPECT_EQ(TimeZoneNameToUtf8(back.DaylightName), "EDT");
}

TEST(TimeZoneRule, BiasesKeepTheirSignAndSecondsAreDropped)
{
    TIME_ZONE_INFORMATION z = Eastern();
    z.Bias = -600; // east of UTC
    z.DaylightBias = 60;
    // The record's dates end at the minute, so these two values have nowhere to go and come back
    // as 0.
    z.StandardDate.wSecond = 30;
    z.StandardDate.wMilliseconds = 5;
    CTimeZoneRule rule;
    rule.FromTimeZoneInformation(z, "EST");
    const auto bytes = rule.ToBytes();
    // -600 is 0xFDA8 in 16 bits, low byte first; read without its sign it would be 64936.
    EXPECT_EQ(bytes[0], 0xA8);
    EXPECT_EQ(bytes[1], 0xFD);
    EXPECT_EQ(bytes[60], 0x3C);
    EXPECT_EQ(bytes[61], 0x00);
    const TIME_ZONE_INFORMATION back = rule.ToTimeZoneInformation("EST");
    EXPECT_EQ(back.Bias, -600);
    EXPECT_EQ(back.DaylightBias, 60);
    EXPECT_EQ(back.StandardDate.wSecond, 0);
    EXPECT_EQ(back.StandardDate.wMilliseconds, 0);
}

TEST(TimeZoneRule, NameTooLongIsReportedAndStaysInItsField)
{
    TIME_ZONE_INFORMATION z = Eastern();
    // 30 UTF-16 characters, 33 bytes in UTF-8: "é" takes two.
    SetTimeZoneName(z.DaylightName, "Heure avancée de l'Est du Québec");
    CTimeZoneRule rule;
    // False although "EST" matches: a shortened name is reported through the same result.
    EXPECT_FALSE(rule.FromTimeZoneInformation(z, "EST"));
    const auto bytes = rule.ToBytes();
    EXPECT_EQ(bytes[33], 0); // the field keeps its terminating NUL
    EXPECT_EQ(bytes[34], 0x00);
    EXPECT_EQ(bytes[36], 0x0B); // the standard date is where it belongs
    const std::string stored = rule.GetStoredName();
    // 31 is the 32-byte field less its terminating NUL.
    EXPECT_LE(stored.size(), 31u);
    EXPECT_EQ(stored.rfind("Heure avanc", 0), 0u);
    // Cut at a character boundary: no half of a two-byte character at the end.
    EXPECT_NE(static_cast<unsigned char>(stored.back()) & 0xC0, 0xC0);
}

TEST(TimeZoneRule, DamagedRecordsAreRefused)
{
    struct Case {
        std::size_t offset;
        unsigned char value;
        std::string reason;
    };
    // Each row spoils one byte of a good record. Within the standard date at 34, offset 36 is the
    // month, 42 the hour and 44 the minute; within the daylight date at 48, offset 50 is the month
    // and 52 the weekday.
    const Case cases[] = {
        {36, 14, "the standard date's month 14 is not a month"},
        {50, 13, "the daylight date's month 13 is not a month"},
        {52, 9, "the daylight date's day of week 9 is not a weekday"},
        {42, 24, "the standard date's hour 24 is out of range"},
        {44, 75, "the standard date's minute 75 is out of range"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that only one field is wrong at a time and the reason is
        // certain.
        auto bytes = kEasternBytes;
        bytes[c.offset] = c.value;
        CTimeZoneRule rule;
        std::string why;
        EXPECT_FALSE(rule.Read(bytes.data(), &why)) << c.reason;
        EXPECT_EQ(why, "The time-zone record is damaged: " + c.reason + ".");
        // What was read is kept as it was.
        EXPECT_EQ(rule.ToBytes(), bytes);
    }

    // The same bytes in a record not marked valid carry no zone and are not examined.
    auto unmarked = kEasternBytes;
    unmarked[36] = 14;
    // Clears the flags, including the valid bit; with it set, month 14 would be refused as above.
    unmarked[62] = 0;
    CTimeZoneRule rule;
    EXPECT_TRUE(rule.Read(unmarked.data()));
    EXPECT_FALSE(rule.IsValid());
}
