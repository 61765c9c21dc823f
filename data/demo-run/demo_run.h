#pragma once
// The demo station's run: what the station collects on the demo path over a while, to be
// processed with the demo library's setup (data/demo-library, demo.spi). Each frame is a
// class-0 interferogram (28671 samples; 0.482 cm-1 for the 15798 cm-1 laser) of the scene
// synthesiser's open path with water and the demo gases, whose amounts rise and fall from
// frame to frame, and a little detector noise; the frames are a minute apart. The background
// is the same path with water alone.
//
//   <folder>/demo-run.dat   the frames (IDA interferogram file, float samples in volts)
//   <folder>/demo-run.bgd   one frame of the path without the gases
//
// A frame is fixed by its number (amounts, water, noise, time), so a longer run begins with the
// frames of a shorter one. The scenes repeat every kDemoRunCycle frames (the times go on), so
// that a long run for a benchmark costs the synthesis of one cycle only.

#include <cstdint>
#include <map>
#include <string>

inline constexpr int kDemoRunFrames = 24;                 // the run the build makes
inline constexpr int kDemoRunCycle = 120;                 // frames of distinct scenes
inline constexpr int kDemoRunMaximumFrames = 32767;       // what a data file's header can count
inline constexpr int kDemoRunInterval = 60;               // s from one frame to the next
inline constexpr int64_t kDemoRunStart = 1748844000;      // frame 1: 2 June 2025 06:00:00 UTC
inline constexpr double kDemoRunBackgroundWater = 300.0;  // ppm*m of water on the background's path

struct CDemoRunFrame {
    int64_t time = 0;                        // seconds since 1970 (UTC)
    double water = 0.0;                      // ppm*m
    std::map<std::string, double> amounts;   // every demo gas, ppm*m (0: not there)
};

// Frame n (from 1) of the run.
CDemoRunFrame DemoRunFrame(int n);

// Writes the run of frameCount frames (1 .. kDemoRunMaximumFrames) and its background into the
// folder (made when missing). False with a text saying what failed; a file that could not be
// written whole is not left behind. With sceneCycle below kDemoRunCycle the samples repeat every
// sceneCycle frames (their numbers and times go on): a long run for a test that needs frames to
// process, not their variety, at the synthesis cost of a few (make_demo_run --scenes).
bool WriteDemoRun(const std::string& folder, int frameCount, std::string& error, int sceneCycle = kDemoRunCycle);
