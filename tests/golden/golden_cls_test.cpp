// The CLS quantification with the demo library's references: two separate regions, two regions
// that overlap (the averages then correct the uncertainty for the shared points), and the demo
// setup's nine chemicals in seven regions, each on a mixture with a baseline and noise. Every
// region result and every average is compared with its stored values.
//
// Tolerance: the fits are double-precision least squares whose normal equations carry
// condition numbers up to about 1e8 (references, baseline columns, weights), so a change of
// the factorisation that inverts them moves the concentrations by up to about 1e-8 of their
// size (plus 1e-8 ppm*m for values near zero); a changed weight, column or average moves them
// by whole percents. Flags and roles compare exactly. The references and the mixtures are
// measured through the single-precision transforms, so each kernel set has its own file.

#include "core/spectra/absorbance.h"
#include "processing/cls_setup/cls_input.h"
#include "tests/golden/golden_cls_library.h"
#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

namespace golden_cls {

constexpr CGoldenTolerance kFit{1e-8, 1e-8};

void AddResult(CGoldenCase& golden, const std::string& key, const CClsResult& r)
{
    golden.Number(key + " concentration", r.m_concentration, kFit);
    golden.Number(key + " uncertainty", r.m_uncertainty, kFit);
    golden.Number(key + " detection limit", r.m_detectionLimit, kFit);
    golden.Whole(key + " below detection limit", r.m_belowDetectionLimit);
    golden.Whole(key + " role", r.m_role);
    golden.Whole(key + " invalid", r.m_invalid);
    golden.Whole(key + " saturated", r.m_saturated);
}

void AddOutput(CGoldenCase& golden, const CClsSetupTerms& terms, const CClsOutput& out)
{
    golden.Whole("status", out.GetStatus());
    for (int c = 0; c < terms.GetChemicalCount(); ++c) {
        const std::string name = terms.chemicals[static_cast<size_t>(c)].name;
        AddResult(golden, name + " average", out.GetAverage(c));
        for (int r = 0; r < terms.GetRegionCount(); ++r)
            AddResult(golden, name + " region " + std::to_string(r), out.GetResult(c, r));
    }
}

// A sloped baseline, the gases (ppm*m), water and noise of 3e-4 on the demo axis.
CAbsorbance Mixture(const std::vector<std::pair<std::string, double>>& gases, uint64_t seed)
{
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<double> values(static_cast<size_t>(axis.count));
    for (int i = 0; i < axis.count; ++i)
        values[static_cast<size_t>(i)] = 0.06 + 0.02 * (axis.Wavenumber(i) - 700.0) / 2600.0;
    for (const auto& [name, amount] : gases) {
        const std::vector<double> a = DemoGasAbsorbance(*FindDemoGas(name), amount, axis);
        for (size_t i = 0; i < values.size(); ++i) values[i] += a[i];
    }
    CGoldenSequence noise(seed);
    for (double& v : values) v += 3e-4 * noise.NextNormal();
    return AbsorbanceOf(GoldenClsSource(), values);
}

// Carbon monoxide and nitrous oxide analytes and water an interferent in every region.
CClsSetupTerms CarbonMonoxideSetup(const CGoldenClsLibrary& library, std::vector<CSpectralRegion> regions)
{
    CClsSetupTerms terms;
    terms.regions = std::move(regions);
    const std::string analyte(terms.regions.size(), 'C'), interferent(terms.regions.size(), 'I');
    terms.AddChemical(library.Terms("Carbon monoxide"), analyte);
    terms.AddChemical(library.Terms("Nitrous oxide"), analyte);
    terms.AddChemical(library.Terms("Water"), interferent);
    return terms;
}

void RunCase(const std::string& name, const CClsSetupTerms& terms, const CAbsorbance& absorbance)
{
    CTestSandbox sandbox;
    CGoldenCase golden(name, EGoldenKernels::kEachTheirOwn);
    CClsRegionCollection solvers;
    CClsOutput out(terms.GetChemicalCount(), terms.GetRegionCount(), false);
    out.Run(terms, GoldenClsSource(), absorbance, solvers, 1, nullptr);
    ShowUserReport(out.Report());
    AddOutput(golden, terms, out);
    golden.Check();
}

TEST(GoldenCls, TwoSeparateRegions)
{
    const CGoldenClsLibrary* library = CGoldenClsLibrary::Get();
    ASSERT_NE(library, nullptr);
    RunCase("cls_two_regions",
            CarbonMonoxideSetup(*library, {CSpectralRegion(2050.0f, 2180.0f), CSpectralRegion(2190.0f, 2260.0f)}),
            Mixture({{"Carbon monoxide", 120.0}, {"Nitrous oxide", 45.0}, {"Water", 3000.0}}, 11));
}

TEST(GoldenCls, OverlappingRegions)
{
    const CGoldenClsLibrary* library = CGoldenClsLibrary::Get();
    ASSERT_NE(library, nullptr);
    RunCase("cls_overlapping_regions",
            CarbonMonoxideSetup(*library, {CSpectralRegion(2050.0f, 2200.0f), CSpectralRegion(2150.0f, 2260.0f),
                                           CSpectralRegion(2100.0f, 2240.0f)}),
            Mixture({{"Carbon monoxide", 80.0}, {"Nitrous oxide", 30.0}, {"Water", 5000.0}}, 12));
}

TEST(GoldenCls, DemoSetup)
{
    const CGoldenClsLibrary* library = CGoldenClsLibrary::Get();
    ASSERT_NE(library, nullptr);
    CClsInput input;
    ASSERT_TRUE(MakeDemoClsInput(library->Root(), input));
    RunCase("cls_demo_setup", MakeClsSetupTerms(input),
            Mixture({{"Carbon monoxide", 180.0}, {"Nitrous oxide", 60.0}, {"Methane", 900.0}, {"Ammonia", 45.0},
                     {"Nitric oxide", 120.0}, {"Ethylene", 25.0}, {"Hydrogen chloride", 70.0},
                     {"Sulfur hexafluoride", 15.0}, {"Water", 40000.0}},
                    13));
}

// A noise-free absorbance that is exactly 1.5 times the carbon monoxide reference (150 ppm*m),
// fitted with carbon monoxide and nitrous oxide in two regions: the fit is exact, its residual
// variance 0 (or rounding of it), and carbon monoxide is 150 ppm*m in each region and on
// average: an exact fit is a result, not a region to drop.
TEST(GoldenCls, AnExactFitKeepsItsConcentration)
{
    CTestSandbox sandbox;
    const CGoldenClsLibrary* library = CGoldenClsLibrary::Get();
    ASSERT_NE(library, nullptr);
    CClsSetupTerms terms;
    terms.regions = {CSpectralRegion(2050.0f, 2180.0f), CSpectralRegion(2190.0f, 2260.0f)};
    terms.AddChemical(library->Terms("Carbon monoxide"), "CC");
    terms.AddChemical(library->Terms("Nitrous oxide"), "CC");
    std::vector<double> values = library->StoredReference("Carbon monoxide");
    ASSERT_FALSE(values.empty());
    for (double& v : values) v *= 1.5;

    CClsRegionCollection solvers;
    CClsOutput out(terms.GetChemicalCount(), terms.GetRegionCount(), false);
    const int status = out.Run(terms, GoldenClsSource(), AbsorbanceOf(GoldenClsSource(), values), solvers, 1, nullptr);
    ShowUserReport(out.Report());
    EXPECT_EQ(status, 0);
    const CClsResult& co = out.GetAverage(0);
    EXPECT_EQ(co.m_invalid, 0);
    EXPECT_NEAR(co.m_concentration, 150.0, 150.0 * 1e-6);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE("region " + std::to_string(r));
        EXPECT_EQ(out.GetResult(0, r).m_invalid, 0);
        EXPECT_NEAR(out.GetResult(0, r).m_concentration, 150.0, 150.0 * 1e-6);
        EXPECT_EQ(out.GetResult(1, r).m_invalid, 0);
        EXPECT_NEAR(out.GetResult(1, r).m_concentration, 0.0, 150.0 * 1e-6);
    }
    EXPECT_NEAR(out.GetAverage(1).m_concentration, 0.0, 150.0 * 1e-6);
}

} // namespace golden_cls
