/*
 * Runs the CLS algorithm on synthetic spectra whose concentrations are known beforehand. The
 * fixture writes reference files with two peaks into a sandbox, builds setups that name them, and
 * mixes the same peak shapes into the absorbance to be fitted. The tests cover the checks on a
 * setup, the three outcomes of a run (success, data error, fatal error), the storing of results,
 * and the lifetime of output and solvers. A setup has to be in place before a run, and output can
 * be read or stored only after one. The last two tests do the same with the demo library, finally
 * by way of its setup file.
 */
#include "processing/cls/cls_algorithm.h"
#include "tests/support/no_progress.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/file.h"
#include "data/demo-library/demo_library.h"
#include "data/demo-library/reference_file_writer.h"
#include "processing/cls/cls_results_records.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/reference_library_root.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the setup at degree 1 and shows the report, as the caller that faces the user does.
bool ValidateShowing(const CClsInput& setup, const CSpectrum& source)
{
    // Validation only fills the report. Tests that compare message boxes need the showing step as
    // well, which is why they call this helper.
    CUserReport report;
    const bool valid = ValidateClsSetup(setup, source, 1, nullptr, report);
    ShowUserReport(report);
    return valid;
}

// Each test gets its own sandbox, so reference files with equal names in different tests do not
// meet.
class ClsAlgorithmRun : public ::testing::Test {
protected:
    // A reference on the axis 1000 .. 1200 cm-1 (resolution 1) with a peak at centre.
    std::string Reference(const std::string& name, double centre, double resolution = 1.0, int kind = 3, int n = 401)
    {
        std::vector<double> v(n);
        // Points are 0.5 apart, so 401 of them end at 1200 and 301 at 1150. The smaller peak, 3
        // above the main one, makes the shape asymmetric.
        for (int i = 0; i < n; ++i)
            v[i] = 0.02 * std::exp(-0.5 * std::pow((1000.0 + 0.5 * i - centre) / 1.5, 2)) +
                   0.005 * std::exp(-0.5 * std::pow((1000.0 + 0.5 * i - centre - 3.0) / 1.0, 2));
        const std::string path = sandbox.Path(name);
        EXPECT_TRUE(WriteReferenceAbsorbanceFile(path, {resolution, 1000.0, name}, v));
        // The writer produces absorbance files. For another data kind, the parameters at the start
        // of the finished file are read, changed and written back in place.
        if (kind != 3) {
            CFile f;
            EXPECT_TRUE(f.Open(path, CFile::modeReadWrite));
            CProcessingSourceParameters p;
            EXPECT_TRUE(p.ReadFromFile(f, path, CShownReport()));
            p.Acquisition().SetDataKind(kind);
            // Reading moved the file position past the parameters; without going back they would
            // be written over what follows them.
            f.SeekToBegin();
            EXPECT_TRUE(p.WriteToFile(f, path, CShownReport()));
            f.Close();
        }
        return path;
    }
    static CMolSetup Chemical(const std::string& name, const std::string& file)
    {
        CMolSetup c;
        c.SetName(name);
        c.SetReferenceFile(file);
        // A fitted share of a reference is scaled by this value: half of the reference signal
        // reads as a concentration of 50.
        c.SetReferenceCpl(100.0f);
        c.SetDetectionLimitFactor(3.0f);
        return c;
    }
    // Two analytes in one region.
    std::unique_ptr<CClsInput> TwoAnalytes(float start, float end, const std::string& a, const std::string& b)
    {
        auto input = std::make_unique<CClsInput>();
        // Both chemicals get the analyte row "1" and the interferent row "0" for the single
        // region.
        EXPECT_TRUE(input->SetSetup({Chemical("CO", a), Chemical("N2O", b)}, {{start, end}}, {"1", "1"}, {"0", "0"}));
        return input;
    }
    CAbsorbance Source(const std::vector<double>& values)
    {
        return AbsorbanceOf(SourceAxis(1.0, 401, 1000.0), values);
    }
    CTestSandbox sandbox;
    CCapturedStatusLog log;
};

TEST_F(ClsAlgorithmRun, SetupChecksNameTheFirstFailingRegion)
{
    const std::string co = Reference("co.dat", 1012), n2o = Reference("n2o.dat", 1011);
    struct Case {
        const char* what;
        // At 0.5 per point, 1010 to 1014.5 holds ten points and 1010 to 1014 only nine, which puts
        // the first two cases on either side of the limit. In the last case the 301-point file
        // ends at 1150, while the CO file reaches 1200, so the message has to name N2O.
        float start, end;
        std::string a, b;
        bool valid;
        std::string message;
    } cases[] = {
        {"ten points pass", 1010.0f, 1014.5f, co, n2o, true, ""},
        {"nine points with two references are too few", 1010.0f, 1014.0f, co, n2o, false,
         "Illegal CLS setup detected.\nNot enough points selected for analysis.\nTry broadening the region of 1010.00 "
         "to 1014.00."},
        {"one reference for two chemicals", 1005.0f, 1030.0f, co, co, false,
         "Illegal CLS setup detected.\nTwo identical reference files may have been used by chemicals processed in the "
         "region: 1005.00 to 1030.00 \n"},
        {"a transmittance reference", 1005.0f, 1030.0f, co, Reference("t.dat", 1011, 1.0, 4), false,
         "Illegal CLS setup detected.\nReference files must be of type absorbance."},
        {"a reference of another resolution", 1005.0f, 1030.0f, co, Reference("r2.dat", 1011, 2.0), false,
         "Illegal CLS setup detected. The resolution of the reference files must match the resolution of processing "
         "source file."},
        {"a region past the reference", 1150.0f, 1199.0f, co, Reference("short.dat", 1011, 1.0, 3, 301), false,
         "Illegal CLS setup detected. The region 1150.00 - 1199.00 is out of range for the reference file associated "
         "with chemical N2O"},
    };
    for (const auto& c : cases) {
        // Each case must be judged by its own messages. As the whole list is compared, a setup
        // that fails may produce one message and no more.
        sandbox.recorder.Clear();
        const auto input = TwoAnalytes(c.start, c.end, c.a, c.b);
        EXPECT_EQ(ValidateShowing(*input, Source(std::vector<double>(401, 0.1))), c.valid) << c.what;
        if (c.valid)
            EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << c.what;
        else
            EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{c.message}) << c.what;
    }
    // Nothing to quantify.
    sandbox.recorder.Clear();
    CClsInput none;
    EXPECT_FALSE(ValidateShowing(none, Source(std::vector<double>(401, 0.1))));
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"No chemical setup for concentration in CLS Setup."});
}

TEST_F(ClsAlgorithmRun, FlatNonZeroAbsorbanceIsADataErrorWithNothingDetected)
{
    CCLSAlgorithm cls;
    cls.SetSetup(TwoAnalytes(1005.0f, 1030.0f, Reference("co.dat", 1012), Reference("n2o.dat", 1020)));
    CAbsorbance flat = Source(std::vector<double>(401, 0.3));
    // A flat spectrum is a data error and not a fatal one. The output therefore still exists, with
    // a concentration of 0 for each analyte, marked both invalid and below its limit.
    EXPECT_EQ(cls.RunConcentrationDetermination(&flat, nullptr, nullptr, nullptr, &flat, nullptr, nullptr), kRunDataError);
    const CClsOutput* out = cls.GetOutput();
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out->GetAverage(i).m_belowDetectionLimit, 1);
        EXPECT_EQ(out->GetAverage(i).m_invalid, 1);
        EXPECT_EQ(out->GetAverage(i).m_concentration, 0.0);
        EXPECT_EQ(out->GetResult(i, 0).m_belowDetectionLimit, 1);
        EXPECT_EQ(out->GetResult(i, 0).m_invalid, 1);
        // The role survives the clearing, so a reader can still tell that the chemical was to be
        // quantified here.
        EXPECT_EQ(out->GetResult(i, 0).m_role, CClsResult::kAnalyte);
    }
}

TEST_F(ClsAlgorithmRun, FramesAreQuantifiedAndStoredInTheRecord)
{
    CCLSAlgorithm cls;
    cls.SetSetup(TwoAnalytes(1005.0f, 1030.0f, Reference("co.dat", 1012), Reference("n2o.dat", 1020)));
    std::vector<double> v(401);
    for (int i = 0; i < 401; ++i) {
        const double x = 1000.0 + 0.5 * i;
        // The spectrum is an offset of 0.1 plus 0.5 of the CO reference and 0.2 of the N2O
        // reference. With 100 per full reference, the run must find 50 and 20, with the offset
        // kept out of both. The small sine leaves a residual, so the fit is not exact.
        v[i] = 0.1 + 0.5 * (0.02 * std::exp(-0.5 * std::pow((x - 1012) / 1.5, 2)) +
                            0.005 * std::exp(-0.5 * std::pow((x - 1015) / 1.0, 2))) +
               0.2 * (0.02 * std::exp(-0.5 * std::pow((x - 1020) / 1.5, 2)) +
                      0.005 * std::exp(-0.5 * std::pow((x - 1023) / 1.0, 2))) +
               1e-5 * std::sin(1.3 * i);
    }
    CAbsorbance a = Source(v);
    ASSERT_EQ(cls.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr), kRunSuccess);
    EXPECT_NEAR(cls.GetOutput()->GetAverage(0).m_concentration, 50.0, 0.1);
    EXPECT_NEAR(cls.GetOutput()->GetAverage(1).m_concentration, 20.0, 0.1);
    EXPECT_NE(cls.GetSolvers().GetSolver(0), nullptr);

    CResultHdr header;
    // The header has to describe the setup before the record is built on it, and the record must
    // exist before results can be stored in it.
    ASSERT_TRUE(SetClsParameters(header, cls.GetSetup()));
    CResults record(&header, 2, 2, 1);
    EXPECT_TRUE(cls.StoreResults(record));
    ASSERT_EQ(record.GetClsAverages().size(), 2u);
    EXPECT_EQ(record.GetClsAverages()[0].GetConcentration(), cls.GetOutput()->GetAverage(0).m_concentration);
    // Region results are indexed by chemical first and region second, in the record as in the
    // output.
    EXPECT_EQ(record.GetClsRegionResults()[1][0].GetUncertainty(), cls.GetOutput()->GetResult(1, 0).m_uncertainty);

    // A copy keeps the output but builds its own solvers.
    auto clone = cls.Clone();
    auto* copy = dynamic_cast<CCLSAlgorithm*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetOutput(), nullptr);
    EXPECT_EQ(copy->GetOutput()->GetAverage(0), cls.GetOutput()->GetAverage(0));
    // Until the copy runs itself it has no solver, although its output is already filled.
    EXPECT_EQ(copy->GetSolvers().GetSolver(0), nullptr);

    // Solvers belong to their setup.
    cls.SetSetup(std::make_unique<CClsInput>(*cls.GetSetup()));
    // The new setup equals the old one in content, yet the solvers are gone. Putting in a setup
    // drops them without a comparison.
    EXPECT_EQ(cls.GetSolvers().GetSolver(0), nullptr);
}

TEST_F(ClsAlgorithmRun, AFatalRunLeavesNoOutput)
{
    CCLSAlgorithm cls;
    // The second reference file was not written, so the run cannot build its fit.
    cls.SetSetup(TwoAnalytes(1005.0f, 1030.0f, Reference("co.dat", 1012), sandbox.Path("gone.dat")));
    CAbsorbance a = Source(std::vector<double>(401, 0.1));
    // One differing point keeps the spectrum from being flat. Otherwise the data error for flat
    // absorbance could decide the outcome instead of the missing file.
    a.GetData()->GetValues()[50] = 0.2;
    EXPECT_EQ(cls.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr), kRunFatalError);
    // Unlike a data error, a fatal error leaves no output at all, so callers must check for null.
    EXPECT_EQ(cls.GetOutput(), nullptr);
}

TEST(ClsAlgorithmDemo, TheDemoSetupPassesValidationAgainstAClassZeroSource)
{
    CTestSandbox sandbox;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    CClsInput input;
    ASSERT_TRUE(MakeDemoClsInput(sandbox.Dir() + "/", input));
    // The source takes its resolution, start and point count from the library's own axis, because
    // validation demands that resolutions match and that references cover the regions. A constant
    // 0.1 will do, since validation, unlike a run, accepts a flat spectrum.
    const CDemoLibraryAxis axis = DemoLibraryAxis();
    const CAbsorbance source = AbsorbanceOf(SourceAxis(axis.resolution, axis.count, axis.first),
                                            std::vector<double>(axis.count, 0.1));
    EXPECT_TRUE(ValidateShowing(input, source));
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

// The demo station as a user meets it: the library root points at the written library, the
// demo setup is read, validated against a class-0 absorbance and run on a mixture.
TEST(ClsAlgorithmDemo, TheDemoSetupFileQuantifiesAMixture)
{
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    // The root is set before the setup file is read; the path check further down expects the
    // reference file name to come out below this folder.
    ASSERT_TRUE(SetReferenceLibraryRoot(sandbox.Dir()));

    CSignalProcessingInformation spi;
    ASSERT_TRUE(spi.ReadFromFile(sandbox.Path("demo.spi"), CShownReport()));
    CCLSAlgorithm* cls = spi.GetClsAlgorithm();
    ASSERT_TRUE(cls->IsSelected());
    ASSERT_NE(cls->GetSetup(), nullptr);
    EXPECT_EQ(cls->GetSetup()->GetChemical(0)->GetReferenceFile(), sandbox.Dir() + "/RefFile/carbon_monoxide.dat");

    const CDemoLibraryAxis axis = DemoLibraryAxis();
    std::vector<double> values(axis.count, 0.05);
    const double co = 230.0, methane = 700.0;
    const auto a = DemoGasAbsorbance(*FindDemoGas("Carbon monoxide"), co, axis);
    const auto b = DemoGasAbsorbance(*FindDemoGas("Methane"), methane, axis);
    // Both gases lie on an offset of 0.05, with a sine of 2e-4 in the place of noise.
    for (int i = 0; i < axis.count; ++i) values[i] += a[i] + b[i] + 2e-4 * std::sin(0.37 * i);
    CAbsorbance absorbance = AbsorbanceOf(SourceAxis(axis.resolution, axis.count, axis.first), values);
    // The caller's order is kept here: validate against the spectrum first, then run on it.
    ASSERT_TRUE(cls->Validate(&absorbance, nullptr, NoProgress()));
    ASSERT_EQ(cls->RunConcentrationDetermination(&absorbance, nullptr, nullptr, nullptr, &absorbance, nullptr, nullptr),
              kRunSuccess);
    const CClsOutput& out = *cls->GetOutput();
    // The tolerance is the uncertainty the run itself reports, so this checks the amount and the
    // claimed error together. Indices follow the demo setup: 0 is carbon monoxide, 1 nitrous
    // oxide, 2 methane and 8 water.
    EXPECT_NEAR(out.GetAverage(0).m_concentration, co, out.GetAverage(0).m_uncertainty);
    EXPECT_NEAR(out.GetAverage(2).m_concentration, methane, out.GetAverage(2).m_uncertainty);
    EXPECT_EQ(out.GetAverage(0).m_belowDetectionLimit, 0);
    // Nitrous oxide is not there.
    EXPECT_EQ(out.GetAverage(1).m_belowDetectionLimit, 1);
    // Water is only an interferent.
    EXPECT_EQ(out.GetAverage(8).m_role, CClsResult::kInterferent);
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

} // namespace
