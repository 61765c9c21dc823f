// Emission rates through the processing chains: interferograms of synthesised scenes (the demo
// gases, water lines, detector noise) with weather in their scan headers are transformed,
// aligned, ratioed against a background, quantified by the demo CLS setup and handed to the
// emission rate and NEA noise slots, as a document's run does it.

#include "analysis/emission/emission_rate_algorithm.h"
#include "tests/support/no_progress.h"
#include "analysis/emission/emission_rate_results.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/float_array.h"
#include "data/demo-library/demo_library.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/support/shown_frame_road.h"
#include "simulators/scene/demo_gases.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kEmissionClassZero = 15798.0 / 32768.0;
constexpr int kEmissionPoints = 28671;

// The scene's interferogram with white noise of the given share of its peak.
void FillFrame(CInterferogram& frame, const std::vector<std::pair<const char*, double>>& gases, double noise,
               std::mt19937& random)
{
    // The same water amount goes into each scene, the background's included, so its lines stand in
    // both spectra of the ratio and not just in the sample's.
    CSceneSettings s;
    s.pointCount = kEmissionPoints;
    s.waterAmount = 4.0;
    for (const auto& [name, amount] : gases)
        for (const CSceneGas& g : DemoSceneGases(*FindDemoGas(name), amount)) s.gases.push_back(g);
    const CSceneSynthesiser scene(s);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kEmissionClassZero, kEmissionPoints, 0.0, 1);
    const auto samples = scene.Interferogram(256, 1.5);
    // The noise is a share of the peak 1.5 passed to Interferogram: 2e-5 gives a standard
    // deviation of 3e-5. The generator comes in by reference, so successive frames get different
    // noise from one seed.
    std::normal_distribution<double> n(0.0, noise * 1.5);
    float* out = frame.GetCollectionBuffer().GetData();
    for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i] + n(random));
    frame.SetComputed(1);
}

} // namespace

// Sets up the algorithms, validates them, prepares a gas-free background and then sends three
// frames down the road into one record. The stored methane rate is compared twice: exactly with
// the ratio of the concentrations CLS found, and loosely with the ratio of the amounts put into
// the scene.
TEST(EmissionRateThroughTheChains, RatesOfInterferogramFramesFollowTheTracerRatio)
{
    CTestSandbox box;
    CCapturedStatusLog log;
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(box.Dir(), error)) << error;
    auto input = std::make_unique<CClsInput>();
    ASSERT_TRUE(MakeDemoClsInput(box.Dir() + "/", *input));

    CSignalProcessingInformation set;
    set.GetClsAlgorithm()->SetSetup(std::move(input));
    set.GetClsAlgorithm()->SetSelected(true);
    set.GetAlgorithm(kNeaNoiseIndex)->SetSelected(true);
    auto& er = dynamic_cast<CEmissionRateAlgorithm&>(*set.GetAlgorithm(kEmissionRateIndex));
    er.GetParameters().chemicals.SetTracerName("Sulfur hexafluoride");
    // As a float this is 0.800000011920929, the factor the exact comparison below has to use; a
    // plain 0.8 would fail it.
    er.GetParameters().chemicals.SetReleaseRate(0.8f);
    er.GetParameters().chemicals.SetChemicalName(0, "Methane");
    er.GetParameters().receptors.SetReceptor(0, {"Fence", 600.0f, 0, 200.0f});
    er.GetParameters().plume = CPlumeCaptureData(350.0f, 300.0f, 0, 0, 190.0f, 240.0f, 0);
    er.SetSelected(true);

    std::mt19937 random(31);
    CInterferogram frame, backgroundFrame;
    FillFrame(backgroundFrame, {}, 2e-5, random);
    FillFrame(frame, {{"Sulfur hexafluoride", 40.0}, {"Methane", 400.0}}, 2e-5, random);

    CAlgorithmsExecution execution;
    execution.SetupFromSpectrum(0, "", &frame, set);
    // From here on the test works with the algorithms the execution hands out, not with those in
    // `set`.
    CSignalProcessingInformation& run = execution.GetSignalProcessingInformation();
    // CLS is validated against an absorbance, which does not exist before the first frame is
    // processed. A flat spectrum of 0.1 on an axis with the same first argument serves for that.
    // CLS goes first, as the emission rate's validation depends on it.
    const CAbsorbance probe = AbsorbanceOf(SourceAxis(kEmissionClassZero, 32768, 0.0), std::vector<double>(32768, 0.1));
    ASSERT_TRUE(run.GetClsAlgorithm()->Validate(const_cast<CAbsorbance*>(&probe), nullptr, NoProgress()))
        << (box.recorder.BoxTexts().empty() ? "" : box.recorder.BoxTexts()[0]);
    ASSERT_TRUE(run.GetAlgorithm(kNeaNoiseIndex)->Validate(&frame, nullptr, NoProgress()));
    ASSERT_TRUE(run.GetAlgorithm(kEmissionRateIndex)->Validate(&frame, nullptr, NoProgress()));

    std::unique_ptr<CSingleBeam> signal, background;
    std::unique_ptr<CAbsorbance> absorbance;
    std::unique_ptr<CTransmittance> transmittance;
    ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, signal, background, absorbance, transmittance));
    ShowUserReport(execution.GetReport());

    // The three sets of parameters must be in the header before the record is made from it, since
    // they decide which parts the record holds.
    CResultHdr header;
    const CClsInput& clsSetup = *run.GetClsAlgorithm()->GetSetup();
    ASSERT_TRUE(SetClsParameters(header, &clsSetup));
    auto& runEr = dynamic_cast<CEmissionRateAlgorithm&>(*run.GetAlgorithm(kEmissionRateIndex));
    auto& runNea = dynamic_cast<CNeaNoiseAlgorithm&>(*run.GetAlgorithm(kNeaNoiseIndex));
    SetNeaNoiseParameters(header, runNea.GetParameters());
    SetEmissionRateParameters(header, runEr.GetParameters());
    CResults record(&header, clsSetup.GetQuantifiedCount(), clsSetup.GetChemicalCount(), clsSetup.GetRegionCount());

    // Tracer and methane amounts. With the release rate of 0.8 the expected methane rates are 120
    // / 12 * 0.8 = 8, then 18 and 4, so neither amount alone predicts the rate.
    const std::pair<double, double> amounts[] = {{12.0, 120.0}, {8.0, 180.0}, {18.0, 90.0}};
    for (const auto& [tracer, methane] : amounts) {
        FillFrame(frame, {{"Sulfur hexafluoride", tracer}, {"Methane", methane}}, 2e-5, random);
        CScanHdr& scan = frame.GetScanHeader();
        scan.SetScansCoAdded(32);
        scan.SetWeatherValid(1);
        // Raw wind values are fixed point: 7 becomes 3584 in steps of 1/512, and 200 and 9 become
        // 25600 and 1152 in steps of 1/128. The direction equals the last value given for the
        // receptor "Fence", which puts it on the plume's axis. A deviation of 9 falls into
        // stability class 3.
        scan.SetWindSpeedRaw(7 * 512);
        scan.SetWindDirectionRaw(200 * 128);
        scan.SetWindDirectionStdDevRaw(9 * 128);

        // Without this, a frame that stored nothing could pass on the results of the one before.
        record.ClearResults(0);
        const SFrameRoadOutcome road = RunFrameRoad(
            execution, {&frame, background.get(), signal.get(), absorbance.get(), transmittance.get()}, &record,
            ShownFrameRoad());
        EXPECT_TRUE(road.analysed);
        EXPECT_TRUE(road.processed) << (log.lines.empty() ? "" : log.lines.back());

        const int t = record.FindArbitratedChemical("Sulfur hexafluoride");
        const int m = record.FindArbitratedChemical("Methane");
        ASSERT_GE(t, 0);
        ASSERT_GE(m, 0);
        const CArbitratedResult& ct = record.GetArbitratedResults()[static_cast<size_t>(t)];
        const CArbitratedResult& ci = record.GetArbitratedResults()[static_cast<size_t>(m)];
        const CEmissionRateResults* stored = GetEmissionRateResults(record);
        ASSERT_NE(stored, nullptr);
        ASSERT_TRUE(stored->GetOutput().IsValid());
        const double rate = stored->GetOutput().GetChemicalOutput("Methane")->GetEmissionRate();
        const double truth = methane / tracer * 0.8;
        // Relative uncertainties of a quotient add as the root of the sum of squares: 3 % and 4 %
        // would give 5 %. Multiplied by the true rate, this is the tolerance below.
        const double relative = std::hypot(ci.uncertainty / ci.concentration, ct.uncertainty / ct.concentration);
        // The rate is the tracer ratio of what CLS found, and the true amounts' ratio within the
        // uncertainties CLS gives for them.
        EXPECT_DOUBLE_EQ(rate, ci.concentration / ct.concentration * 0.800000011920929);
        EXPECT_NEAR(rate, truth, relative * truth);
        EXPECT_TRUE(stored->GetOutput().GetChemicalOutput("Methane")->GetReceptorOutput(0)->valid);
    }
    const CNeaNoiseResults* nea = GetNeaNoiseResults(record);
    ASSERT_NE(nea, nullptr);
    // One count per frame sent down the road; neither validation, the background nor ClearResults
    // changes it.
    EXPECT_EQ(nea->GetCurrentFrame(), 3);
}
