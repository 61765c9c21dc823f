#pragma once
// CAdaptiveBackgroundFilteringAlgorithm: algorithm 6 of every set, the one algorithm of the
// results-modifying chain. Its setup names the chemicals to subtract and the upwind sector
// ("[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]" in setup files); each frame is handed to its
// engine. It needs the CLS algorithm of its set (its related algorithm).

#include "processing/background-filter/adaptive_background_filtering_engine.h"
#include "processing/background-filter/adaptive_background_filtering_output.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "processing/framework/algorithm.h"

#include <memory>
#include <string>

class CAdaptiveBackgroundFilteringAlgorithm : public CAlgorithm {
public:
    static constexpr char kSectionName[] = "[ADAPTIVE_BACKGROUND_FILTERING_PARAMETERS]";

    CAdaptiveBackgroundFilteringAlgorithm();
    // The flags, related algorithm, parameters and output; the engine starts fresh.
    CAdaptiveBackgroundFilteringAlgorithm(const CAdaptiveBackgroundFilteringAlgorithm& other);
    ~CAdaptiveBackgroundFilteringAlgorithm() override = default;

    std::string GetName() const override { return "Adaptive Background Filtering"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    // Nothing goes into the record; true.
    bool StoreResults(CResults& record) override;
    bool MustRevalidate() const override { return true; }
    // Appends an empty line, the section name and the parameters.
    bool WriteParameters(const std::string& spiPath) override;
    // Selected exactly when the section was found and read; a section that cannot be read
    // reports "File <path> contains invalid adaptive background filtering algorithm parameters."
    // and gives false.
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;
    // 2 (fatal) for a missing source or one that is neither an interferogram nor a single beam;
    // otherwise the engine's run: 0 when it processed the frame, 1 when it could not.
    int RunResultsModifying(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                            CSpectrum* backgroundSingleBeam, CSpectrum* absorbance, CSpectrum* transmittance,
                            CResults* results, CCallback* callback) override;
    // Runs the installed setup dialog with the CLS analytes offered; on OK the chosen
    // chemicals and limits are taken and the algorithm is selected. The result is whether the
    // setup was confirmed (validate now).
    bool Setup(CSpectrum* source, bool selecting) override;
    // Needs a selected CLS algorithm; then the parameters are checked against its setup.
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    float GetResultsModifyingWeight() const override { return 100.0f; }

    CAdaptiveBackgroundFilteringAlgorithmParameters& GetParameters() { return *m_parameters; }
    const CAdaptiveBackgroundFilteringAlgorithmParameters& GetParameters() const { return *m_parameters; }
    const CAdaptiveBackgroundFilteringOutput& GetOutput() const { return m_output; }
    CAdaptiveBackgroundFilteringEngine& GetEngine() { return *m_engine; }
    const CAdaptiveBackgroundFilteringEngine& GetEngine() const { return *m_engine; }

private:
    CCLSAlgorithm* GetClsAlgorithm() const;

    std::string m_sectionName = kSectionName;
    std::unique_ptr<CAdaptiveBackgroundFilteringAlgorithmParameters> m_parameters;
    CAdaptiveBackgroundFilteringOutput m_output;
    std::unique_ptr<CAdaptiveBackgroundFilteringEngine> m_engine;
};
