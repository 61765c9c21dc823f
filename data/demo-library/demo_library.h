#pragma once
// The demo station's reference library: one absorbance reference of 100 ppm*m for each demo
// gas and for water, as the station measures it (class 0: 0.482 cm-1 for a 15798 cm-1 laser):
// scenes of the scene synthesiser's band model at 296 K with and without the gas, through the
// station's interferogram -> single-beam path (station_measurement.h), so that the references
// carry the station's instrument line shape and a synthesised scene and the library agree;
// and the demo setup (demo.spi) whose CLS regions quantify them.
//
// Layout of a written library (the folder is the reference library root):
//   <folder>/RefFile/<file>.dat   the references (one-frame IDA absorbance files)
//   <folder>/demo.spi             the setup; its paths start with "<ReferenceLibraryRoot>"

#include "simulators/scene/demo_gases.h"

#include <string>
#include <vector>

class CClsInput;

// The references' wavenumber axis.
struct CDemoLibraryAxis {
    double resolution = 0.0;  // cm-1; points resolution / 2 apart
    double first = 0.0;       // on the grid k x resolution / 2 of a spectrum that starts at 0
    int count = 0;
    double Spacing() const { return resolution / 2.0; }
    double Wavenumber(int i) const { return first + Spacing() * i; }
};

inline constexpr double kDemoLaserWaveNumber = 15798.0;
inline constexpr double kDemoReferenceAmount = 100.0;  // ppm*m of every reference

// 700 .. 3300 cm-1 at class 0.
CDemoLibraryAxis DemoLibraryAxis();

// The reference of a gas: the absorbance of 100 ppm*m on the axis as the station measures it
// (for water with the synthesiser's water lines). Measured once per gas and axis in a process;
// empty when the axis is not on a station spectrum's grid.
std::vector<double> DemoGasReference(const CDemoGas& gas, const CDemoLibraryAxis& axis);

// The reference scaled to amount ppm*m: the absorbance a CLS fit with the library reads as that
// amount (in proportion, as the fit assumes; the station's own apparent absorbance of lines
// narrower than the resolution grows a little less than that).
std::vector<double> DemoGasAbsorbance(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis);

// The file name of a gas's reference ("carbon_monoxide.dat").
std::string DemoReferenceFileName(const CDemoGas& gas);

// The demo CLS setup with its reference files under referenceRoot ("<ReferenceLibraryRoot>"
// for the stored setup, a folder ending in '/' for use at once).
bool MakeDemoClsInput(const std::string& referenceRoot, CClsInput& input);

// Writes the references and demo.spi into the folder (created when missing). False with a
// text saying what failed.
bool WriteDemoLibrary(const std::string& folder, std::string& error);
