#pragma once
// CResultsStatisticsAlgorithm: algorithm 7, hidden, without a setup-file section. Per frame it
// takes the mean uncertainty of the frame's chemical results (its arbitrated CLS results or,
// for a frame without them, the library search results of every chemical set), keeps a
// smoothed average of it (a plain mean over the first eight frames, exponential smoothing
// after them) and raises the anomaly flag when a frame without any strong detection is more
// than 1.5 times as uncertain as the average.

#include "processing/framework/algorithm.h"
#include "processing/statistics/results_statistics_results.h"

#include <vector>

// One chemical result of a frame as the statistics see it.
struct CStatisticsChemicalResult {
    double concentration = 0.0;
    double uncertainty = 0.0;
    bool belowDetectionLimit = false;
};

class CResultsStatisticsAlgorithm : public CAlgorithm {
public:
    // Concentration / uncertainty above this marks a strong detection.
    static constexpr double kStrongDetectionRatio = 15.0;
    static constexpr double kAnomalyFactor = 1.5;
    static constexpr int kPlainMeanFrames = 8;

    std::string GetName() const override { return "Results Statistics"; }
    std::unique_ptr<CAlgorithm> Clone() const override;
    bool StoreResults(CResults& record) override;
    bool IsHidden() const override { return true; }
    bool WriteParameters(const std::string&) override { return true; }
    // Data error (1) without a record, or when the record holds neither arbitrated results nor
    // library search results with at least one entry.
    int RunResultsProcessing(CSpectrum* source, CFloatArray* interferogramWork, CSpectrum* signalSingleBeam,
                             CSpectrum* backgroundSingleBeam, CSpectrum* absorbance, CSpectrum* transmittance,
                             CResults* results, CCallback* callback) override;
    bool Setup(CSpectrum*, bool selecting) override { return PlainSetup(selecting); }
    bool Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&) override { return true; }
    // No section: selects itself.
    bool ReadParameters(const std::string&, const CSpiDataSourceDescription*) override
    {
        SetSelected(true);
        return true;
    }

    // The statistics of one frame from its chemical results (the absorbance, when given, must
    // not be flat at a non-zero value). Returns the run code. Results whose uncertainty is not
    // a finite number are left out; a frame left without results, or whose mean uncertainty is
    // 0, is not computed and leaves the average as it was, since there is nothing to compare.
    // A result with an uncertainty of 0 never counts as a strong detection.
    int ProcessFrame(const std::vector<CStatisticsChemicalResult>& chemicals, const CSpectrum* absorbance);

    const CResultsStatisticsOutput& GetOutput() const { return m_output; }
    double GetAverageUncertainty() const { return m_averageUncertainty; }
    int GetSampleCount() const { return m_sampleCount; }
    bool IsExponentialMode() const { return m_exponentialMode; }

private:
    double m_averageUncertainty = 0.0;
    int m_sampleCount = 0;
    bool m_exponentialMode = false;
    CResultsStatisticsOutput m_output;
};
