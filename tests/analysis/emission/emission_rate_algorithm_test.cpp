/*
 * Runs the emission-rate algorithm on hand-made arbitrated results, so the expected values can be
 * worked out without a quantification. A small fixture holds the algorithm, a source spectrum
 * carrying the weather, and the record; a run builds a new record, processes it and moves the
 * algorithm's report into the captured log. The tests then compare rates, receptor concentrations,
 * plume capture and log lines. Bad tracer data fails a frame, whereas absent weather or calm wind
 * leaves the rates valid and drops just the plume values.
 */
#include "analysis/emission/emission_rate_algorithm.h"

#include "analysis/emission/emission_rate_results.h"
#include "core/spectra/absorbance.h"
#include "emission_test_support.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Weather as stored in a scan header: wind speed in mph x 512, directions in degrees x 128.
void SetWeather(CSpectrum& frame, double mph, double direction, double sigmaTheta)
{
    // Adding 0.5 before the cast rounds to the nearest step: 4.4 mph becomes 2252.8 and is stored
    // as 2253, which reads back as 4.400390625 mph. Inputs must not be negative and must fit 16
    // bits, so speeds stay below 128 mph and directions below 512 degrees.
    CScanHdr& scan = frame.GetScanHeader();
    scan.SetWeatherValid(1);
    scan.SetWindSpeedRaw(static_cast<uint16_t>(mph * 512.0 + 0.5));
    scan.SetWindDirectionRaw(static_cast<uint16_t>(direction * 128.0 + 0.5));
    scan.SetWindDirectionStdDevRaw(static_cast<uint16_t>(sigmaTheta * 128.0 + 0.5));
}

// Class D, typed here from the dispersion tables: sigma y and sigma z in metres at x metres.
double SigmaYClassD(double x)
{
    // Needs x above zero because of the logarithm. At 1000 m the logarithm vanishes, leaving
    // 465.116 times the tangent of 8.333 degrees, about 68.127 m.
    const double km = x / 1000.0;
    return 465.11627197265625 * km * std::tan(0.01745329252 * (8.333 - 0.72382 * std::log(km)));
}
// A power law in three pieces, with 0.3 km and 1 km belonging to the lower piece in each case. At
// 1000 m it gives 32.093 m.
double SigmaZClassD(double x)
{
    const double km = x / 1000.0;
    return km <= 0.3 ? 34.459 * std::pow(km, 0.86974) : km <= 1.0 ? 32.093 * std::pow(km, 0.81066)
                                                                   : 32.093 * std::pow(km, 0.64403);
}

// Fixture for one algorithm and its frames. Tests may change the parameters or the source between
// runs, and the algorithm's state carries over from one run to the next.
struct CEmissionRun {
    explicit CEmissionRun(std::vector<CReceptorData> receptors = {})
    {
        // Registered before Run builds the first record, so that the record can hold an
        // emission-rate section.
        RegisterEmissionRateResultsParts();
        algorithm.GetParameters() = EmissionSetup(std::move(receptors));
        algorithm.SetSelected(true);
        source.GetSourceParameters().Acquisition().SetDataKind(2);
    }
    int Run(const std::vector<CArbitrated>& arbitrated)
    {
        // Replaces the previous record, so references into an older one are invalid after another
        // run.
        record = FrameResults(header, arbitrated);
        const int code =
            algorithm.RunResultsProcessing(&source, nullptr, nullptr, nullptr, nullptr, nullptr, record.get(), nullptr);
        // Shown as the chain shows it after the run: the log then holds the run's lines.
        ShowAndClearUserReport(algorithm.Report());
        return code;
    }
    // Dereferences without a check, so the name must be one of the chemicals chosen in the setup.
    const CEmissionRateChemicalOutput& Chemical(const std::string& name) const
    {
        return *algorithm.GetOutput().GetChemicalOutput(name);
    }

    CTestSandbox box;
    CCapturedStatusLog log;
    CEmissionRateAlgorithm algorithm;
    CSpectrum source;
    // Declared before the record, so the record built from this header is destroyed first.
    CResultHdr header;
    std::unique_ptr<CResults> record;
};

// At a release rate of 0.5 these amounts give exact rates: methane 1 / 2 * 0.5 = 0.25 and ammonia
// 3 / 2 * 0.5 = 0.75.
const std::vector<CArbitrated> kFrame = {{"Sulfur hexafluoride", 2.0}, {"Methane", 1.0}, {"Ammonia", 3.0}, {"Water", 9000}};

} // namespace

TEST(EmissionRateAlgorithm, TracerRatioWithoutWeather)
{
    CEmissionRun run({{"School", 1000.0f, 0, 90.0f}});
    EXPECT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_TRUE(run.algorithm.GetOutput().IsValid());
    EXPECT_DOUBLE_EQ(run.Chemical("Methane").GetEmissionRate(), 0.25);
    EXPECT_DOUBLE_EQ(run.Chemical("Ammonia").GetEmissionRate(), 0.75);
    // Missing weather is not an error: the receptor output keeps its default value, the capture
    // stays zero and nothing is logged.
    EXPECT_EQ(*run.Chemical("Methane").GetReceptorOutput(0), CEmissionRateReceptorOutput());
    EXPECT_EQ(run.algorithm.GetOutput().GetCapturePercentage(), 0.0f);
    EXPECT_TRUE(run.log.lines.empty());

    EXPECT_TRUE(run.algorithm.StoreResults(*run.record));
    const CEmissionRateResults* stored = GetEmissionRateResults(*run.record);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsPresent());
    EXPECT_DOUBLE_EQ(stored->GetOutput().GetChemicalOutput("Ammonia")->GetEmissionRate(), 0.75);
}

TEST(EmissionRateAlgorithm, FramesThatCannotBeProcessed)
{
    // Each case states the one log line expected. Comparing the whole list of lines also catches a
    // second message for the same fault.
    struct Case {
        const char* what;
        std::vector<CArbitrated> frame;
        float releaseRate;
        std::string message;
    };
    const Case cases[] = {
        {"no arbitrated results", {}, 0.5f, "Emission rate processing failed since no arbitrated results are available"},
        {"no tracer", {{"Methane", 1.0}, {"Ammonia", 3.0}}, 0.5f,
         "Emission rate processing failed since concentration data for the tracer was not found"},
        {"a chemical missing", {{"Sulfur hexafluoride", 2.0}, {"Methane", 1.0}}, 0.5f,
         "Internal error: Ammonia not found in arbitrated results"},
        {"tracer at zero", {{"Sulfur hexafluoride", 0.0}, {"Methane", 1.0}, {"Ammonia", 3.0}}, 0.5f,
         "Tracer concentration is zero."},
        {"tracer below zero", {{"Sulfur hexafluoride", -0.4}, {"Methane", 1.0}, {"Ammonia", 3.0}}, 0.5f,
         "Tracer concentration (-0.4) is below zero."},
        {"tracer without a valid result", {{"Sulfur hexafluoride", 2.0, 0, 1}, {"Methane", 1.0}, {"Ammonia", 3.0}}, 0.5f,
         "Emission rate processing failed since the tracer has no valid result"},
        {"no release rate", kFrame, 0.0f, "Tracer release rate is zero."},
    };
    for (const Case& c : cases) {
        // A new fixture per case keeps output and log lines of one failure out of the next.
        CEmissionRun run({{"School", 1000.0f, 0, 90.0f}});
        run.algorithm.GetParameters().chemicals.SetReleaseRate(c.releaseRate);
        EXPECT_EQ(run.Run(c.frame), kRunDataError) << c.what;
        EXPECT_FALSE(run.algorithm.GetOutput().IsValid()) << c.what;
        EXPECT_EQ(run.log.lines, std::vector<std::string>{c.message}) << c.what;
        // Every chosen chemical still has its (empty) output for the record.
        ASSERT_NE(run.algorithm.GetOutput().GetChemicalOutput("Ammonia"), nullptr) << c.what;
        EXPECT_EQ(run.Chemical("Ammonia").GetReceptorCount(), 1) << c.what;
    }
    // Run passes a source every time, so the missing source is tried by building the record and
    // calling the algorithm directly.
    CEmissionRun run;
    run.record = FrameResults(run.header, kFrame);
    EXPECT_EQ(run.algorithm.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, run.record.get(),
                                                 nullptr),
              kRunDataError);
}

// Wind from 90 degrees (east), class D, 4.4 mph. The receptor at bearing 90 lies at x = d on
// the plume axis of the formula; the one at bearing 270, downwind of the source for a wind from
// the east, lies at x = -d and gets no value.
TEST(EmissionRateAlgorithm, ReceptorsAndCaptureWithWeather)
{
    CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f},
                      {"West of the source", 1000.0f, 0, 270.0f},
                      {"Off the axis", 1000.0f, 0, 60.0f}});
    run.algorithm.GetParameters().plume = CPlumeCaptureData(400.0f, 300.0f, 0, 0, 80.0f, 110.0f, 0);
    SetWeather(run.source, 4.4, 90.0, 10.0);
    ASSERT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_TRUE(run.log.lines.empty());

    // Repeats the rounding of the stored speed. The nominal 4.4 mph differs from the stored value
    // by about 9 parts in 100000, far more than the relative tolerance of 1e-9 allows.
    const double u = static_cast<float>(std::floor(4.4 * 512.0 + 0.5) / 512.0) * 0.44704f;
    const double q = 0.25;
    // The third receptor lies 90 - 60 = 30 degrees off the wind direction, so x is 866 m and y is
    // 500 m. The second has no entry, as it gets no value.
    const struct {
        int receptor;
        double x, y;
    } expected[] = {{0, 1000.0, 0.0}, {2, 1000.0 * std::cos(0.01745329252 * 30.0), 1000.0 * std::sin(0.01745329252 * 30.0)}};
    for (const auto& e : expected) {
        const CEmissionRateReceptorOutput& r = *run.Chemical("Methane").GetReceptorOutput(e.receptor);
        ASSERT_TRUE(r.valid) << e.receptor;
        const double sy = SigmaYClassD(e.x), sz = SigmaZClassD(e.x);
        EXPECT_NEAR(r.sigmaY, sy, 1e-9 * sy) << e.receptor;
        EXPECT_NEAR(r.sigmaZ, sz, 1e-9 * sz) << e.receptor;
        const double c = q / (3.14159265358 * sy * sz * u) * std::exp(-0.5 * (e.y / sy) * (e.y / sy));
        EXPECT_NEAR(r.concentration, c, 1e-9 * c) << e.receptor;
    }
    // A fixed number beside the formulas, which would expose an error shared by the algorithm and
    // the helper above.
    EXPECT_NEAR(run.Chemical("Methane").GetReceptorOutput(0)->sigmaY, 68.127, 0.001);
    EXPECT_EQ(*run.Chemical("Ammonia").GetReceptorOutput(1), CEmissionRateReceptorOutput());
    // Concentration is proportional to the rate, and 0.75 is three times 0.25.
    EXPECT_NEAR(run.Chemical("Ammonia").GetReceptorOutput(0)->concentration,
                3.0 * run.Chemical("Methane").GetReceptorOutput(0)->concentration, 1e-15);

    // The path: retroreflector at 400 m, 80 degrees; telescope at 300 m, 110 degrees.
    const double x1 = 400.0 * std::cos(0.01745329252 * 10.0), y1 = 400.0 * std::sin(0.01745329252 * 10.0);
    const double x2 = 300.0 * std::cos(0.01745329252 * -20.0), y2 = 300.0 * std::sin(0.01745329252 * -20.0);
    const double xm = 0.5 * x1 + 0.5 * x2;
    const double sigma = 0.08 * xm / std::sqrt(1.0 + 0.0001 * xm);
    const double capture = 50.0 * std::fabs(std::erf(y2 / (sigma * std::sqrt(2.0))) - std::erf(y1 / (sigma * std::sqrt(2.0))));
    EXPECT_NEAR(run.algorithm.GetOutput().GetCapturePercentage(), capture, 0.01);
    EXPECT_GT(capture, 50.0);
}

TEST(EmissionRateAlgorithm, CalmWindKeepsTheRates)
{
    // 0.0098 mph is stored as 5 / 512 mph, 0.0044 m/s; 0.02 mph (0.0089 m/s) is calm as well.
    for (double mph : {0.0098, 0.02}) {
        CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f}});
        SetWeather(run.source, mph, 90.0, 10.0);
        EXPECT_EQ(run.Run(kFrame), kRunSuccess) << mph;
        EXPECT_TRUE(run.algorithm.GetOutput().IsValid());
        EXPECT_DOUBLE_EQ(run.Chemical("Methane").GetEmissionRate(), 0.25);
        EXPECT_EQ(*run.Chemical("Methane").GetReceptorOutput(0), CEmissionRateReceptorOutput());
        EXPECT_EQ(run.algorithm.GetOutput().GetCapturePercentage(), 0.0f);
        ASSERT_EQ(run.log.lines.size(), 1u) << mph;
        // rfind with position 0 tests for a prefix. It stops after 0.00 because the two speeds
        // differ in the following digits.
        EXPECT_EQ(run.log.lines[0].rfind("Wind speed (0.00", 0), 0u) << run.log.lines[0];
        EXPECT_NE(run.log.lines[0].find(") is below acceptable minimum (0.010000)"), std::string::npos);
    }
    // The other side of the limit: 0.03 mph is stored as 15 / 512, about 0.0131 m/s, which is
    // above 0.01, so the receptor gets its value and nothing is logged.
    CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f}});
    SetWeather(run.source, 0.03, 90.0, 10.0);
    EXPECT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_TRUE(run.log.lines.empty());
    EXPECT_TRUE(run.Chemical("Methane").GetReceptorOutput(0)->valid);
}

TEST(EmissionRateAlgorithm, PathUpwindOfTheSourceCapturesNothing)
{
    // With both ends at negative x the path has no plume width. That must end in zero capture and
    // one message while the run still succeeds, and the receptor, which lies on the other side,
    // keeps its value.
    CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f}});
    // Both ends of the path at bearing 270: x = -d for a wind direction of 90.
    run.algorithm.GetParameters().plume = CPlumeCaptureData(15000.0f, 14000.0f, 0, 0, 265.0f, 275.0f, 1);
    SetWeather(run.source, 6.0, 90.0, 10.0);
    EXPECT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_EQ(run.algorithm.GetOutput().GetCapturePercentage(), 0.0f);
    EXPECT_EQ(run.log.lines, std::vector<std::string>{"The Plume Capture Horizontal dispersion coefficient is zero."});
    EXPECT_TRUE(run.Chemical("Methane").GetReceptorOutput(0)->valid);
}

TEST(EmissionRateAlgorithm, CaptureBelongsToItsFrame)
{
    CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f}});
    SetWeather(run.source, 6.0, 90.0, 10.0);
    ASSERT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_GT(run.algorithm.GetOutput().GetCapturePercentage(), 1.0f);
    // Clears just the valid flag; the wind values remain in the header. The capture of the
    // previous run must be reset rather than carried into this frame.
    run.source.GetScanHeader().SetWeatherValid(0);
    ASSERT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_EQ(run.algorithm.GetOutput().GetCapturePercentage(), 0.0f);
    EXPECT_FALSE(run.Chemical("Methane").GetReceptorOutput(0)->valid);

    // Weather entered by hand is not the frame's: no plume either.
    SetWeather(run.source, 6.0, 90.0, 10.0);
    // The frame's own weather has just been made valid again, so the manual switch is the sole
    // reason for the zero capture.
    run.source.GetSourceParameters().Acquisition().Weather().SetUseManualWeather(1);
    ASSERT_EQ(run.Run(kFrame), kRunSuccess);
    EXPECT_EQ(run.algorithm.GetOutput().GetCapturePercentage(), 0.0f);
}

TEST(EmissionRateAlgorithm, CloneCopiesSetupAndOutput)
{
    CEmissionRun run({{"On the axis", 1000.0f, 0, 90.0f}});
    ASSERT_EQ(run.Run(kFrame), kRunSuccess);
    // The clone takes over selection, parameters and the last output, but asks for validation
    // again before use.
    const auto clone = run.algorithm.Clone();
    const auto& copy = dynamic_cast<const CEmissionRateAlgorithm&>(*clone);
    EXPECT_TRUE(copy.IsSelected());
    EXPECT_TRUE(copy.MustRevalidate());
    EXPECT_EQ(copy.GetName(), "Emission Rate");
    EXPECT_EQ(copy.GetParameters().receptors.GetCount(), 1);
    EXPECT_DOUBLE_EQ(copy.GetOutput().GetChemicalOutput("Ammonia")->GetEmissionRate(), 0.75);
}
