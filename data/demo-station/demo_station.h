#pragma once
// The demo station: what the build writes into <build>/demo-station/ so that scripts/run.sh can
// run the station live on the simulated devices, started by the station's session bus, without
// writing anything outside the build folder.
//
//   demo.mac                          the demo macro (copied from the source)
//   config/                           XDG_CONFIG_HOME of the run:
//     Halvern/Sorvane.ini             an empty per-user profile
//     sorvane-sim/brantis.ini         the FTIR simulator on the demo scene (drifting gases, a
//                                     methane plume every few minutes)
//     sorvane-sim/wendrel.ini         a turning wind
//     sorvane-sim/colvey.ini          an LN2 dewar that needs a fill after some minutes
//     sorvane-sim/quelta.ini          two DCS boards
//     tovadrex/tovadrex.ini           COM2 on <build>/demo-station/pos-com2
//   machine/Sorvane.ini               SORVANE_MACHINE_CONFIG: file locations (reference library
//                                     root <build>/data/demo-library/, logs in logs/), the data
//                                     sources, the devices' ports
//   state/, share/, data/, logs/      XDG_STATE_HOME, XDG_DATA_HOME, the results, the status logs
//   station.env                       the environment of a run and the positioner's aim, for
//                                     the scripts (sh syntax)
//
// The demo background (data/demo-run/demo-run.bgd) and the FTIR simulator's scene share the
// demo path's settings (simulators/scene/demo_scene.h).

#include <string>

// Where the demo scene's retro-reflector is: the positioner simulator starts there and the
// demo macro's SetupSite aims there.
inline constexpr double kDemoStationAzimuth = 123.5;
inline constexpr double kDemoStationElevation = 2.0;
inline constexpr int kDemoStationPositionerPort = 2;

// What a run of the station may change from the demo (the campaigns run it faster, to a count).
struct CDemoStationOptions {
    double timeScale = 1.0;  // the simulators' clocks; the LN2 dewar still needs a fill after
                             // some minutes of the computer's time
    int interval = -1;       // s from one frame's start to the next (-1: the macro's 10 s)
    int stopAfter = 0;       // frames after which the run stops by its stop-after count (0: never)
    bool positioner = true;  // the macro moves the positioner (positioner-sim must run then)
    bool steadyScene = false;  // the gases at their base amounts: no drift, no plume
};

// Writes the demo station into folder for the build folder buildDir (both absolute), its
// macro made from macroSource with the options. False with a text saying what failed (a
// folder whose name holds a line break is refused).
bool WriteDemoStation(const std::string& folder, const std::string& buildDir, const std::string& macroSource,
                      const CDemoStationOptions& options, std::string& error);

// The text as one word of sh, in single quotes: "o'brien" gives 'o'\''brien'.
std::string ShellQuoted(const std::string& text);

// The macro text with argument index (from 0) of the first call of procedure replaced by value;
// false when there is no such call or argument.
bool ReplaceMacroArgument(std::string& macro, const std::string& procedure, int index, const std::string& value);
