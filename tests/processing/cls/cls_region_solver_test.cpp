/*
 * Checks the weighted least-squares fit of one spectral region to a polynomial baseline plus one
 * reference spectrum per chemical. Some tests put reference columns made in memory into the solver
 * with SetReferenceColumn and then call Fit; others write reference files into a sandbox and let
 * BuildDesignMatrix read them. The unknowns are ordered baseline powers first, then the
 * references, and a concentration is the reference's coefficient times its CPL. Status 0 means
 * success, 1 a region that cannot be solved and 2 a fatal problem. The solver only keeps its
 * problem in a report, so a test has to turn that report into messages before it can look for a
 * box or a log line.
 */
#include "processing/cls/cls_region_solver.h"
#include "processing/cls/cls_solver_report.h"

#include "core/util/callback.h"
#include "core/util/file.h"
#include "data/demo-library/reference_file_writer.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Shows the solver's problem as the caller that faces the user does.
void ShowSolverProblem(const CClsSolverReport& problem)
{
    CUserReport report;
    // A status 2 problem ends up as a message box in the sandbox's recorder, a status 1 problem as
    // a line in the captured log; the tests below look in the matching place.
    AppendClsSolverProblem(problem, report);
    ShowUserReport(report);
}

// Axis 1000 .. 1199 cm-1, one point per wavenumber.
const CProcessingSourceParameters kAxis = SourceAxis(2.0, 200, 1000.0);

// A Gaussian of height 1; centre and width are counted in points from the region's start, not in
// wavenumbers.
std::vector<double> Peak(int n, double centre, double width)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = std::exp(-0.5 * std::pow((i - centre) / width, 2));
    return v;
}

// A sine lifted into 0 .. 1. It is neither a peak nor a straight line, so together with Peak and a
// linear baseline it keeps the columns independent as long as there are enough points.
std::vector<double> Wave(int n, double period)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = 0.5 + 0.5 * std::sin(2 * M_PI * i / period);
    return v;
}

// One region, two chemicals: an analyte (CPL 100) and an interferent (CPL 50).
CClsSetupTerms TwoChemicals(float start, float end, const std::string& file0 = {}, const std::string& file1 = {})
{
    // The order of the AddChemical calls fixes the reference indices: CO is 0 and Water is 1. The
    // file names stay empty in tests that set the columns by hand or never get as far as reading.
    CClsSetupTerms s;
    s.regions.push_back({start, end});
    s.AddChemical(Chemical("CO", 100.0f, 3.0f, file0), "C");
    s.AddChemical(Chemical("Water", 50.0f, 3.0f, file1), "I");
    return s;
}

// The absorbance of the whole axis with the region's points from a function of i.
std::vector<double> AxisValues(const CClsRegionSolver& solver, const std::vector<double>& region)
{
    std::vector<double> all(200, 0.0);
    // On kAxis a region from 1050 starts at index 50, so region[0] lands in all[50]. The region
    // must fit between the start index and the 200 points.
    for (size_t i = 0; i < region.size(); ++i) all[solver.GetStartIndex() + i] = region[i];
    return all;
}

TEST(ClsRegionSolver, ExactMixtureGivesItsCoefficientsAndConcentrations)
{
    CTestSandbox sandbox;
    const CClsSetupTerms setup = TwoChemicals(1050.0f, 1089.0f);
    CClsRegionSolver solver(kAxis, setup, 0, 1);
    ASSERT_EQ(solver.GetStatus(), 0);
    // Both ends belong to the region: 1050 .. 1089 at one point per wavenumber is 40 points. The
    // columns are 2 for the linear baseline and 2 for the references.
    ASSERT_EQ(solver.GetPointCount(), 40);
    ASSERT_EQ(solver.GetColumnCount(), 4);
    const auto r1 = Peak(40, 15, 4), r2 = Wave(40, 13);
    // The index counts references, not design columns: with a linear baseline, reference 0 is
    // design column 2 and reference 1 is column 3.
    solver.SetReferenceColumn(0, r1.data());
    solver.SetReferenceColumn(1, r2.data());
    std::vector<double> y(40);
    // The last term is the linear baseline column, running from -1 at i = 0 to 1 at i = 39, so its
    // coefficient must come back as 0.001 without rescaling.
    for (int i = 0; i < 40; ++i) y[i] = 0.5 * r1[i] + 0.2 * r2[i] + 0.01 + 0.001 * (2.0 * i / 39 - 1.0);
    const auto all = AxisValues(solver, y);

    ASSERT_EQ(solver.Fit(all.data(), all.size()), 0);

    // Constant, slope, CO, Water. The concentrations follow as 0.5 * 100 = 50 and 0.2 * 50 = 10.
    const std::vector<double> expected{0.01, 0.001, 0.5, 0.2};
    for (int a = 0; a < 4; ++a) EXPECT_NEAR(solver.GetCoefficients()[a], expected[a], 1e-9) << a;
    EXPECT_NEAR(solver.GetConcentration(0), 50.0, 1e-7);
    EXPECT_NEAR(solver.GetConcentration(1), 10.0, 1e-7);
    // The mixture is exact, so only rounding is left in the residuals. A variance that rounding
    // pushed below zero would make the square roots NaN, which the check of the standard
    // deviations would catch.
    EXPECT_GE(solver.GetResidualVariance(), 0.0);
    EXPECT_LT(solver.GetResidualVariance(), 1e-15);
    for (double sd : solver.GetStandardDeviations()) EXPECT_FALSE(std::isnan(sd));
    EXPECT_TRUE(solver.GetReference(0).analyte);
    EXPECT_FALSE(solver.GetReference(1).analyte);
    EXPECT_EQ(solver.GetReference(1).chemicalIndex, 1);
}

TEST(ClsRegionSolver, BaselineColumnsSpanMinusOneToOne)
{
    CTestSandbox sandbox;
    CClsSetupTerms setup = TwoChemicals(1050.0f, 1054.0f);
    // The last argument is the degree of the baseline: 3 gives the columns 1, x, x^2 and x^3 ahead
    // of the references.
    CClsRegionSolver solver(kAxis, setup, 0, 3);
    ASSERT_EQ(solver.GetPointCount(), 5);
    // x = 2 * i / (N - 1) - 1, so the five points are half a unit apart whatever their wavenumbers
    // are.
    const double x[] = {-1.0, -0.5, 0.0, 0.5, 1.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 0), 1.0);
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 1), x[i]);
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 2), x[i] * x[i]);
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 3), x[i] * x[i] * x[i]);
    }
}

TEST(ClsRegionSolver, WeightsFallByAPowerOfTenPerHalfAbsorbanceUnit)
{
    CTestSandbox sandbox;
    CClsSetupTerms setup = TwoChemicals(1010.0f, 1012.0f);
    CClsRegionSolver solver(kAxis, setup, 0, 1);
    std::vector<double> all(200, 0.0);
    // Indices 10 .. 12 are the whole region. The zeros around it must not count as the minimum:
    // measured from 0 instead of 0.1, the middle weight would be 10^-0.2 and not 1.
    all[10] = 0.3;
    all[11] = 0.1;
    all[12] = 1.1;
    // No reference column is set, so the fit itself is singular; the weights are made first.
    EXPECT_EQ(solver.Fit(all.data(), all.size()), 1);
    EXPECT_EQ(solver.GetFitProblem(), CClsRegionSolver::EFitProblem::kSingular);
    // The weight is 10^(-2 * (y - min)) with min = 0.1: 0.3 lies 0.2 above it and gives 10^-0.4,
    // while 1.1 lies 1.0 above it and gives 10^-2 = 0.01.
    EXPECT_NEAR(solver.GetWeights()[0], std::pow(10.0, -0.4), 1e-15);
    EXPECT_DOUBLE_EQ(solver.GetWeights()[1], 1.0);
    EXPECT_NEAR(solver.GetWeights()[2], 0.01, 1e-15);
}

// The standard deviations are the square roots of the inverse normal matrix's diagonal times
// S / (N - P - K - 1), the reference's scaled by its CPL: checked against the closed form of
// a one-reference fit with a constant baseline.
TEST(ClsRegionSolver, StandardDeviationsFollowTheWeightedResiduals)
{
    CTestSandbox sandbox;
    CClsSetupTerms setup;
    setup.regions.push_back({1020.0f, 1049.0f});
    setup.AddChemical(Chemical("CH4", 200.0f), "C");
    CClsRegionSolver solver(kAxis, setup, 0, 0);
    const int n = 30;
    const auto r = Peak(n, 12, 3);
    solver.SetReferenceColumn(0, r.data());
    std::vector<double> y(n);
    // The sine term fits neither the constant nor the peak well, so real residuals remain and the
    // variance under test is far from zero.
    for (int i = 0; i < n; ++i) y[i] = 0.3 * r[i] + 0.05 + 0.004 * std::sin(1.7 * i);
    const auto all = AxisValues(solver, y);
    ASSERT_EQ(solver.Fit(all.data(), all.size()), 0);

    double minY = 1e30;
    for (double v : y) minY = std::min(minY, v);
    double s00 = 0, s01 = 0, s11 = 0, v0 = 0, v1 = 0;
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i) {
        // The same weights as the solver's, with the minimum taken over the region's points only.
        w[i] = std::pow(10.0, -2.0 * (y[i] - minY));
        s00 += w[i];
        s01 += w[i] * r[i];
        s11 += w[i] * r[i] * r[i];
        v0 += w[i] * y[i];
        v1 += w[i] * r[i] * y[i];
    }
    // The normal matrix is [s00 s01; s01 s11]. Its inverse has s11 / det on the diagonal for the
    // baseline and s00 / det for the reference, which is why the two are swapped in the standard
    // deviations below.
    const double det = s00 * s11 - s01 * s01;
    const double b0 = (s11 * v0 - s01 * v1) / det, b1 = (s00 * v1 - s01 * v0) / det;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += w[i] * std::pow(y[i] - b0 - b1 * r[i], 2);
    // N = 30, P = 0 for the constant baseline and K = 1 reference leave 28 degrees of freedom.
    const double variance = sum / (n - 0 - 1 - 1);
    EXPECT_NEAR(solver.GetResidualVariance(), variance, 1e-12);
    EXPECT_NEAR(solver.GetConcentration(0), 200.0 * b1, 1e-8);
    // The baseline's deviation stays in absorbance units; only the reference's is multiplied by
    // the CPL of 200.
    EXPECT_NEAR(solver.GetStandardDeviations()[0], std::sqrt(s11 / det * variance), 1e-10);
    EXPECT_NEAR(solver.GetConcentrationStandardDeviation(0), std::sqrt(s00 / det * variance) * 200.0, 1e-8);
}

TEST(ClsRegionSolver, UnsolvableRegionsGiveStatusOne)
{
    CTestSandbox sandbox;
    struct Case {
        const char* what;
        float end;          // region from 1050
        bool sameReference; // both columns equal
        // With P = 1 and K = 2 there are 4 unknowns. A region to 1053 has 4 points: the matrix can
        // be inverted, but N - P - K - 1 = 0 leaves nothing to divide the residuals by. A region
        // to 1052 has 3 points, so the matrix has rank 3 at most and the inverse fails first.
        int failingStep;    // 1 inverse, 2 variance
    } cases[] = {
        {"identical references make the normal matrix singular", 1089.0f, true, 1},
        {"points equal to P + K + 1 leave no degrees of freedom", 1053.0f, false, 2},
        {"fewer points than unknowns", 1052.0f, false, 1},
    };
    for (const auto& c : cases) {
        // The setup is a temporary that is gone after this statement, so the solver has to keep
        // for itself whatever it needs from it later.
        CClsRegionSolver solver(kAxis, TwoChemicals(1050.0f, c.end), 0, 1);
        const int n = solver.GetPointCount();
        // The centre moves with n so that the peak stays inside even the 3-point region.
        const auto r1 = Peak(n, n / 3.0, 1.5), r2 = c.sameReference ? r1 : Wave(n, 2.7);
        solver.SetReferenceColumn(0, r1.data());
        solver.SetReferenceColumn(1, r2.data());
        std::vector<double> y(n);
        for (int i = 0; i < n; ++i) y[i] = 0.1 * r1[i] + 0.05 * r2[i] + 0.002 * i;
        const auto all = AxisValues(solver, y);
        EXPECT_EQ(solver.Fit(all.data(), all.size()), 1) << c.what;
        EXPECT_EQ(solver.GetStatus(), 1) << c.what;
        EXPECT_EQ(solver.GetFitProblem(), c.failingStep == 1 ? CClsRegionSolver::EFitProblem::kSingular
                                                              : CClsRegionSolver::EFitProblem::kNoDegreesOfFreedom)
            << c.what;
    }
}

TEST(ClsRegionSolver, AbsorbanceWithoutTheRegionsPointsOrWithNonNumbersIsNotSolved)
{
    CTestSandbox sandbox;
    CClsRegionSolver solver(kAxis, TwoChemicals(1050.0f, 1089.0f), 0, 1);
    using Problem = CClsRegionSolver::EFitProblem;
    // The region needs indices 50 .. 89. A spectrum of 60 points holds its start but not its end,
    // so the length has to be checked against the last point.
    std::vector<double> shortSpectrum(60, 0.1);
    EXPECT_EQ(solver.Fit(shortSpectrum.data(), shortSpectrum.size()), 1);
    EXPECT_EQ(solver.GetFitProblem(), Problem::kAbsorbanceMissing);
    solver.Reset();
    std::vector<double> all(200, 0.1);
    // Index 70 lies inside the region, so this one value is enough to refuse the whole fit.
    all[70] = std::nan("");
    EXPECT_EQ(solver.Fit(all.data(), all.size()), 1);
    EXPECT_EQ(solver.GetFitProblem(), Problem::kAbsorbanceMissing);
    solver.Reset();
    all[70] = 0.1;
    // No reference column is set, so this fit is not expected to succeed. What counts is that the
    // earlier problem is gone after Reset and that the repaired spectrum passes the absorbance
    // check.
    solver.Fit(all.data(), all.size());
    EXPECT_NE(solver.GetFitProblem(), Problem::kAbsorbanceMissing);
}

TEST(ClsRegionSolver, RegionsThatCannotBePlacedAreFatalWithTheirMessage)
{
    struct Case {
        float start, end;
        bool listed; // a chemical takes part in the region
        std::string message;
    } cases[] = {
        {1100.0f, 1090.0f, true,
         "For a region of chemical CO, the region start frequency (1100.00) is greater than the region end frequency "
         "(1090.00)."},
        {1100.0f, 1090.0f, false,
         "The region start frequency (1100.00) is greater than the region end frequency (1090.00)."},
        {990.0f, 1050.0f, true,
         "For a region of chemical CO, the region frequency range (990.00 - 1050.00 cm-1) is partially or completely "
         "outside the processing source data frequency range (1000.00 - 1199.00 cm-1).\n\nProcessing of such regions "
         "is not supported. The frequency range of either the region or the processing source data must be changed."},
    };
    for (const auto& c : cases) {
        // A new sandbox for each case starts with an empty recorder, which the count of exactly
        // one box relies on.
        CTestSandbox sandbox;
        CClsSetupTerms setup = TwoChemicals(c.start, c.end);
        // With both entries at "0" no chemical takes part in the region, so the message has no
        // chemical to name and uses its shorter form.
        if (!c.listed) setup.analyte[0] = setup.interferent[1] = "0";
        CClsRegionSolver solver(kAxis, setup, 0, 1);
        // The constructor already places the region, so the fatal status is there before any
        // reference is read or fit made.
        EXPECT_EQ(solver.GetStatus(), 2);
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the solver shows nothing itself";
        ShowSolverProblem(solver.GetReport());
        ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
        EXPECT_EQ(sandbox.recorder.BoxTexts()[0], c.message);
    }
}

// --- design matrix from reference files -------------------------------------------------------

class ClsReferenceFiles : public ::testing::Test {
protected:
    // A reference on the 1.0 cm-1 grid (spacing 0.5) from 1000 to 1100 cm-1 unless told.
    std::string Reference(const std::string& name, double resolution = 1.0, double first = 1000.0, int n = 201,
                          double scale = 1.0)
    {
        std::vector<double> v(n);
        // The peak's top is at point 60, which is 1030 cm-1 on the default grid, and the values
        // run from 0.01 to 0.03. They change along the region, so a column read from a shifted
        // index gives different numbers.
        for (int i = 0; i < n; ++i) v[i] = scale * (0.01 + 0.02 * std::exp(-0.5 * std::pow((i - 60.0) / 5.0, 2)));
        const std::string path = sandbox.Path(name);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(WriteReferenceAbsorbanceFile(path, {resolution, first, "test"}, v));
        return path;
    }
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    // With a spacing of 0.5 cm-1, the region 1010 .. 1030 used by the file tests is indices 20 ..
    // 60, or 41 points.
    const CProcessingSourceParameters source = SourceAxis(1.0, 401, 1000.0); // 1000 .. 1200
};

// Reading the references keeps the user interface alive through the progress object, once per
// reference file, and pumps nothing without one.
TEST_F(ClsReferenceFiles, ReadingTheReferencesPumpsThroughTheProgressObjectOnly)
{
    class CPumpCount : public CCallback {
    public:
        void PumpEvents() override { ++pumps; }
        int pumps = 0;
    };
    const CClsSetupTerms setup = TwoChemicals(1010.0f, 1030.0f, Reference("co.dat"), Reference("water.dat"));
    CPumpCount events;
    CClsRegionSolver solver(source, setup, 0, 1);
    ASSERT_EQ(solver.BuildDesignMatrix(setup, 0, 1.0, &events), 0);
    // One pump for each of the two files.
    EXPECT_EQ(events.pumps, 2);
    CClsRegionSolver quiet(source, setup, 0, 1);
    ASSERT_EQ(quiet.BuildDesignMatrix(setup, 0, 1.0), 0);
    // Checked after both builds, so it also shows that the first one pumped through its progress
    // object alone.
    EXPECT_EQ(sandbox.recorder.pumps, 0);
}

TEST_F(ClsReferenceFiles, ColumnsComeFromTheReferenceAtItsOwnNearestIndex)
{
    // The reference starts a quarter point later; the region's start lies nearest its point 20.
    const std::string co = Reference("co.dat", 1.0, 1000.125);
    // This one starts on the grid, so its index is exactly 20 as well. The factor 2 tells the two
    // columns apart if they were swapped.
    const std::string water = Reference("water.dat", 1.0, 1000.0, 201, 2.0);
    const CClsSetupTerms setup = TwoChemicals(1010.0f, 1030.0f, co, water);
    CClsRegionSolver solver(source, setup, 0, 1);
    ASSERT_EQ(solver.BuildDesignMatrix(setup, 0, 1.0), 0);
    EXPECT_TRUE(solver.IsDesignMatrixComplete());
    EXPECT_EQ(solver.GetPointCount(), 41);
    for (int i = 0; i < 41; ++i) {
        const double expected = 0.01 + 0.02 * std::exp(-0.5 * std::pow((20 + i - 60.0) / 5.0, 2));
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 2), expected) << i;
        EXPECT_DOUBLE_EQ(solver.DesignValue(i, 3), 2.0 * expected) << i;
    }
    // The scales are the CPLs of the setup, not the factor written into the file.
    EXPECT_FLOAT_EQ(solver.GetReferenceScale(0), 100.0f);
    EXPECT_FLOAT_EQ(solver.GetReferenceScale(1), 50.0f);
}

TEST_F(ClsReferenceFiles, ResolutionsMustBeOfTheSameClass)
{
    // The classes are wider than equality: 0.96 and 1.4 both go with 1.0, while a factor of two,
    // as in 2.0 against 1.0 or 0.482 against 0.964, is refused.
    struct Case {
        double reference, source;
        int status;
    } cases[] = {{0.96, 1.0, 0}, {1.0, 1.0, 0}, {1.4, 1.0, 0}, {2.0, 1.0, 1}, {0.482, 0.964, 1}, {0.482, 0.482, 0}};
    for (const auto& c : cases) {
        // The log belongs to the fixture and lives through the whole loop; a line left from a
        // refused case would make the next accepted one fail.
        log.lines.clear();
        // 401 points take even the finest file, with a spacing of 0.241, to about 1096 cm-1, so a
        // refusal here cannot come from poor coverage.
        const std::string path = Reference("r.dat", c.reference, 1000.0, 401);
        CClsSetupTerms setup;
        setup.regions.push_back({1010.0f, 1030.0f});
        setup.AddChemical(Chemical("CO", 100.0f, 3.0f, path), "C");
        CClsRegionSolver solver(source, setup, 0, 1);
        EXPECT_EQ(solver.BuildDesignMatrix(setup, 0, c.source), c.status) << c.reference << " " << c.source;
        ShowSolverProblem(solver.GetReport());
        EXPECT_EQ(log.Has("Cls: Files are not of the same resolution!"), c.status == 1) << c.reference;
    }
}

TEST_F(ClsReferenceFiles, UnusableReferencesAreRefusedForTheRegion)
{
    // Covers only 1040 .. 1100: the region's start is not on its axis.
    const std::string late = Reference("late.dat", 1.0, 1040.0, 121);
    // Same class, wider spacing: its axis reaches the region's end, but its last point comes
    // before the region's 41st point; reading on would leave the data.
    const std::string sparse = Reference("sparse.dat", 1.2, 1000.0, 52);
    // A transmittance file.
    const std::string transmittance = Reference("t.dat");
    {
        CFile f;
        ASSERT_TRUE(f.Open(transmittance, CFile::modeReadWrite));
        CProcessingSourceParameters p;
        ASSERT_TRUE(p.ReadFromFile(f, transmittance, CShownReport()));
        p.Acquisition().SetDataKind(4);
        // Reading moved the file position; without going back, the changed parameters would not
        // replace the ones at the start of the file.
        f.SeekToBegin();
        ASSERT_TRUE(p.WriteToFile(f, transmittance, CShownReport()));
        f.Close();
    }
    struct Case {
        std::string file;
        // Index of the chemical whose reference falls short, or -1 when coverage is not the reason
        // for the refusal.
        int uncovered;
        bool kindError;
    } cases[] = {{late, 0, false}, {sparse, 0, false}, {transmittance, -1, true}};
    for (const auto& c : cases) {
        log.lines.clear();
        const CClsSetupTerms setup = TwoChemicals(1010.0f, 1030.0f, c.file, Reference("w.dat"));
        CClsRegionSolver solver(source, setup, 0, 1);
        EXPECT_EQ(solver.BuildDesignMatrix(setup, 0, 1.0), 1) << c.file;
        ShowSolverProblem(solver.GetReport());
        EXPECT_FALSE(solver.IsDesignMatrixComplete());
        EXPECT_EQ(solver.GetUncoveredChemical(), c.uncovered) << c.file;
        EXPECT_EQ(solver.GetReferenceKindError(), c.kindError) << c.file;
        if (c.uncovered >= 0) {
            EXPECT_TRUE(log.Has("The reference file " + c.file + " of chemical CO does not cover the region 1010.00 - "
                                "1030.00 cm-1."));
        }
    }
}

TEST_F(ClsReferenceFiles, AMissingReferenceIsFatal)
{
    const CClsSetupTerms setup = TwoChemicals(1010.0f, 1030.0f, sandbox.Path("none.dat"), Reference("w.dat"));
    CClsRegionSolver solver(source, setup, 0, 1);
    // A file that cannot be opened is fatal (2), unlike one that opens but does not suit the
    // region (1).
    EXPECT_EQ(solver.BuildDesignMatrix(setup, 0, 1.0), 2);
    ShowSolverProblem(solver.GetReport());
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The text
    // after it is checked just for the file's name.
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0].rfind("Error occurred opening file ", 0), 0u);
    EXPECT_NE(sandbox.recorder.BoxTexts()[0].find("none.dat"), std::string::npos);
}

TEST(ClsRegionCollection, KeepsSolversByRegionIndex)
{
    CTestSandbox sandbox;
    CClsRegionCollection collection;
    EXPECT_EQ(collection.GetSolver(0), nullptr);
    // The collection takes ownership, and the returned pointer is only a view of the stored
    // solver; it must not be used after RemoveSolver.
    auto* stored = collection.SetSolver(3, std::make_unique<CClsRegionSolver>(kAxis, TwoChemicals(1050, 1060), 0, 1));
    // Storing at index 3 makes room for 0 .. 3. Index 1 is then an empty slot and index 7 lies
    // beyond the end, and both give null.
    EXPECT_EQ(collection.GetSize(), 4);
    EXPECT_EQ(collection.GetSolver(3), stored);
    EXPECT_EQ(collection.GetSolver(1), nullptr);
    EXPECT_EQ(collection.GetSolver(7), nullptr);
    collection.RemoveSolver(3);
    EXPECT_EQ(collection.GetSolver(3), nullptr);
}

} // namespace

TEST_F(ClsReferenceFiles, WhatReadingADamagedReferenceSaidIsToldBeforeTheSolversOwnLine)
{
    struct Case {
        const char* what;
        std::uintmax_t keep; // bytes of the reference left
        const char* solverLine; // the solver's own line after the reader's, if any
    } cases[] = {
        {"header cut short", 100, "Error occurred in reading reference absorbance."},
        {"frame cut off", 1024, "Error occurred in reading reference absorbance."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = Reference("cut.dat");
        // Reference writes a whole new file on each round, so every cut starts from full length
        // and not from the previous case's remains.
        std::filesystem::resize_file(cut, c.keep);
        const CClsSetupTerms setup = TwoChemicals(1010.0f, 1030.0f, cut, Reference("w.dat"));
        // Cleared after the files are written, so that whatever is recorded from here on can only
        // come from the solver.
        sandbox.recorder.Clear();
        log.lines.clear();
        CClsRegionSolver solver(source, setup, 0, 1);
        // The damaged file did open, so the region is refused with 1 and the problem is not fatal.
        EXPECT_EQ(solver.BuildDesignMatrix(setup, 0, 1.0), 1);
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the solver shows nothing itself";
        EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << "the solver shows nothing itself";
        EXPECT_TRUE(log.lines.empty()) << "the solver logs nothing itself";

        const CUserReport& reading = solver.GetReport().reading;
        ASSERT_FALSE(reading.IsEmpty()) << "the reader's reason is kept";
        CUserReport told;
        AppendClsSolverProblem(solver.GetReport(), told);
        // The reader's messages come first, and the solver adds at most one line after them.
        // Comparing the count as well shows that nothing was dropped or told twice.
        ASSERT_EQ(told.Messages().size(), reading.Messages().size() + (c.solverLine ? 1u : 0u));
        EXPECT_EQ(told.Messages().front().text, reading.Messages().front().text);
        if (c.solverLine) {
            EXPECT_EQ(told.Messages().back().text, c.solverLine);
        }
    }
}
