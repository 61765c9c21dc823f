#pragma once
// A frame's road through the chains, the one sequence every processing run gives a frame: the
// concentration determination, then, for a record that is analysed, its arbitrated results
// filled from the CLS averages, the results-modifying chain and the results-processing chain.
// The document's frame processing runs it for each frame, and so do the tests, the benchmarks
// and the fuzz targets that process frames; nothing else calls the chains in that order
// (scripts/check-frame-road.sh keeps it so). Appending the record to a results file is the
// caller's next step (core/results/results_append.h).

#include <functional>

class CAbsorbance;
class CAlgorithmsExecution;
class CCallback;
class CInterferogram;
class CResults;
class CSingleBeam;
class CTransmittance;
class CUserReport;

// The spectra a frame goes through: the frame itself and the slots the chains fill (those of
// the run's background preparation). Not owned.
struct SFrameRoadSpectra {
    CInterferogram* frame = nullptr;
    CSingleBeam* background = nullptr;
    CSingleBeam* signal = nullptr;
    CAbsorbance* absorbance = nullptr;
    CTransmittance* transmittance = nullptr;
};

enum class EFrameRoadStep { kConcentrationDetermination, kResultsModifying, kResultsProcessing };

struct SFrameRoadOptions {
    // Whether the record goes on past the concentration determination when a concentration
    // algorithm is selected (a document: a processing run's own frame, not a file opened to be
    // looked at).
    bool analyse = true;
    // The bar each chain moves, in a phase of its own (70, 20 and 8 per cent); null: none.
    CCallback* progress = nullptr;
    // After each chain, with what it said (the execution's report, which the road does not show):
    // the caller that faces the user shows it here.
    std::function<void(EFrameRoadStep, const CUserReport&)> afterStep;
    // Once the arbitrated results are filled, before the later chains: the caller stamps the
    // record with what it knows of the frame (its time, its frame-dependent parameters).
    std::function<void(CResults&)> stamp;
};

struct SFrameRoadOutcome {
    // Each chain's answer (true: no algorithm reported a data or fatal error); a chain that did
    // not run counts as true.
    bool determined = false;
    bool modified = true;
    bool processed = true;
    // The record went through the later chains.
    bool analysed = false;
    bool Succeeded() const { return determined && modified && processed; }
};

// Runs the frame along the road with the execution's set (set up and its background prepared).
// results may be null (nothing analysed then).
SFrameRoadOutcome RunFrameRoad(CAlgorithmsExecution& execution, const SFrameRoadSpectra& spectra, CResults* results,
                               const SFrameRoadOptions& options = {});
