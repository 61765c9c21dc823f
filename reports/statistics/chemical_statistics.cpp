/*
 * Gathers running counts, sums and sums of squares result by result and turns them into means and
 * standard deviations at the end, so no single value has to be stored. Add feeds the sums and
 * keeps the maxima; Finish then hands each count and its two sums to
 * ComputeMeanAndStandardDeviation. Means and deviations stay 0 until Finish has run.
 */
#include "reports/statistics/chemical_statistics.h"

#include <cmath>
#include <limits>
#include <utility>

// Maxima, means and deviations have no parameter here and start at 0, whatever sums are passed.
CChemicalStatistics::CChemicalStatistics(std::string name, int32_t measurementCount, double concentrationSum,
                                         double concentrationSumOfSquares, int32_t detectionCount,
                                         int32_t belowWarning, int32_t aboveWarning, int32_t aboveTrigger,
                                         double detectionLimitSum, double detectionLimitSumOfSquares,
                                         int32_t detectionLimitCount, double uncertaintySum,
                                         double uncertaintySumOfSquares, int32_t uncertaintyCount)
    : m_name(std::move(name)), m_measurementCount(measurementCount), m_concentrationSum(concentrationSum),
      m_concentrationSumOfSquares(concentrationSumOfSquares), m_detectionCount(detectionCount),
      m_belowWarning(belowWarning), m_aboveWarning(aboveWarning), m_aboveTrigger(aboveTrigger),
      m_detectionLimitSum(detectionLimitSum), m_detectionLimitSumOfSquares(detectionLimitSumOfSquares),
      m_detectionLimitCount(detectionLimitCount), m_uncertaintySum(uncertaintySum),
      m_uncertaintySumOfSquares(uncertaintySumOfSquares), m_uncertaintyCount(uncertaintyCount)
{
}

bool CChemicalStatistics::Add(double c, double d, double u, double w, double t, int belowDetectionLimit)
{
    ++m_measurementCount;
    // Only detections are sorted into the three classes. With a warning level of 5 and a trigger
    // level of 10, a value of 4 is below warning, 5 is above warning and 10 is above trigger. An
    // infinite warning level puts every finite value below it.
    if (belowDetectionLimit == 0) {
        ++m_detectionCount;
        if (c < w)
            ++m_belowWarning;
        else if (c >= t)
            ++m_aboveTrigger;
        else
            ++m_aboveWarning;
    }

    m_concentrationSum += c;
    m_concentrationSumOfSquares += c * c;
    if (c > m_concentrationMax) m_concentrationMax = c;

    // A zero limit adds nothing to the sums and is not counted either, so 0, 2 and 4 give a mean
    // of 6 / 2 = 3. The uncertainty below is treated the same way.
    if (d > 0) ++m_detectionLimitCount;
    m_detectionLimitSum += d;
    m_detectionLimitSumOfSquares += d * d;
    if (d > m_detectionLimitMax) m_detectionLimitMax = d;

    if (u > 0) ++m_uncertaintyCount;
    m_uncertaintySum += u;
    m_uncertaintySumOfSquares += u * u;
    if (u > m_uncertaintyMax) m_uncertaintyMax = u;
    return true;
}

// For the values 1, 2 and 3 the sum is 6 and the sum of squares 14: the mean is 2 and the
// deviation sqrt((42 - 36) / 6) = 1.
void ComputeMeanAndStandardDeviation(int32_t n, double sum, double sumOfSquares, double& mean,
                                     double& standardDeviation)
{
    mean = n > 0 ? sum / n : 0.0;
    // This is 0 for no value and for a single one, which skips the division below. At 50000 values
    // the product is already about 2.5 billion, beyond 32 signed bits.
    const int64_t m = static_cast<int64_t>(n) * (static_cast<int64_t>(n) - 1);
    standardDeviation = 0.0;
    if (m != 0) {
        const double nq = n * sumOfSquares;
        const double difference = nq - sum * sum;
        // Equal values leave only the rounding of nQ and S^2 behind: that is no deviation.
        if (difference > 8 * std::numeric_limits<double>::epsilon() * nq)
            standardDeviation = std::sqrt(difference / static_cast<double>(m));
    }
}

bool CChemicalStatistics::Finish()
{
    // The concentration sums hold every measurement, detected or not, so they are divided by
    // the measurement count; dividing them by the detections would put the mean above the
    // largest value.
    ComputeMeanAndStandardDeviation(m_measurementCount, m_concentrationSum, m_concentrationSumOfSquares,
                                    m_concentrationMean, m_concentrationStdDev);
    ComputeMeanAndStandardDeviation(m_detectionLimitCount, m_detectionLimitSum, m_detectionLimitSumOfSquares,
                                    m_detectionLimitMean, m_detectionLimitStdDev);
    ComputeMeanAndStandardDeviation(m_uncertaintyCount, m_uncertaintySum, m_uncertaintySumOfSquares,
                                    m_uncertaintyMean, m_uncertaintyStdDev);
    return true;
}
