/*
 * Opens a results file with a reader of its own, reads one frame and copies its source parameters,
 * time and weather into the caller's spectrum. A failure returns before that spectrum is touched.
 */
#include "app/document/results_frame_weather.h"

#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "platform/user_report.h"
#include "reports/lookups/results_lookups.h"

#include <cstdint>

bool ReadResultsFrameWeather(const std::string& path, int frame, CSpectrum& weather, CUserReport& report)
{
    if (path.empty()) return false;
    CResultsFileReader reader;
    const bool opened = reader.Open(path) == CResultsFileReader::kOk;
    // Taken again after the frame read, so the caller gets the messages of the last step tried.
    report = reader.GetReport();
    if (!opened || reader.GetRecordCount() < frame) return false;
    const bool read = reader.ReadFrame(frame);
    report = reader.GetReport();
    if (!read) return false;
    weather.GetSourceParameters() = reader.GetHeader().GetProcessingSourceParameters();
    const CResults& record = reader.GetRecord();
    weather.SetTime(static_cast<int64_t>(record.GetFrameTime()));
    const CFrameDependentParametersResultsRecord* parameters = GetFrameParameters(record);
    if (parameters) weather.GetScanHeader().SetFromFrameParameters(*parameters);
    // A record without frame parameters still succeeds, but its weather is marked not valid.
    weather.SetValid(parameters ? 1 : 0);
    return true;
}
