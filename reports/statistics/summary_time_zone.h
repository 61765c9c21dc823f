#pragma once
// The one zone of a summary: every selected results file's zone (the zone its times are shown
// in), and either the zone they share or, when they disagree, the list of files and zone
// names from which the user picks one.

#include "core/time/time_zone.h"

#include <string>
#include <vector>

class CSelectedTimeZone;
class CUserReport;

class CResultsFileTimeZone {
public:
    std::string filePath;
    std::string timeZoneName;
};

class CSummaryTimeZoneSettlement {
public:
    // The files whose zone differs from that of the first readable file.
    bool ambiguous = false;
    // The shared zone (the computer's zone when no header could be read); meaningless when
    // ambiguous.
    CTimeZone zone;
    // Every readable file with its zone's display name, in selection order.
    std::vector<CResultsFileTimeZone> files;
};

// Reads each file's header; a file that cannot be opened or whose header cannot be read gets
// its box in the report ("Error opening ..." / "Error reading the results file header of file
// ...") and is left out. Each file's zone is the one the selection gives its data (none: the
// saved choice).
CSummaryTimeZoneSettlement SettleSummaryTimeZone(const std::vector<std::string>& files,
                                                 const CSelectedTimeZone* selection, CUserReport& report);
