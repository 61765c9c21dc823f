/*
 * Feeds the results of one frame into two accumulating models: a summary by wind direction and a
 * history per chemical. Both functions turn down missing input with 0 and pass over a frame marked
 * not valid with 1, so a caller can tell a frame without a contribution from a failure. The
 * summary path first settles which wind direction applies and then hands over the whole record;
 * the history path hands over one entry per arbitrated result and stops at a chemical that comes
 * too late.
 */
#include "reports/summaries/concentration_feeding.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/string_printf.h"
#include "platform/user_report.h"
#include "reports/lookups/results_lookups.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

int AddFrameToConcentrationSummary(int frameNumber, const CResults* results, CConcentrationResultsSummary* summary,
                                   bool includeLowConfidence)
{
    if (!results || !summary || !results->GetHeader()) return 0;
    if (results->GetValid() == 0) return 1;
    const CProcessingSourceParameters& source = results->GetHeader()->GetProcessingSourceParameters();
    float direction = 0.0f;
    // Manual weather takes precedence; the frame's own parameter record is looked up only without
    // it.
    if (source.Acquisition().Weather().GetUseManualWeather()) {
        direction = static_cast<float>(source.Acquisition().Weather().GetWindDirection());
    } else if (const CFrameDependentParametersResultsRecord* parameters = GetFrameParameters(*results);
               parameters && parameters->GetWeatherValid()) {
        direction = parameters->GetWindDirection();
    } else {
        return 1;
    }
    summary->AddResults(results, direction, frameNumber, includeLowConfidence);
    return 1;
}

int AddFrameToConcentrationHistory(int frameNumber, const CResults* results, CConcentrationHistory* history,
                                   CUserReport& report)
{
    if (!results || !history || results->GetArbitratedResults().empty() || !results->GetHeader()) return 0;
    if (results->GetValid() == 0) return 1;
    const CResultHdr* header = results->GetHeader();
    // A low-confidence frame is still added, but marked with 0.
    const int valid = IsLowConfidenceFrame(*results) ? 0 : 1;
    for (const CArbitratedResult& result : results->GetArbitratedResults()) {
        const std::string& name = result.GetName();
        // A new name is accepted while the history is empty or its first frame is being fed: with
        // first frame 5, an unknown chemical passes in frame 5 and ends the call in frame 6.
        if (history->HasFrames() && history->HasChemicals() && frameNumber != history->GetFirstFrame() &&
            !history->LookupChemical(name)) {
            report.Box(StringPrintf("Encountered results for chemical %s for the first time in frame %d. Since "
                                     "results for all processed chemicals must appear in all frames, the results "
                                     "file is invalid for frame %d and all subsequent frames.",
                                     name.c_str(), frameNumber, frameNumber));
            return 0;
        }
        const CConcentrationHistoryChemicalInformation entry(result.concentration, result.uncertainty,
                                                             result.detectionLimitTerm, result.invalid);
        history->AddFrameResult(name, frameNumber, static_cast<int64_t>(results->GetFrameTime()), valid,
                                static_cast<float>(GetChemicalMolecularMass(name, header)),
                                static_cast<float>(GetChemicalDetectionLimit(name, header)), entry);
    }
    return 1;
}
