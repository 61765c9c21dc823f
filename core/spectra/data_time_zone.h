#pragma once
// The time zone in which the times of a data file are shown. The application installs the
// user's choice (the main frame's selected zone); without one, the zone recorded with the data
// is used, or the computer's zone when the data carries none.

#include <cstdint>
#include <functional>

class CProcessingSourceParameters;
class CTimeZone;

using DataTimeZoneResolver = std::function<void(CTimeZone& zone, const CProcessingSourceParameters& parameters)>;
// Installs the resolver (an empty function restores the default).
void SetDataTimeZoneResolver(DataTimeZoneResolver resolver);
void ResolveDataTimeZone(CTimeZone& zone, const CProcessingSourceParameters& parameters);

// The UTC instant (seconds since 1970) at which the data's zone shows the wall clock that
// `computerLocal` holds as local time of the computer.
int64_t WallClockToUtcForData(int64_t computerLocal, const CProcessingSourceParameters& parameters);
// The wall clock the data's zone shows at a UTC instant, as the clock's fields counted in
// seconds since 1970 without any zone (what the SPC writers date their files with).
int64_t UtcToWallClockForData(int64_t utc, const CProcessingSourceParameters& parameters);
