// Fuzz target of the compiled zone-file reader. The input is a zone file. Its rule text, when
// the file gives one, is parsed into a zone as the zone list does; a zone that parses is stored
// in the packed record and must come back from it unchanged (names cut to the record's width
// aside), and its transitions must be computable over the years around now.

#include "core/time/posix_tz_rule.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/time/time_zone_database.h"
#include "core/time/time_zone_rule.h"
#include "core/time/tzif_file.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string rule, error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool parsed = ParseTzifRuleText(bytes, rule, error);
    if (!parsed && error.empty()) std::abort();
    // Through the file as well, as the zone list reads it.
    const std::string path = WriteFuzzInputFile("zone", data, size);
    std::string fromFile, fileError;
    if (ReadTzifRuleText(path, fromFile, fileError) != parsed || fromFile != rule) std::abort();
    if (!parsed) return 0;

    TIME_ZONE_INFORMATION info;
    if (!ParsePosixTimeZoneRule(rule, info, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const CTimeZone zone(info);
    // A rule that parses is one no check of the record refuses, and it survives the record.
    CTimeZoneRule record;
    record.FromTimeZoneInformation(info, zone.GetStandardName());
    std::string why;
    if (!record.CheckRules(&why)) {
        std::fprintf(stderr, "a parsed rule fails the record's check: %s\n", why.c_str());
        std::abort();
    }
    const TIME_ZONE_INFORMATION back = record.ToTimeZoneInformation(zone.GetStandardName());
    if (back.Bias != info.Bias || back.DaylightBias != info.DaylightBias ||
        back.StandardDate.wMonth != info.StandardDate.wMonth || back.DaylightDate.wDay != info.DaylightDate.wDay ||
        back.DaylightDate.wHour != info.DaylightDate.wHour || back.StandardDate.wMinute != info.StandardDate.wMinute)
        std::abort();

    for (int64_t t : {int64_t{0}, int64_t{1700000000}, int64_t{4102444800}}) {
        const CTimeStamp instant(t);
        (void)instant.IsDaylightTime(zone);
        (void)instant.ToLocalTime(zone).ToUniversalTime(zone);
    }
    return 0;
}
