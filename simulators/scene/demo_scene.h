#pragma once
// The demo station's path, shared by everything that makes its spectra: the demo run and its
// background (data/demo-run) and the FTIR simulator's demo scene. One settings object fixes the
// instrument (laser, source, detector range), the clean air (water lines and band), the burst's
// height and the detector noise, so that a live frame of the simulator and the demo background
// agree wherever no gas is.
//
// The demo scene: each demo gas at a base amount that drifts slowly (a sine of its own period
// and phase), and a methane plume passing every few minutes (a bell-shaped rise and fall).
// Amounts in ppm*m; times in seconds of the simulator's clock.

#include "simulators/scene/scene_synthesiser.h"

#include <map>
#include <string>

inline constexpr double kDemoPathLaser = 15798.0;
// The scene is drawn on a grid of laser / 262144 (0.06 cm-1), so that its narrow lines are
// sampled well; a frame or a raw scan takes the first samples of that interferogram.
inline constexpr int kDemoPathSceneSamples = 131072;
inline constexpr double kDemoPathBurstVolts = 1.5;   // the centre burst's height
inline constexpr double kDemoPathNoiseVolts = 2e-5;  // standard deviation of the detector noise

// The path with these gases and water (both ppm*m).
CSceneSettings DemoPathSettings(const std::map<std::string, double>& amounts, double waterPpmMetres);
// A raw scan of the path as an FTIR of countsPerVolt (full-scale count / full-scale volts)
// sends it: length samples, the burst at burstIndex, the demo path's burst height and noise.
CRawScanOptions DemoPathRawScanOptions(int length, int burstIndex, double countsPerVolt, unsigned seed);

struct CDemoSceneOptions {
    double drift = 0.3;            // fraction of each base amount by which it rises and falls
    double driftPeriod = 900.0;    // s, of the slowest gas; the others a little faster
    double water = 380.0;          // ppm*m
    double plumePeak = 90.0;       // ppm*m of methane at the plume's centre (0: no plume)
    double plumePeriod = 240.0;    // s from one plume to the next
    double plumeWidth = 40.0;      // s, the plume's standard deviation in time
};

// The base amount of each demo gas in the demo scene (all eight).
const std::map<std::string, double>& DemoSceneBaseAmounts();
// Every demo gas's amount at time t (seconds since 1970 of the simulator's clock).
std::map<std::string, double> DemoSceneAmounts(const CDemoSceneOptions& options, double t);
