/*
 * Holds the fixed table of demo gases and turns its entries into scene input. The tables are built
 * on first use and never change, so the references and pointers handed out stay valid to the end
 * of the program. FindDemoGas looks up an entry, and DemoSceneGases gives its bands an amount.
 */
#include "simulators/scene/demo_gases.h"

namespace {
// A rigid-rotor band: centre, B, integrated strength per ppm*m, half width, Q branch, highest J.
CRigidRotorBand Band(double centre, double b, double strength, bool q, int highestJ, double halfWidth = 0.07)
{
    CRigidRotorBand band;
    band.centre = centre;
    band.rotationalConstant = b;
    band.strength = strength;
    // No table entry passes its own width, so all demo bands share the default of 0.07 cm-1.
    band.halfWidth = halfWidth;
    band.qBranch = q;
    band.highestJ = highestJ;
    return band;
}
} // namespace

const std::vector<CDemoGas>& DemoGases()
{
    // Band strengths give peak absorbances of a few hundredths for 100 ppm*m at 0.5 cm-1.
    static const std::vector<CDemoGas> gases{
        {"Carbon monoxide", "630-08-0", 28.01f, {Band(2143.27, 1.9225, 0.0070, false, 30)}},
        {"Nitrous oxide", "10024-97-2", 44.01f, {Band(2223.76, 0.4190, 0.0150, false, 70)}},
        {"Methane", "74-82-8", 16.04f, {Band(1306.2, 5.24, 0.00038, true, 16), Band(3019.5, 5.24, 0.00051, true, 16)}},
        {"Ammonia", "7664-41-7", 17.03f, {Band(950.0, 9.94, 0.00052, true, 12)}},
        {"Ethylene", "74-85-1", 28.05f, {Band(949.3, 1.00, 0.00051, true, 40)}},
        {"Sulfur hexafluoride", "2551-62-4", 146.06f, {Band(947.9, 0.0908, 0.00052, true, 100)}},
        {"Hydrogen chloride", "7647-01-0", 36.46f, {Band(2885.9, 10.44, 0.0030, false, 12)}},
        {"Nitric oxide", "10102-43-9", 30.01f, {Band(1876.0, 1.70, 0.0060, false, 35)}},
    };
    return gases;
}

const CDemoGas& DemoWater()
{
    static const CDemoGas water{"Water", "7732-18-5", 18.02f, {Band(1594.7, 9.0, 0.00058, true, 16)}};
    return water;
}

const CDemoGas* FindDemoGas(const std::string& name)
{
    // Water is not in the DemoGases list, so it is compared separately. Names must match exactly,
    // including case.
    if (name == DemoWater().name) return &DemoWater();
    for (const auto& gas : DemoGases())
        if (gas.name == name) return &gas;
    return nullptr;
}

std::vector<CSceneGas> DemoSceneGases(const CDemoGas& gas, double amount)
{
    std::vector<CSceneGas> scene;
    // Every band gets the full amount, not a share: 50 ppm*m of methane gives two entries of 50,
    // as each band has its own strength per ppm*m.
    for (const auto& band : gas.bands) scene.push_back({band, amount});
    return scene;
}

std::vector<CSpectralLine> DemoWaterLines()
{
    // Default settings supply the strength and width, so these lines follow any change of the
    // scene defaults.
    const CSceneSettings defaults;
    std::vector<CSpectralLine> lines;
    for (double p : CSceneSynthesiser::WaterLinePositions())
        lines.push_back({p, defaults.waterLineStrength, defaults.waterHalfWidth});
    return lines;
}
