/*
 * Models a plume with a Gaussian crosswind profile. One group of functions keeps no changing
 * state: they turn distance and bearing into plume coordinates, angular spread into a stability
 * class, class and distance into sigmas, and sigmas into a concentration. The other group finds
 * the share of the profile between two crosswind positions: GetCapturePercentage cuts the range
 * into pieces, Integrate refines each piece, Trapezoid supplies the estimates and Polint
 * extrapolates them. Trapezoid keeps its last estimate in the object, so its calls must come in
 * order and integrations on one object must not overlap.
 */
#include "analysis/emission/plume_model.h"

#include "platform/user_report.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kDegreesToRadians = 0.01745329252;

struct CSigmaZRow {
    double bound;  // x at or below which the row holds; 0: no bound
    double a;
    double b;
};

// The class must be 0 to 5, which the caller checks. Rows go by rising bound and end with an
// unbounded one, so the first match is the right row: class 3 with x = 2 passes 0.3 and 1, stops
// at 3 and gives 32.093 x 2^0.64403, about 50.2.
const std::vector<CSigmaZRow>& SigmaZRows(int stabilityClass)
{
    static const std::vector<CSigmaZRow> rows[6] = {
        {{0.1, 122.8, 0.9447}, {0.15, 158.08, 1.0542}, {0.2, 170.22, 1.0932}, {0.25, 179.52, 1.1262},
         {0.3, 217.41, 1.2644}, {0.4, 258.89, 1.4094}, {0.5, 346.75, 1.7283}, {0, 453.85, 2.1166}},
        {{0.2, 90.673, 0.93198}, {0.4, 98.483, 0.98332}, {0, 109.3, 1.0971}},
        {{0, 61.141, 0.91465}},
        {{0.3, 34.459, 0.86974}, {1, 32.093, 0.81066}, {3, 32.093, 0.64403}, {10, 33.504, 0.60486},
         {30, 36.65, 0.56589}, {0, 44.053, 0.51179}},
        {{0.1, 24.26, 0.8366}, {0.3, 23.331, 0.81956}, {1, 21.628, 0.7566}, {2, 21.628, 0.63077},
         {4, 22.534, 0.57154}, {10, 24.703, 0.50527}, {20, 26.97, 0.46713}, {40, 35.42, 0.37615},
         {0, 47.618, 0.29592}},
        {{0.2, 15.209, 0.81588}, {0.7, 14.457, 0.78407}, {1, 13.953, 0.68465}, {2, 13.953, 0.63227},
         {3, 14.823, 0.54503}, {7, 16.187, 0.4649}, {15, 17.836, 0.41507}, {30, 22.651, 0.32681},
         {60, 27.074, 0.27436}, {0, 34.219, 0.21716}},
    };
    return rows[stabilityClass];
}

// Neville's extrapolation of the points (xa, ya) to x = 0.
bool Polint(const double* xa, const double* ya, int n, double& y, double& dy, CUserReport& report)
{
    // Room for at most 8 points; Integrate passes 5.
    double c[8], d[8];
    int ns = 0;
    double dif = std::fabs(xa[0]);
    for (int i = 0; i < n; ++i) {
        const double dift = std::fabs(xa[i]);
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    // Starts from the value whose x is nearest 0 and adds one correction per column. The last
    // correction is left in dy as the error estimate.
    y = ya[ns--];
    dy = 0.0;
    for (int m = 1; m < n; ++m) {
        for (int i = 0; i < n - m; ++i) {
            const double ho = xa[i];
            const double hp = xa[i + m];
            const double w = c[i + 1] - d[i];
            const double den = ho - hp;
            if (den == 0.0) {
                report.Box("Error in routine polint.");
                return false;
            }
            const double f = w / den;
            d[i] = hp * f;
            c[i] = ho * f;
        }
        dy = (2 * (ns + 1) < n - m) ? c[ns + 1] : d[ns--];
        y += dy;
    }
    return true;
}
} // namespace

// An unknown unit code leaves the value unchanged here, while the reverse conversion gives 0.
float ConvertDistanceToMeters(float value, int units)
{
    switch (units) {
    case 0: return value;
    case 1: return value * 1000.0f;
    case 2: return value / 1.0936133f;
    case 3: return value * 1609.3f;
    default: return value;
    }
}

float ConvertDistanceFromMeters(float metres, int units)
{
    switch (units) {
    case 0: return metres;
    case 1: return metres / 1000.0f;
    case 2: return metres * 1.0936133f;
    case 3: return metres / 1609.3f;
    default: return 0.0f;
    }
}

std::string GetDistanceUnitsText(int units)
{
    static const char* texts[] = {"meters", "kilometers", "yards", "miles"};
    return units >= 0 && units < 4 ? texts[units] : "";
}

// A receptor whose bearing equals windDirection lies on the axis. Distance 100, bearing 60 and
// wind 90 give phi = 30 degrees, so 86.6 along the axis and 50 across it.
CPlumeCoordinates GetPlumeCoordinates(double distance, double bearing, double windDirection)
{
    const double phi = (windDirection - bearing) * kDegreesToRadians;
    return {distance * std::cos(phi), distance * std::sin(phi)};
}

int GetStabilityClass(double sigmaTheta)
{
    // Tested from the top down, so the first bound reached decides: 15 gives class 2. NaN fails
    // every test and gives 5.
    if (sigmaTheta >= 22.5) return 0;
    if (sigmaTheta >= 17.5) return 1;
    if (sigmaTheta >= 12.5) return 2;
    if (sigmaTheta >= 7.5) return 3;
    if (sigmaTheta >= 3.8) return 4;
    return 5;
}

double GetPasquillGiffordSigmaY(int stabilityClass, double x)
{
    static const double c[6] = {24.167, 18.333, 12.5, 8.333, 6.25, 4.1667};
    static const double d[6] = {2.5334, 1.8096, 1.0857, 0.72382, 0.54287, 0.36191};
    // A class outside the table takes the nearest one, where the other sigma functions return x.
    const int k = std::clamp(stabilityClass, 0, 5);
    // Written as a negation so that NaN is caught too, before the logarithm.
    if (!(x > 0.0)) return 0.0;
    return 465.11627197265625 * x * std::tan(kDegreesToRadians * (c[k] - d[k] * std::log(x)));
}

double GetPasquillGiffordSigmaZ(int stabilityClass, double x)
{
    if (stabilityClass < 0 || stabilityClass > 5) return x;
    if (!(x > 0.0)) return 0.0;
    for (const CSigmaZRow& row : SigmaZRows(stabilityClass))
        if (row.bound == 0.0 || x <= row.bound) return row.a * std::pow(x, row.b);
    return x;
}

double GetBriggsSigmaY(int environment, int stabilityClass, double x)
{
    static const double rural[6] = {0.22, 0.16, 0.11, 0.08, 0.06, 0.04};
    static const double urban[6] = {0.32, 0.32, 0.22, 0.16, 0.11, 0.11};
    if (stabilityClass < 0 || stabilityClass > 5 || (environment != 0 && environment != 1)) return x;
    if (!(x > 0.0)) return 0.0;
    if (environment == 0) return rural[stabilityClass] * x / std::sqrt(1.0 + 0.0001 * x);
    return urban[stabilityClass] * x / std::sqrt(1.0 + 0.0004 * x);
}

double GetReceptorConcentration(double q, double u, double y, double sigmaY, double sigmaZ)
{
    // Both sigmas and u are divisors and must not be 0. The sign of y does not matter; at y =
    // sigmaY the axis value falls to about 0.607 of itself.
    return q / (3.14159265358 * sigmaY * sigmaZ * u) * std::exp(-0.5 * (y / sigmaY) * (y / sigmaY));
}

double CPlumeCapture::Trapezoid(double sigma, double a, double b, int n)
{
    auto f = [sigma](double y) { return std::exp(-0.5 * y * y / (sigma * sigma)); };
    if (n == 1) {
        m_estimate = 0.5 * (b - a) * (f(a) + f(b));
        return m_estimate;
    }
    // Call n adds only the midpoints between the earlier points (1, 2, 4 for n = 2, 3, 4) and
    // averages them with the stored estimate. Calls must therefore run n = 1, 2, 3 and so on with
    // the same sigma and limits.
    const long points = 1L << (n - 2);
    const double step = (b - a) / static_cast<double>(points);
    double x = a + 0.5 * step;
    double sum = 0.0;
    for (long j = 0; j < points; ++j, x += step) sum += f(x);
    m_estimate = 0.5 * (m_estimate + (b - a) * sum / static_cast<double>(points));
    return m_estimate;
}

double CPlumeCapture::Integrate(double sigma, double a, double b)
{
    constexpr int kMaxRefinements = 20;
    constexpr int kPoints = 5;
    double s[kMaxRefinements + 1];
    double h[kMaxRefinements + 2];
    // h stands for the squared step relative to the first: halving the step quarters it. The
    // trapezoid error runs in even powers of the step, so extrapolating to h = 0 removes its
    // leading terms.
    h[0] = 1.0;
    for (int j = 0; j < kMaxRefinements; ++j) {
        s[j] = Trapezoid(sigma, a, b, j + 1);
        if (j + 1 >= kPoints) {
            double estimate = 0.0, error = 0.0;
            if (!Polint(&h[j + 1 - kPoints], &s[j + 1 - kPoints], kPoints, estimate, error, m_report)) return estimate;
            // With <= instead of <, an integral of exactly 0 also converges.
            if (std::fabs(error) <= 1e-6 * std::fabs(estimate)) return estimate;
        }
        h[j + 1] = 0.25 * h[j];
    }
    return 0.0;
}

double CPlumeCapture::GetCapturePercentage(double sigma, double y1, double y2)
{
    if (!(sigma > 0.0) || !std::isfinite(sigma) || !std::isfinite(y1) || !std::isfinite(y2)) return 0.0;
    // Beyond 10 sigma the profile is below exp(-50), so cutting there loses nothing noticeable. A
    // range wholly outside collapses to one point and gives 0.
    const double reach = 10.0 * sigma;
    const double lo = std::clamp(std::min(y1, y2), -reach, reach);
    const double hi = std::clamp(std::max(y1, y2), -reach, reach);
    if (!(lo < hi)) return 0.0;
    // Pieces no wider than sigma: the first trapezoid step of each is then no coarser than the
    // profile's own scale, so the five estimates the extrapolation starts from already follow
    // the trapezoid rule's error law, and its error estimate cannot agree by chance on a wrong
    // value (as it did over a piece ending about 9.2 sigma from the axis).
    auto integrate = [&](double a, double b) {
        const int pieces = std::max(1, static_cast<int>(std::ceil((b - a) / sigma)));
        double sum = 0.0;
        for (int i = 0; i < pieces; ++i) {
            const double from = a + (b - a) * i / pieces;
            // The last piece ends exactly at b, so rounding leaves no gap.
            const double to = i + 1 == pieces ? b : a + (b - a) * (i + 1) / pieces;
            sum += Integrate(sigma, from, to);
        }
        return sum;
    };
    double integral = 0.0;
    // The profile is symmetric, so the negative side is integrated as its mirror image, and both
    // parts start at the peak. Sigma 10 with limits -10 and 20 takes one piece plus two, about
    // 34.1 + 47.7 = 81.9 %.
    if (lo < 0.0 && hi > 0.0)
        integral = integrate(0.0, -lo) + integrate(0.0, hi);
    else
        integral = integrate(lo, hi);
    // Rounding (and the constant's last digits) may take a whole profile a hair above 100 %.
    return std::min(100.0, std::fabs(integral) / (sigma * std::sqrt(6.28318530716)) * 100.0);
}
