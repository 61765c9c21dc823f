/*
 * Puts a factory for each of the eight algorithms into its slot and registers the results-file
 * parts that go with them. RegisterDefaultAlgorithms is handed to the start-up macro at the end,
 * so the slots are filled as the program starts. RegisterProcessingResultsFileParts is not part of
 * that call and runs only when someone calls it.
 */
#include "algorithm-set/algorithm_set.h"

#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/emission/emission_rate_results.h"
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "core/util/registration_at_start.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "processing/statistics/results_statistics_results.h"

// Each slot gets a factory, not an object: the lambda builds a new algorithm on every call, so
// algorithms made from the same slot are separate objects. The lambdas capture nothing and so
// depend on no object that could go away.
void RegisterDefaultAlgorithms()
{
    RegisterDefaultAlgorithm(kWaterLineAlignmentIndex, [] { return std::make_unique<CWaterLineAlignmentAlgorithm>(); });
    RegisterDefaultAlgorithm(kClsIndex, [] { return std::make_unique<CCLSAlgorithm>(1); });
    RegisterDefaultAlgorithm(kNeuralNetworkIndex, [] { return std::make_unique<CNeuralNetworkAlgorithm>(); });
    RegisterDefaultAlgorithm(kSpectralLibrarySearchIndex,
                             [] { return std::make_unique<CSpectralLibrarySearchAlgorithm>(); });
    RegisterDefaultAlgorithm(kNeaNoiseIndex, [] { return std::make_unique<CNeaNoiseAlgorithm>(); });
    RegisterDefaultAlgorithm(kEmissionRateIndex, [] { return std::make_unique<CEmissionRateAlgorithm>(); });
    RegisterDefaultAlgorithm(kAdaptiveBackgroundFilteringIndex,
                             [] { return std::make_unique<CAdaptiveBackgroundFilteringAlgorithm>(); });
    RegisterDefaultAlgorithm(kResultsStatisticsIndex, [] { return std::make_unique<CResultsStatisticsAlgorithm>(); });
}

// An algorithm that stores parts of its own in results files needs a line here as well as a slot
// above. The neural network has a slot but no line here.
void RegisterProcessingResultsFileParts()
{
    RegisterChemicalDefinitionsSubHeader();
    RegisterClsResultsParts();
    RegisterWaterLineAlignmentResultsParts();
    RegisterResultsStatisticsResults();
    RegisterAdaptiveBackgroundFilteringResultsFileHeader();
    RegisterNeaNoiseResultsParts();
    RegisterEmissionRateResultsParts();
    RegisterSpectralLibrarySearchResultsParts();
}

// The parts register themselves with their libraries, which this one links.
SORVANE_REGISTER_AT_START(sorvane_registers_algorithm_set, RegisterDefaultAlgorithms);
