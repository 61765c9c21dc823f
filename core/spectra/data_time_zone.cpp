/*
 * Finds the zone for a data file's times from the user's selection and the file's own zone
 * information, and converts between UTC and that zone's wall clock. Both conversions resolve the
 * zone anew at each call, so a changed selection takes effect at once.
 */
#include "core/spectra/data_time_zone.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"
#include "core/time/zoned_time.h"

void ResolveDataTimeZone(CTimeZone& zone, const CProcessingSourceParameters& parameters,
                         const CSelectedTimeZone* selection)
{
    zone = TimeZoneFor(selection, parameters.Acquisition().GetDataTimeZoneInfo());
}

int64_t WallClockToUtcForData(int64_t computerLocal, const CProcessingSourceParameters& parameters,
                              const CSelectedTimeZone* selection)
{
    // The zeroed zone only gives ResolveDataTimeZone an object to assign to; it is replaced before
    // the conversion uses it.
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    ResolveDataTimeZone(zone, parameters, selection);
    return ConvertZoneWallClockToUtc(computerLocal, zone);
}

int64_t UtcToWallClockForData(int64_t utc, const CProcessingSourceParameters& parameters,
                              const CSelectedTimeZone* selection)
{
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    ResolveDataTimeZone(zone, parameters, selection);
    return CTimeStamp(utc).ToLocalTime(zone).ToTimeT();
}
