#pragma once
// CEmissionRateAlgorithm: algorithm 5 of every set, "Emission Rate", in the results-processing
// chain. Each chosen chemical's emission rate is the tracer's release rate scaled by the ratio
// of the chemical's path-integrated concentration to the tracer's (CLS results of the frame).
// With the frame's weather, the Gaussian plume model adds the concentration at every receptor
// and the share of the plume the open path captures.

#include "analysis/emission/emission_rate_output.h"
#include "analysis/emission/emission_rate_parameters.h"
#include "processing/framework/algorithm.h"

#include <memory>
#include <string>

class CEmissionRateAlgorithm : public CAlgorithm {
public:
    static constexpr char kSectionName[] = "[EMISSION_RATE_PARAMETERS]";
    // Wind speeds are stored in miles per hour; the plume model works in metres per second.
    static constexpr float kMetresPerSecondPerMph = 0.44704f;
    static constexpr float kMinimumWindSpeed = 0.01f;  // m/s

    CEmissionRateAlgorithm();
    CEmissionRateAlgorithm(const CEmissionRateAlgorithm& other);
    ~CEmissionRateAlgorithm() override;

    bool MustRevalidate() const override { return true; }
    std::string GetName() const override { return "Emission Rate"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    // Copies the output into the frame results' emission-rate part.
    bool StoreResults(CResults& record) override;
    // Refused with a message, nothing appended, for what the reader would refuse: no chosen
    // chemical, or more chemicals or receptors than a section may hold.
    bool WriteParameters(const std::string& spiPath) override;
    // The frame run: 0 when the rates were computed, 1 when they could not be.
    int RunResultsProcessing(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                             CSpectrum* backgroundSingleBeam, CSpectrum* absorbance, CSpectrum* transmittance,
                             CResults* results, CCallback* callback) override;
    // With selecting on a valid algorithm: selects it (false). Otherwise runs the setup pages and
    // selects the algorithm when they are confirmed; returns whether they were.
    bool Setup(CSpectrum* source, bool selecting) override;
    // Needs a selected CLS algorithm; then the setup's own checks.
    bool Validate(CSpectrum* source, const CFrequencyRange* range, CToolBarProgressMeterCallback& progress) override;
    bool ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description) override;

    CEmissionRateAlgorithmParameters& GetParameters() { return *m_parameters; }
    const CEmissionRateAlgorithmParameters& GetParameters() const { return *m_parameters; }
    const CEmissionRateOutput& GetOutput() const { return m_output; }

private:
    struct CPlume;
    // The frame's dispersion: false when the frame has no usable weather or the wind is calm.
    bool ComputePlume(CSpectrum& source, CPlume& plume);

    std::unique_ptr<CEmissionRateAlgorithmParameters> m_parameters;
    CEmissionRateOutput m_output;
};
