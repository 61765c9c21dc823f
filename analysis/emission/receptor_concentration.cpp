/*
 * Scales a point concentration by first reducing the unit code to one that has a meaning at a
 * point.
 */
#include "analysis/emission/receptor_concentration.h"

namespace {
// µg/m³ of one ppm of a gas of molecular mass 1 (the factor concentration conversions use).
constexpr double kMicrogramsPerPpmAndMass = 41.171;
} // namespace

int GetReceptorConcentrationUnits(int unitsCode)
{
    switch (unitsCode) {
    case 2:
    case 3:
    case 5: return unitsCode;
    default: return 4;
    }
}

bool ConvertReceptorConcentration(double gramsPerCubicMetre, int unitsCode, float molecularMass, double& value)
{
    value = 0.0;
    const double micrograms = gramsPerCubicMetre * 1e6;
    switch (GetReceptorConcentrationUnits(unitsCode)) {
    case 5: value = gramsPerCubicMetre * 1e3; return true;
    case 2:
    case 3: {
        // Negated so that a NaN mass fails too, not only zero or negative ones.
        if (!(molecularMass > 0.0f)) return false;
        // At mass 16, 658.736 µg/m³ over 41.171 x 16 gives 1 ppm, or 1000 ppb.
        const double ppm = micrograms / (kMicrogramsPerPpmAndMass * molecularMass);
        value = unitsCode == 3 ? ppm * 1000.0 : ppm;
        return true;
    }
    default: value = micrograms; return true;
    }
}
