/*
 * Turns a period's sum and frame counts into its mean, and tells when it is marked as below
 * detection.
 */
#include "reports/averaging/mol_sums.h"

double ComputeAveragingMean(double sum, int count, int belowCount, double detectionLimitSum)
{
    if (count == 0 || belowCount == count) return 0.0;
    if (belowCount <= count / 2) return sum / count;
    return 0.5 * (detectionLimitSum / count);
}

bool IsMostlyBelowDetection(int count, int belowCount)
{
    return 0.1 * count < belowCount;
}
