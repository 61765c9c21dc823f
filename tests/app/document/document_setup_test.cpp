// Preparing processing: the background against the source (resolution class, overlap, the
// 0.005 cm-1 tolerance), a background path that another saved kind uses, the NEA noise test on
// its own, and the setup commands that need a part not yet there.

#include "tests/app/document/document_test_support.h"
#include "tests/support/cls_region_ranges.h"

#include "analysis/alarms/mol_track.h"
#include "analysis/nea/nea_noise_algorithm.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/execution/analysis_setup_dialog.h"
#include "view-document/document_dialogs.h"

#include <gtest/gtest.h>

namespace {

// Builds the parameters of a spectrum that runs from first to last in cm-1. The 100 points are the
// same for every range and are not worked out from the two ends, which is why the last wavenumber
// is set by its own call after the axis. The cases built on this differ only in resolution and in
// the two ends.
CProcessingSourceParameters Range(double resolution, double first, double last)
{
    CProcessingSourceParameters parameters;
    parameters.Axis().SetFrequencyAxis(resolution, 100, first, 3);
    parameters.Axis().SetLastWavenumber(last);
    return parameters;
}

TEST(ResolutionClasses, AreTheBaseTwoLogarithmRoundedHalfUp)
{
    struct Case {
        double resolution;
        int resolutionClass;
    };
    for (const Case& c : {Case{0.482, -1}, Case{0.5, -1}, Case{0.70, -1}, Case{0.71, 0}, Case{0.964, 0}, Case{1.0, 0},
                          Case{1.41, 0}, Case{1.4143, 1}, Case{1.928, 1}, Case{4.0, 2}, Case{32.0, 5}})
        EXPECT_EQ(ResolutionClass(c.resolution), c.resolutionClass) << c.resolution;
}

// The check answers in two ways, a returned bool and a message box, and both are compared: an
// accepted background shows no box, a refused one shows exactly one.
TEST(BackgroundRange, MustShareTheClassOverlapAndHoldTheSourceWithinATolerance)
{
    CTestSandbox sandbox;
    const CProcessingSourceParameters source = Range(0.964, 700.0, 3300.0);
    struct Case {
        const char* name;
        CProcessingSourceParameters background;
        bool accepted;
        std::string message;  // its start
    };
    // Each refused case breaks one rule, and its expected text tells the rules apart. The
    // tolerance is tried from both sides at both ends: 0.004 passes and 0.006 does not. In the
    // other-class case the ends are equal, so only the resolution can refuse it (0.964 is class 0,
    // 1.928 is class 1). In the no-overlap case the background begins exactly where the source
    // ends, so a shared end point does not count as overlap.
    const Case cases[] = {
        {"same", Range(0.964, 700.0, 3300.0), true, ""},
        {"wider", Range(0.964, 600.0, 3400.0), true, ""},
        {"starts 0.004 late", Range(0.964, 700.004, 3300.0), true, ""},
        {"ends 0.004 early", Range(0.964, 700.0, 3299.996), true, ""},
        {"starts 0.006 late", Range(0.964, 700.006, 3300.0), false, "The background spectrum frequency range (700.0060"},
        {"ends 0.006 early", Range(0.964, 700.0, 3299.994), false, "The background spectrum frequency range (700.0000"},
        {"other class", Range(1.928, 700.0, 3300.0), false, "The background spectrum resolution must be the same"},
        {"no overlap", Range(0.964, 3300.0, 4000.0), false, "The background spectrum frequency range (3300.00 - 4000.00 "
                                                            "cm-1) does not overlap"},
    };
    for (const Case& c : cases) {
        // The recorder keeps its boxes from case to case, so without this the count of one below
        // would include earlier refusals.
        sandbox.recorder.Clear();
        EXPECT_EQ(CDocumentSetup::CheckBackgroundFrequencyRange(source, c.background), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << c.name;
        } else {
            ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u) << c.name;
            // rfind with position 0 can match only at the start of the text, so a result of 0
            // means the message begins with the expected words. The rest of the message is left
            // open.
            EXPECT_EQ(sandbox.recorder.BoxTexts()[0].rfind(c.message, 0), 0u) << sandbox.recorder.BoxTexts()[0];
        }
    }
}

using ProcessingSetup = CDemoStationTest;

// The first setup succeeds with the station's real background. The execution is then given the
// results path as its background, and processing is initialized a second time on the same
// document.
TEST_F(ProcessingSetup, ABackgroundThatIsTheResultsFileIsRefused)
{
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("setup.rlt"), ""));
    Recorder().Clear();
    rig.doc->Reads().GetAlgorithmsExecution()->Setup(0, Path("setup.rlt"), Station().spi,
                                                     rig.doc->Reads().GetProcessingSource());
    EXPECT_FALSE(rig.doc->Setup().InitializeProcessing());
    EXPECT_EQ(Recorder().BoxTexts(),
              std::vector<std::string>{
                  "The background file path is the same as the file path specified for Results data."});
    // The successful first setup had raised this flag, so the refusal has to take it down again
    // and not merely leave it alone.
    EXPECT_FALSE(rig.doc->State().profile.analysisSetUp);
}

// Follows one successful setup through what it leaves behind: the flags and file names in the
// results header, the answers the document gives about regions, names and alarm levels, the alarm
// tracker, and the commands sent to the window host.
TEST_F(ProcessingSetup, TheDemoSetupBuildsAHeaderWithItsSubHeadersAndOpensTheConcentrationWindows)
{
    CDocumentRig rig;
    EXPECT_FALSE(rig.doc->Reads().GetClsRegionRanges().has_value()) << "no CLS setup yet";
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("demo.rlt"), ""));
    const CResultHdr& header = *rig.doc->Reads().GetResultHdr();
    for (EResultsSubHeader kind : {EResultsSubHeader::ChemicalDefinitions, EResultsSubHeader::Cls,
                                   EResultsSubHeader::ProcessingSource, EResultsSubHeader::DataToSave,
                                   EResultsSubHeader::WaterLineAlignment})
        EXPECT_TRUE(header.IsSubHeaderFlagged(kind)) << static_cast<int>(kind);
    // The noise test is not part of the demo setup, so its sub-header must be absent. The test
    // after this one covers the opposite case.
    EXPECT_FALSE(header.IsSubHeaderFlagged(EResultsSubHeader::NeaNoise));
    EXPECT_EQ(header.GetBackgroundFileName(), Station().background);
    EXPECT_EQ(header.GetSourceFileName(), Station().run);
    EXPECT_EQ(header.GetChemicalSetupFileName(), Station().spi);
    ASSERT_NE(rig.doc->Reads().GetChemicalDefinitions(), nullptr);
    ASSERT_NE(rig.doc->Reads().GetClsAlgorithmParameters(), nullptr);
    // The spectrum plots' zoom offers these regions, read as ranges in the setup's order.
    const CClsAlgorithmParameters& cls = *rig.doc->Reads().GetClsAlgorithmParameters();
    ExpectTheSetupsRegions(rig.doc->Reads().GetClsRegionRanges(), cls);
    // The chemical lists read the setup's names and each definition's alarm levels as answers.
    EXPECT_EQ(rig.doc->Reads().GetClsChemicalNames(), cls.GetNames());
    const CChemicalDefinitions& definitions = *rig.doc->Reads().GetChemicalDefinitions();
    ASSERT_GT(definitions.GetCount(), 0);
    for (const std::string& name : definitions.GetNames()) {
        const CChemicalDefinition& definition = *definitions.Lookup(name);
        const auto levels = rig.doc->Reads().GetChemicalAlarmLevels(name);
        EXPECT_EQ(levels.warning, definition.warningLevel) << name;
        EXPECT_EQ(levels.trigger, definition.triggerLevel) << name;
    }
    // A name without a definition gets zero for both levels instead of an error, so callers need
    // not look the name up first.
    const auto none = rig.doc->Reads().GetChemicalAlarmLevels("not a defined chemical");
    EXPECT_EQ(none.warning, 0.0);
    EXPECT_EQ(none.trigger, 0.0);
    ASSERT_NE(rig.doc->Reads().GetAlarmTracker(), nullptr);
    // The tracker holds one track for each defined chemical, so the two counts have to move
    // together.
    EXPECT_EQ(rig.doc->Reads().GetAlarmTracker()->GetTrackCount(),
              rig.doc->Reads().GetChemicalDefinitions()->GetCount());
    // Comparing whole vectors fixes the order as well as the content: the arrange command comes
    // last, after the two before it.
    EXPECT_EQ(rig.windows.sentCommands, (std::vector<unsigned>{32788, 32790, ID_WINDOW_ARRANGE_ALL}));
    EXPECT_EQ(rig.windows.closedWindows.size(), 9u);
}

// The ordinary setup runs first because it gives the document a processing source that is already
// open. The algorithm set is then replaced by one in which the noise test alone is selected, and
// processing is initialized again.
TEST_F(ProcessingSetup, TheNeaNoiseTestAloneGetsTheSmallestResultsAndItsOwnWindows)
{
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("nea.rlt"), ""));
    CSpectrum* source = rig.doc->Reads().GetProcessingSource();
    CSignalProcessingInformation set;
    CAlgorithm* nea = set.GetAlgorithm(kNeaNoiseIndex);
    // The noise test is set up from the source spectrum before it is selected, and the finished
    // set is then handed to the execution with an empty background path.
    nea->Setup(source, false);
    nea->SetSelected(true);
    rig.doc->Reads().GetAlgorithmsExecution()->SetupFromSpectrum(0, "", source, set);
    // The first setup has already sent its own commands to the same window host. They are dropped
    // here so that the last check sees only what the second one sends.
    rig.windows.sentCommands.clear();
    ASSERT_TRUE(rig.doc->Setup().InitializeProcessing()) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts()[0]);
    ASSERT_NE(rig.doc->Reads().GetResults(), nullptr);
    // With no CLS analysis to size the record, each of its three dimensions comes down to one.
    EXPECT_EQ(rig.doc->Reads().GetResults()->GetArbitratedCount(), 1);
    EXPECT_EQ(rig.doc->Reads().GetResults()->GetClsRegionChemicalCount(), 1);
    EXPECT_EQ(rig.doc->Reads().GetResults()->GetClsRegionCount(), 1);
    EXPECT_TRUE(rig.doc->Reads().GetResultHdr()->IsSubHeaderFlagged(EResultsSubHeader::NeaNoise));
    // The first setup had flagged the CLS sub-header in this document, so the second must not
    // carry that flag over into its header.
    EXPECT_FALSE(rig.doc->Reads().GetResultHdr()->IsSubHeaderFlagged(EResultsSubHeader::Cls));
    EXPECT_TRUE(rig.doc->State().profile.analysisSetUp);
    EXPECT_EQ(rig.windows.sentCommands, (std::vector<unsigned>{32866, 32960, ID_WINDOW_ARRANGE_ALL}));
}

// The document is neither marked as coming from a file nor given an FTIR setup. Each of the four
// commands then shows one box and returns, and the boxes are compared in the order of the calls.
TEST(SetupCommands, WithoutTheirPrerequisitesTheySaySoAndDoNothing)
{
    CTestSandbox sandbox;
    CDocumentRig rig;
    rig.doc->OnNewDocument();
    rig.doc->SetDocumentType(2);
    rig.doc->Opening().OpenNewFile("");
    rig.doc->Setup().OnSetupFtir();
    rig.doc->Setup().OnSetupAnalysis();
    rig.doc->Setup().OnSetupAveraging();
    rig.doc->Setup().OnSetupProcessingSourceParameters();
    EXPECT_EQ(sandbox.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "The FTIR server is not available",
                  "The FTIR setup must be completed before the Analysis setup can be entered.",
                  "The FTIR setup must be completed before the Concentration Averaging setup can be entered.",
                  "The FTIR setup must be complete before editing processing source parameters."}));
    // This comes after the boxes are compared, so only the false result is checked here, not
    // whether a message goes with it.
    EXPECT_FALSE(rig.doc->Setup().InitializeProcessing());
}

// Setup > Analysis runs the analysis setup of the dialogs the document's window host gives it;
// a host without them (no window) has none to run.
TEST(SetupCommands, AnalysisSetupRunsTheDialogTheWindowHostGives)
{
    // Counts its calls, leaves its arguments untouched and returns false, so the test sees whether
    // the dialog was reached and nothing of what an accepted setup would do.
    struct CAnalysis : IAnalysisSetupDialog {
        int runs = 0;
        bool Run(CSignalProcessingInformation&, CSpectrum*, std::string&, std::string&) override
        {
            ++runs;
            return false;
        }
    };
    struct CDialogs : IDocumentDialogs {
        CAnalysis analysis;
        IAnalysisSetupDialog* AnalysisSetupDialog() override { return &analysis; }
    };
    // Both passes give the same commands and differ only in whether the host has dialogs. Without
    // them the command has to return quietly and the count stays at 0.
    for (bool withDialogs : {true, false}) {
        CTestSandbox sandbox;
        CDocumentRig rig;
        CDialogs dialogs;
        if (withDialogs) rig.windows.dialogs = &dialogs;
        rig.doc->OnNewDocument();
        rig.doc->SetDocumentType(2);
        // This call is what differs from the test above, where the same command stops at the
        // missing FTIR setup. For a document that works from a file the command gets as far as the
        // dialog.
        rig.doc->SetFromFile(true);
        rig.doc->Opening().OpenNewFile("");
        rig.doc->Setup().OnSetupAnalysis();
        EXPECT_EQ(dialogs.analysis.runs, withDialogs ? 1 : 0);
    }
}

TEST(SetupCommands, SiteDevicesAttachInOrderUntilOneFails)
{
    struct CDevices : ISiteDevices {
        std::vector<std::string>* calls;
        bool positionerFails = false;
        bool AttachWeatherStation() override { calls->push_back("weather"); return true; }
        // The call is noted before the result is returned, so a positioner that fails still
        // appears in the list.
        bool AttachPositioner() override { calls->push_back("positioner"); return !positionerFails; }
        bool AttachLiquidNitrogenController() override { calls->push_back("ln2"); return true; }
    };
    struct Case {
        bool manualWeather, positioner, ln2, positionerFails;
        std::vector<std::string> calls;
    };
    // In the first case manual weather skips the weather station and no positioner is asked for,
    // leaving only ln2. The second wants all three and shows their order. In the third the
    // positioner fails, so ln2 is not called although its flag is set.
    for (const Case& c : {Case{true, false, true, false, {"ln2"}}, Case{false, true, true, false, {"weather", "positioner", "ln2"}},
                          Case{true, true, true, true, {"positioner"}}}) {
        std::vector<std::string> calls;
        CDevices devices;
        devices.calls = &calls;
        devices.positionerFails = c.positionerFails;
        CTestSandbox sandbox;
        CDocumentRig rig;
        rig.parts->siteDevices = &devices;
        SetUpLiveCollection(*rig.doc, 60);
        CProcessingSourceParameters& site = rig.doc->Reads().GetSignalInterferogram()->GetSourceParameters();
        // SetUpLiveCollection switches manual weather on, so the flags of the case have to be
        // written after it. Set earlier, the second case would lose its weather station.
        site.Acquisition().Weather().SetUseManualWeather(c.manualWeather ? 1 : 0);
        site.Acquisition().Instrument().SetUsePositioner(c.positioner ? 1 : 0);
        site.Acquisition().Instrument().SetUseLiquidNitrogenController(c.ln2 ? 1 : 0);
        rig.doc->Setup().AttachSiteDevices();
        EXPECT_EQ(calls, c.calls);
    }
}

} // namespace
