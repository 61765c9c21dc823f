#pragma once
// The dispersion of a plume released at ground level: the stability class from the spread of
// the wind direction, the Pasquill-Gifford and Briggs dispersion coefficients, the ground-level
// concentration at a receptor, the geometry that turns a distance and bearing from the source
// into downwind and crosswind distances, and the share of the plume's crosswind profile that
// the open path captures.
//
// Geometry: with the wind direction theta as stored with the weather (the direction the wind
// comes from, as the weather station reports it and the roses and upwind sectors read it), a
// point at distance d and bearing b from the source lies at x = d cos(theta - b) along the
// axis and y = d sin(theta - b) across it. The plume model takes positive x as downwind, so a
// point that is really downwind of the source (b = theta + 180) has x < 0 and gets no value,
// while one upwind (b = theta) gets the plume's value. The formula is kept as it stands, since
// stored setups and files rely on it.

#include "platform/user_report.h"

#include <string>

// Distance unit codes: 0 metres, 1 kilometres, 2 yards, 3 miles.
float ConvertDistanceToMeters(float value, int units);
float ConvertDistanceFromMeters(float metres, int units);
// "meters", "kilometers", "yards", "miles"; empty for other codes.
std::string GetDistanceUnitsText(int units);

// The open path's geometry: distances in metres from the source, bearings in degrees.
class CPlumeCaptureData {
public:
    CPlumeCaptureData() = default;
    CPlumeCaptureData(float retroDistance, float telescopeDistance, int retroUnits, int telescopeUnits,
                      float retroBearing, float telescopeBearing, int environment)
        : retroDistance(retroDistance), telescopeDistance(telescopeDistance), retroUnits(retroUnits),
          telescopeUnits(telescopeUnits), retroBearing(retroBearing), telescopeBearing(telescopeBearing),
          environment(environment)
    {
    }
    bool operator==(const CPlumeCaptureData& other) const = default;

    float retroDistance = 0.0f;
    float telescopeDistance = 0.0f;
    int retroUnits = 0;
    int telescopeUnits = 0;
    float retroBearing = 0.0f;
    float telescopeBearing = 0.0f;
    int environment = 0;  // 0 rural, 1 urban
};

// Downwind distance x and crosswind offset y of a point at distance d (m) and bearing b
// (degrees) from the source, for the wind direction theta (degrees).
struct CPlumeCoordinates {
    double x = 0.0;
    double y = 0.0;
};
CPlumeCoordinates GetPlumeCoordinates(double distance, double bearing, double windDirection);

// 0 (A) .. 5 (F) from the standard deviation of the wind direction in degrees.
int GetStabilityClass(double sigmaTheta);
// Metres at downwind distance x in kilometres; 0 for x <= 0. Classes outside 0..5 are clamped.
double GetPasquillGiffordSigmaY(int stabilityClass, double x);
// Metres at x kilometres; 0 for x <= 0; a class outside 0..5 gives x.
double GetPasquillGiffordSigmaZ(int stabilityClass, double x);
// Metres at x metres; 0 for x <= 0; an unknown environment or class gives x.
double GetBriggsSigmaY(int environment, int stabilityClass, double x);
// Ground-level concentration of a ground-level release of q (per second) in a wind of u m/s at
// crosswind offset y, with the coefficients sigmaY and sigmaZ (metres).
double GetReceptorConcentration(double q, double u, double y, double sigmaY, double sigmaZ);

class CPlumeCapture {
public:
    // Percentage of a Gaussian crosswind profile of standard deviation sigma that lies between
    // y1 and y2 (either order), by Romberg's method, never above 100. The interval is cut to
    // ten sigma on each side of the axis (beyond that lies less than 1e-21 of the profile),
    // split at the axis and into pieces no wider than sigma, so that no piece can stop the
    // refinement early on a wrong value (a narrow plume crossing a long path, a piece ending
    // about 9.2 sigma from the axis). 0 for sigma <= 0.
    double GetCapturePercentage(double sigma, double y1, double y2);
    // Romberg's integral of exp(-y^2 / (2 sigma^2)) from a to b as the refinement runs (five
    // point Neville extrapolation, relative accuracy 1e-6, 20 refinements; 0 when they do not
    // suffice).
    double Integrate(double sigma, double a, double b);
    // What the integration had to tell the user (an extrapolation that could not be made).
    CUserReport& GetReport() { return m_report; }

private:
    double Trapezoid(double sigma, double a, double b, int n);
    double m_estimate = 0.0;
    CUserReport m_report;
};
