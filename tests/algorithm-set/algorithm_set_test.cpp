// A program that links the algorithm set and calls nothing to set it up: every new set holds
// the station's eight algorithms, and registering them again changes nothing.

#include "algorithm-set/algorithm_set.h"
#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/library-search/spectral_library_search_algorithm.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/pnn/neural_network_algorithm.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/statistics/results_statistics_algorithm.h"

#include <gtest/gtest.h>

namespace {
// The cast checks two things at once: an empty slot and a slot holding another class both give
// null. EXPECT lets the remaining slots be checked after one fails, so a single run shows which
// indexes are wrong.
void ExpectTheStationsAlgorithms(const CSignalProcessingInformation& set)
{
    EXPECT_NE(dynamic_cast<const CWaterLineAlignmentAlgorithm*>(set.GetAlgorithm(kWaterLineAlignmentIndex)), nullptr);
    EXPECT_NE(dynamic_cast<const CCLSAlgorithm*>(set.GetAlgorithm(kClsIndex)), nullptr);
    EXPECT_NE(dynamic_cast<const CNeuralNetworkAlgorithm*>(set.GetAlgorithm(kNeuralNetworkIndex)), nullptr);
    EXPECT_NE(dynamic_cast<const CSpectralLibrarySearchAlgorithm*>(set.GetAlgorithm(kSpectralLibrarySearchIndex)),
              nullptr);
    EXPECT_NE(dynamic_cast<const CNeaNoiseAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex)), nullptr);
    EXPECT_NE(dynamic_cast<const CEmissionRateAlgorithm*>(set.GetAlgorithm(kEmissionRateIndex)), nullptr);
    EXPECT_NE(dynamic_cast<const CAdaptiveBackgroundFilteringAlgorithm*>(
                  set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex)),
              nullptr);
    EXPECT_NE(dynamic_cast<const CResultsStatisticsAlgorithm*>(set.GetAlgorithm(kResultsStatisticsIndex)), nullptr);
}
} // namespace

TEST(AlgorithmSet, EveryNewSetHoldsTheStationsAlgorithmsWithoutASetUpCall)
{
    // Has to be built before the registration calls below; made after them, it could not show that
    // linking alone fills a set.
    const CSignalProcessingInformation set;
    ExpectTheStationsAlgorithms(set);
    // Called by hand on top of whatever registration has already happened, to show that a repeat
    // does no harm.
    RegisterDefaultAlgorithms();
    RegisterProcessingResultsFileParts();
    // A fresh set is needed here, since the one above was filled before the repeated registration
    // and could not show its effect.
    ExpectTheStationsAlgorithms(CSignalProcessingInformation());
}
