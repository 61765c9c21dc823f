/*
 * Checks the formulas of a Gaussian plume: the stability class from the scatter of the wind
 * direction, the plume's widths by two schemes, the concentration at a receptor and the share of a
 * plume that a measuring path captures. Expected values are computed here from separate tables and
 * closed forms, so a changed coefficient shows up on one side only. The edge cases pin what each
 * function returns for distances, classes and units outside its range, which differs from function
 * to function.
 */
#include "analysis/emission/plume_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The lower bound belongs to the class: 22.5 is still class 0 and 22.49 is class 1. Less scatter
// means a higher class, and a negative value ends up in class 5 like 0.
TEST(PlumeModel, StabilityClassAtItsBounds)
{
    const struct {
        double sigmaTheta;
        int stabilityClass;
    } cases[] = {{40, 0}, {22.5, 0}, {22.49, 1}, {17.5, 1}, {12.5, 2}, {12.49, 3}, {7.5, 3},
                 {3.8, 4}, {3.79, 5}, {0, 5}, {-1, 5}};
    for (const auto& c : cases) EXPECT_EQ(GetStabilityClass(c.sigmaTheta), c.stabilityClass) << c.sigmaTheta;
}

TEST(PlumeModel, PasquillGiffordHorizontal)
{
    // c and d of classes A to F.
    const double c[6] = {24.167, 18.333, 12.5, 8.333, 6.25, 4.1667};
    const double d[6] = {2.5334, 1.8096, 1.0857, 0.72382, 0.54287, 0.36191};
    for (int k = 0; k < 6; ++k)
        for (double x : {0.05, 0.3, 1.0, 2.5, 12.0}) {
            // x is in kilometres and the width in metres. The factor is 1000 / 2.15 rounded to
            // single precision; it differs from the exact quotient by about 1.5e-8 of its value,
            // which the tolerance of 1e-9 would reject. At x = 1 the logarithm is 0, so class 3
            // gives 465.116 * tan(8.333 degrees) = 68.127.
            const double expected = 465.11627197265625 * x * std::tan(0.01745329252 * (c[k] - d[k] * std::log(x)));
            EXPECT_NEAR(GetPasquillGiffordSigmaY(k, x), expected, 1e-9 * expected) << k << " " << x;
        }
    EXPECT_NEAR(GetPasquillGiffordSigmaY(3, 1.0), 68.127, 0.001);
    EXPECT_EQ(GetPasquillGiffordSigmaY(3, 0.0), 0.0);
    EXPECT_EQ(GetPasquillGiffordSigmaY(3, -0.4), 0.0);
    // Classes out of range are clamped to the nearest one, unlike in the vertical width, which
    // returns the distance itself.
    EXPECT_EQ(GetPasquillGiffordSigmaY(-2, 1.0), GetPasquillGiffordSigmaY(0, 1.0));
    EXPECT_EQ(GetPasquillGiffordSigmaY(9, 1.0), GetPasquillGiffordSigmaY(5, 1.0));
}

TEST(PlumeModel, PasquillGiffordVerticalAtAndAboveEveryBound)
{
    struct Row {
        int stabilityClass;
        double bound;  // 0: the last row of the class
        double a, b;
    };
    const Row rows[] = {
        {0, 0.1, 122.8, 0.9447},   {0, 0.15, 158.08, 1.0542}, {0, 0.2, 170.22, 1.0932}, {0, 0.25, 179.52, 1.1262},
        {0, 0.3, 217.41, 1.2644},  {0, 0.4, 258.89, 1.4094},  {0, 0.5, 346.75, 1.7283}, {0, 0, 453.85, 2.1166},
        {1, 0.2, 90.673, 0.93198}, {1, 0.4, 98.483, 0.98332}, {1, 0, 109.3, 1.0971},    {2, 0, 61.141, 0.91465},
        {3, 0.3, 34.459, 0.86974}, {3, 1, 32.093, 0.81066},   {3, 3, 32.093, 0.64403},  {3, 10, 33.504, 0.60486},
        {3, 30, 36.65, 0.56589},   {3, 0, 44.053, 0.51179},   {4, 0.1, 24.26, 0.8366},  {4, 0.3, 23.331, 0.81956},
        {4, 1, 21.628, 0.7566},    {4, 2, 21.628, 0.63077},   {4, 4, 22.534, 0.57154},  {4, 10, 24.703, 0.50527},
        {4, 20, 26.97, 0.46713},   {4, 40, 35.42, 0.37615},   {4, 0, 47.618, 0.29592},  {5, 0.2, 15.209, 0.81588},
        {5, 0.7, 14.457, 0.78407}, {5, 1, 13.953, 0.68465},   {5, 2, 13.953, 0.63227},  {5, 3, 14.823, 0.54503},
        {5, 7, 16.187, 0.4649},    {5, 15, 17.836, 0.41507},  {5, 30, 22.651, 0.32681}, {5, 60, 27.074, 0.27436},
        {5, 0, 34.219, 0.21716},
    };
    const size_t count = sizeof rows / sizeof rows[0];
    for (size_t r = 0; r < count; ++r) {
        const Row& row = rows[r];
        // The last row has no upper end and is tried at 100 km. The value is expected without a
        // ceiling, even where it grows into the millions for class 0.
        if (row.bound == 0.0) {
            const double x = 100.0;
            EXPECT_NEAR(GetPasquillGiffordSigmaZ(row.stabilityClass, x), row.a * std::pow(x, row.b), 1e-9 * row.a * std::pow(x, row.b));
            continue;
        }
        // At the bound this row holds; just above it the next row of the class.
        const double at = row.a * std::pow(row.bound, row.b);
        EXPECT_NEAR(GetPasquillGiffordSigmaZ(row.stabilityClass, row.bound), at, 1e-9 * at) << r;
        // A row with a bound is followed by another of its class, so r + 1 stays inside the table.
        // Neighbouring rows nearly meet: at 0.1 km class 0 gives 13.948 by one and 13.953 by the
        // next, and it takes the tight tolerance to tell which was used.
        const Row& next = rows[r + 1];
        const double above = row.bound * 1.0001;
        const double expected = next.a * std::pow(above, next.b);
        EXPECT_NEAR(GetPasquillGiffordSigmaZ(row.stabilityClass, above), expected, 1e-9 * expected) << r;
    }
    EXPECT_DOUBLE_EQ(GetPasquillGiffordSigmaZ(3, 1.0), 32.093);
    EXPECT_EQ(GetPasquillGiffordSigmaZ(3, 0.0), 0.0);
    EXPECT_EQ(GetPasquillGiffordSigmaZ(3, -1.0), 0.0);
    EXPECT_EQ(GetPasquillGiffordSigmaZ(6, 2.5), 2.5);
    EXPECT_EQ(GetPasquillGiffordSigmaZ(-1, 2.5), 2.5);
}

TEST(PlumeModel, Briggs)
{
    const double rural[6] = {0.22, 0.16, 0.11, 0.08, 0.06, 0.04};
    const double urban[6] = {0.32, 0.32, 0.22, 0.16, 0.11, 0.11};
    // Briggs takes metres, not kilometres. The first argument picks the table, 0 rural and 1
    // urban; rural class 3 at 10000 m gives 0.08 * 10000 / sqrt(2), about 565.7. An unknown table
    // or class returns the distance unchanged.
    for (int k = 0; k < 6; ++k)
        for (double x : {10.0, 250.0, 1000.0, 10000.0}) {
            EXPECT_NEAR(GetBriggsSigmaY(0, k, x), rural[k] * x / std::sqrt(1.0 + 0.0001 * x), 1e-9 * x) << k << x;
            EXPECT_NEAR(GetBriggsSigmaY(1, k, x), urban[k] * x / std::sqrt(1.0 + 0.0004 * x), 1e-9 * x) << k << x;
        }
    EXPECT_EQ(GetBriggsSigmaY(2, 3, 500.0), 500.0);
    EXPECT_EQ(GetBriggsSigmaY(0, 7, 500.0), 500.0);
    // Never a root of a negative number upwind.
    EXPECT_EQ(GetBriggsSigmaY(1, 3, -20000.0), 0.0);
    EXPECT_EQ(GetBriggsSigmaY(0, 3, 0.0), 0.0);
}

TEST(PlumeModel, ReceptorConcentrationAndGeometry)
{
    // Rate, wind speed, offset across the wind and the two widths. An offset of 30 at a width of
    // 60 gives exp(-0.5 * 0.5 * 0.5) = exp(-0.125).
    const double c = GetReceptorConcentration(0.25, 2.0, 30.0, 60.0, 20.0);
    EXPECT_NEAR(c, 0.25 / (3.14159265358 * 60.0 * 20.0 * 2.0) * std::exp(-0.125), 1e-15);

    const struct {
        double distance, bearing, wind, x, y;
    } cases[] = {{100, 90, 90, 100, 0}, {100, 0, 90, 0, 100}, {100, 270, 90, -100, 0}, {200, 30, 90, 100, 173.205}};
    // Angles are in degrees. A bearing equal to the wind direction lies on the axis and the
    // opposite one at negative x. For 30 against 90 the angle is 60, so 200 splits into 100 along
    // and 173.2 across.
    for (const auto& g : cases) {
        const CPlumeCoordinates at = GetPlumeCoordinates(g.distance, g.bearing, g.wind);
        EXPECT_NEAR(at.x, g.x, 1e-3) << g.bearing;
        EXPECT_NEAR(at.y, g.y, 1e-3) << g.bearing;
    }
}

TEST(PlumeModel, DistanceUnits)
{
    const struct {
        int units;
        float entered, metres;
    } cases[] = {{0, 12.5f, 12.5f}, {1, 1.5f, 1500.0f}, {2, 100.0f, 91.44f}, {3, 2.0f, 3218.6f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ConvertDistanceToMeters(c.entered, c.units), c.metres, 1e-3f * c.metres) << c.units;
        EXPECT_NEAR(ConvertDistanceFromMeters(c.metres, c.units), c.entered, 1e-3f * c.entered) << c.units;
    }
    // An unknown unit is treated differently each way: towards metres the number passes through,
    // from metres it becomes 0.
    EXPECT_EQ(ConvertDistanceToMeters(7.0f, 9), 7.0f);
    EXPECT_EQ(ConvertDistanceFromMeters(7.0f, 9), 0.0f);
    EXPECT_EQ(GetDistanceUnitsText(1), "kilometers");
}

TEST(PlumeCapture, KnownShares)
{
    CPlumeCapture capture;
    for (double sigma : {0.1, 1.0, 37.0, 300.0}) {
        // The share depends on the ends in units of sigma, so the same percentages hold for widths
        // from 0.1 to 300. Swapping the ends changes nothing, and a path of no length captures 0.
        EXPECT_NEAR(capture.GetCapturePercentage(sigma, -sigma, sigma), 68.2689, 0.001) << sigma;
        EXPECT_NEAR(capture.GetCapturePercentage(sigma, sigma, -sigma), 68.2689, 0.001) << sigma;
        EXPECT_NEAR(capture.GetCapturePercentage(sigma, 0.0, 2 * sigma), 47.725, 0.001) << sigma;
        EXPECT_EQ(capture.GetCapturePercentage(sigma, 3 * sigma, 3 * sigma), 0.0) << sigma;
    }
    EXPECT_EQ(capture.GetCapturePercentage(0.0, -1.0, 1.0), 0.0);
    EXPECT_EQ(capture.GetCapturePercentage(-3.0, -1.0, 1.0), 0.0);
}

// Against the closed form 50 |erf(y2 / (sigma sqrt 2)) - erf(y1 / (sigma sqrt 2))|: narrow and
// wide plumes, paths on, off and across the axis, far tails and paths far longer than the plume.
TEST(PlumeCapture, AgreesWithTheErrorFunction)
{
    CPlumeCapture capture;
    const double sigmas[] = {0.1, 0.5, 3.0, 20.0, 75.0, 300.0};
    // Taken as both start and end, these give paths in both directions and of zero length, from a
    // fraction of a sigma to 20000 sigma away.
    const double ends[] = {-600, -250, -60, -7, -1.5, -0.2, 0, 0.05, 0.3, 2, 9, 45, 140, 500, 2000};
    for (double sigma : sigmas)
        for (double y1 : ends)
            for (double y2 : ends) {
                const double expected =
                    50.0 * std::fabs(std::erf(y2 / (sigma * std::sqrt(2.0))) - std::erf(y1 / (sigma * std::sqrt(2.0))));
                EXPECT_NEAR(capture.GetCapturePercentage(sigma, y1, y2), expected, 0.01)
                    << "sigma " << sigma << " from " << y1 << " to " << y2;
            }
    // The case where a plain run over the whole path stops at once on a wrong 0 %.
    EXPECT_NEAR(capture.GetCapturePercentage(0.1, 500.0, -600.0), 100.0, 0.01);
}

// Every end of a piece from the axis out to 12 sigma, in steps of a thousandth of sigma, alone
// and mirrored across the axis: within 0.01 percentage points of the closed form, never above
// 100 %. (Pieces ending about 9.18 to 9.22 sigma out once stopped the refinement early.)
TEST(PlumeCapture, SweepOfThePieceEndAgreesWithTheErrorFunction)
{
    CPlumeCapture capture;
    for (double sigma : {1.0, 37.0}) {
        double worst = 0.0, worstAt = 0.0, highest = 0.0;
        for (int k = 0; k <= 12000; ++k) {
            // Computed from k rather than summed up, so rounding does not build up over 12000
            // steps. `half` is the share from the axis to t sigma, 34.13 at t = 1, and the
            // mirrored path must give twice that.
            const double t = k * 0.001;
            const double half = 50.0 * std::erf(t / std::sqrt(2.0));
            const double oneSide = capture.GetCapturePercentage(sigma, 0.0, t * sigma);
            const double across = capture.GetCapturePercentage(sigma, -t * sigma, t * sigma);
            for (double error : {std::fabs(oneSide - half), std::fabs(across - 2.0 * half)})
                if (error > worst) {
                    worst = error;
                    worstAt = t;
                }
            highest = std::max({highest, oneSide, across});
        }
        EXPECT_LE(worst, 0.01) << "sigma " << sigma << ", worst at " << worstAt << " sigma";
        // No tolerance here: rounding in the sum of the pieces may not push a share past 100, not
        // even in the last digit.
        EXPECT_LE(highest, 100.0) << "sigma " << sigma;
    }
    // A path far longer than the plume on both sides captures all of it, and not a bit more.
    const double all = capture.GetCapturePercentage(2.0, -1.0e6, 1.0e6);
    EXPECT_NEAR(all, 100.0, 1e-9);
    EXPECT_LE(all, 100.0);
}
