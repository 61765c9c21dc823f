/*
 * Opens each results file in turn, works out the zone its data is shown in and records it under a
 * readable name. A file that fails adds its message to the report and is skipped, so the result
 * rests on the readable files alone.
 */
#include "reports/statistics/summary_time_zone.h"

#include "core/results/result_hdr.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/time_zone_database.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

CSummaryTimeZoneSettlement SettleSummaryTimeZone(const std::vector<std::string>& files,
                                                 const CSelectedTimeZone* selection, CUserReport& report)
{
    CSummaryTimeZoneSettlement settlement;
    bool haveReference = false;
    CTimeZone reference;
    for (const std::string& path : files) {
        CKavFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
            report.Box("Error opening " + path + ", \n\n" + GetFileExceptionText(error.m_cause));
            continue;
        }
        CResultHdr header;
        const bool read = header.Read(file);
        // Done before the result is looked at, so the file is let go on both outcomes.
        file.Abort();
        if (!read) {
            report.Append(header.GetReport());
            report.Box("Error reading the results file header of file " + path);
            continue;
        }
        CTimeZone zone(TIME_ZONE_INFORMATION{});
        ResolveDataTimeZone(zone, header.GetProcessingSourceParameters(), selection);
        std::string name;
        // A zone not found by name is listed under its own standard name.
        if (!FindTimeZoneName(zone.GetInformation(), name)) name = zone.GetStandardName();
        settlement.files.push_back({path, name});

        // The first readable file sets the reference. Zones A, B, A stay ambiguous, as nothing
        // clears the flag.
        if (!haveReference) {
            reference = zone;
            haveReference = true;
        } else if (zone != reference) {
            settlement.ambiguous = true;
        }
        // Ends as the last readable file's zone, which equals the reference unless the files
        // disagree.
        settlement.zone = zone;
    }
    return settlement;
}
