// Fuzz target of the frame parameter records. The input is a 64-byte frame-dependent record
// followed by a 1006-byte frame-independent one, as a results record holds them; shorter
// inputs are cut records, which the parameters' reader must refuse with a message, as it must a
// whole record counting fewer than no frames or in a file that begins as another format's (and
// no other whole record). The records are read from the file as the results code reads them,
// their values taken into a scan header and the processing-source parameters, and the
// parameters used as a frame's are (zone, times, axis). Parameters taken from a record and written back into one must read back the same.

#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/source_file_format.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_zone.h"
#include "core/util/file.h"
#include "core/util/frequency_range.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "tests/support/shown_report.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRecordingFutureScanTimeWarning futureWarnings;
    InstallFutureScanTimeWarning(&futureWarnings);
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("fuzz.rlt", data, size);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) std::abort();

    // The frame-dependent record: the results code checks the length before it reads.
    if (size >= CFrameDependentParametersResultsRecord::kSize) {
        CFrameDependentParametersResultsRecord dependent;
        if (!dependent.Read(file, CShownReport())) std::abort();
        if (std::memcmp(dependent.Bytes(), data, CFrameDependentParametersResultsRecord::kSize) != 0) std::abort();
        CScanHdr scan;
        scan.SetFromFrameParameters(dependent);
        (void)scan.IsScanTimeValidAt(1700000000);
        (void)scan.GetTemperatureCelsius();
        (void)scan.GetMaximumPercentFullScale();
    } else {
        file.SeekToEnd();
    }

    // The frame-independent record, at the file's position, through the parameters' reader.
    CProcessingSourceParameters parameters;
    if (!parameters.ReadFromFile(file, path, CShownReport())) {
        // A whole record is always read, unless it counts fewer than no frames (no file holds
        // those) or the file begins as a data file of another format does: the reader refuses them.
        const ESourceFileFormat content = SourceFileFormatOfContent(data, size);
        const bool otherFormat = content != ESourceFileFormat::kUnrecognized && content != ESourceFileFormat::kResults;
        if (size >= CFrameDependentParametersResultsRecord::kSize + CFrameIndependentParametersResultsRecord::kSize &&
            parameters.Acquisition().GetStopScan() >= 0 && !otherFormat)
            std::abort();
        TraceMessages(recorder);
        RequireMessage(recorder, "CProcessingSourceParameters::ReadFromFile");
        return 0;
    }
    FuzzTrace("  parameters of kind %d, %d points, zone \"%s\"\n", parameters.Acquisition().GetDataKind(),
              parameters.Axis().GetPointCount(), parameters.Acquisition().TimeZone().GetTimeZoneName().c_str());

    (void)parameters.Axis().GetFrequencyRange();
    (void)parameters.Axis().FrequencyToIndex(parameters.Axis().GetFirstWavenumber());
    (void)parameters.Acquisition().GetCollectionTime();
    (void)parameters.Acquisition().GetDataTimeZoneInfo();
    (void)parameters.Acquisition().ConvertConcentration(1.0, 4, 16.04f, parameters.Acquisition().CalibrationGas().GetStoredCalibrationGasName());
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    (void)parameters.Acquisition().TimeZone().GetTimeZoneInformation(zone);

    // Written back and read again, the parameters give the same record.
    const CFrameIndependentParametersResultsRecord once(parameters);
    CProcessingSourceParameters again;
    again.TakeFromRecord(once);
    const CFrameIndependentParametersResultsRecord twice(again);
    if (std::memcmp(once.Bytes(), twice.Bytes(), CFrameIndependentParametersResultsRecord::kSize) != 0) {
        for (size_t i = 0; i < CFrameIndependentParametersResultsRecord::kSize; ++i)
            if (once.Bytes()[i] != twice.Bytes()[i]) std::fprintf(stderr, "record byte %zu differs\n", i);
        std::abort();
    }
    futureWarnings.warnings.clear();
    return 0;
}
