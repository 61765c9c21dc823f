#include "core/spectra/data_time_zone.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/time/time_stamp.h"
#include "core/time/time_zone.h"

#include <ctime>

namespace {
DataTimeZoneResolver& Resolver()
{
    static DataTimeZoneResolver resolver;
    return resolver;
}
} // namespace

void SetDataTimeZoneResolver(DataTimeZoneResolver resolver)
{
    Resolver() = std::move(resolver);
}

void ResolveDataTimeZone(CTimeZone& zone, const CProcessingSourceParameters& parameters)
{
    if (Resolver()) {
        Resolver()(zone, parameters);
        return;
    }
    if (!parameters.GetTimeZoneInformation(zone)) zone = CTimeZone();
}

int64_t WallClockToUtcForData(int64_t computerLocal, const CProcessingSourceParameters& parameters)
{
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    ResolveDataTimeZone(zone, parameters);
    std::time_t t = static_cast<std::time_t>(computerLocal);
    std::tm w{};
    if (!localtime_r(&t, &w)) return computerLocal;
    const CTimeStamp wall(w.tm_year + 1900, w.tm_mon + 1, w.tm_mday, w.tm_hour, w.tm_min, w.tm_sec, 0);
    return wall.ToUniversalTime(zone).ToTimeT();
}

int64_t UtcToWallClockForData(int64_t utc, const CProcessingSourceParameters& parameters)
{
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    ResolveDataTimeZone(zone, parameters);
    return CTimeStamp(utc).ToLocalTime(zone).ToTimeT();
}
