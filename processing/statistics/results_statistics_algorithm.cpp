/*
 * Turns the uncertainties of one frame's chemical results into a mean, a running average over
 * frames and an anomaly flag. RunResultsProcessing picks the source of the results and passes them
 * to ProcessFrame, which updates the average; StoreResults then copies the latest output into the
 * record. The average and its sample count carry over from frame to frame, so the outcome depends
 * on the order in which frames are processed.
 */
#include "processing/statistics/results_statistics_algorithm.h"

#include "core/results/results.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "processing/framework/library_search_entries.h"

#include <algorithm>
#include <cmath>

// The copy takes the running average, sample count and mode along, so a clone continues from the
// same state instead of starting anew.
std::unique_ptr<CAlgorithm> CResultsStatisticsAlgorithm::Clone() const
{
    return std::make_unique<CResultsStatisticsAlgorithm>(*this);
}

bool CResultsStatisticsAlgorithm::StoreResults(CResults& record)
{
    auto* block = record.GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
    if (block == nullptr) return false;
    block->output = m_output;
    // Flags the block as present in this record, even when the output says that nothing was
    // computed.
    record.SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
    return true;
}

namespace {
// The frame's library search results, when the record holds them and they have any entry.
const ILibrarySearchEntries* FindLibrarySearchEntries(const CResults& results)
{
    if (!results.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch)) return nullptr;
    const auto* entries =
        dynamic_cast<const ILibrarySearchEntries*>(results.GetBlock(EResultsRecordBlock::SpectralLibrarySearch));
    if (entries == nullptr) return nullptr;
    for (int set = 0; set < entries->GetSetCount(); ++set)
        if (entries->GetEntryCount(set) > 0) return entries;
    return nullptr;
}
} // namespace

int CResultsStatisticsAlgorithm::RunResultsProcessing(CSpectrum*, CFloatArray*, CSpectrum*, CSpectrum*,
                                                      CSpectrum* absorbance, CSpectrum*, CResults* results, CCallback*)
{
    // Cleared before any early return, so that a frame ending in a data error cannot leave the
    // previous frame's figures to be stored.
    m_output = CResultsStatisticsOutput();
    if (results == nullptr) return kRunDataError;
    std::vector<CStatisticsChemicalResult> chemicals;
    if (results->GetValid() != 0 && !results->GetArbitratedResults().empty()) {
        // The CLS-based arbitrated results of the frame.
        for (const CArbitratedResult& result : results->GetArbitratedResults())
            chemicals.push_back({result.concentration, result.uncertainty, result.belowDetectionLimit != 0});
    } else if (const ILibrarySearchEntries* library = FindLibrarySearchEntries(*results)) {
        // Otherwise every analyte of every chemical set the library search screened.
        for (int set = 0; set < library->GetSetCount(); ++set) {
            for (int entry = 0; entry < library->GetEntryCount(set); ++entry) {
                CLibrarySearchEntryValues values;
                if (library->GetEntryValues(set, entry, values))
                    chemicals.push_back({values.concentration, values.uncertainty, values.belowDetectionLimit});
            }
        }
    } else {
        return kRunDataError;
    }
    return ProcessFrame(chemicals, absorbance);
}

int CResultsStatisticsAlgorithm::ProcessFrame(const std::vector<CStatisticsChemicalResult>& chemicals,
                                              const CSpectrum* absorbance)
{
    m_output = CResultsStatisticsOutput();
    if (absorbance != nullptr && absorbance->GetPointCount() > 0 && absorbance->IsConstant()) {
        // A flat absorbance at a non-zero value is not a measurement; all zeros is.
        const CDoubleVector* data = absorbance->GetData();
        if (data != nullptr && (*data)[0] != 0.0) return kRunDataError;
    }

    double sum = 0.0;
    int count = 0;
    bool strong = false;
    for (const CStatisticsChemicalResult& chemical : chemicals) {
        // One NaN or infinity would enter the running average and stay there for all later frames.
        if (!std::isfinite(chemical.uncertainty)) continue;
        sum += chemical.uncertainty;
        ++count;
        // The test for a positive uncertainty comes first and keeps the division from meeting
        // zero. The ratio must exceed the limit: 30 over 2 gives exactly 15 and is not strong, 32
        // over 2 is.
        if (!chemical.belowDetectionLimit && chemical.uncertainty > 0.0 &&
            chemical.concentration / chemical.uncertainty > kStrongDetectionRatio)
            strong = true;
    }
    if (count == 0) return kRunSuccess;
    const double mean = sum / count;
    if (!(mean > 0.0)) return kRunSuccess;

    // Judged before the update below, so the frame is compared with the average of earlier frames
    // only. With an average of 2.0, a mean of 3.1 is an anomaly and 3.0 is not. During the plain
    // mean no frame is flagged.
    const bool anomaly = m_exponentialMode && !strong && mean > kAnomalyFactor * m_averageUncertainty;
    if (m_exponentialMode) {
        // The new frame weighs one eighth, and its mean is capped at five times the average so
        // that one outlier cannot drag it far. With an average of 2.0 and a mean of 12.0, the cap
        // gives 10.0 and the result is (10 + 14) / 8 = 3.0.
        m_averageUncertainty = (std::min(mean, 5.0 * m_averageUncertainty) + 7.0 * m_averageUncertainty) * 0.125;
    } else {
        ++m_sampleCount;
        m_averageUncertainty = ((m_sampleCount - 1) * m_averageUncertainty + mean) / m_sampleCount;
        // The eighth frame still goes into the plain mean; the ninth is the first to be smoothed
        // and the first that can be flagged. The sample count stays at eight from then on.
        if (m_sampleCount >= kPlainMeanFrames) m_exponentialMode = true;
    }
    m_output.computed = true;
    m_output.frameMeanUncertainty = static_cast<float>(mean);
    m_output.averageUncertainty = static_cast<float>(m_averageUncertainty);
    m_output.anomaly = anomaly;
    return kRunSuccess;
}
