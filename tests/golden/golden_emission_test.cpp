// The emission rates by the tracer ratio and the plume model, in winds of every stability class,
// rural and urban, with receptors on, beside and behind the plume's axis: each chemical's rate,
// each receptor's dispersion coefficients and concentration, and the share of the plume the
// path captures, compared with their stored values.
//
// Tolerance: double-precision formulas with a Romberg integral good to 1e-6 relative behind the
// capture share (kept as a float): 1e-9 of each value for the rates and the receptors, 1e-6 for
// the capture share; a wrong class, coefficient or geometry moves them by whole percents.

#include "analysis/emission/emission_rate_algorithm.h"
#include "analysis/emission/emission_rate_results.h"
#include "tests/analysis/emission/emission_test_support.h"
#include "tests/golden/golden_values.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace golden_emission {

constexpr CGoldenTolerance kRate{1e-9, 1e-30};
constexpr CGoldenTolerance kCapture{1e-6, 1e-9};

// Weather as the scan header stores it: wind speed in mph x 512, directions in degrees x 128.
void SetWind(CSpectrum& frame, double mph, double direction, double sigmaTheta)
{
    CScanHdr& scan = frame.GetScanHeader();
    scan.SetWeatherValid(1);
    scan.SetWindSpeedRaw(static_cast<uint16_t>(mph * 512.0 + 0.5));
    scan.SetWindDirectionRaw(static_cast<uint16_t>(direction * 128.0 + 0.5));
    scan.SetWindDirectionStdDevRaw(static_cast<uint16_t>(sigmaTheta * 128.0 + 0.5));
}

TEST(GoldenEmission, RatesReceptorsAndCaptureInEveryClass)
{
    CTestSandbox box;
    CCapturedStatusLog log;
    RegisterEmissionRateResultsParts();
    CGoldenCase golden("emission");
    const std::vector<CReceptorData> receptors = {{"On the axis", 800.0f, 0, 90.0f},
                                                  {"Off the axis", 1.2f, 1, 70.0f},
                                                  {"Far", 2.0f, 3, 95.0f},
                                                  {"Behind", 500.0f, 2, 270.0f}};
    struct Wind {
        double mph, direction, sigmaTheta;
        int environment;
    };
    // Sigma theta from class A (above 22.5 degrees) to F (below 3.5), rural and urban.
    const Wind winds[] = {{3.0, 90.0, 25.0, 0}, {5.0, 85.0, 19.0, 0}, {7.5, 95.0, 13.0, 1},
                          {10.0, 90.0, 9.0, 0},  {4.4, 80.0, 5.0, 1},  {2.2, 100.0, 2.0, 0}};
    const std::vector<CArbitrated> frame = {
        {"Sulfur hexafluoride", 2.5}, {"Methane", 1.3}, {"Ammonia", 3.7}, {"Water", 9000}};
    for (size_t w = 0; w < std::size(winds); ++w) {
        const Wind& wind = winds[w];
        CEmissionRateAlgorithm algorithm;
        algorithm.GetParameters() = EmissionSetup(receptors);
        algorithm.GetParameters().plume =
            CPlumeCaptureData(450.0f, 320.0f, 0, 0, 80.0f, 105.0f, wind.environment);
        algorithm.SetSelected(true);
        CSpectrum source;
        source.GetSourceParameters().Acquisition().SetDataKind(2);
        SetWind(source, wind.mph, wind.direction, wind.sigmaTheta);
        CResultHdr header;
        std::unique_ptr<CResults> record = FrameResults(header, frame);
        ASSERT_EQ(algorithm.RunResultsProcessing(&source, nullptr, nullptr, nullptr, nullptr, nullptr, record.get(),
                                                 nullptr),
                  kRunSuccess)
            << w;
        const std::string key = "wind " + std::to_string(w);
        const CEmissionRateOutput& output = algorithm.GetOutput();
        golden.Whole(key + " valid", output.IsValid() ? 1 : 0);
        golden.Number(key + " capture", output.GetCapturePercentage(), kCapture);
        for (const auto& [name, chemical] : output.GetChemicalOutputs()) {
            golden.Number(key + " " + name + " rate", chemical.GetEmissionRate(), kRate);
            for (int j = 0; j < chemical.GetReceptorCount(); ++j) {
                const CEmissionRateReceptorOutput& r = *chemical.GetReceptorOutput(j);
                const std::string receptor = key + " " + name + " receptor " + std::to_string(j);
                golden.Whole(receptor + " valid", r.valid ? 1 : 0);
                golden.Number(receptor + " sigma y", r.sigmaY, kRate);
                golden.Number(receptor + " sigma z", r.sigmaZ, kRate);
                golden.Number(receptor + " concentration", r.concentration, kRate);
            }
        }
    }
    golden.Check();
}

} // namespace golden_emission
