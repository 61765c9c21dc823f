#pragma once
// The statistics of one chemical of one beam path in one summary interval: counts, sums and
// sums of squares of the concentration, the detection limit ("MDL") and the 3-sigma
// uncertainty, finished once into means, standard deviations and maxima.

#include <cstdint>
#include <string>

class CChemicalStatistics {
public:
    CChemicalStatistics() = default;
    // The name and every other field; the system uses it with zeros for an empty entry.
    CChemicalStatistics(std::string name, int32_t measurementCount, double concentrationSum,
                        double concentrationSumOfSquares, int32_t detectionCount, int32_t belowWarning,
                        int32_t aboveWarning, int32_t aboveTrigger, double detectionLimitSum,
                        double detectionLimitSumOfSquares, int32_t detectionLimitCount, double uncertaintySum,
                        double uncertaintySumOfSquares, int32_t uncertaintyCount);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    // One result, in the units of the summary. Always true.
    bool Add(double concentration, double detectionLimit, double uncertainty, double warningThreshold,
             double triggerThreshold, int belowDetectionLimit);
    // Means and standard deviations. Always true.
    bool Finish();

    double GetMeasurementCount() const { return m_measurementCount; }
    double GetDetectionCount() const { return m_detectionCount; }
    double GetBelowWarningCount() const { return m_belowWarning; }
    double GetAboveWarningCount() const { return m_aboveWarning; }
    double GetAboveTriggerCount() const { return m_aboveTrigger; }
    double GetConcentrationMean() const { return m_concentrationMean; }
    double GetConcentrationStandardDeviation() const { return m_concentrationStdDev; }
    double GetConcentrationMaximum() const { return m_concentrationMax; }
    double GetDetectionLimitMean() const { return m_detectionLimitMean; }
    double GetDetectionLimitStandardDeviation() const { return m_detectionLimitStdDev; }
    double GetDetectionLimitMaximum() const { return m_detectionLimitMax; }
    double GetUncertaintyMean() const { return m_uncertaintyMean; }
    double GetUncertaintyStandardDeviation() const { return m_uncertaintyStdDev; }
    double GetUncertaintyMaximum() const { return m_uncertaintyMax; }

private:
    std::string m_name;
    int32_t m_measurementCount = 0;
    double m_concentrationSum = 0.0;
    double m_concentrationSumOfSquares = 0.0;
    int32_t m_detectionCount = 0;
    int32_t m_belowWarning = 0;
    int32_t m_aboveWarning = 0;
    int32_t m_aboveTrigger = 0;
    double m_detectionLimitSum = 0.0;
    double m_detectionLimitSumOfSquares = 0.0;
    int32_t m_detectionLimitCount = 0;
    double m_uncertaintySum = 0.0;
    double m_uncertaintySumOfSquares = 0.0;
    int32_t m_uncertaintyCount = 0;
    double m_concentrationMean = 0.0;
    double m_concentrationStdDev = 0.0;
    // Maxima start at 0: values that are all negative report a maximum of 0.
    double m_concentrationMax = 0.0;
    double m_detectionLimitMean = 0.0;
    double m_detectionLimitStdDev = 0.0;
    double m_detectionLimitMax = 0.0;
    double m_uncertaintyMean = 0.0;
    double m_uncertaintyStdDev = 0.0;
    double m_uncertaintyMax = 0.0;
};

// Mean and standard deviation from a count, a sum and a sum of squares: mean S / n (0 for no
// value); deviation sqrt((nQ - S^2) / (n(n - 1))), 0 for fewer than two values or a variance
// that is not positive (equal values leave only rounding, taken as 0). n(n - 1) is formed in 64 bits, so long runs of frequent frames keep
// their deviation.
void ComputeMeanAndStandardDeviation(int32_t n, double sum, double sumOfSquares, double& mean,
                                     double& standardDeviation);
