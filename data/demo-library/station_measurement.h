#pragma once
// What the station makes of a demo gas: the scene synthesiser's interferograms of a scene with
// the gas and of the same scene without it go through the station's own interferogram ->
// single-beam path (its sample count for the resolution, the centre burst where the station
// puts it, the demo setup's phase correction and apodisation), and the absorbance is
// -log10 of the single beams' ratio. Such an absorbance carries exactly the station's
// instrument line shape, and the apparent absorbance of lines narrower than the resolution.

#include "simulators/scene/demo_gases.h"

#include <vector>

struct CDemoLibraryAxis;

// The absorbance of amount ppm*m of the gas (water: its band and the synthesiser's water lines)
// on the axis, as the station measures it. The axis must lie on the grid of a station spectrum
// (resolution laser / M for a power of two M, first point a whole number of spacings from 0);
// otherwise, or when the transform fails, the result is empty.
std::vector<double> MeasureDemoGasAbsorbance(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis);
