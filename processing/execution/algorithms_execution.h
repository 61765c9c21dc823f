#pragma once
// CAlgorithmsExecution: the processing setup and runner of one monitoring document. It owns the
// document's set of algorithms with the background and setup-file paths, prepares the
// background single beam, the absorbance and the transmittance before a run, and turns each
// frame into results in three chains: concentration determination (single beam, water-line
// alignment, absorbance, then CLS, neural network, library search, NEA noise), results
// modifying (adaptive background filtering) and results processing (emission rates, results
// statistics). Each chain gives its selected algorithms shares of the progress meter by their
// weights, stores the results of runs that end in success or a data error, and never stops at
// an algorithm's error.

#include "core/util/toolbar_progress_meter_callback.h"
#include "processing/spi/signal_processing_information.h"

#include <functional>
#include <memory>
#include <string>

class CAbsorbance;
class CCallback;
class CProgressDisplay;
class CFloatArray;
class CFrequencyRange;
class IAnalysisSetupDialog;
class CInterferogram;
class CProcessingSourceParameters;
class CResults;
class CSingleBeam;
class CSpectrum;
class CTransmittance;

// Receives what a run has said so far, to show it.
using StepReportHandler = std::function<void(const CUserReport&)>;

class CAlgorithmsExecution {
public:
    // Mode 0, a new set, empty paths, no work array, no processing source. With a step handler,
    // the preparation and the chains hand what they have said so far to it before each call
    // into other code (the single beams, the alignment, the absorbance, each algorithm's run
    // and the storing of its results) and at their end, so that the caller that faces the user
    // shows it in order beside what that code may still show itself; GetReport() then keeps
    // only what was not handed over yet. Without one, everything stays in GetReport().
    // progress: where the background preparation, the chains and the set's validation show
    // their bars and let events through (kept, not owned; null: nowhere).
    explicit CAlgorithmsExecution(StepReportHandler stepHandler = {}, const CProgressDisplay* progress = nullptr);
    ~CAlgorithmsExecution();
    CAlgorithmsExecution(const CAlgorithmsExecution&) = delete;
    CAlgorithmsExecution& operator=(const CAlgorithmsExecution&) = delete;

    // --- setup -------------------------------------------------------------------------------
    // Stores the values and reads the set from the setup file when a path is given. A file
    // that cannot be read is reported as such; one that was read but selects no analysis
    // (where the mode and the source need one) is reported as selecting nothing. The reports
    // (the reader's too) go to GetReport(), for the caller to show.
    void Setup(int mode, const std::string& backgroundPath, const std::string& spiPath, CSpectrum* source);
    // The same with a copy of the given set and no setup file.
    void SetupFromSpectrum(int mode, const std::string& backgroundPath, CSpectrum* source,
                           const CSignalProcessingInformation& set);
    // Runs the analysis setup dialog on a copy of the set; on OK the copy and the dialog's
    // paths replace the current ones (true). No dialog to run is an internal error in
    // GetReport().
    bool EditSignalProcessingInformation(CSpectrum* source, IAnalysisSetupDialog* dialog);
    // What the last setup, preparation or chain run has to tell the user, in the order it
    // arose: the chains' progress lines, the algorithms' reports and the lines on their run
    // codes (less what went to the step handler). Each of those operations starts it anew; the
    // caller shows it after each one.
    const CUserReport& GetReport() const { return m_report; }

    // --- queries -----------------------------------------------------------------------------
    CAlgorithm* GetSpectralLibrarySearchAlgorithm() { return m_set.GetAlgorithm(kSpectralLibrarySearchIndex); }
    CAlgorithm* GetEmissionRateAlgorithm() { return m_set.GetAlgorithm(kEmissionRateIndex); }
    CAlgorithm* GetAdaptiveBackgroundFilteringAlgorithm()
    {
        return m_set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex);
    }
    bool IsClsSelected() const { return IsSelected(kClsIndex); }
    bool IsNeaNoiseSelected() const { return IsSelected(kNeaNoiseIndex); }
    bool IsEmissionRateSelected() const { return IsSelected(kEmissionRateIndex); }
    bool IsAdaptiveBackgroundFilteringSelected() const { return IsSelected(kAdaptiveBackgroundFilteringIndex); }
    // CLS, neural network or spectral library search.
    bool IsConcentrationAlgorithmSelected() const;
    // A concentration algorithm or the NEA noise test.
    bool IsAnyAnalysisSelected() const;
    // CLS, NEA noise or spectral library search.
    bool IsAbsorbanceAlgorithmSelected() const;
    // False in mode 0 without analysis; otherwise whether the processing source is an
    // interferogram.
    bool IsInterferogramSourceInUse() const;

    // --- per run and per frame ---------------------------------------------------------------
    // Prepares the single beams, absorbance and transmittance of a run (slots of the
    // document, replaced when needed). Every new object is made before any slot changes, so a
    // failure leaves every slot as it was. The background is aligned with the engine of the
    // set's water-line alignment.
    bool PrepareBackground(CSpectrum* background, std::unique_ptr<CSingleBeam>& signalSingleBeam,
                           std::unique_ptr<CSingleBeam>& backgroundSingleBeam, std::unique_ptr<CAbsorbance>& absorbance,
                           std::unique_ptr<CTransmittance>& transmittance);
    // The three chains of a frame; true when no algorithm reported a data or fatal error. A
    // frame whose single beam cannot be computed is not analysed (false).
    bool RunConcentrationDetermination(CInterferogram* frame, CSingleBeam* backgroundSingleBeam,
                                       CSingleBeam* signalSingleBeam, CAbsorbance* absorbance,
                                       CTransmittance* transmittance, CResults* results, CCallback* callback);
    bool RunResultsModifying(CInterferogram* frame, CSingleBeam* backgroundSingleBeam, CSingleBeam* signalSingleBeam,
                             CAbsorbance* absorbance, CTransmittance* transmittance, CResults* results,
                             CCallback* callback);
    bool RunResultsProcessing(CInterferogram* frame, CSingleBeam* backgroundSingleBeam, CSingleBeam* signalSingleBeam,
                              CAbsorbance* absorbance, CTransmittance* transmittance, CResults* results,
                              CCallback* callback);

    // --- access ------------------------------------------------------------------------------
    int GetMode() const { return m_mode; }
    CSignalProcessingInformation& GetSignalProcessingInformation() { return m_set; }
    const CSignalProcessingInformation& GetSignalProcessingInformation() const { return m_set; }
    const std::string& GetBackgroundPath() const { return m_backgroundPath; }
    const std::string& GetSpiPath() const { return m_spiPath; }
    CSpectrum* GetProcessingSource() const { return m_source; }
    const CFloatArray* GetInterferogramWorkArray() const { return m_work.get(); }
    CToolBarProgressMeterCallback& GetProgressCallback() { return m_progress; }

private:
    bool IsSelected(int index) const;
    bool SourceIsKind(int kind) const;
    // "No algorithms have been selected for processing." (to the report) and false when nothing
    // is selected to analyse and the frames must be analysed.
    bool PassesAnalysisGate(CUserReport& report) const;
    // Whether the setup just made needs an analysis it does not select.
    bool SelectsNothingNeeded() const;
    bool PrepareWorkArray(const CInterferogram& frame);
    enum class Chain { Modifying, Processing };
    bool RunLaterChain(Chain chain, CInterferogram* frame, CSingleBeam* backgroundSingleBeam,
                       CSingleBeam* signalSingleBeam, CAbsorbance* absorbance, CTransmittance* transmittance,
                       CResults* results, CCallback* callback);
    // Stores the results of codes 0 and 1 and reports codes 1 and 2; true for an error.
    bool HandleRunCode(CAlgorithm& algorithm, int code, CResults* results);
    // Gives the report to the step handler and empties it (nothing without a handler).
    void HandOver();

    int m_mode = 0;
    CSignalProcessingInformation m_set;
    std::string m_backgroundPath;
    std::string m_spiPath;
    std::unique_ptr<CFloatArray> m_work;
    CSpectrum* m_source = nullptr;
    CToolBarProgressMeterCallback m_progress;
    CUserReport m_report;
    StepReportHandler m_stepHandler;
};

// First to last wavenumber of the parameters.
CFrequencyRange GetFrequencyRange(const CProcessingSourceParameters& parameters);
// The larger first and the smaller last wavenumber of the two; the first's own range without a
// second.
CFrequencyRange GetCommonFrequencyRange(const CProcessingSourceParameters& first,
                                        const CProcessingSourceParameters* second);
