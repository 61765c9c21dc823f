// The three per-frame chains: concentration determination (single beam, water-line alignment,
// work array, absorbance and transmittance, then the selected algorithms by their weights),
// results modifying and results processing.

#include "processing/execution/algorithms_execution.h"

#include "core/fft/forman_phase_correction.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/data_kind.h"
#include "core/util/callback.h"
#include "core/util/float_array.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "processing/alignment/water_line_alignment_algorithm.h"

#include <algorithm>
#include <new>

namespace {
constexpr unsigned kTextInsufficientMemory = 59142;
const CStringTableRegistration kTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};

// The shares of the concentration chain before its algorithms run.
constexpr uint32_t kBeforeAlignment = 10;
// The 10 reached before alignment plus this share of 50 make kAfterAlignment, 60, so the three
// values have to be changed together.
constexpr float kAlignmentShare = 50.0f;
constexpr uint32_t kAfterAlignment = 60;
// What remains, 100 - 65 = 35, is divided among the selected algorithms by weight.
constexpr uint32_t kBeforeAlgorithms = 65;

// Adds up the chosen weight over the selected algorithms. The floor of 1 keeps the callers from
// dividing by zero when no algorithm is selected or all weights are 0. It also means that weights
// of 0.2 and 0.3 are taken as parts of 1, not of 0.5.
float TotalWeight(const CSignalProcessingInformation& set, float (CAlgorithm::*weight)() const)
{
    float total = 0.0f;
    for (int i = 0; i < set.GetAlgorithmCount(); ++i) {
        const CAlgorithm* algorithm = set.GetAlgorithm(i);
        if (algorithm && algorithm->IsSelected()) total += (algorithm->*weight)();
    }
    return total > 1.0f ? total : 1.0f;
}
}  // namespace

// Clearing after the call makes each entry reach the handler once. Without a handler the entries
// gather in m_report, and the next chain clears them when it starts, so a caller has to take them
// between chains.
void CAlgorithmsExecution::HandOver()
{
    if (!m_stepHandler || m_report.IsEmpty()) return;
    m_stepHandler(m_report);
    m_report.Clear();
}

// Returns whether the run counts as an error. A data error still has its results stored and
// counts; a fatal error counts but stores nothing; a run that did not take place stores nothing
// and does not count.
bool CAlgorithmsExecution::HandleRunCode(CAlgorithm& algorithm, int code, CResults* results)
{
    // Passes on the run's own messages, which the caller has already appended, before storing
    // begins.
    HandOver();
    if (code != kRunFatalError && code != kRunNotRun && results) {
        algorithm.StoreResults(*results);
        // What storing had to say comes before the line on the run's code.
        m_report.Append(algorithm.Report());
        algorithm.Report().Clear();
    }
    if (code == kRunDataError) {
        m_report.StatusLine(algorithm.GetName() + " data error detected.", true);
        return true;
    }
    if (code == kRunFatalError) {
        m_report.StatusLine(algorithm.GetName() + " fatal error detected.", true);
        return true;
    }
    return false;
}

// Fills m_work with as many samples as the frame's axis has points, a negative count being taken
// as 0. The array is kept from frame to frame and allocated again only when that number changes.
bool CAlgorithmsExecution::PrepareWorkArray(const CInterferogram& frame)
{
    const uint32_t count = static_cast<uint32_t>(std::max(0, frame.GetSourceParameters().Axis().GetPointCount()));
    if (m_work && m_work->GetCount() != count) m_work.reset();
    if (!m_work) {
        try {
            m_work = std::make_unique<CFloatArray>(count);
        } catch (const std::bad_alloc&) {
            m_work.reset();
        }
        // An allocation can fail by exception or by leaving an invalid array; both end as a null
        // m_work, so a single test covers them.
        if (m_work && !m_work->IsValid()) m_work.reset();
        if (!m_work) {
            m_report.InternalError(LoadStringResource(kTextInsufficientMemory), "Algsexec", 823);
            m_report.StatusLine("Memory Error Detected", true);
            return false;
        }
    }
    // Phase-corrected samples after a Forman transform, the collected ones after Mertz.
    const float* samples = frame.GetCollectionBuffer().GetData();
    uint32_t available = frame.GetCollectionBuffer().GetCount();
    const CFormanPhaseCorrection* forman = CSingleBeam::GetSharedForman();
    const int method = m_set.GetPhaseCorrectionMethod();
    // The Forman object is shared by the single beams and not tied to the frame passed in, so this
    // has to run after the frame's own transform. When there is none, the collected samples are
    // used.
    if ((method == kPhaseFormanOnePass || method == kPhaseFormanTwoPasses) && forman) {
        samples = forman->GetCorrectedInterferogram();
        available = static_cast<uint32_t>(forman->GetOutputLength());
    }
    // A source shorter than the axis is filled up with zeros and a longer one is cut: for 16384
    // points and 16000 samples, the last 384 are 0.
    for (uint32_t i = 0; i < count; ++i) (*m_work)[i] = i < available ? samples[i] : 0.0f;
    return true;
}

// Each stage feeds the next: the transform makes the signal single beam, alignment works on it,
// and absorbance and transmittance are computed from it before the algorithms run. A stage that
// cannot supply its data ends the chain with false. An algorithm's error does not: the others
// still run, and false comes at the end.
bool CAlgorithmsExecution::RunConcentrationDetermination(CInterferogram* frame, CSingleBeam* backgroundSingleBeam,
                                                         CSingleBeam* signalSingleBeam, CAbsorbance* absorbance,
                                                         CTransmittance* transmittance, CResults* results,
                                                         CCallback* callback)
{
    m_report.Clear();
    if (!PassesAnalysisGate(m_report)) return false;
    const bool interferogramSource = SourceIsKind(kKindInterferogram);

    if (interferogramSource) {
        // A frame whose single beam cannot be made is not analysed: the single beam, the
        // absorbance and the transmittance would otherwise still hold the previous frame.
        if (!frame || !signalSingleBeam) {
            m_report.InternalError("Internal application error.", __FILE__, __LINE__);
            return false;
        }
        // Lets the handler have what was reported so far before the transform starts.
        HandOver();
        const bool computed =
            signalSingleBeam->ComputeFromInterferogram(*frame, m_set.GetPhaseCorrectionMethod(), m_report,
                                                       m_set.GetMemoryPool());
        if (!computed) {
            // Both are marked as not computed, so that the previous frame's values do not pass for
            // this one's.
            if (absorbance) absorbance->SetComputed(0);
            if (transmittance) transmittance->SetComputed(0);
            if (callback) callback->Progress(100, 100);
            return false;
        }
    }

    if (callback) {
        callback->Progress(kBeforeAlignment, 100);
        // The alignment's own progress from 0 to 100 is to count as 50 points of the chain, up to
        // EndPhase.
        callback->BeginPhase(kAlignmentShare);
    }
    CWaterLineAlignmentAlgorithm* alignment = m_set.GetWaterLineAlignmentAlgorithm();
    // Raw scans (the FTIR's alignment mode) are never aligned on the water lines.
    const auto* sourceInterferogram = dynamic_cast<const CInterferogram*>(m_source);
    const bool rawScans = interferogramSource && ((sourceInterferogram && sourceInterferogram->IsAlignmentMode()) ||
                                                  (frame && frame->IsAlignmentMode()));
    // The two kinds of source follow different rules: an interferogram is aligned only when the
    // algorithm is selected and the scan is not raw, a single beam source whether it is selected
    // or not. The second rule does not look at the pointer, so the next line tests it again.
    const bool align = (alignment && alignment->IsSelected() && interferogramSource && !rawScans) ||
                       SourceIsKind(kKindSingleBeam);
    if (align && alignment) {
        m_report.StatusLine("Aligning signal single beam", false);
        HandOver();
        const int code = alignment->AlignWaterLines(m_source, signalSingleBeam, backgroundSingleBeam, callback);
        m_report.Append(alignment->Report());
        alignment->Report().Clear();
        HandOver();
        // The alignment's code decides only whether its results are stored. It is not added to the
        // errors, and the chain goes on after any code.
        if (code != kRunFatalError && code != kRunNotRun && results) alignment->StoreResults(*results);
    }
    if (callback) {
        callback->EndPhase();
        callback->Progress(kAfterAlignment, 100);
    }

    if (IsAnyAnalysisSelected()) {
        // Only an interferogram source has samples to copy. Failure ends the chain here, before an
        // algorithm could be given a missing array.
        if (interferogramSource && frame && !PrepareWorkArray(*frame)) return false;
        if (m_set.NeedsAbsorbance(m_source)) {
            if (!absorbance || !transmittance || !signalSingleBeam || !backgroundSingleBeam) {
                m_report.InternalError("Internal application error.", __FILE__, __LINE__);
                return false;
            }
            HandOver();
            // Has to follow the alignment, since both spectra are computed from the single beams
            // as they stand now; computed earlier, they would miss the shift.
            absorbance->ComputeFromSingleBeams(signalSingleBeam, backgroundSingleBeam, true, m_report);
            transmittance->ComputeFromSingleBeams(signalSingleBeam, backgroundSingleBeam, m_report);
        }
    }
    if (callback) callback->Progress(kBeforeAlgorithms, 100);

    const float total = TotalWeight(m_set, &CAlgorithm::GetConcentrationDeterminationWeight);
    int errors = 0;
    for (int i = 0; i < m_set.GetAlgorithmCount(); ++i) {
        CAlgorithm* algorithm = m_set.GetAlgorithm(i);
        if (!algorithm || !algorithm->IsSelected()) continue;
        m_report.StatusLine("Running " + algorithm->GetName(), false);
        HandOver();
        // With weights 2 and 3 the total is 5, and the first algorithm gets 2 / 5 * 35 = 14 points
        // of the chain's progress.
        if (callback)
            callback->BeginPhase(algorithm->GetConcentrationDeterminationWeight() / total *
                                 static_cast<float>(100 - kBeforeAlgorithms));
        const int code = algorithm->RunConcentrationDetermination(m_source, m_work.get(), signalSingleBeam,
                                                                  backgroundSingleBeam, absorbance, transmittance,
                                                                  callback);
        if (callback) {
            // Completes the algorithm's share even when it returned early or reported no progress,
            // so the next one starts at the right place.
            callback->Progress(100, 100);
            callback->EndPhase();
        }
        // What the algorithm reported comes before the chain's own line on the run's code.
        m_report.Append(algorithm->Report());
        algorithm->Report().Clear();
        if (HandleRunCode(*algorithm, code, results)) ++errors;
    }
    if (errors == 0) m_report.StatusLine("No errors detected in concentration determination algorithms", true);
    HandOver();
    if (callback) callback->Progress(100, 100);
    return errors == 0;
}

// Shared by the modifying and processing chains, which differ in their gate, weights, algorithm
// method and closing text. The work array is passed on as the concentration chain left it and is
// not filled here, so that chain has to run first for the frame. True also means that the chain
// had nothing to do.
bool CAlgorithmsExecution::RunLaterChain(Chain chain, CInterferogram*, CSingleBeam* backgroundSingleBeam,
                                         CSingleBeam* signalSingleBeam, CAbsorbance* absorbance,
                                         CTransmittance* transmittance, CResults* results, CCallback* callback)
{
    m_report.Clear();
    const bool modifying = chain == Chain::Modifying;
    // The gate decides only whether the chain runs. Once it is open, each selected algorithm is
    // called, not just the ones named here.
    const bool gate = modifying ? IsSelected(kAdaptiveBackgroundFilteringIndex)
                                : IsSelected(kEmissionRateIndex) || IsSelected(kResultsStatisticsIndex);
    if (!gate) return true;
    // One member pointer serves both the total and the single shares, so the two cannot come from
    // different weights.
    const auto weight =
        modifying ? &CAlgorithm::GetResultsModifyingWeight : &CAlgorithm::GetResultsProcessingWeight;
    const float total = TotalWeight(m_set, weight);
    int errors = 0;
    for (int i = 0; i < m_set.GetAlgorithmCount(); ++i) {
        CAlgorithm* algorithm = m_set.GetAlgorithm(i);
        if (!algorithm || !algorithm->IsSelected()) continue;
        // These chains have no stages before their algorithms, so the full 100 is shared out:
        // weights 1 and 3 give 25 and 75.
        if (callback) callback->BeginPhase((algorithm->*weight)() * 100.0f / total);
        HandOver();
        // Unlike in the concentration chain, the algorithms receive the results themselves and can
        // work on what earlier steps stored.
        const int code =
            modifying ? algorithm->RunResultsModifying(m_source, m_work.get(), signalSingleBeam, backgroundSingleBeam,
                                                       absorbance, transmittance, results, callback)
                      : algorithm->RunResultsProcessing(m_source, m_work.get(), signalSingleBeam,
                                                        backgroundSingleBeam, absorbance, transmittance, results,
                                                        callback);
        if (callback) {
            callback->Progress(100, 100);
            callback->EndPhase();
        }
        // What the algorithm reported comes before the chain's own line on the run's code.
        m_report.Append(algorithm->Report());
        algorithm->Report().Clear();
        // Errors are counted without leaving the loop, so later algorithms run on whatever results
        // are there by then.
        if (HandleRunCode(*algorithm, code, results)) ++errors;
    }
    if (errors == 0)
        m_report.StatusLine(modifying ? "No errors detected in results modifying algorithms"
                                      : "No errors detected in results processing algorithms",
                            true);
    // Sends the last run's line and the closing line, which no later step would hand over.
    HandOver();
    if (callback) callback->Progress(100, 100);
    return errors == 0;
}

bool CAlgorithmsExecution::RunResultsModifying(CInterferogram* frame, CSingleBeam* backgroundSingleBeam,
                                               CSingleBeam* signalSingleBeam, CAbsorbance* absorbance,
                                               CTransmittance* transmittance, CResults* results, CCallback* callback)
{
    return RunLaterChain(Chain::Modifying, frame, backgroundSingleBeam, signalSingleBeam, absorbance, transmittance,
                         results, callback);
}

bool CAlgorithmsExecution::RunResultsProcessing(CInterferogram* frame, CSingleBeam* backgroundSingleBeam,
                                                CSingleBeam* signalSingleBeam, CAbsorbance* absorbance,
                                                CTransmittance* transmittance, CResults* results,
                                                CCallback* callback)
{
    return RunLaterChain(Chain::Processing, frame, backgroundSingleBeam, signalSingleBeam, absorbance, transmittance,
                         results, callback);
}
