// The road itself calls the steps.
SFrameRoadOutcome RunFrameRoad(CAlgorithmsExecution& execution, const SFrameRoadSpectra& s, CResults* results,
                               const SFrameRoadOptions& options)
{
    // This and the later steps are given the same results object, so each works on what the
    // earlier ones left there.
    execution.RunConcentrationDetermination(s.frame, s.background, s.signal, s.absorbance, s.transmittance, results, nullptr);
    // Dereferenced without a check: results must not be null.
    results->InitializeArbitratedResults();
    execution.RunResultsModifying(s.frame, s.background, s.signal, s.absorbance, s.transmittance, results, nullptr);
    execution.RunResultsProcessing(s.frame, s.background, s.signal, s.absorbance, s.transmittance, results, nullptr);
    // The outcome is value-initialised and carries nothing from the steps.
    return {};
}
