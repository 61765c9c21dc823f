// A live run of the demo station in which a methane plume drifts across the path, driven
// through the processing chains frame by frame: the background that adaptive background
// filtering keeps must not take up the plume, where a plain average of the frames would.

#include "data/demo-library/demo_library.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls/cls_results_records.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/frame_road.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/support/test_support.h"

#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/frame_parameter_records.h"
#include "tests/support/shown_frame_road.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class AbfPlume : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
        auto setup = std::make_unique<CClsInput>();
        ASSERT_TRUE(MakeDemoClsInput(sandbox.Dir() + "/", *setup));
        for (int i = 0; i < setup->GetChemicalCount(); ++i)
            if (setup->GetChemical(i)->GetName() == "Methane") methane = i;
        ASSERT_GE(methane, 0);

        CSignalProcessingInformation set;
        set.GetClsAlgorithm()->SetSetup(std::move(setup));
        set.GetClsAlgorithm()->SetSelected(true);
        auto* abf = dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm*>(set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex));
        ASSERT_NE(abf, nullptr);
        abf->GetParameters().chemicalsToSubtract = {"Carbon monoxide"};
        abf->GetParameters().upwindDirectionLowerLimit = 300.0f;
        abf->GetParameters().upwindDirectionUpperLimit = 60.0f;
        abf->SetSelected(true);

        axis = DemoLibraryAxis();
        water = DemoGasAbsorbance(DemoWater(), 2000.0, axis);
        plume = DemoGasAbsorbance(*FindDemoGas("Methane"), 1.0, axis);
        source = Spectrum([](double) { return 1.0; });
        execution.SetupFromSpectrum(1, "", source.get(), set);
        ASSERT_TRUE(sandbox.recorder.BoxTexts().empty());

        const CClsInput& used = *execution.GetSignalProcessingInformation().GetClsAlgorithm()->GetSetup();
        ASSERT_TRUE(SetClsParameters(header, &used));
        SetAdaptiveBackgroundFilteringParameters(header, abf->GetParameters());
        analytes = used.GetQuantifiedCount();
    }

    // The source curve of the instrument.
    static double Lamp(double x) { return 0.05 + std::exp(-std::pow((x - 1900.0) / 1400.0, 2)); }

    std::unique_ptr<CSingleBeam> Spectrum(const std::function<double(int)>& value) const
    {
        auto s = std::make_unique<CSingleBeam>();
        s->GetSourceParameters().Axis().SetFrequencyAxis(axis.resolution, axis.count, axis.first, 2);
        s->GetSourceParameters().Acquisition().SetDataKind(2);
        s->AllocateData(axis.count);
        for (int i = 0; i < axis.count; ++i) (*s->GetData())[i] = value(i);
        s->SetComputed(1);
        s->SetValid(1);
        return s;
    }
    // What the instrument sees through the ambient water and methane ppm*m of plume, with noise.
    std::unique_ptr<CSingleBeam> Frame(double methaneAmount)
    {
        std::normal_distribution<double> noise(0.0, 2e-4);
        return Spectrum([&](int i) {
            return Lamp(axis.Wavenumber(i)) * std::pow(10.0, -(water[i] + methaneAmount * plume[i])) *
                   (1.0 + noise(random));
        });
    }
    // Methane quantified in a background against the clean truth.
    CClsResult MethaneIn(const CSpectrum& background)
    {
        auto truth = Spectrum([&](int i) { return Lamp(axis.Wavenumber(i)) * std::pow(10.0, -water[i]); });
        CAbsorbance a(axis.count, background);
        a.ComputeFromSingleBeams(&background, truth.get(), true, CShownReport());
        CCLSAlgorithm cls(*execution.GetSignalProcessingInformation().GetClsAlgorithm());
        EXPECT_NE(cls.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr), kRunFatalError);
        return cls.GetOutput()->GetAverage(methane);
    }

    CTestSandbox sandbox;
    CCapturedStatusLog log;
    std::mt19937 random{7};
    CDemoLibraryAxis axis;
    std::vector<double> water, plume;
    std::unique_ptr<CSingleBeam> source;
    CAlgorithmsExecution execution;
    CResultHdr header;
    int methane = -1;
    int analytes = 0;
};

TEST_F(AbfPlume, ThePlumeDoesNotGetIntoTheBackground)
{
    std::unique_ptr<CSingleBeam> background = Frame(0.0);
    std::unique_ptr<CSingleBeam> signal;
    CAbsorbance absorbance(axis.count, *background);
    CTransmittance transmittance(axis.count, *background);
    auto* abf = dynamic_cast<CAdaptiveBackgroundFilteringAlgorithm*>(execution.GetAdaptiveBackgroundFilteringAlgorithm());
    ASSERT_NE(abf, nullptr);

    // Twelve clean frames with the wind from the upwind sector, twelve with the plume blown
    // onto the path, twelve clean ones again.
    std::vector<double> plain((size_t)axis.count, 0.0);
    for (int i = 0; i < axis.count; ++i) plain[i] = (*background->GetData())[i];
    int frames = 1, cleanUpdates = 0;
    for (int k = 0; k < 36; ++k) {
        const bool inPlume = k >= 12 && k < 24;
        signal = Frame(inPlume ? 2000.0 : 0.0);
        for (int i = 0; i < axis.count; ++i) plain[i] += (*signal->GetData())[i];
        ++frames;

        CResults record(&header, analytes, header.GetClsChemicalRoles()->GetChemicalCount(),
                        static_cast<int>(header.GetSubHeaderAs<CClsResultsFileHeader>(EResultsSubHeader::Cls)
                                             ->GetParameters()
                                             .GetRegionCount()));
        record.GetFrameDependentParameters() = CFrameDependentParametersResultsRecord(
            static_cast<uint16_t>(k + 1), 0, 0, 1, 0, 0, 1, 0.0f, 0, 15.0f, 60.0f, 4.0f, inPlume ? 180.0f : 330.0f, 5.0f,
            1010.0f, 0.0f, 0.0f);
        record.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);

        // The filter starts from the frame's final results from the CLS, filled between the chains.
        bool detected = false;
        const SFrameRoadOutcome road =
            RunFrameRoad(execution, {nullptr, background.get(), signal.get(), &absorbance, &transmittance}, &record,
                         ShownFrameRoad([&detected](CResults& r) { detected = r.AnyChemicalDetected(); }));
        ASSERT_TRUE(road.analysed) << "frame " << k;
        ASSERT_EQ(detected, inPlume) << "frame " << k;
        ASSERT_TRUE(road.modified) << "frame " << k;

        const CAdaptiveBackgroundFilteringOutput& out = abf->GetOutput();
        EXPECT_TRUE(out.processed);
        EXPECT_EQ(out.untaggedChemicalDetected, inPlume) << "frame " << k;
        if (inPlume) {
            EXPECT_FALSE(out.backgroundUpdated) << "frame " << k;
        }
        if (!inPlume && out.backgroundUpdated) ++cleanUpdates;
        EXPECT_FALSE(out.backgroundReplaced) << "frame " << k;
    }
    EXPECT_GE(cleanUpdates, 20);
    // The upwind background took the clean frames after the first of each upwind row.
    EXPECT_GT(abf->GetEngine().GetUpwindUpdateCount(), 15);

    const CClsResult kept = MethaneIn(*background);
    EXPECT_EQ(kept.m_belowDetectionLimit, 1) << kept.m_concentration;
    EXPECT_LT(std::fabs(kept.m_concentration), 50.0);

    // Averaging every frame would have put the plume into the background (less than a third of
    // it, as the strongest lines saturate).
    auto averaged = Spectrum([&](int i) { return plain[i] / frames; });
    const CClsResult polluted = MethaneIn(*averaged);
    EXPECT_EQ(polluted.m_belowDetectionLimit, 0);
    EXPECT_GT(polluted.m_concentration, 300.0);
}

} // namespace
