/*
 * Tests the demo library from single gas spectra up to complete CLS runs. The first tests check
 * the computed absorbances: peak height, water line positions, growth with the amount, and
 * agreement with the scene synthesiser. The DemoLibraryFiles tests then write the library into a
 * sandbox, load its setup and turn it into solver terms. With these they quantify absorbances of
 * known amounts, once as a noisy mixture of all gases and once without noise, and compare the
 * results with what was put in.
 */
#include "data/demo-library/demo_library.h"

#include "core/spectra/absorbance.h"
#include "processing/cls/cls_output.h"
#include "processing/cls/cls_region_solver.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Water goes last, and the mixture test relies on that: its amounts follow this order and its
// final loop leaves out the last gas. The pointers refer to the library's own entries, so nothing
// here is copied.
std::vector<const CDemoGas*> AllGases()
{
    std::vector<const CDemoGas*> gases;
    for (const auto& gas : DemoGases()) gases.push_back(&gas);
    gases.push_back(&DemoWater());
    return gases;
}

TEST(DemoLibrary, ReferencesPeakAtAFewHundredthsAtTheStationsResolution)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    EXPECT_NEAR(axis.resolution, 0.482, 0.0005);
    EXPECT_LE(axis.first, 700.5);
    EXPECT_GE(axis.Wavenumber(axis.count - 1), 3299.5);
    for (const CDemoGas* gas : AllGases()) {
        // The bounds apply to the reference amount only; since absorbance grows with the amount,
        // another amount would need other bounds.
        const auto a = DemoGasAbsorbance(*gas, kDemoReferenceAmount, axis);
        const double peak = *std::max_element(a.begin(), a.end());
        EXPECT_GT(peak, 0.01) << gas->name;
        EXPECT_LT(peak, 0.1) << gas->name;
        // The station's phase correction leaves a faint ripple of its own around the bands;
        // a line shape with side lobes would dip far deeper.
        EXPECT_GE(*std::min_element(a.begin(), a.end()), -5e-3 * peak) << gas->name;
    }
}

TEST(DemoLibrary, WaterHasItsLinesAtTheAlignmentPositions)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const auto a = DemoGasAbsorbance(DemoWater(), kDemoReferenceAmount, axis);
    // Gives the index of the sample nearest to a wavenumber; x has to lie on the axis, as the
    // result is used as an index unchecked.
    auto at = [&](double x) { return static_cast<int>(std::lround((x - axis.first) / axis.Spacing())); };
    // 2700 .. 2760 cm-1 holds no line.
    const double between = a[at(2730.0)];
    EXPECT_LT(between, 0.002);
    for (double p : CSceneSynthesiser::WaterLinePositions()) {
        const int i = at(p);
        // A line may fall between two samples, so the highest of three neighbours counts. With the
        // gap at its limit of 0.002 the line must exceed 10 * 0.002 + 0.02 = 0.04.
        EXPECT_GT(std::max({a[i - 1], a[i], a[i + 1]}), 10.0 * between + 0.02) << p;
    }
}

TEST(DemoLibrary, AbsorbanceGrowsWithTheAmount)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const CDemoGas& co = *FindDemoGas("Carbon monoxide");
    const auto a = DemoGasAbsorbance(co, 100.0, axis), b = DemoGasAbsorbance(co, 250.0, axis);
    // The amounts 100 and 250 must differ by a factor of 2.5 at each sample tested. The stride of
    // 97 spreads the checks over the axis without visiting every point.
    for (int i = 0; i < axis.count; i += 97) EXPECT_NEAR(b[i], 2.5 * a[i], 1e-12);
}

// The synthesiser's scenes use the same bands: the reference's band area is that of a scene of
// 100 ppm*m as an instrument sees lines narrower than its resolution, the band's equivalent
// width (the area of 1 - transmission) in absorbance units, whatever line shape draws it.
TEST(DemoLibrary, ASynthesisedSceneHoldsTheReferencesBandArea)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    for (const char* name : {"Carbon monoxide", "Methane", "Sulfur hexafluoride"}) {
        const CDemoGas& gas = *FindDemoGas(name);
        CSceneSettings settings;
        settings.gases = DemoSceneGases(gas, kDemoReferenceAmount);
        const CSceneSynthesiser scene(settings);
        // A fine grid, so that the narrow lines are summed well.
        const int transform = 16 * scene.BinCount();
        // Sample k of the transmission lies at k * step, so the finer transform changes the
        // spacing and not the range of wavenumbers.
        const double step = settings.laserWaveNumber / transform;
        const std::vector<double> t = scene.Transmission(transform);
        const auto reference = DemoGasAbsorbance(gas, kDemoReferenceAmount, axis);
        for (const auto& band : gas.bands) {
            // Both sums run over the same 300 cm-1 window, so a neighbouring band that reaches
            // into it adds to both sides of the ratio.
            const double lo = band.centre - 150.0, hi = band.centre + 150.0;
            double sceneArea = 0.0, referenceArea = 0.0;
            // For weak absorption -log10(t) is close to (1 - t) / ln 10, which is why the division
            // gives absorbance units: t = 0.99 gives 0.01 / 2.3026 = 0.00434, against an exact
            // 0.00436.
            for (size_t k = 0; k < t.size(); ++k)
                if (k * step >= lo && k * step <= hi) sceneArea += (1.0 - t[k]) / std::log(10.0) * step;
            for (int i = 0; i < axis.count; ++i)
                if (axis.Wavenumber(i) >= lo && axis.Wavenumber(i) <= hi) referenceArea += reference[i] * axis.Spacing();
            EXPECT_NEAR(sceneArea / referenceArea, 1.0, 0.03) << name << " " << band.centre;
        }
    }
}

class DemoLibraryFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // setup. The chemicals, analyte rows and interferent rows are appended together because they
    // share one index.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        ASSERT_TRUE(MakeDemoClsInput(sandbox.Dir() + "/", input));
        for (int i = 0; i < input.GetChemicalCount(); ++i) {
            const CMolSetup& c = *input.GetChemical(i);
            CClsChemicalTerms t{c.GetName(), c.GetReferenceFile(), c.GetReferenceCpl(), c.GetDetectionLimitFactor(),
                                c.GetTo16DetectionLimit()};
            terms.chemicals.push_back(t);
            terms.analyte.push_back(input.GetAnalyteRow(i));
            terms.interferent.push_back(input.GetInterferentRow(i));
        }
        terms.regions = input.GetRegions();
    }
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    CClsInput input;
    CClsSetupTerms terms;
};

TEST_F(DemoLibraryFiles, SetupAndReferencesAreWritten)
{
    EXPECT_EQ(input.GetChemicalCount(), 9);
    EXPECT_EQ(input.GetRegionCount(), 7);
    EXPECT_EQ(input.GetQuantifiedCount(), 8);
    const std::string spi = ReadTextFile(sandbox.Path("demo.spi"));
    EXPECT_NE(spi.find("[CLS_SETUP_PARAMETERS]"), std::string::npos);
    // The setup file keeps a placeholder for the library's root, whereas the loaded input was
    // given the sandbox directory as its root.
    EXPECT_NE(spi.find("<ReferenceLibraryRoot>/RefFile/carbon_monoxide.dat"), std::string::npos);
    for (const CDemoGas* gas : AllGases()) {
        CAbsorbance reference;
        ASSERT_TRUE(reference.ReadFromFile(sandbox.Path("RefFile/" + DemoReferenceFileName(*gas)))) << gas->name;
        EXPECT_EQ(reference.GetPointCount(), DemoLibraryAxis().count);
        EXPECT_NEAR(reference.GetSourceParameters().Axis().GetResolution(), 0.482, 0.0005);
    }
}

// A mixture made from the references with known amounts, a baseline and noise is quantified
// back to those amounts within the reported uncertainties.
TEST_F(DemoLibraryFiles, AMixtureIsQuantifiedBackWithinItsUncertainties)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const CProcessingSourceParameters source = SourceAxis(axis.resolution, axis.count, axis.first);
    const double amounts[] = {180, 60, 900, 45, 120, 25, 70, 150, 40000};
    std::vector<double> values(axis.count, 0.0);
    // The baseline rises in a straight line from 0.08 at 700 cm-1 to 0.10 at 3300 cm-1.
    for (int i = 0; i < axis.count; ++i) values[i] = 0.08 + 0.02 * (axis.Wavenumber(i) - 700.0) / 2600.0;
    const auto gases = AllGases();
    for (size_t k = 0; k < gases.size(); ++k) {
        // Finds the chemical by name because the setup need not list the gases in the order of
        // AllGases. A result of -1 means the setup lacks the gas and ends the test.
        const int chemical = [&] {
            for (int i = 0; i < input.GetChemicalCount(); ++i)
                if (input.GetChemical(i)->GetName() == gases[k]->name) return i;
            return -1;
        }();
        ASSERT_GE(chemical, 0);
        const auto a = DemoGasAbsorbance(*gases[k], amounts[k], axis);
        for (int i = 0; i < axis.count; ++i) values[i] += a[i];
    }
    // The fixed seed repeats the same noise from run to run. The standard leaves the method of
    // normal_distribution open, so another standard library may draw other values.
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 3e-4);
    for (double& v : values) v += noise(random);

    CClsRegionCollection solvers;
    CClsOutput out(terms.GetChemicalCount(), terms.GetRegionCount(), false);
    ASSERT_EQ(out.Run(terms, source, AbsorbanceOf(source, values), solvers, 1, nullptr), 0);
    for (size_t k = 0; k + 1 < gases.size(); ++k) {
        int chemical = -1;
        for (int i = 0; i < input.GetChemicalCount(); ++i)
            if (input.GetChemical(i)->GetName() == gases[k]->name) chemical = i;
        const CClsResult& v = out.GetAverage(chemical);
        EXPECT_EQ(v.m_role, CClsResult::kAnalyte) << gases[k]->name;
        EXPECT_EQ(v.m_belowDetectionLimit, 0) << gases[k]->name;
        EXPECT_GT(v.m_uncertainty, 0.0) << gases[k]->name;
        // Limits the uncertainty to a fifth of the amount, 36 for the 180 of the first gas.
        // Without this limit a huge uncertainty would let the next check pass for a poor result.
        EXPECT_LT(v.m_uncertainty, 0.2 * amounts[k]) << gases[k]->name;
        EXPECT_NEAR(v.m_concentration, amounts[k], v.m_uncertainty) << gases[k]->name;
    }
}

// Noise-free absorbances of carbon monoxide alone (150 ppm*m, and half and twice the reference,
// whose fits leave no residual at all), quantified with the demo setup's first two regions and
// its carbon monoxide and nitrous oxide references: an exact fit is a result, not a region to
// throw away.
TEST_F(DemoLibraryFiles, ANoiseFreeAbsorbanceGivesItsAmountBack)
{
    CClsSetupTerms two;
    two.regions = {terms.regions[0], terms.regions[1]};
    // Looping over the names first fixes the order, so carbon monoxide is chemical 0 and nitrous
    // oxide chemical 1 whatever the order in the setup. The checks below use these indexes.
    for (const char* name : {"Carbon monoxide", "Nitrous oxide"})
        for (size_t i = 0; i < terms.chemicals.size(); ++i)
            if (terms.chemicals[i].name == name) {
                std::string roles;
                // Joins the two rows into one letter per region. The analyte flag is looked at
                // first, so it wins if both were set.
                for (int r = 0; r < 2; ++r)
                    roles += terms.analyte[i][r] == '1' ? 'C' : terms.interferent[i][r] == '1' ? 'I' : '-';
                two.AddChemical(terms.chemicals[i], roles);
            }
    ASSERT_EQ(two.GetChemicalCount(), 2);

    CAbsorbance reference;
    ASSERT_TRUE(reference.ReadFromFile(two.chemicals[0].referenceFile));
    const CProcessingSourceParameters& source = reference.GetSourceParameters();
    // Shared by all three amounts, while each run gets its own output; a result must not depend on
    // the amounts fitted before it.
    CClsRegionCollection solvers;
    for (const double amount : {150.0, 50.0, 200.0}) {
        SCOPED_TRACE(amount);
        std::vector<double> values(reference.GetPointCount());
        // Scales the stored reference by the ratio of the amounts, so 150 against a reference of
        // 100 multiplies each sample by 1.5.
        const double scale = amount / two.chemicals[0].referenceCpl;
        for (size_t i = 0; i < values.size(); ++i) values[i] = scale * (*reference.GetData())[static_cast<uint32_t>(i)];

        CClsOutput out(2, 2, false);
        EXPECT_EQ(out.Run(two, source, AbsorbanceOf(source, values), solvers, 1, nullptr), 0);
        ShowAndClearUserReport(out.Report());
        const CClsResult& co = out.GetAverage(0);
        EXPECT_NEAR(co.m_concentration, amount, 1e-9 * amount);
        EXPECT_EQ(co.m_role, CClsResult::kAnalyte);
        EXPECT_EQ(co.m_belowDetectionLimit, 0);
        for (int i = 0; i < 2; ++i)
            for (int r = 0; r < 2; ++r) EXPECT_EQ(out.GetResult(i, r).m_invalid, 0) << i << " " << r;
        EXPECT_NEAR(out.GetResult(0, 0).m_concentration, amount, 1e-9 * amount);
        // The mixture holds no nitrous oxide, so its expected value is zero and the tolerance has
        // to be absolute; a relative one would be zero as well.
        EXPECT_NEAR(out.GetResult(1, 1).m_concentration, 0.0, 1e-6);
    }
}

} // namespace
