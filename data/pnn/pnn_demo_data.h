#pragma once
// The demo station's neural-network data, made from the scene synthesiser: a band-pass FIR
// filter (.fir) per band, training interferograms (SPC, y type 1, 28671 points) of the band's
// gas at varied amounts with varied water and noise, one trained weight file (.pnn) per band,
// the neural-network database (neuralnet_database32.sqlite, table NN) and a setup file that
// selects the neural network and the spectral library search.
//
// Layout under the reference library root:
//   pnn/<band>.fir, pnn/<band>.pnn (with its .ex1-.ex3), pnn/training/<band>_<i>.spc
//   demo_identification.spi

#include "simulators/scene/demo_gases.h"

#include <string>
#include <vector>

inline constexpr int kPnnDemoPointCount = 28671;
inline constexpr int kPnnDemoSamplingStart = 1500;
inline constexpr int kPnnDemoSamplingEnd = 28671;
inline constexpr int kPnnDemoTrainingFiles = 20;

struct CPnnDemoBand {
    std::string gas;   // demo gas name
    int band = 0;      // index of the gas's band
    std::string stem;  // file name without extension ("methane_1306")
    float regionStart = 0.0f;
    float regionEnd = 0.0f;
    double amountScale = 1.0;  // on the training amounts
};

// The trained bands: one per gas, two for methane (1306 and 3017 cm-1).
const std::vector<CPnnDemoBand>& PnnDemoBands();
// Band-pass FIR coefficients (Blackman-windowed sinc) passing lo..hi cm-1 of interferograms
// sampled once per laser fringe.
std::vector<float> PnnBandPassFilter(double lo, double hi, int taps = 101);
// One frame's interferogram: amount ppm*m of the gas (none: clean air), water in the
// synthesiser's units, white noise of the given standard deviation (the burst peak is 1).
std::vector<float> SynthesisePnnFrame(const CDemoGas* gas, double amount, double water, double noise, unsigned seed,
                                      int pointCount = kPnnDemoPointCount);
// The amount, water and seed of training frame i of a band (test frames use other seeds).
void PnnTrainingFrameSettings(int i, double& amount, double& water, unsigned& seed);
// Writes an interferogram as an SPC file (y type 1).
bool WritePnnInterferogram(const std::string& path, const std::vector<float>& samples);

// Writes the FIR files, training files and trained weight files under root (ending in '/');
// false with a text. filesPerBand training files per band (at most 20).
bool WritePnnDemoData(const std::string& root, int filesPerBand, std::string& error);
// The weight-file paths of a gas as the database keeps them ("/pnn/methane_1306.pnn").
std::vector<std::string> PnnDemoWeightFiles(const std::string& gas);
// Writes the neural-network database into the folder; false with a text.
bool WriteNeuralNetDatabase(const std::string& folder, std::string& error);
// Writes demo_identification.spi under root: the neural network with every trained gas and
// the library search with every group.
bool WriteIdentificationSetup(const std::string& root, std::string& error);
