#include "simulators/scene/demo_scene.h"

#include "simulators/scene/demo_gases.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CSceneSettings DemoPathSettings(const std::map<std::string, double>& amounts, double waterPpmMetres)
{
    CSceneSettings s;
    s.laserWaveNumber = kDemoPathLaser;
    s.pointCount = kDemoPathSceneSamples;
    s.waterAmount = waterPpmMetres / kDemoWaterPpmMetresPerUnit;
    for (const auto& [name, amount] : amounts) {
        const CDemoGas* gas = FindDemoGas(name);
        if (amount > 0.0 && gas)
            for (const CSceneGas& g : DemoSceneGases(*gas, amount)) s.gases.push_back(g);
    }
    for (const CSceneGas& g : DemoSceneGases(DemoWater(), waterPpmMetres)) s.gases.push_back(g);
    return s;
}

CRawScanOptions DemoPathRawScanOptions(int length, int burstIndex, double countsPerVolt, unsigned seed)
{
    CRawScanOptions options;
    options.length = length;
    options.burstIndex = burstIndex;
    options.peakCounts = kDemoPathBurstVolts * countsPerVolt;
    options.noiseCounts = kDemoPathNoiseVolts * countsPerVolt;
    options.seed = seed;
    return options;
}

const std::map<std::string, double>& DemoSceneBaseAmounts()
{
    // Every gas well above what one frame of the demo station detects. Ammonia, ethylene and
    // sulfur hexafluoride share the 900-1000 cm-1 region, where their Q branches lie within
    // 2 cm-1 of each other: a frame reads each of them to about 2 ppm*m (one standard deviation;
    // the other gases to 0.3-1 ppm*m), so they stand at 38 ppm*m; at the top of their drift they
    // stay below the demo setup's warning level (50 ppm*m).
    static const std::map<std::string, double> amounts = {
        {"Carbon monoxide", 40.0}, {"Nitrous oxide", 20.0},     {"Methane", 30.0},
        {"Ammonia", 38.0},         {"Ethylene", 38.0},          {"Sulfur hexafluoride", 38.0},
        {"Hydrogen chloride", 15.0}, {"Nitric oxide", 25.0},
    };
    return amounts;
}

std::map<std::string, double> DemoSceneAmounts(const CDemoSceneOptions& options, double t)
{
    const double turn = 2.0 * std::numbers::pi;
    std::map<std::string, double> amounts;
    int k = 0;
    for (const auto& [name, base] : DemoSceneBaseAmounts()) {
        // Periods from the slowest down to about half of it; phases spread over the turn.
        const double period = options.driftPeriod / (1.0 + 0.13 * k);
        const double phase = 0.37 * k;
        amounts[name] = base * (1.0 + options.drift * std::sin(turn * std::fmod(t / period, 1.0) + turn * phase));
        ++k;
    }
    if (options.plumePeak > 0.0 && options.plumePeriod > 0.0) {
        // The nearest plume's centre, half a period into each period.
        const double centre = (std::floor(t / options.plumePeriod) + 0.5) * options.plumePeriod;
        const double x = (t - centre) / std::max(1.0, options.plumeWidth);
        amounts["Methane"] += options.plumePeak * std::exp(-0.5 * x * x);
    }
    return amounts;
}
