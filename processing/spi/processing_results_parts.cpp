/*
 * Gathers the registration of the chemical definitions, alignment, statistics, background filter,
 * noise, emission and library search parts of results files behind one call.
 */
#include "processing/spi/processing_results_parts.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/nea/nea_noise_results.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/statistics/results_statistics_results.h"

#include <mutex>

void RegisterProcessingResultsFileParts()
{
    // Later calls do nothing, and a call racing with the first waits until the registrations are
    // finished before it returns.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterChemicalDefinitionsSubHeader();
        RegisterWaterLineAlignmentResultsParts();
        RegisterResultsStatisticsResults();
        RegisterAdaptiveBackgroundFilteringResultsFileHeader();
        RegisterNeaNoiseResultsParts();
        RegisterEmissionRateResultsParts();
        RegisterSpectralLibrarySearchResultsParts();
    });
}
