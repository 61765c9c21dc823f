// The demo library's references are what the station measures: the scene synthesiser's scenes
// through the station's interferogram -> single-beam path, held where the gas's lines reach.

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/util/double_vector.h"
#include "core/util/float_array.h"
#include "data/demo-library/demo_library.h"
#include "data/demo-library/station_measurement.h"
#include "simulators/scene/demo_gases.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The absorbance of a scene as a test measures it: frames of its own (burst height 1.5, as the
// chains' tests make them) against the empty scene, through the shared single-beam code.
std::vector<double> MeasuredHere(const CDemoGas& gas, double amount, const CDemoLibraryAxis& axis)
{
    auto beam = [&](const CSceneSettings& settings) {
        CSceneSettings s = settings;
        s.pointCount = 4 * 28671;
        const CSceneSynthesiser scene(s);
        std::vector<float> samples = scene.Interferogram(256, 1.5);
        const std::vector<double> spectrum = scene.Spectrum();
        double burst = 0.0;
        for (double v : spectrum) burst += v;
        CInterferogram frame;
        frame.GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, 28671, 0.0, 1);
        std::copy(samples.begin(), samples.begin() + 28671, frame.GetCollectionBuffer().GetData());
        frame.SetComputed(1);
        CSingleBeam single(32768, frame);
        EXPECT_TRUE(single.ComputeFromInterferogram(frame, CSingleBeam::kFormanOnePass, CShownReport()));
        std::vector<double> out(static_cast<size_t>(axis.count));
        const int first = static_cast<int>(std::lround(axis.first / axis.Spacing()));
        for (int i = 0; i < axis.count; ++i)
            out[static_cast<size_t>(i)] = burst * (*single.GetData())[static_cast<uint32_t>(first + i)];
        return out;
    };
    CSceneSettings with;
    with.gases = DemoSceneGases(gas, amount);
    const std::vector<double> a = beam(with), b = beam(CSceneSettings());
    std::vector<double> absorbance(a.size());
    for (size_t i = 0; i < a.size(); ++i) absorbance[i] = -std::log10(a[i] / b[i]);
    return absorbance;
}

// Where a gas absorbs, its reference is the station's own measurement of 100 ppm*m to a small
// fraction of the band's peak.
TEST(StationReference, TheReferenceIsWhatTheStationMeasuresOfTheLibrarysAmount)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    for (const char* name : {"Carbon monoxide", "Methane", "Sulfur hexafluoride"}) {
        const CDemoGas& gas = *FindDemoGas(name);
        const std::vector<double> reference = DemoGasReference(gas, axis);
        const std::vector<double> here = MeasuredHere(gas, kDemoReferenceAmount, axis);
        ASSERT_EQ(reference.size(), here.size());
        const double peak = *std::max_element(reference.begin(), reference.end());
        double worst = 0.0;
        for (size_t i = 0; i < here.size(); ++i)
            if (reference[i] != 0.0) worst = std::max(worst, std::fabs(reference[i] - here[i]));
        EXPECT_LT(worst, 2e-3 * peak) << name;
    }
}

// Beyond the reach of its lines a reference is exactly 0: absorption elsewhere leaves only the
// phase correction's faint ripple there, which scaled to large amounts would pose as a band.
TEST(StationReference, AReferenceIsZeroBeyondItsLinesReach)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const struct {
        const char* gas;
        double inside, outsideLow, outsideHigh;  // cm-1
    } cases[] = {
        {"Carbon monoxide", 2147.0, 950.0, 3000.0},
        {"Ammonia", 950.0, 1500.0, 3000.0},
        {"Water", 1595.0, 950.0, 3050.0},
    };
    auto at = [&](double x) { return static_cast<size_t>(std::lround((x - axis.first) / axis.Spacing())); };
    for (const auto& c : cases) {
        const std::vector<double> reference = DemoGasReference(*FindDemoGas(c.gas), axis);
        ASSERT_EQ(reference.size(), static_cast<size_t>(axis.count)) << c.gas;
        EXPECT_EQ(reference[at(c.outsideLow)], 0.0) << c.gas;
        EXPECT_EQ(reference[at(c.outsideHigh)], 0.0) << c.gas;
        double near = 0.0;
        for (int d = -8; d <= 8; ++d) near = std::max(near, reference[at(c.inside) + d]);
        EXPECT_GT(near, 1e-3) << c.gas;
    }
}

// An axis that is not on a station spectrum's grid is refused with an empty result.
TEST(StationReference, AnAxisOffTheStationsGridIsRefused)
{
    const CDemoLibraryAxis good = DemoLibraryAxis();
    CDemoLibraryAxis rounded = good, shifted = good, tooLong = good, empty = good;
    rounded.resolution = 0.5;
    shifted.first += good.Spacing() / 3.0;
    tooLong.count = 40000;
    empty.count = 0;
    const CDemoGas& co = *FindDemoGas("Carbon monoxide");
    for (const CDemoLibraryAxis& axis : {rounded, shifted, tooLong, empty})
        EXPECT_TRUE(MeasureDemoGasAbsorbance(co, 100.0, axis).empty()) << axis.resolution << " " << axis.first;
    EXPECT_EQ(MeasureDemoGasAbsorbance(co, 100.0, good).size(), static_cast<size_t>(good.count));
}

} // namespace
