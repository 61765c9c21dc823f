#pragma once
// The time zone in which the times of a data file are shown (the user's choice, handed in as
// the selection; none: the saved choice), and the conversions between that zone's wall clock
// and UTC that frame times need.

#include <cstdint>

class CProcessingSourceParameters;
class CSelectedTimeZone;
class CTimeZone;

void ResolveDataTimeZone(CTimeZone& zone, const CProcessingSourceParameters& parameters,
                         const CSelectedTimeZone* selection);

// The UTC instant (seconds since 1970) at which the data's zone shows the wall clock that
// `computerLocal` holds as local time of the computer.
int64_t WallClockToUtcForData(int64_t computerLocal, const CProcessingSourceParameters& parameters,
                              const CSelectedTimeZone* selection);
// The wall clock the data's zone shows at a UTC instant, as the clock's fields counted in
// seconds since 1970 without any zone (what the SPC writers date their files with).
int64_t UtcToWallClockForData(int64_t utc, const CProcessingSourceParameters& parameters,
                              const CSelectedTimeZone* selection);
