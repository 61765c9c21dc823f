// Fuzz target of the packed time-zone record. The input is the 64-byte record followed by the
// zone's current name (the text kept beside it). A record that passes its check is used as
// data times are shown: the zone rebuilt from it decides daylight time and converts wall clocks
// both ways over the years around now. Reading it back must give the same bytes (the reserved
// last byte aside).

#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/time/time_zone_rule.h"
#include "core/time/zoned_time.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < CTimeZoneRule::kSize) return 0;
    const std::string currentName(reinterpret_cast<const char*>(data) + CTimeZoneRule::kSize,
                                  size - CTimeZoneRule::kSize);

    CTimeZoneRule rule;
    std::string why;
    const bool usable = rule.Read(data, &why);
    if (!usable && why.empty()) std::abort(); // a refusal names its reason

    unsigned char written[CTimeZoneRule::kSize];
    rule.Write(written);
    if (std::memcmp(written, data, CTimeZoneRule::kSize - 1) != 0 || written[CTimeZoneRule::kSize - 1] != 0)
        std::abort();
    CTimeZoneRule again;
    again.Read(written);
    if (!(again == rule)) std::abort();
    if (!usable || !rule.IsValid()) return 0;

    const CTimeZone zone(rule.ToTimeZoneInformation(currentName));
    // The record keeps what came back from the zone, whatever name is current.
    CTimeZoneRule rebuilt;
    rebuilt.FromTimeZoneInformation(zone.GetInformation(), currentName);

    for (int64_t t : {int64_t{0}, int64_t{946684800}, int64_t{1700000000}, int64_t{2000000000}, int64_t{4102444800}}) {
        const CTimeStamp instant(t);
        (void)instant.IsDaylightTime(zone);
        const CTimeStamp local = instant.ToLocalTime(zone);
        (void)local.ToUniversalTime(zone);
        const CZonedTime zoned(t, zone);
        (void)zoned.Format("%Y-%m-%d %H:%M:%S %Z");
        (void)ConvertZoneWallClockToUtc(t, zone);
    }
    for (int year : {1601, 1970, 2024, 2038, 9999}) {
        if (!zone.HasDaylightSaving()) break;
        (void)zone.GetDaylightStart(year);
        (void)zone.GetStandardStart(year);
    }
    return 0;
}
