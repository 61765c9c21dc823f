// The preparation of a run: the signal single beam sized for the source, the background single
// beam computed and aligned on the water lines, the absorbance and transmittance sized for
// the ranges, the NEA noise test's automatic run and the results statistics.

#include "processing/execution/algorithms_execution.h"

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/data_kind.h"
#include "core/util/frequency_range.h"
#include "core/util/out_of_memory.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/framework/automatic_run_algorithm.h"

#include <new>

namespace {
constexpr unsigned kTextPreparationInsufficientMemory = 59142;
// Registers the text under the same id that the memory failure handler below passes to
// LoadStringResource.
const CStringTableRegistration kPreparationTexts{{kTextPreparationInsufficientMemory, "Insufficient memory to run application."}};
constexpr ProgressColor kBackgroundBarColor = 0x00008000;

// Where each allocation of the preparation is reported.
enum : int {
    // These values are passed to InternalError as its line argument in place of __LINE__, so the
    // reported numbers stay the same when code here moves.
    kSignalSingleBeamLine = 1493,
    kBackgroundSingleBeamLine = 1551,
    kAbsorbanceLine = 1713,
    kTransmittanceLine = 1735,
};

// The size follows from the spectrum's own resolution, so the source and the background each get a
// size that fits them.
int FftSizeOf(const CSpectrum& spectrum)
{
    return CWavenumberAxis::FftSizeFromResolution(spectrum.GetSourceParameters().Axis().GetResolution());
}
}  // namespace

// Works in a fixed order, as each step needs the one before: signal beam, background beam, its
// alignment, absorbance over the range both beams share, transmittance with the absorbance's
// points. Until the moves near the end, new objects are held in locals, so an early return frees
// them and replaces no slot.
bool CAlgorithmsExecution::PrepareBackground(CSpectrum* background, std::unique_ptr<CSingleBeam>& signalSingleBeam,
                                             std::unique_ptr<CSingleBeam>& backgroundSingleBeam,
                                             std::unique_ptr<CAbsorbance>& absorbance,
                                             std::unique_ptr<CTransmittance>& transmittance)
{
    m_report.Clear();
    // Checked before the progress bar is begun, so this return has no bar to end; every later
    // return must call EndProgress.
    if (!PassesAnalysisGate(m_report)) return false;
    m_progress.BeginProgress("Background:", kBackgroundBarColor);

    // The box a shortage deep inside carries comes first, as it arose first.
    auto memoryFailure = [this](int line, const std::bad_alloc& shortage) {
        AppendCarriedReport(shortage, m_report);
        m_report.StatusLine("Memory error detected", true);
        m_report.InternalError(LoadStringResource(kTextPreparationInsufficientMemory), "Algsexec", line);
        // Ends the bar and returns false, so that each catch block can simply return the result of
        // this handler.
        m_progress.EndProgress();
        return false;
    };

    // The new objects are made first and take their slots only when all of them could be made,
    // so that no slot is ever left empty or half replaced.
    std::unique_ptr<CSingleBeam> newSignal, newBackground;
    std::unique_ptr<CAbsorbance> newAbsorbance;
    std::unique_ptr<CTransmittance> newTransmittance;
    const bool interferogramSource = SourceIsKind(kKindInterferogram);

    // Only an interferogram source gets a new signal beam; for other kinds the slot keeps what it
    // holds.
    if (interferogramSource) {
        try {
            newSignal = std::make_unique<CSingleBeam>(FftSizeOf(*m_source), *m_source);
        } catch (const std::bad_alloc& shortage) {
            return memoryFailure(kSignalSingleBeamLine, shortage);
        }
    }
    // Plain pointers to the beams in effect, the new one if made and otherwise the slot's,
    // possibly null. They own nothing, and later steps read through them because the slots are not
    // updated yet.
    CSingleBeam* signal = newSignal ? newSignal.get() : signalSingleBeam.get();
    CSingleBeam* backgroundBeam = backgroundSingleBeam.get();

    if (m_set.NeedsAbsorbance(m_source)) {
        m_report.StatusLine("Calculating background single beam", true);
        // An interferogram background is computed anew on every preparation, even when the slot
        // already holds a beam. A single-beam background is copied only when there is no beam yet.
        if (background && background->GetDataKind() == kKindInterferogram) {
            // The cast gives null if the object is not a CInterferogram despite its kind; the test
            // of computed below then ends the preparation.
            auto* interferogram = dynamic_cast<CInterferogram*>(background);
            try {
                newBackground = std::make_unique<CSingleBeam>(FftSizeOf(*background), *background);
            } catch (const std::bad_alloc& shortage) {
                return memoryFailure(kBackgroundSingleBeamLine, shortage);
            }
            HandOver();
            const bool computed =
                interferogram && newBackground->ComputeFromInterferogram(*interferogram, m_set.GetPhaseCorrectionMethod(),
                                                                         m_report, m_set.GetMemoryPool());
            if (!computed) {
                m_progress.EndProgress();
                return false;
            }
            backgroundBeam = newBackground.get();
        } else if (background && background->GetDataKind() == kKindSingleBeam && !backgroundBeam) {
            // A background file of single beams gives the background single beam itself.
            try {
                newBackground = std::make_unique<CSingleBeam>(*background);
            } catch (const std::bad_alloc& shortage) {
                return memoryFailure(kBackgroundSingleBeamLine, shortage);
            }
            backgroundBeam = newBackground.get();
        }
        // The background is aligned with the engine of the set's water-line alignment.
        CWaterLineAlignmentAlgorithm* alignment = m_set.GetWaterLineAlignmentAlgorithm();
        if (alignment && alignment->IsSelected() && backgroundBeam) {
            m_report.StatusLine("Aligning background single beam", false);
            HandOver();
            bool aligned = false;
            try {
                // Failing to align is no error: it only changes the status line, and the
                // preparation goes on with the beam. Running out of memory does end it.
                aligned = backgroundBeam->AlignWaterLinesWithDefaults(alignment->GetEngine(), &m_progress, m_report);
            } catch (const std::bad_alloc& shortage) {
                return memoryFailure(kBackgroundSingleBeamLine, shortage);
            }
            m_report.StatusLine(aligned ? "Background single beam aligned to water lines"
                                        : "Background single beam not aligned to water lines",
                                true);
        }
    }

    HandOver();
    if (IsAbsorbanceAlgorithmSelected()) {
        // A source that already is an absorbance needs no new one; the transmittance below is then
        // sized from the one in the slot.
        if (!SourceIsKind(kKindAbsorbance)) {
            try {
                // A missing background beam counts as the same range, since nothing then narrows
                // the source's own.
                const bool sameRange =
                    !backgroundBeam || GetFrequencyRange(backgroundBeam->GetSourceParameters()) ==
                                           GetFrequencyRange(m_source->GetSourceParameters());
                // With equal ranges the absorbance is sized by the source's FFT size; otherwise it
                // is sized by explicit first and last wavenumbers.
                if (interferogramSource && sameRange) {
                    newAbsorbance = std::make_unique<CAbsorbance>(FftSizeOf(*m_source), *m_source);
                } else {
                    const CProcessingSourceParameters& signalAxis =
                        signal ? signal->GetSourceParameters() : m_source->GetSourceParameters();
                    // With a signal from 600 to 4000 and a background from 700 to 3900 the
                    // absorbance covers 700 to 3900, where both beams have data. Without a
                    // background beam it covers the signal's whole range.
                    const CFrequencyRange range = GetCommonFrequencyRange(
                        signalAxis, backgroundBeam ? &backgroundBeam->GetSourceParameters() : nullptr);
                    newAbsorbance = std::make_unique<CAbsorbance>(range.GetStart(), range.GetEnd(), *m_source);
                }
            } catch (const std::bad_alloc& shortage) {
                return memoryFailure(kAbsorbanceLine, shortage);
            }
        }
        // May still be null, when the source is an absorbance and the slot is empty; no
        // transmittance is made then.
        const CAbsorbance* absorbanceNow = newAbsorbance ? newAbsorbance.get() : absorbance.get();
        if (absorbanceNow) {
            try {
                newTransmittance = std::make_unique<CTransmittance>(absorbanceNow->GetPointCount(), *absorbanceNow);
            } catch (const std::bad_alloc& shortage) {
                return memoryFailure(kTransmittanceLine, shortage);
            }
        }
    }

    // From here on nothing can run out of memory in filling the slots, as moving a unique_ptr
    // allocates nothing. A null local means nothing new was made, and its slot keeps its object. A
    // replaced object is destroyed, so plain pointers taken from that slot earlier must not be
    // used again.
    if (newSignal) signalSingleBeam = std::move(newSignal);
    if (newBackground) backgroundSingleBeam = std::move(newBackground);
    if (newAbsorbance) absorbance = std::move(newAbsorbance);
    if (newTransmittance) transmittance = std::move(newTransmittance);

    // The neural network alone does not lead here, and the NEA noise test's setting then stays as
    // it was. The cast gives null both for a missing algorithm and for one without automatic runs,
    // so either is passed over.
    if (IsSelected(kClsIndex) || IsSelected(kSpectralLibrarySearchIndex) || SourceIsKind(kKindAbsorbance)) {
        if (auto* nea = dynamic_cast<IAutomaticRunAlgorithm*>(m_set.GetAlgorithm(kNeaNoiseIndex)))
            nea->SetAutomaticRun(nea->HasAutomaticRunWork());
    }
    if (IsConcentrationAlgorithmSelected()) {
        // Set up whenever a concentration algorithm is selected, without asking whether the
        // statistics themselves are.
        if (CAlgorithm* statistics = m_set.GetAlgorithm(kResultsStatisticsIndex)) statistics->Setup(m_source, false);
    }
    // Fills the bar before closing it; the failure paths close it without this step.
    m_progress.Progress(100, 100);
    m_progress.EndProgress();
    return true;
}
