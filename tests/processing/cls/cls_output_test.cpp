/*
 * Checks how CLS results per region become one average per chemical, and when a detection is
 * confirmed or withdrawn. The first tests write region results by hand and call single steps of
 * CClsOutput. The order there is results and region flags first, then the overlap table, then the
 * average; the tests of confirmation and of the To16 limits set the average themselves. The
 * ClsOutputRun fixture goes through Run instead, from reference files and a synthetic spectrum,
 * with solvers kept in a collection that outlives a single output. Reports are shown after a step
 * so that its messages reach the captured log.
 */
#include "processing/cls/cls_output.h"

#include "data/demo-library/reference_file_writer.h"
#include "processing/cls/cls_region_solver.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The detection limit defaults to 0 and the result is not below it, so a test that cares only for
// averaging can give just concentration and uncertainty. The two trailing flags stay 0.
CClsResult Analyte(double c, double u, double dl = 0.0, bool below = false)
{
    return CClsResult(c, u, dl, below ? 1 : 0, CClsResult::kAnalyte, 0, 0);
}

// Regions given as (start, end); one row of roles per chemical.
CClsSetupTerms MakeSetup(const std::vector<std::pair<float, float>>& regions, const std::vector<std::string>& names,
                     const std::vector<std::string>& roles)
{
    CClsSetupTerms s;
    for (const auto& r : regions) s.regions.push_back({r.first, r.second});
    for (size_t i = 0; i < names.size(); ++i) s.AddChemical(Chemical(names[i], 100.0f), roles[i]);
    return s;
}

TEST(ClsOutputAverages, TwoRegionsAverageByInverseVariance)
{
    CCapturedStatusLog log;
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}}, {"CO"}, {"CC"});
    CClsOutput out(1, 2, false);
    out.GetResult(0, 0) = Analyte(10, 2);
    out.GetResult(0, 1) = Analyte(14, 4);
    // The table must be built before averaging, because a new output holds -1 in it, even for a
    // region with itself.
    out.BuildOverlapTable(setup);
    EXPECT_EQ(out.AverageOverRegions(setup), 0);
    ShowAndClearUserReport(out.Report());
    const CClsResult& v = out.GetAverage(0);
    // The weights are 1/4 and 1/16, together 0.3125. (10/4 + 14/16) / 0.3125 = 10.8, and the
    // uncertainty is the root of 1 / 0.3125 = 3.2.
    EXPECT_NEAR(v.m_concentration, 10.8, 1e-12);
    EXPECT_NEAR(v.m_uncertainty, std::sqrt(3.2), 1e-12);
    // Uncertainties stand for three standard deviations, so the limit is the detection limit
    // factor times a third of the uncertainty. With a factor of 3 the two are equal.
    EXPECT_NEAR(v.m_detectionLimit, 3.0 * std::sqrt(3.2) / 3.0, 1e-12);
    EXPECT_EQ(v.m_role, CClsResult::kAnalyte);
    EXPECT_EQ(v.m_belowDetectionLimit, 0);
}

TEST(ClsOutputAverages, OverlapTableMarksOpenIntervalsThatShareWavenumbers)
{
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1100, 1200}, {1050, 1150}, {900, 950}}, {"CO"}, {"CCCC"});
    CClsOutput out(1, 4, false);
    out.BuildOverlapTable(setup);
    // Entry (a, b) holds b if the regions overlap and -1 if not. Regions 0 and 1 touch at 1100
    // alone, which does not count; region 2 reaches into both; region 3 overlaps only itself.
    const int expected[4][4] = {{0, -1, 2, -1}, {-1, 1, 2, -1}, {0, 1, 2, -1}, {-1, -1, -1, 3}};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(out.GetOverlap(a, b), expected[a][b]) << a << "," << b;
}

// Overlapping regions count once, with the uncertainty of the best of them; a region excluded
// for this spectrum takes no part.
TEST(ClsOutputAverages, OverlapCorrectionKeepsTheBestOverlappingRegion)
{
    CCapturedStatusLog log;
    // All regions that take part report 10, so the concentration cannot reveal a wrong weighting,
    // but the uncertainty does. In the second case the excluded region has an uncertainty of 0 and
    // would win as the smallest if it were considered. In the third, the overlapping pair counts
    // as 2 and the separate region as 2, giving 1 / sqrt(1/4 + 1/4) = sqrt(2).
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> regions;
        std::vector<CClsResult> results;
        std::vector<bool> excluded;
        double uncertainty;
    } cases[] = {
        {"three regions overlapping each other: the smallest uncertainty stands for them",
         {{1000, 1100}, {1050, 1150}, {1080, 1120}},
         {Analyte(10, 4), Analyte(10, 2), Analyte(10, 3)},
         {false, false, false},
         2.0},
        {"an excluded region overlapping both does not replace them",
         {{1000, 1100}, {1050, 1150}, {1060, 1120}},
         {Analyte(10, 4), Analyte(10, 3), Analyte(0, 0)},
         {false, false, true},
         3.0},
        {"separate groups each count once",
         {{1000, 1100}, {1050, 1150}, {1300, 1400}},
         {Analyte(10, 4), Analyte(10, 2), Analyte(10, 2)},
         {false, false, false},
         std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        const CClsSetupTerms setup = MakeSetup(c.regions, {"N2O"}, {"CCC"});
        CClsOutput out(1, 3, false);
        for (int j = 0; j < 3; ++j) {
            out.GetResult(0, j) = c.results[j];
            // Exclusions have to be known before the average is formed, since averaging decides by
            // them which regions may stand for a group.
            out.SetRegionExcluded(j, c.excluded[j]);
        }
        out.BuildOverlapTable(setup);
        out.AverageOverRegions(setup);
        ShowAndClearUserReport(out.Report());
        EXPECT_NEAR(out.GetAverage(0).m_uncertainty, c.uncertainty, 1e-12) << c.what;
        EXPECT_NEAR(out.GetAverage(0).m_concentration, 10.0, 1e-12) << c.what;
    }
}

TEST(ClsOutputAverages, UncertaintiesTooSmallToWeighAreLeftOutOfTheAverage)
{
    CCapturedStatusLog log;
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}}, {"CO"}, {"CC"});
    CClsOutput out(1, 2, false);
    out.GetResult(0, 0) = Analyte(10, 2);
    // Weighted by its inverse variance, this region would count about 1e32 and pull the average to
    // 0.5.
    out.GetResult(0, 1) = Analyte(0.5, 1e-16);
    out.BuildOverlapTable(setup);
    // The return value of 1 reports the region that was left out; the average is still formed from
    // the other one.
    EXPECT_EQ(out.AverageOverRegions(setup), 1);
    ShowAndClearUserReport(out.Report());
    EXPECT_NEAR(out.GetAverage(0).m_concentration, 10.0, 1e-12);
    EXPECT_NEAR(out.GetAverage(0).m_uncertainty, 2.0, 1e-12);
}

// An analyte whose uncertainty in a region is exactly 0 takes that region out for every
// chemical, whatever their order in the setup.
TEST(ClsOutputAverages, ZeroUncertaintyExcludesTheRegionForAllChemicalsInAnyOrder)
{
    CCapturedStatusLog log;
    // Both orders are run because averaging chemical by chemical could find the zero too late. If
    // the other chemical came first and region 1 still counted for it, its average would be 6, the
    // mean of 5 and 7, instead of 5.
    for (bool zeroFirst : {true, false}) {
        const int z = zeroFirst ? 0 : 1, other = 1 - z;
        std::vector<std::string> names(2), roles{"CC", "CC"};
        names[z] = "NH3";
        names[other] = "C2H4";
        const CClsSetupTerms setup = MakeSetup({{900, 940}, {950, 990}}, names, roles);
        CClsOutput out(2, 2, false);
        out.GetResult(z, 0) = Analyte(10, 2);
        // The uncertainty is exactly 0 and the region is not marked as an exact fit, so the value
        // cannot be weighed and the region is given up.
        out.GetResult(z, 1) = Analyte(3, 0);
        out.GetResult(other, 0) = Analyte(5, 1);
        out.GetResult(other, 1) = Analyte(7, 1);
        out.BuildOverlapTable(setup);
        EXPECT_EQ(out.AverageOverRegions(setup), 1);
        ShowAndClearUserReport(out.Report());
        EXPECT_NEAR(out.GetAverage(other).m_concentration, 5.0, 1e-12) << zeroFirst;
        EXPECT_NEAR(out.GetAverage(other).m_uncertainty, 1.0, 1e-12) << zeroFirst;
        EXPECT_NEAR(out.GetAverage(z).m_concentration, 10.0, 1e-12) << zeroFirst;
        for (int i = 0; i < 2; ++i) {
            // The whole region is cleared and marked invalid for both chemicals, including the one
            // whose own result there could have been used. Only the role is kept.
            EXPECT_EQ(out.GetResult(i, 1).m_concentration, 0.0);
            EXPECT_EQ(out.GetResult(i, 1).m_invalid, 1);
            EXPECT_EQ(out.GetResult(i, 1).m_role, CClsResult::kAnalyte);
        }
    }
}

// A region whose fit left no residual has uncertainties of exactly 0 because it is exact: it is
// kept, and its detections give their chemicals' averages (their weight is unbounded), while
// chemicals it does not detect average as usual.
TEST(ClsOutputAverages, AnExactFitKeepsItsRegionAndGivesTheAverage)
{
    CCapturedStatusLog log;
    const CClsSetupTerms setup = MakeSetup({{900, 940}, {950, 990}}, {"NH3", "C2H4"}, {"CC", "CC"});
    CClsOutput out(2, 2, false);
    out.GetResult(0, 0) = Analyte(10, 2);
    out.GetResult(0, 1) = Analyte(3, 0);
    out.GetResult(1, 0) = Analyte(5, 1);
    // Below its limit even in the exact region, so this chemical gets nothing from it and keeps
    // its region 0 values of 5 and 1.
    out.GetResult(1, 1) = Analyte(-1, 0, 0, true);
    // This flag is what separates the case from an unexplained zero uncertainty, where the region
    // would be excluded. It must be set before the average is formed.
    out.SetRegionExactFit(1, true);
    out.BuildOverlapTable(setup);
    EXPECT_EQ(out.AverageOverRegions(setup), 0);
    ShowAndClearUserReport(out.Report());
    // The exact region's 3 is taken over as it stands, without mixing in the 10 of region 0.
    EXPECT_EQ(out.GetAverage(0).m_concentration, 3.0);
    EXPECT_EQ(out.GetAverage(0).m_uncertainty, 0.0);
    EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 0);
    EXPECT_EQ(out.GetAverage(0).m_role, CClsResult::kAnalyte);
    EXPECT_NEAR(out.GetAverage(1).m_concentration, 5.0, 1e-12);
    EXPECT_NEAR(out.GetAverage(1).m_uncertainty, 1.0, 1e-12);
    EXPECT_EQ(out.GetResult(0, 1).m_concentration, 3.0);
    EXPECT_EQ(out.GetResult(0, 1).m_invalid, 0);
}

TEST(ClsOutputAverages, RolesOfTheAverage)
{
    CCapturedStatusLog log;
    // The role of the average comes from the regions taken together. Interferent (0) prevails over
    // not fitted (2). A chemical that is an analyte only in an excluded region, and an interferent
    // elsewhere, gets the separate value 3. Being below the limit everywhere leaves it an analyte
    // (1) but sets the flag.
    struct Case {
        const char* what;
        std::vector<CClsResult> results;
        std::vector<bool> excluded;
        int role;
        int below;
    } cases[] = {
        {"interferent everywhere", {CClsResult(1, 1, 1, 0, 0, 0, 0), CClsResult(0, 0, 0, 0, 2, 0, 0)}, {false, false}, 0, 0},
        {"analyte only where excluded", {Analyte(0, 0), CClsResult(1, 1, 1, 0, 0, 0, 0)}, {true, false}, 3, 0},
        {"analyte below its limit everywhere", {Analyte(1, 3, 3, true), Analyte(-1, 2, 2, true)}, {false, false}, 1, 1},
        {"not fitted", {CClsResult(0, 0, 0, 0, 2, 0, 0), CClsResult(0, 0, 0, 0, 2, 0, 0)}, {false, false}, 2, 0},
    };
    for (const auto& c : cases) {
        const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}}, {"CO"}, {"CC"});
        CClsOutput out(1, 2, false);
        for (int j = 0; j < 2; ++j) {
            out.GetResult(0, j) = c.results[j];
            out.SetRegionExcluded(j, c.excluded[j]);
        }
        out.BuildOverlapTable(setup);
        out.AverageOverRegions(setup);
        ShowAndClearUserReport(out.Report());
        EXPECT_EQ(out.GetAverage(0).m_role, c.role) << c.what;
        EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, c.below) << c.what;
    }
    // Below its limit everywhere: the smallest uncertainty of its regions.
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}}, {"CO"}, {"CC"});
    CClsOutput out(1, 2, false);
    out.GetResult(0, 0) = Analyte(1, 3, 3, true);
    out.GetResult(0, 1) = Analyte(-1, 2, 2, true);
    out.BuildOverlapTable(setup);
    out.AverageOverRegions(setup);
    ShowAndClearUserReport(out.Report());
    // Combining 3 and 2 by inverse variance would give about 1.66; no such combination is made
    // when no region detects the chemical.
    EXPECT_EQ(out.GetAverage(0).m_uncertainty, 2.0);
}

TEST(ClsOutputDetections, ARegionBelowItsLimitRefutesTheDetectionUnlessSaturated)
{
    for (bool saturated : {false, true}) {
        CCapturedStatusLog log;
        const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}, {1400, 1500}}, {"SF6"}, {"CCC"});
        CClsOutput out(1, 3, false);
        out.GetResult(0, 0) = Analyte(10, 1, 1);
        out.GetResult(0, 1) = Analyte(2, 4, 5, true);
        // A saturated region is no evidence against a detection, so the search for a refuting
        // region has to go on to the next one.
        out.GetResult(0, 1).m_saturated = saturated ? 1 : 0;
        out.GetResult(0, 2) = Analyte(1, 3, 4, true);
        // The average is written by hand because only the confirmation is under test. It claims
        // 10, while regions 1 and 2 have limits of 5 and 4 and should have seen such an amount.
        out.GetAverage(0) = Analyte(10, 1, 1);
        out.ConfirmDetections(setup);
        ShowAndClearUserReport(out.Report());
        const CClsResult& v = out.GetAverage(0);
        if (saturated) {
            // Region 2 refutes instead (its limit of 4 is below 7.5 too).
            EXPECT_TRUE(log.Has("SF6 detection not confirmed in region 2 (1400.00 - 1500.00)."));
        } else {
            // The first region that refutes is the one named, although region 2 would do so as
            // well.
            EXPECT_TRUE(log.Has("SF6 detection not confirmed in region 1 (1200.00 - 1300.00)."));
        }
        EXPECT_EQ(v.m_belowDetectionLimit, 1);
        EXPECT_EQ(v.m_concentration, 0.0);
        // The replacement values come from the region with the smallest uncertainty among those
        // below their limit. That is region 2 with 3 and 4, even where region 1 was the one that
        // refuted.
        EXPECT_EQ(v.m_uncertainty, 3.0);
        EXPECT_EQ(v.m_detectionLimit, 4.0);
    }
}

TEST(ClsOutputDetections, ConfirmedAndUnevaluatedRegionsLeaveTheDetection)
{
    CCapturedStatusLog log;
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}, {1400, 1500}}, {"CO"}, {"CCC"});
    CClsOutput out(1, 3, false);
    out.GetResult(0, 0) = Analyte(10, 1, 1);
    out.GetResult(0, 1) = Analyte(10.2, 1, 1);
    // Excluded: cleared, its role kept, nothing evaluated there.
    out.GetResult(0, 2) = Analyte(0, 0);
    // Without the exclusion, the cleared values of this region would look like a region that found
    // nothing.
    out.SetRegionExcluded(2, true);
    out.GetAverage(0) = Analyte(10.1, 0.7, 0.7);
    out.ConfirmDetections(setup);
    ShowAndClearUserReport(out.Report());
    EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 0);
    EXPECT_EQ(out.GetAverage(0).m_concentration, 10.1);
    // A confirmed detection leaves no message; only refusals are reported.
    EXPECT_TRUE(log.lines.empty());
}

TEST(ClsOutputDetections, WeakDisagreeingRegionRefutesWithTheFormerValuesWhenNoneIsBelow)
{
    CCapturedStatusLog log;
    const CClsSetupTerms setup = MakeSetup({{1000, 1100}, {1200, 1300}}, {"CO"}, {"CC"});
    CClsOutput out(1, 2, false);
    out.GetResult(0, 0) = Analyte(10, 1, 1);
    // |10 - 3| > |2 / 5 x 0.5 x 10| and 3 / 2 <= 15.
    out.GetResult(0, 1) = Analyte(3, 2, 2);
    // The differences work out as 7 against 2, and 1.5 against 15, so region 1 is a weak witness
    // that disagrees and the detection falls.
    out.GetAverage(0) = Analyte(10, 5, 5);
    out.ConfirmDetections(setup);
    ShowAndClearUserReport(out.Report());
    EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 1);
    EXPECT_EQ(out.GetAverage(0).m_concentration, 0.0);
    // No region is below its limit, so there are no values to take over. The withdrawn
    // concentration of 10 becomes the detection limit, and the uncertainty of 5 stays.
    EXPECT_EQ(out.GetAverage(0).m_detectionLimit, 10.0);
    EXPECT_EQ(out.GetAverage(0).m_uncertainty, 5.0);
}

TEST(ClsOutputDetections, To16LimitsReplaceTheComputedLimits)
{
    CClsSetupTerms setup = MakeSetup({{1000, 1100}}, {"CO", "N2O"}, {"C", "C"});
    // Only CO gets a limit of its own. Its concentration of 3 is above the computed limit of 1 but
    // below 5, so the detection is lost, while N2O keeps its computed limit.
    setup.chemicals[0].to16DetectionLimit = 5.0f;
    setup.to16 = true;
    CClsOutput out(2, 1, false);
    out.GetAverage(0) = Analyte(3, 1, 1);
    out.GetAverage(1) = Analyte(3, 1, 1);
    out.ApplyTo16DetectionLimits(setup);
    EXPECT_EQ(out.GetAverage(0).m_detectionLimit, 5.0);
    EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 1);
    EXPECT_EQ(out.GetAverage(1).m_detectionLimit, 1.0);
    EXPECT_EQ(out.GetAverage(1).m_belowDetectionLimit, 0);
    // With the switch off, the limit of 5 that is still stored for CO must have no effect.
    setup.to16 = false;
    out.GetAverage(0) = Analyte(3, 1, 1);
    out.ApplyTo16DetectionLimits(setup);
    EXPECT_EQ(out.GetAverage(0).m_detectionLimit, 1.0);
}

TEST(ClsOutputDetections, StoredRegionResultsTestDetectionOneOrTwoSided)
{
    CTestSandbox sandbox;
    const CProcessingSourceParameters axis = SourceAxis(2.0, 200, 1000.0);
    CClsSetupTerms setup;
    // Resolution 2 gives points 1.0 apart here, so 1050 to 1089 covers 40 points and starts at
    // index 50 of the spectrum.
    setup.regions.push_back({1050.0f, 1089.0f});
    setup.AddChemical(Chemical("CO", 100.0f, 2.0f), "C");
    struct Case {
        double amount;
        bool absolute;
        int below;
    } cases[] = {{0.5, false, 0}, {-0.5, false, 1}, {-0.5, true, 0}, {0.0001, false, 1}, {0.0001, true, 1}};
    // An amount of -0.5 is below the limit in the one-sided test and a detection in the absolute
    // one. An amount of 0.0001 is lost under the sine of 0.001 either way.
    for (const auto& c : cases) {
        CClsRegionSolver solver(axis, setup, 0, 1);
        std::vector<double> r(40), all(200, 0.0);
        for (int i = 0; i < 40; ++i) r[i] = std::exp(-0.5 * std::pow((i - 20) / 3.0, 2));
        // The column is set directly, so this test needs no reference file.
        solver.SetReferenceColumn(0, r.data());
        // The offset of 0.2 is left to the baseline. The sine provides a residual, without which
        // the standard deviation, and with it the limit, would be 0.
        for (int i = 0; i < 40; ++i) all[50 + i] = 0.2 + c.amount * r[i] + 0.001 * std::sin(2.3 * i);
        ASSERT_EQ(solver.Fit(all.data(), all.size()), 0);
        CClsOutput out(1, 1, c.absolute);
        out.StoreRegionResults(solver, 0, setup, false);
        ShowAndClearUserReport(out.Report());
        const CClsResult& stored = out.GetResult(0, 0);
        const double sd = solver.GetConcentrationStandardDeviation(0);
        EXPECT_DOUBLE_EQ(stored.m_concentration, solver.GetConcentration(0));
        // The uncertainty is three standard deviations whatever the chemical, whereas the limit
        // follows the detection limit factor, which is 2 here.
        EXPECT_DOUBLE_EQ(stored.m_uncertainty, 3.0 * sd);
        EXPECT_DOUBLE_EQ(stored.m_detectionLimit, 2.0 * sd);
        EXPECT_EQ(stored.m_belowDetectionLimit, c.below) << c.amount << " " << c.absolute;
        EXPECT_EQ(stored.m_role, CClsResult::kAnalyte);
        EXPECT_EQ(stored.m_invalid, 0);
    }
}

// --- whole runs on reference files ---------------------------------------------------------------

class ClsOutputRun : public ::testing::Test {
protected:
    // References on the axis 1000 .. 1200 cm-1 (resolution 1, spacing 0.5).
    // A main peak and a smaller one in the other region, so that each reference counts in both.
    static double Shape(double centre, double x)
    {
        // Moves the small peak into the other region: CO at 1025 gets one at 1118, N2O at 1115 one
        // at 1030. The regions used are 1010 to 1040 and 1100 to 1130.
        const double second = centre < 1070 ? centre + 93 : centre - 85;
        return 0.03 * std::exp(-0.5 * std::pow((x - centre) / 2.0, 2)) +
               0.01 * std::exp(-0.5 * std::pow((x - second) / 3.0, 2));
    }
    std::string Reference(const std::string& name, double centre, double first = 1000.0, int n = 401)
    {
        std::vector<double> v(n);
        // The shape is computed from the wavenumber and not from the index, so a file that starts
        // later still has its peaks in the right place.
        for (int i = 0; i < n; ++i) v[i] = Shape(centre, first + 0.5 * i);
        const std::string path = sandbox.Path(name);
        EXPECT_TRUE(WriteReferenceAbsorbanceFile(path, {1.0, first, name}, v));
        return path;
    }
    CClsSetupTerms TwoRegions()
    {
        CClsSetupTerms s;
        s.regions.push_back({1010.0f, 1040.0f});
        s.regions.push_back({1100.0f, 1130.0f});
        s.AddChemical(Chemical("CO", 100.0f, 3.0f, Reference("co.dat", 1025)), "CC");
        // N2O is an interferent in region 0, where it is fitted but not averaged, and an analyte
        // in region 1.
        s.AddChemical(Chemical("N2O", 100.0f, 3.0f, Reference("n2o.dat", 1115)), "IC");
        return s;
    }
    std::vector<double> Mixture(double co, double n2o, double noise)
    {
        std::vector<double> v(401);
        unsigned seed = 7;
        for (int i = 0; i < 401; ++i) {
            const double x = 1000.0 + 0.5 * i;
            // A fixed seed and unsigned arithmetic, which wraps in a defined way, give the same
            // noise on each run. The remainder by 2001 maps to a factor from -1 to 1.
            seed = seed * 1103515245u + 12345u;
            v[i] = 0.05 + co / 100.0 * Shape(1025, x) + n2o / 100.0 * Shape(1115, x) +
                   noise * ((seed >> 8) % 2001 / 1000.0 - 1.0);
        }
        return v;
    }
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    const CProcessingSourceParameters axis = SourceAxis(1.0, 401, 1000.0);
};

TEST_F(ClsOutputRun, QuantifiesAMixtureAndCachesTheSolvers)
{
    const CClsSetupTerms setup = TwoRegions();
    // The collection lives outside the loop while the output is new for each frame. The second
    // frame meets solvers that already exist and must still follow its own spectrum, 50 instead of
    // 40.
    CClsRegionCollection solvers;
    for (int frame = 0; frame < 2; ++frame) {
        CClsOutput out(2, 2, false);
        const CAbsorbance a = AbsorbanceOf(axis, Mixture(40 + 10 * frame, 25, 1e-4));
        EXPECT_EQ(out.Run(setup, axis, a, solvers, 1, nullptr), 0);
        ShowAndClearUserReport(out.Report());
        EXPECT_NEAR(out.GetAverage(0).m_concentration, 40 + 10 * frame, out.GetAverage(0).m_uncertainty);
        EXPECT_NEAR(out.GetAverage(1).m_concentration, 25, out.GetAverage(1).m_uncertainty);
        EXPECT_GT(out.GetAverage(0).m_uncertainty, 0.0);
        EXPECT_EQ(out.GetAverage(0).m_role, CClsResult::kAnalyte);
        EXPECT_EQ(out.GetResult(1, 0).m_role, CClsResult::kInterferent);
        EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 0);
        ASSERT_NE(solvers.GetSolver(0), nullptr);
        ASSERT_NE(solvers.GetSolver(1), nullptr);
    }
}

TEST_F(ClsOutputRun, SaturationNeedsMoreThanThirtyPercentOfTheRegionAboveOnePointFive)
{
    // Region 1010 .. 1014.5: ten points.
    CClsSetupTerms setup;
    setup.regions.push_back({1010.0f, 1014.5f});
    setup.AddChemical(Chemical("CO", 100.0f, 3.0f, Reference("co.dat", 1012)), "C");
    for (int above : {3, 4}) {
        log.lines.clear();
        std::vector<double> v = Mixture(50, 0, 1e-4);
        // The region covers indices 20 to 29. Three points at 1.6 are exactly 30 percent and not
        // enough; the fourth makes it 40 percent.
        for (int k = 0; k < above; ++k) v[20 + 2 * k] = 1.6;
        CClsRegionCollection solvers;
        CClsOutput out(1, 1, false);
        out.Run(setup, axis, AbsorbanceOf(axis, v), solvers, 1, nullptr);
        ShowAndClearUserReport(out.Report());
        const bool saturated = above == 4;
        EXPECT_EQ(out.IsRegionSaturated(0), saturated) << above;
        EXPECT_EQ(out.GetResult(0, 0).m_saturated, saturated ? 1 : 0);
        // Saturation in a region carries over to the average of the chemical that is quantified
        // there.
        EXPECT_EQ(out.GetAverage(0).m_saturated, saturated ? 1 : 0);
        EXPECT_EQ(log.Has("Saturation detected in region 0 (1010.00 - 1014.50)."), saturated);
        EXPECT_EQ(log.Has("Saturation declared for CO due to region 0 (1010.00 - 1014.50)."), saturated);
    }
}

TEST_F(ClsOutputRun, FlatAbsorbanceTurnsSaturationRecognitionOff)
{
    const CClsSetupTerms setup = TwoRegions();
    // At 2.0 every point is above 1.5, yet the region must not count as saturated because the
    // spectrum is flat. Flat zero switches nothing off and so gives no message.
    for (double level : {0.2, 0.0, 2.0}) {
        log.lines.clear();
        CClsRegionCollection solvers;
        CClsOutput out(2, 2, false);
        out.Run(setup, axis, AbsorbanceOf(axis, std::vector<double>(401, level)), solvers, 1, nullptr);
        ShowAndClearUserReport(out.Report());
        EXPECT_EQ(log.Has("Saturation not allowed due to non zero flat absorbance."), level != 0.0) << level;
        EXPECT_FALSE(out.IsRegionSaturated(0));
    }
}

TEST_F(ClsOutputRun, ARegionThatCannotBeSolvedIsExcludedAndItsSolverBuiltAgainLater)
{
    CClsSetupTerms setup = TwoRegions();
    // N2O's reference starts at 1020: region 0 cannot be built, region 1 can.
    setup.chemicals[1].referenceFile = Reference("n2o.dat", 1115, 1020.0, 361);
    CClsRegionCollection solvers;
    CClsOutput out(2, 2, false);
    const CAbsorbance a = AbsorbanceOf(axis, Mixture(40, 25, 1e-4));
    // A region that cannot be built yields 1, and the run goes on with the remaining region.
    EXPECT_EQ(out.Run(setup, axis, a, solvers, 1, nullptr), 1);
    ShowAndClearUserReport(out.Report());
    EXPECT_TRUE(out.IsRegionExcluded(0));
    // No solver is kept for the failed region, which is what lets a later run try again.
    EXPECT_EQ(solvers.GetSolver(0), nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out.GetResult(i, 0).m_concentration, 0.0);
        EXPECT_EQ(out.GetResult(i, 0).m_uncertainty, 0.0);
        EXPECT_EQ(out.GetResult(i, 0).m_invalid, 1);
    }
    EXPECT_EQ(out.GetResult(0, 0).m_role, CClsResult::kAnalyte);
    EXPECT_EQ(out.GetResult(1, 0).m_role, CClsResult::kInterferent);
    // CO then rests on region 1 alone.
    EXPECT_NEAR(out.GetAverage(0).m_concentration, 40, out.GetAverage(0).m_uncertainty);
    // Equality without a tolerance: a single remaining region passes its uncertainty on as it is.
    EXPECT_EQ(out.GetAverage(0).m_uncertainty, out.GetResult(0, 1).m_uncertainty);

    // Once the reference covers the region, the next spectrum uses it.
    setup.chemicals[1].referenceFile = Reference("n2o.dat", 1115);
    CClsOutput next(2, 2, false);
    // The reference was written again under the same name and the same collection is handed in.
    // The empty place for region 0 is filled now.
    EXPECT_EQ(next.Run(setup, axis, a, solvers, 1, nullptr), 0);
    ShowAndClearUserReport(next.Report());
    EXPECT_FALSE(next.IsRegionExcluded(0));
    EXPECT_NE(solvers.GetSolver(0), nullptr);
}

TEST_F(ClsOutputRun, AMissingReferenceStopsTheRun)
{
    CClsSetupTerms setup = TwoRegions();
    setup.chemicals[1].referenceFile = sandbox.Path("missing.dat");
    CClsRegionCollection solvers;
    CClsOutput out(2, 2, false);
    // A file that does not exist ends the run with 2, in contrast to the 1 for a file that merely
    // fails to cover a region.
    EXPECT_EQ(out.Run(setup, axis, AbsorbanceOf(axis, Mixture(40, 25, 1e-4)), solvers, 1, nullptr), 2);
    ShowAndClearUserReport(out.Report());
    EXPECT_EQ(solvers.GetSolver(0), nullptr);
    // Both regions use the missing file, but the user gets one message and not one per region.
    EXPECT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
}

TEST(ClsOutput, CopiesStartWithoutStatusOrSaturation)
{
    CClsOutput out(2, 3, true);
    out.GetResult(1, 2) = Analyte(4, 1);
    out.SetRegionExcluded(1, true);
    out.SetStatus(1);
    CClsOutput copy(out);
    // The status describes a run and is not copied, while results, exclusions and the kind of
    // detection test are.
    EXPECT_EQ(copy.GetStatus(), 0);
    EXPECT_EQ(copy.GetResult(1, 2), Analyte(4, 1));
    EXPECT_TRUE(copy.IsRegionExcluded(1));
    EXPECT_TRUE(copy.GetAbsoluteDetectionTest());
    CClsOutput assigned(1, 1, false);
    assigned = out;
    // Assignment replaces the dimensions too: the target was made for one chemical and one region.
    EXPECT_EQ(assigned.GetRegionCount(), 3);
    EXPECT_EQ(assigned.GetStatus(), 0);
    // A fresh output: not fitted, valid, zero.
    CClsOutput fresh(1, 1, false);
    EXPECT_EQ(fresh.GetResult(0, 0), CClsResult(0, 0, 0, 0, CClsResult::kNotFitted, 0, 0));
    // Not even the region itself is entered until BuildOverlapTable has been called.
    EXPECT_EQ(fresh.GetOverlap(0, 0), -1);
}

} // namespace
