#pragma once
// The gases of the demo station: the bands of each gas per ppm*m and the water the scenes and
// the demo reference library share, so that a synthesised scene and the library agree.
//
// Water comes as the synthesiser's water lines (CSceneSettings::waterAmount, at the station's
// water-line positions) plus a bending band near 1595 cm-1; one unit of water amount stands
// for kDemoWaterPpmMetresPerUnit ppm*m.

#include "simulators/scene/scene_synthesiser.h"

#include <string>
#include <vector>

struct CDemoGas {
    std::string name;
    std::string casNumber;
    float molecularMass = 0.0f;
    std::vector<CRigidRotorBand> bands;  // strengths per ppm*m
};

inline constexpr double kDemoWaterPpmMetresPerUnit = 100.0;

// The eight demo gases, in a fixed order.
const std::vector<CDemoGas>& DemoGases();
// Water: its band here; its lines are the synthesiser's.
const CDemoGas& DemoWater();
// The gas of that name (the water included), or null.
const CDemoGas* FindDemoGas(const std::string& name);
// The scene gases for amount ppm*m of a demo gas (one per band); water adds its band only, its
// lines come with CSceneSettings::waterAmount = amount / kDemoWaterPpmMetresPerUnit.
std::vector<CSceneGas> DemoSceneGases(const CDemoGas& gas, double amount);
// The water lines of a scene with waterAmount 1 (the synthesiser's default line strength and
// width), for computing a water spectrum outside a scene.
std::vector<CSpectralLine> DemoWaterLines();
