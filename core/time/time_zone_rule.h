#pragma once
// The packed 64-byte time-zone record that data-file and results-file headers carry
// (little-endian, no gaps):
//   0  int16      bias in minutes (low 16 bits of the zone's bias)
//   2  char[32]   the zone name that is not the current name: the daylight name when flag
//                 bit 1 is set, otherwise the standard name; 8-bit text, NUL-padded
//  34  6 x uint16 standard date: year, month, day of week, day, hour, minute
//  46  int16      standard bias in minutes
//  48  6 x uint16 daylight date: year, month, day of week, day, hour, minute
//  60  int16      daylight bias in minutes
//  62  uint8      flags: bit 0 a zone is associated with the data; bit 1 the name at 2 is
//                 the daylight name
//  63  uint8      0
// The zone's current name (the one it had when the record was made) is kept beside the record
// by its owner and given back to ToTimeZoneInformation.

#include "core/time/system_time.h"

#include <array>
#include <cstdint>
#include <string>

class CTimeZoneRule {
public:
    static constexpr std::size_t kSize = 64;
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::uint8_t kFlagValid = 0x01;
    static constexpr std::uint8_t kFlagDaylightNameStored = 0x02;

    // One transition date as stored (seconds and milliseconds are not kept).
    struct Date {
        std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0;
        bool operator==(const Date&) const = default;
    };

    CTimeZoneRule() = default;

    // All 64 bytes 0 (no zone associated).
    void Clear();

    // Fills the record from a zone and its current name. Returns false when a name needs more
    // than 31 bytes (it is stored cut at a character boundary) or when the current name is
    // neither of the zone's names; the record is filled and marked valid in either case.
    bool FromTimeZoneInformation(const TIME_ZONE_INFORMATION& zone, const std::string& currentName);
    // The zone rebuilt from the record and the current name (seconds and milliseconds 0).
    TIME_ZONE_INFORMATION ToTimeZoneInformation(const std::string& currentName) const;

    // Bit 0 of the flags: a zone is associated with the data.
    bool IsValid() const { return (m_flags & kFlagValid) != 0; }

    // A record marked valid whose transition rules no zone can have (month above 12, a weekday
    // rule with a day of week above 6 or a week outside 1-5, an hour above 23 ...) can only
    // come from a damaged file. False with the reason in `why`; a record not marked valid is
    // never damaged.
    bool CheckRules(std::string* why = nullptr) const;

    // The exact 64 bytes, and back. Read keeps what it found (reserved byte 63 is ignored) and
    // returns CheckRules: false for a damaged record, the reason in `why`.
    void Write(unsigned char* dest) const;
    std::array<unsigned char, kSize> ToBytes() const;
    bool Read(const unsigned char* src, std::string* why = nullptr);

    std::int16_t GetBias() const { return m_bias; }
    std::int16_t GetStandardBias() const { return m_standardBias; }
    std::int16_t GetDaylightBias() const { return m_daylightBias; }
    const Date& GetStandardDate() const { return m_standardDate; }
    const Date& GetDaylightDate() const { return m_daylightDate; }
    std::uint8_t GetFlags() const { return m_flags; }
    // The stored name (up to its first NUL).
    std::string GetStoredName() const;

    bool operator==(const CTimeZoneRule& other) const { return ToBytes() == other.ToBytes(); }

private:
    friend struct CTimeZoneRuleLayout; // the record's field table
    std::int16_t m_bias = 0;
    char m_name[kNameSize] = {};
    Date m_standardDate;
    std::int16_t m_standardBias = 0;
    Date m_daylightDate;
    std::int16_t m_daylightBias = 0;
    std::uint8_t m_flags = 0;
};
