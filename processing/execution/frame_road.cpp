// The frame's road through the chains (see frame_road.h).

#include "processing/execution/frame_road.h"

#include "core/results/results.h"
#include "core/util/callback.h"
#include "processing/execution/algorithms_execution.h"

namespace {

// The bar's share of each chain (per cent); the rest is the frame's saving.
constexpr float kDeterminationShare = 70.0f;
constexpr float kModifyingShare = 20.0f;
constexpr float kProcessingShare = 8.0f;

} // namespace

SFrameRoadOutcome RunFrameRoad(CAlgorithmsExecution& execution, const SFrameRoadSpectra& spectra, CResults* results,
                               const SFrameRoadOptions& options)
{
    CCallback* progress = options.progress;
    // One chain inside its phase of the bar, its report handed to the caller before the phase ends.
    auto chain = [&](EFrameRoadStep step, float share,
                     bool (CAlgorithmsExecution::*run)(CInterferogram*, CSingleBeam*, CSingleBeam*, CAbsorbance*,
                                                       CTransmittance*, CResults*, CCallback*)) {
        if (progress)
            progress->BeginPhase(share);
        const bool ok = (execution.*run)(spectra.frame, spectra.background, spectra.signal, spectra.absorbance,
                                         spectra.transmittance, results, progress);
        if (options.afterStep)
            options.afterStep(step, execution.GetReport());
        if (progress) {
            progress->Progress(100, 100);
            progress->EndPhase();
        }
        return ok;
    };

    SFrameRoadOutcome outcome;
    outcome.determined = chain(EFrameRoadStep::kConcentrationDetermination, kDeterminationShare,
                               &CAlgorithmsExecution::RunConcentrationDetermination);
    if (!options.analyse || !results || !execution.IsConcentrationAlgorithmSelected())
        return outcome;
    outcome.analysed = true;
    results->InitializeArbitratedResults();
    if (options.stamp)
        options.stamp(*results);
    outcome.modified =
        chain(EFrameRoadStep::kResultsModifying, kModifyingShare, &CAlgorithmsExecution::RunResultsModifying);
    outcome.processed =
        chain(EFrameRoadStep::kResultsProcessing, kProcessingShare, &CAlgorithmsExecution::RunResultsProcessing);
    return outcome;
}
