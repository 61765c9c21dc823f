// The demo path and the demo scene's amounts over time.

#include "simulators/scene/demo_gases.h"
#include "simulators/scene/demo_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(DemoScene, SteadyWithoutDriftOrPlume)
{
    CDemoSceneOptions steady;
    steady.drift = 0.0;
    steady.plumePeak = 0.0;
    // The comparison is exact, so a zero drift and a zero peak must add nothing at all, whether
    // the time is zero, large or fractional.
    for (double t : {0.0, 1.7e9, 1.7e9 + 123.4})
        EXPECT_EQ(DemoSceneAmounts(steady, t), DemoSceneBaseAmounts()) << t;
    // The amounts are looked up by name, so a gas left out, or two gases sharing a name, would
    // show here as a smaller count.
    EXPECT_EQ(DemoSceneBaseAmounts().size(), DemoGases().size());
}

TEST(DemoScene, GasesDriftWithinTheirShareAndTheMethanePlumePasses)
{
    CDemoSceneOptions options;  // the defaults: 30 % drift, a plume every 240 s
    const double base = DemoSceneBaseAmounts().at("Methane");
    CDemoSceneOptions noPlume = options;
    // Without the plume the share bounds apply to methane as well; the same options also serve
    // below as the baseline to subtract.
    noPlume.plumePeak = 0.0;
    double lowest = 1e9, highest = 0.0;
    for (double t = 1.7e9; t < 1.7e9 + 3600; t += 5) {
        for (const auto& [name, amount] : DemoSceneAmounts(noPlume, t)) {
            const double b = DemoSceneBaseAmounts().at(name);
            EXPECT_GE(amount, b * (1 - options.drift) - 1e-9) << name;
            EXPECT_LE(amount, b * (1 + options.drift) + 1e-9) << name;
        }
        const double co = DemoSceneAmounts(noPlume, t).at("Carbon monoxide");
        lowest = std::min(lowest, co);
        highest = std::max(highest, co);
    }
    // A drift of 30 % either way allows a swing of 0.6 of the base, so 0.4 asks for two thirds of
    // it within the hour.
    EXPECT_GT(highest - lowest, 0.4 * DemoSceneBaseAmounts().at("Carbon monoxide"));  // it does drift

    // The plume: at its centre (half a period in) the peak comes on top; between plumes nothing.
    const double period = options.plumePeriod;
    // Rounds down to a whole number of periods: with 240 s, 1.7e9 leaves 80, so the start is
    // 1699999920 and the centre 120 s later.
    const double start = 1.7e9 - std::fmod(1.7e9, period);
    // Both amounts are taken at the same instant, so the drift cancels and the plume alone
    // remains.
    const double atCentre = DemoSceneAmounts(options, start + period / 2).at("Methane") -
                            DemoSceneAmounts(noPlume, start + period / 2).at("Methane");
    const double between = DemoSceneAmounts(options, start + period).at("Methane") -
                           DemoSceneAmounts(noPlume, start + period).at("Methane");
    EXPECT_NEAR(atCentre, options.plumePeak, 1e-9);
    EXPECT_LT(between, 0.05 * options.plumePeak);
    EXPECT_GT(base, 0.0);
}

TEST(DemoScene, ThePathCarriesEachGasPresentAndTheWater)
{
    const CSceneSettings clean = DemoPathSettings({}, 300.0);
    EXPECT_EQ(clean.laserWaveNumber, kDemoPathLaser);
    EXPECT_EQ(clean.pointCount, kDemoPathSceneSamples);
    EXPECT_DOUBLE_EQ(clean.waterAmount, 300.0 / kDemoWaterPpmMetresPerUnit);
    // The settings hold one entry per band, not per gas, so a path without gases still lists the
    // water bands.
    EXPECT_EQ(clean.gases.size(), DemoWater().bands.size());

    // Absent gases (0 ppm*m) and names that are no demo gas add nothing.
    const CSceneSettings mix = DemoPathSettings({{"Methane", 50.0}, {"Ammonia", 0.0}, {"Unobtainium", 9.0}}, 300.0);
    // An assertion, because front() below needs a list that is not empty.
    ASSERT_EQ(mix.gases.size(), FindDemoGas("Methane")->bands.size() + DemoWater().bands.size());
    EXPECT_DOUBLE_EQ(mix.gases.front().amount, 50.0);
}
