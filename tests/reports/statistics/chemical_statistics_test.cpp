/*
 * Checks the per-chemical statistics against a plain reference computation and against hand-worked
 * values. Samples go into CChemicalStatistics one by one through Add, Finish turns the gathered
 * sums into means and deviations, and the getters are compared with what Compute finds by keeping
 * the values and passing over them twice. Further tests pin down the threshold limits, the divisor
 * of the mean, deviations that must be exactly 0, and large counts.
 */
#include "reports/statistics/chemical_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Holds concentration, detection limit and uncertainty in that order. A flag other than 0 means
// the record is a measurement but no detection.
struct Sample {
    double c, d, u;
    int flag;
};

// The statistics computed the plain way, two passes over the values.
struct Expected {
    int measurements = 0, detections = 0, below = 0, above = 0, trigger = 0;
    double cMean = 0, cSd = 0, cMax = 0, dMean = 0, dSd = 0, dMax = 0, uMean = 0, uSd = 0, uMax = 0;
};

// Gives the sample deviation with divisor n - 1. For 1 and 3 the mean is 2, the squares sum to 2
// and the deviation is the root of 2 / 1. An empty list gives 0 for both results.
void TwoPass(const std::vector<double>& values, double& mean, double& sd)
{
    mean = 0;
    sd = 0;
    const double n = static_cast<double>(values.size());
    if (values.empty()) return;
    double sum = 0;
    for (double v : values) sum += v;
    mean = sum / n;
    // A single value would lead to a division by n - 1 = 0.
    if (values.size() < 2) return;
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    const double v = ss / (n - 1.0);
    sd = v > 0 ? std::sqrt(v) : 0;
}

Expected Compute(const std::vector<Sample>& samples, double w, double t)
{
    Expected e;
    std::vector<double> c, d, u;
    for (const Sample& s : samples) {
        ++e.measurements;
        if (s.flag == 0) {
            ++e.detections;
            // With w = 5 and t = 10, 4.999 is below warning, 5 and 9.999 are above warning, and 10
            // is above trigger. Each detection lands in exactly one of the three counts.
            if (s.c < w) ++e.below;
            else if (s.c >= t) ++e.trigger;
            else ++e.above;
        }
        // Limits and uncertainties of 0 add nothing to the sums and are not counted.
        c.push_back(s.c);
        if (s.d > 0) d.push_back(s.d);
        if (s.u > 0) u.push_back(s.u);
        // Maxima start at 0, so the "all negative" case expects a maximum of 0 although its
        // largest concentration is -1.
        e.cMax = std::max(e.cMax, s.c);
        e.dMax = std::max(e.dMax, s.d);
        e.uMax = std::max(e.uMax, s.u);
    }
    TwoPass(c, e.cMean, e.cSd);
    TwoPass(d, e.dMean, e.dSd);
    TwoPass(u, e.uMean, e.uSd);
    return e;
}

struct Case {
    const char* name;
    std::vector<Sample> samples;
};

// The fixed seed repeats the same samples on each run of a given build. The standard does not fix
// the output of uniform_real_distribution across libraries, so results are compared with Compute
// and not with stored numbers. Every third sample, beginning with the first, is flagged.
std::vector<Sample> ManySamples(int n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 20.0);
    std::vector<Sample> samples;
    for (int i = 0; i < n; ++i) samples.push_back({value(random), 1.0 + value(random) / 10, 2.0 + value(random) / 5, i % 3 == 0});
    return samples;
}

} // namespace

TEST(ChemicalStatisticsTest, MatchesTwoPassComputation)
{
    const double w = 5.0, t = 10.0;
    const Case cases[] = {
        {"one record", {{3.0, 1.0, 2.0, 0}}},
        {"all flagged", {{1.0, 2.0, 0.5, 1}, {2.0, 2.0, 0.7, 1}, {0.5, 1.5, 0.2, 1}}},
        {"all negative", {{-1.0, 1.0, 1.0, 0}, {-3.0, 1.0, 2.0, 0}, {-2.0, 0.0, 0.0, 0}}},
        {"on both thresholds", {{5.0, 1.0, 1.0, 0}, {10.0, 1.0, 1.0, 0}, {4.999, 1.0, 1.0, 0}, {9.999, 1.0, 1.0, 0}}},
        {"50000 records", ManySamples(50000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChemicalStatistics s;
        for (const Sample& x : c.samples) EXPECT_TRUE(s.Add(x.c, x.d, x.u, w, t, x.flag));
        EXPECT_TRUE(s.Finish());
        const Expected e = Compute(c.samples, w, t);
        EXPECT_EQ(s.GetMeasurementCount(), e.measurements);
        EXPECT_EQ(s.GetDetectionCount(), e.detections);
        EXPECT_EQ(s.GetBelowWarningCount(), e.below);
        EXPECT_EQ(s.GetAboveWarningCount(), e.above);
        EXPECT_EQ(s.GetAboveTriggerCount(), e.trigger);
        // Running sums round differently from two passes, so the margin grows with the mean above
        // a small fixed part: a mean of 10 allows 1e-8 + 1e-7. Maxima involve no summing and are
        // compared more tightly.
        const double tolerance = 1e-9 * std::max(1.0, std::abs(e.cMean)) + 1e-7;
        EXPECT_NEAR(s.GetConcentrationMean(), e.cMean, tolerance);
        EXPECT_NEAR(s.GetConcentrationStandardDeviation(), e.cSd, 1e-6);
        EXPECT_DOUBLE_EQ(s.GetConcentrationMaximum(), e.cMax);
        EXPECT_NEAR(s.GetDetectionLimitMean(), e.dMean, tolerance);
        EXPECT_NEAR(s.GetDetectionLimitStandardDeviation(), e.dSd, 1e-6);
        EXPECT_DOUBLE_EQ(s.GetDetectionLimitMaximum(), e.dMax);
        EXPECT_NEAR(s.GetUncertaintyMean(), e.uMean, tolerance);
        EXPECT_NEAR(s.GetUncertaintyStandardDeviation(), e.uSd, 1e-6);
        EXPECT_DOUBLE_EQ(s.GetUncertaintyMaximum(), e.uMax);
    }
}

TEST(ChemicalStatisticsTest, ThresholdsSortDetectionsOnly)
{
    CChemicalStatistics s;
    s.Add(5.0, 1, 1, 5.0, 10.0, 0);  // at the warning threshold: above warning
    s.Add(10.0, 1, 1, 5.0, 10.0, 0); // at the trigger threshold: above trigger
    s.Add(4.0, 1, 1, 5.0, 10.0, 0);  // below warning
    s.Add(50.0, 1, 1, 5.0, 10.0, 1); // flagged: counted as a measurement only
    // Counts are kept up to date by Add, so they are read here without a call to Finish.
    EXPECT_EQ(s.GetMeasurementCount(), 4);
    EXPECT_EQ(s.GetDetectionCount(), 3);
    EXPECT_EQ(s.GetBelowWarningCount(), 1);
    EXPECT_EQ(s.GetAboveWarningCount(), 1);
    EXPECT_EQ(s.GetAboveTriggerCount(), 1);
}

TEST(ChemicalStatisticsTest, MeanOfMeasurementsStaysWithinTheValues)
{
    // Ten measurements: two detections of 10 and eight flagged results of 1. Dividing the sum
    // of all ten by the two detections would report 14, above the largest value.
    CChemicalStatistics s;
    s.Add(10, 1, 1, 100, 200, 0);
    s.Add(10, 1, 1, 100, 200, 0);
    for (int i = 0; i < 8; ++i) s.Add(1, 1, 1, 100, 200, 1);
    s.Finish();
    // (2 * 10 + 8 * 1) / 10 = 2.8: flagged results count in both the sum and the divisor.
    EXPECT_DOUBLE_EQ(s.GetConcentrationMean(), 2.8);
    EXPECT_EQ(s.GetMeasurementCount(), 10);
    EXPECT_EQ(s.GetDetectionCount(), 2);
    EXPECT_LE(s.GetConcentrationMean(), s.GetConcentrationMaximum());
}

TEST(ChemicalStatisticsTest, DeviationOfFewOrEqualValuesIsZero)
{
    CChemicalStatistics one;
    one.Add(7, 1, 1, 100, 200, 0);
    one.Finish();
    EXPECT_EQ(one.GetConcentrationStandardDeviation(), 0.0);

    CChemicalStatistics equal;
    // 0.1 has no exact binary form, so a variance taken from sums can come out slightly off 0 or
    // even negative, and the root of a negative number is NaN. The result must still be exactly 0.
    for (int i = 0; i < 5; ++i) equal.Add(0.1, 0.1, 0.1, 100, 200, 0);
    equal.Finish();
    EXPECT_EQ(equal.GetConcentrationStandardDeviation(), 0.0);
    EXPECT_FALSE(std::isnan(equal.GetDetectionLimitStandardDeviation()));
}

TEST(ChemicalStatisticsTest, DeviationPastTheThirtyTwoBitProduct)
{
    // n(n - 1) of 46342 values no longer fits 32 bits.
    double mean = 0, sd = 0;
    // 46342 * 46341 = 2147534622 is just above the signed limit of 2147483647, while the product
    // for 46341 still fits.
    const int n = 46342;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const double v = i % 2 ? 1.0 : 3.0;
        sum += v;
        squares += v * v;
    }
    ComputeMeanAndStandardDeviation(n, sum, squares, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 2.0);
    // Half the values are 1 and half are 3, each 1 away from the mean of 2, so the squared
    // deviations add up to n.
    EXPECT_NEAR(sd, std::sqrt(n / (n - 1.0)), 1e-9);
}
