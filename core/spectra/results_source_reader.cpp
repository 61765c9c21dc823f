/*
 * Checks that a whole record is left in the file, reads it, hands its fields to the parameters and
 * then refuses a negative stop scan.
 */
#include "core/spectra/results_source_reader.h"

#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

bool CResultsSourceReader::Read(CFile& file, const std::string& path, CProcessingSourceParameters& parameters,
                                CUserReport& report) const
{
    CFrameIndependentParametersResultsRecord record;
    try {
        // The whole record must lie beyond the current position: at position 100 a 1006-byte
        // record needs a length of at least 1106.
        if (file.GetLength() < file.GetPosition() + record.GetSize()) {
            report.StatusLine("Error reading frame independent parameters results record, " +
                                  GetFileExceptionText(kFileEndOfFile),
                              true);
            return false;
        }
    } catch (const CFileException& e) {
        report.StatusLine("Error reading frame independent parameters results record, " +
                              GetFileExceptionText(e.m_cause),
                          true);
        return false;
    }
    if (!record.Read(file, report)) return false;
    parameters.TakeFromRecord(record);
    // The parameters are already overwritten here, so a caller must not rely on their old values
    // after a refusal. A stop scan of 0 passes.
    const int16_t stopScan = parameters.Acquisition().GetStopScan();
    if (stopScan < 0) return RefuseNegativeFrameCount(stopScan, path, report);
    return true;
}
