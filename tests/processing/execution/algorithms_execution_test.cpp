/*
 * Tests the object that runs a set of selected algorithms on a spectrum. A test fills the set with
 * real or fake algorithms, sets the execution up with a mode, paths and a source, and then runs a
 * chain or prepares the background. Messages collect in GetReport(), and ShowUserReport passes
 * them on to the recorder and status log where the tests look for them. The fakes note their runs
 * and stored results in one shared log, which shows the order of the work.
 */
#include "processing/execution/algorithms_execution.h"

#include "core/fft/forman_phase_correction.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/float_array.h"
#include "core/util/memory_pool.h"
#include "core/util/frequency_range.h"
#include "data/demo-library/demo_library.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/execution/analysis_setup_dialog.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "tests/processing/cls/cls_test_support.h"
#include "tests/processing/execution/execution_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AlgorithmsExecution : public ::testing::Test {
protected:
    CSignalProcessingInformation& Set() { return execution.GetSignalProcessingInformation(); }
    // The set takes ownership, and the returned pointer is only a view into it. Tests that need
    // the algorithm after SetupFromSpectrum fetch it again by index, since the setup works with
    // copies. A placed fake counts as selected without a further call; tests that want it idle
    // deselect it.
    CFakeAlgorithm* Put(int index, const std::string& name, float weight, int code)
    {
        auto fake = std::make_unique<CFakeAlgorithm>(name, weight, code, &fakes);
        CFakeAlgorithm* raw = fake.get();
        Set().SetAlgorithm(index, std::move(fake));
        return raw;
    }
    bool Contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The slots of a document with class-0 single beams, absorbance and transmittance.
    struct Slots {
        // All four start null. PrepareBackground takes them by reference and creates the objects,
        // and the concentration chain then gets plain pointers to them.
        std::unique_ptr<CSingleBeam> signal, background;
        std::unique_ptr<CAbsorbance> absorbance;
        std::unique_ptr<CTransmittance> transmittance;
    };

    // Gives a directory for setup files, and its recorder keeps the boxes and status texts that
    // were shown. Tests clear the recorder when messages of an earlier step must not count.
    CTestSandbox sandbox;
    CCapturedStatusLog log;
    CAlgorithmsExecution execution;
    // Shared by the fakes of a test through its address, so the entries in runs and stored stand
    // in the order of the calls across all of them.
    CFakeLog fakes;
    CResultHdr header;
};

// The alignment is selected from the start but does not count as an analysis, which is why
// IsAnyAnalysisSelected is still false here. Later tests rely on this: a default set stands for
// "nothing to analyse".
TEST_F(AlgorithmsExecution, ANewObjectSelectsOnlyTheAlignment)
{
    EXPECT_EQ(execution.GetMode(), 0);
    EXPECT_TRUE(execution.GetSpiPath().empty());
    EXPECT_EQ(execution.GetProcessingSource(), nullptr);
    EXPECT_EQ(execution.GetInterferogramWorkArray(), nullptr);
    EXPECT_TRUE(Set().GetAlgorithm(kWaterLineAlignmentIndex)->IsSelected());
    EXPECT_FALSE(execution.IsAnyAnalysisSelected());
}

TEST_F(AlgorithmsExecution, QueriesFollowTheSelectedAlgorithms)
{
    CInterferogram frame;
    CSingleBeam beam;
    struct Case {
        std::vector<int> selected;
        int mode;
        CSpectrum* source;
        // The expected answers of the four queries, in the order in which the loop checks them.
        bool concentration, any, absorbance, interferogramInUse;
    };
    // An interferogram is in use when an analysis needs it or when mode 1 lets it pass without
    // one; with a single beam as source it never is in these rows. The neural network is a
    // concentration algorithm that needs no absorbance, NEA noise needs absorbance but gives no
    // concentration, and emission rate and background filtering count as neither, so the last row
    // answers false throughout.
    const Case cases[] = {
        {{}, 0, &frame, false, false, false, false},
        {{}, 1, &frame, false, false, false, true},
        {{}, 1, &beam, false, false, false, false},
        {{kClsIndex}, 0, &frame, true, true, true, true},
        {{kNeuralNetworkIndex}, 0, &beam, true, true, false, false},
        {{kSpectralLibrarySearchIndex}, 0, &frame, true, true, true, true},
        {{kNeaNoiseIndex}, 0, &frame, false, true, true, true},
        {{kEmissionRateIndex, kAdaptiveBackgroundFilteringIndex}, 0, &frame, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new execution and a new set for each row, so no selection carries over from the row
        // before.
        CAlgorithmsExecution e;
        CSignalProcessingInformation set;
        for (int i : c.selected) set.SetAlgorithm(i, std::make_unique<CFakeAlgorithm>("Fake", 1.0f, 0, &fakes));
        e.SetupFromSpectrum(c.mode, "", c.source, set);
        ShowUserReport(e.GetReport());
        EXPECT_EQ(e.IsConcentrationAlgorithmSelected(), c.concentration) << c.selected.size();
        EXPECT_EQ(e.IsAnyAnalysisSelected(), c.any);
        EXPECT_EQ(e.IsAbsorbanceAlgorithmSelected(), c.absorbance);
        EXPECT_EQ(e.IsInterferogramSourceInUse(), c.interferogramInUse);
    }
}

// The 1000 steps between 1001 points span 500, so each step is 0.5 and the axes end at 1000 and
// 1200. The common range runs from the larger start to the smaller end, max(500, 700) to min(1000,
// 1200), and a null second source leaves the range of the first.
TEST_F(AlgorithmsExecution, FrequencyRangesOfOneOrTwoSources)
{
    CProcessingSourceParameters a, b;
    a.Axis().SetFrequencyAxis(1.0, 1001, 500.0, 2);   // 500 - 1000
    b.Axis().SetFrequencyAxis(1.0, 1001, 700.0, 2);   // 700 - 1200
    EXPECT_EQ(GetFrequencyRange(a), CFrequencyRange(500.0, 1000.0));
    EXPECT_EQ(GetCommonFrequencyRange(a, &b), CFrequencyRange(700.0, 1000.0));
    EXPECT_EQ(GetCommonFrequencyRange(a, nullptr), CFrequencyRange(500.0, 1000.0));
}

// "Read ... failed" only for a file that could not be read; a file read whole that selects
// nothing says so; no message where frames may pass without analysis.
TEST_F(AlgorithmsExecution, SetupReadsTheSetupFileAndSaysWhatIsWrongWithIt)
{
    // The demo library supplies demo.spi, a readable setup file that selects CLS. Without it the
    // first row would test nothing, hence the ASSERT.
    std::string error;
    ASSERT_TRUE(WriteDemoLibrary(sandbox.Dir(), error)) << error;
    CInterferogram frame;
    CSingleBeam beam;
    CSignalProcessingInformation nothing;
    // A default set written to disk gives a file that reads without error and still selects no
    // analysis, which separates the "selects no analysis" message from the "failed" one.
    ASSERT_TRUE(nothing.WriteToFile(sandbox.Path("nothing.spi"), CShownReport()));
    const std::string demo = sandbox.Path("demo.spi"), missing = sandbox.Path("missing.spi"),
                      selectsNothing = sandbox.Path("nothing.spi");
    struct Case {
        int mode;
        CSpectrum* source;
        std::string path;
        std::string box;  // the last box, empty for none
    };
    // The same file without an analysis is judged by mode and source: an interferogram in mode 1
    // may pass, so there is no box, while a single beam in mode 1 is refused just as an
    // interferogram in mode 0 is. An empty path names no file, so the general message appears
    // instead of one that quotes a path.
    const Case cases[] = {
        {0, &frame, demo, ""},
        {0, &frame, missing,
         "Read of the following signal processing input parameters file failed:  " + missing +
             "\n\nPlease select a different file."},
        {0, &frame, selectsNothing,
         "The following signal processing input parameters file selects no analysis algorithm:  " + selectsNothing +
             "\n\nPlease select a different file."},
        {1, &beam, selectsNothing,
         "The following signal processing input parameters file selects no analysis algorithm:  " + selectsNothing +
             "\n\nPlease select a different file."},
        {1, &frame, selectsNothing, ""},
        {0, &frame, "", "No algorithms have been selected for processing."},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because the last box is compared and a box left from the previous
        // row would stand in for a missing one.
        sandbox.recorder.Clear();
        CAlgorithmsExecution e;
        e.Setup(c.mode, "background.bgd", c.path, c.source);
        ShowUserReport(e.GetReport());
        // Path, background and source are kept even when the file could not be read or selects
        // nothing; the row with missing.spi expects its path back like the others.
        EXPECT_EQ(e.GetSpiPath(), c.path);
        EXPECT_EQ(e.GetBackgroundPath(), "background.bgd");
        EXPECT_EQ(e.GetProcessingSource(), c.source);
        const auto boxes = sandbox.recorder.BoxTexts();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back(), c.box) << c.path << " mode " << c.mode;
        if (c.path == demo) {
            EXPECT_TRUE(e.IsClsSelected());
        }
    }
}

// The execution must hold its own copy of the set, so that changes the caller makes afterwards do
// not reach it. No file is read on this way in, which leaves the path empty.
TEST_F(AlgorithmsExecution, SetupFromASpectrumCopiesTheSet)
{
    CSingleBeam beam;
    CSignalProcessingInformation set;
    set.GetAlgorithm(kClsIndex)->SetSelected(true);
    execution.SetupFromSpectrum(0, "b.bgd", &beam, set);
    ShowUserReport(execution.GetReport());
    // Changes only the caller's set. If the execution shared its algorithms, CLS would vanish from
    // it as well and the next check would fail.
    set.GetAlgorithm(kClsIndex)->SetSelected(false);
    EXPECT_TRUE(execution.IsClsSelected()) << "a copy";
    EXPECT_TRUE(execution.GetSpiPath().empty());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());

    // The caller's set now selects no analysis. The second setup has to replace the first one
    // whole, for a CLS left over from it would suppress the box.
    execution.SetupFromSpectrum(0, "b.bgd", &beam, set);
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"No algorithms have been selected for processing."});
}

// The edit works on values that are taken over only when Run returns true. Without a dialog there
// is nothing to confirm, and the call returns false.
TEST_F(AlgorithmsExecution, TheSetupDialogReplacesTheSetOnlyWhenConfirmed)
{
    class CDialog : public IAnalysisSetupDialog {
    public:
        explicit CDialog(bool ok) : m_ok(ok) {}
        bool Run(CSignalProcessingInformation& set, CSpectrum*, std::string& spi, std::string& background) override
        {
            // Set, path and background are all changed before the answer is given, whatever it is,
            // so the refused round proves that each of the three changes is dropped.
            set.GetAlgorithm(kClsIndex)->SetSelected(true);
            spi = "chosen.spi";
            background = "chosen.bgd";
            return m_ok;
        }
        bool m_ok;
    };
    CSingleBeam beam;
    EXPECT_FALSE(execution.EditSignalProcessingInformation(&beam, nullptr)) << "no dialog to run";
    ShowUserReport(execution.GetReport());
    // The refused round comes first, while the execution is still in its starting state; after a
    // confirmed one, CLS and both paths would already be there and prove nothing.
    for (bool ok : {false, true}) {
        CDialog dialog(ok);
        EXPECT_EQ(execution.EditSignalProcessingInformation(&beam, &dialog), ok);
        ShowUserReport(execution.GetReport());
        EXPECT_EQ(execution.IsClsSelected(), ok);
        EXPECT_EQ(execution.GetSpiPath(), ok ? "chosen.spi" : "");
        EXPECT_EQ(execution.GetBackgroundPath(), ok ? "chosen.bgd" : "");
    }
}

// Mode 0 needs an analysis, and the default set has only the alignment. The refusal has to come
// before any work: the single beam stays uncomputed and the record gets no alignment block.
TEST_F(AlgorithmsExecution, WithNothingToAnalyseTheChainRefusesAndTouchesNothing)
{
    CInterferogram frame;
    FillInterferogram(frame, WaterScene());
    CSingleBeam signal;
    execution.SetupFromSpectrum(0, "", &frame, CSignalProcessingInformation());
    ShowUserReport(execution.GetReport());
    // The setup has already complained about the empty selection. Clearing here makes sure that
    // the one box found below comes from the chain itself.
    sandbox.recorder.Clear();
    CResults record(&header, 0, 0, 0);
    EXPECT_FALSE(execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"No algorithms have been selected for processing."});
    EXPECT_FALSE(signal.IsComputed());
    EXPECT_FALSE(record.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
}

// Mode 1 lets an interferogram pass without analysis: its single beam is still made and
// aligned.
TEST_F(AlgorithmsExecution, WithoutAnalysisAnInterferogramIsStillTransformedAndAligned)
{
    CInterferogram frame;
    FillInterferogram(frame, WaterScene(2e-5));
    // The caller supplies the single beam, already sized to 32768 points for this frame; the chain
    // fills it, as IsComputed() shows afterwards.
    std::unique_ptr<CSingleBeam> signal = std::make_unique<CSingleBeam>(32768, frame);
    execution.SetupFromSpectrum(1, "", &frame, CSignalProcessingInformation());
    ShowUserReport(execution.GetReport());
    CResults record(&header, 0, 0, 0);
    ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, nullptr, signal.get(), nullptr, nullptr, &record,
                                                        nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_TRUE(signal->IsComputed());
    EXPECT_TRUE(log.Has("No errors detected in concentration determination algorithms"));
    // The flag is an ASSERT because the next line dereferences the block, which is there to read
    // only when the alignment has stored its results.
    ASSERT_TRUE(record.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
    EXPECT_TRUE(record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment)->output.aligned);
    EXPECT_TRUE(Contains(sandbox.recorder.StatusTexts(), "Aligning signal single beam"));
    EXPECT_EQ(execution.GetInterferogramWorkArray(), nullptr) << "no analysis: no work array";
}

// The source decides about the alignment before the selection does: a single beam is aligned even
// when the alignment is deselected, and a raw scan is not aligned even when it is selected.
TEST_F(AlgorithmsExecution, SingleBeamSourcesAreAlwaysAlignedAndRawScansNever)
{
    // Kept as a raw pointer for the calls below; the set becomes the owner on the next line, so
    // the test must not delete it.
    auto* alignment = new CCountingAlignment;
    Set().SetAlgorithm(kWaterLineAlignmentIndex, std::unique_ptr<CAlgorithm>(alignment));
    // Gives the chain an analysis to do. In mode 0 it would otherwise refuse the source before it
    // came to the question of the alignment.
    Put(kNeuralNetworkIndex, "Network", 1.0f, kRunSuccess);
    CResults record(&header, 0, 0, 0);

    // A single-beam source, alignment not selected.
    alignment->SetSelected(false);
    CSingleBeam beam(32768, CSingleBeam());
    beam.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 32768, 0.0, 2);
    beam.Fill(1.0);
    execution.SetupFromSpectrum(0, "", &beam, Set());
    ShowUserReport(execution.GetReport());
    // The setup may have put a copy into the set, so the counter is read from the object that is
    // there now and not through the earlier pointer.
    alignment = static_cast<CCountingAlignment*>(Set().GetAlgorithm(kWaterLineAlignmentIndex));
    execution.RunConcentrationDetermination(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr);
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(alignment->calls, 1);

    // An interferogram in raw-scan (alignment) mode, alignment selected.
    CInterferogram frame;
    FillInterferogram(frame, WaterScene());
    // Marks the frame as a raw scan. This is the property under test, since the alignment is
    // selected here and the source is an interferogram.
    frame.SetAlignmentMode(true);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 28671, 0.0, 1);
    CSingleBeam signal(32768, frame);
    Set().GetAlgorithm(kWaterLineAlignmentIndex)->SetSelected(true);
    execution.SetupFromSpectrum(0, "", &frame, Set());
    ShowUserReport(execution.GetReport());
    alignment = static_cast<CCountingAlignment*>(Set().GetAlgorithm(kWaterLineAlignmentIndex));
    // The count may come over from the earlier run with the copied algorithm, so the checks below
    // compare with this value and not with zero.
    const int before = alignment->calls;
    execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr);
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(alignment->calls, before);
    // The same frame and selection without the raw-scan mode gives exactly one more call, which
    // shows that the mode alone held the alignment back.
    frame.SetAlignmentMode(false);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 28671, 0.0, 1);
    execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr);
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(alignment->calls, before + 1);
}

// The algorithms share what is left after the single beam and the alignment (35 %) by their
// weights, the alignment's own weight included: CLS of two regions (8) beside NEA noise (1) and
// the alignment (1) gets 8 / 10 x 35 = 28 %.
TEST_F(AlgorithmsExecution, ProgressIsSharedByTheWeightsOfTheSelectedAlgorithms)
{
    CCLSAlgorithm cls;
    auto input = std::make_unique<CClsInput>();
    ASSERT_TRUE(MakeDemoClsInput("/nowhere/", *input));
    std::vector<CSpectralRegion> two{input->GetRegions()[0], input->GetRegions()[1]};
    // A CLS algorithm that has been given no input still has a weight, 256, so the sharing does
    // not depend on a setup being present.
    EXPECT_EQ(cls.GetConcentrationDeterminationWeight(), 256.0f) << "no setup";

    // The fakes carry fixed weights, so the shares can be worked out by hand: 8 + 1 and the
    // alignment's 1 make 10.
    Put(kClsIndex, "CLS", 8.0f, kRunSuccess);
    Put(kNeaNoiseIndex, "NEA Noise", 1.0f, kRunSuccess);
    CSingleBeam beam(32768, CSingleBeam());
    beam.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 32768, 0.0, 2);
    beam.Fill(1.0);
    // A copy, so background and signal agree in axis and point count, and absorbance and
    // transmittance are sized to the same 32768 points.
    CSingleBeam background(beam);
    CAbsorbance absorbance(32768, beam);
    CTransmittance transmittance(32768, beam);
    execution.SetupFromSpectrum(0, "", &beam, Set());
    ShowUserReport(execution.GetReport());
    CResults record(&header, 0, 0, 0);
    CProgressTrace progress;
    ASSERT_TRUE(execution.RunConcentrationDetermination(nullptr, &background, &beam, &absorbance, &transmittance,
                                                        &record, &progress));
    ShowUserReport(execution.GetReport());
    const auto& t = progress.trace;
    // Guards the two indexed reads that follow.
    ASSERT_GE(t.size(), 4u);
    // The bar starts at 10, and a phase of 50 for the single beam takes it to 60. The alignment
    // ends at 65, which leaves 100 - 65 = 35 for the algorithms.
    EXPECT_EQ(t[0], "10/100");
    EXPECT_EQ(t[1], "(50");
    std::vector<std::string> phases;
    const auto after = std::find(t.begin(), t.end(), "65/100");
    ASSERT_NE(after, t.end());
    // Stepping back one entry is allowed because the trace begins with 10/100, so the entry found
    // cannot be the first.
    EXPECT_EQ(*(after - 1), "60/100");
    // Entries that open with a bracket give the size of a phase, the others a position of the bar.
    // Only the sizes after 65 belong to the weighted part.
    for (auto it = after; it != t.end(); ++it)
        if ((*it)[0] == '(') phases.push_back(*it);
    // The alignment comes first with 1 / 10 x 35 = 3.5, then CLS with 28, then NEA noise with 3.5;
    // together they make the 35 that was left. CLS runs before NEA noise, which settles whose 3.5
    // comes last.
    EXPECT_EQ(phases, (std::vector<std::string>{"(3.5", "(28", "(3.5"}));
    EXPECT_EQ(t.back(), "100/100");
    // The alignment does not appear, as it is a real algorithm and not one of the fakes that write
    // to this log.
    EXPECT_EQ(fakes.runs, (std::vector<std::string>{"CLS", "NEA Noise"}));
}

// One fake for each run code. Success and data error store their results, a fatal error and "not
// run" do not, and all four get their turn whatever the ones before them returned.
TEST_F(AlgorithmsExecution, ResultsOfSuccessAndDataErrorsAreStoredAndErrorsNeverStopTheChain)
{
    Put(kClsIndex, "Quantifier", 1.0f, kRunDataError);
    Put(kNeuralNetworkIndex, "Network", 1.0f, kRunFatalError);
    Put(kSpectralLibrarySearchIndex, "Search", 1.0f, kRunNotRun);
    Put(kNeaNoiseIndex, "Noise", 1.0f, kRunSuccess);
    CSingleBeam beam(64, CSingleBeam());
    beam.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 64, 2000.0, 2);
    beam.Fill(1.0);
    CSingleBeam background(beam);
    CAbsorbance absorbance(64, beam);
    CTransmittance transmittance(64, beam);
    execution.SetupFromSpectrum(0, "", &beam, Set());
    ShowUserReport(execution.GetReport());
    CResults record(&header, 0, 0, 0);
    // False although the last algorithm succeeded: an error anywhere in the chain decides the
    // result, not the outcome of the final step.
    EXPECT_FALSE(execution.RunConcentrationDetermination(nullptr, &background, &beam, &absorbance, &transmittance,
                                                         &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(fakes.runs, (std::vector<std::string>{"Quantifier", "Network", "Search", "Noise"}));
    EXPECT_EQ(fakes.stored, (std::vector<std::string>{"Quantifier", "Noise"}));
    EXPECT_TRUE(log.Has("Quantifier data error detected."));
    EXPECT_TRUE(log.Has("Network fatal error detected."));
    // The closing line on success must stay away as soon as one algorithm has reported an error.
    EXPECT_FALSE(log.Has("No errors detected"));
    // The announcement is made before the algorithm runs, so one that then answers "not run" is
    // announced too.
    EXPECT_TRUE(Contains(sandbox.recorder.StatusTexts(), "Running Search"));
}

// A chain shows nothing itself: its progress lines, what the alignment and each algorithm
// reported and its lines on their run codes go to GetReport() in the order they arose, each
// once, for the caller to show after the chain.
TEST_F(AlgorithmsExecution, EachChainReportsItsLinesInOrderAndShowsNothing)
{
    enum EChain { kConcentration, kModifying, kProcessing };
    struct Case {
        EChain chain;
        int index;  // of the one algorithm beside the alignment
        int code;
        // The whole expected sequence, not a selection, so an extra or repeated line fails the
        // test as well as a missing one.
        std::vector<std::string> texts;
    };
    // Only the concentration chain aligns and announces its algorithms; the other two begin with
    // what the algorithm says. An engine that refuses is reported but is no error for the chain:
    // the second row still ends with "No errors detected". With an error code, the line on the
    // code takes the place of that closing line.
    const Case cases[] = {
        {kConcentration, kNeuralNetworkIndex, kRunDataError,
         {"Aligning signal single beam", "engine refused", "Running Algo", "Algo said", "Algo data error detected."}},
        {kConcentration, kNeuralNetworkIndex, kRunSuccess,
         {"Aligning signal single beam", "engine refused", "Running Algo", "Algo said",
          "No errors detected in concentration determination algorithms"}},
        {kModifying, kAdaptiveBackgroundFilteringIndex, kRunFatalError, {"Algo said", "Algo fatal error detected."}},
        {kModifying, kAdaptiveBackgroundFilteringIndex, kRunSuccess,
         {"Algo said", "No errors detected in results modifying algorithms"}},
        {kProcessing, kEmissionRateIndex, kRunSuccess,
         {"Algo said", "No errors detected in results processing algorithms"}},
    };
    for (const Case& c : cases) {
        CSignalProcessingInformation set;
        // An engine that declines to align and says so, which puts a message from the alignment
        // itself between the chain's own lines.
        set.SetAlgorithm(kWaterLineAlignmentIndex, std::make_unique<CWaterLineAlignmentAlgorithm>(
                                                        std::make_shared<CRefusingAlignmentEngine>()));
        auto algorithm = std::make_unique<CFakeAlgorithm>("Algo", 1.0f, c.code, &fakes);
        // Goes into the algorithm's own report, from which the chain has to pass it on.
        algorithm->said = "Algo said";
        set.SetAlgorithm(c.index, std::move(algorithm));
        CSingleBeam beam(32768, CSingleBeam());
        beam.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 32768, 0.0, 2);
        beam.Fill(1.0);
        CAlgorithmsExecution run;
        run.SetupFromSpectrum(0, "", &beam, set);
        // Cleared after the setup, so that anything found before ShowUserReport below was shown by
        // the chain itself.
        sandbox.recorder.Clear();
        CResults record(&header, 0, 0, 0);
        if (c.chain == kConcentration)
            run.RunConcentrationDetermination(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr);
        else if (c.chain == kModifying)
            run.RunResultsModifying(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr);
        else
            run.RunResultsProcessing(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr);
        // Checked before the report is shown; one line later in the test the recorder would hold
        // the texts in any case.
        EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << c.texts.back();
        std::vector<std::string> texts;
        for (const CUserMessage& m : run.GetReport().Messages()) texts.push_back(m.text);
        EXPECT_EQ(texts, c.texts);
        // The chain has to take the messages out of each algorithm's report when it passes them
        // on, or the next chain would report them again. Slots of the set may be empty, hence the
        // test for null.
        for (int i = 0; i < run.GetSignalProcessingInformation().GetAlgorithmCount(); ++i)
            if (const CAlgorithm* a = run.GetSignalProcessingInformation().GetAlgorithm(i)) {
                EXPECT_TRUE(a->Report().IsEmpty()) << "passed on once: " << a->GetName();
            }
        // Showing the report afterwards yields the same texts in the same order, so nothing is
        // lost by showing them late.
        ShowUserReport(run.GetReport());
        EXPECT_EQ(sandbox.recorder.StatusTexts(), c.texts);
    }
}

// With a step handler, what the chain has said reaches it before each algorithm runs and
// before its results are stored, so that it is shown in order with what the algorithm still
// shows itself.
TEST_F(AlgorithmsExecution, AStepHandlerKeepsTheChainsLinesInOrderWithWhatAlgorithmsShow)
{
    // The handler shows each portion at once, so the chain's lines and those an algorithm shows by
    // itself meet in one recorder, in the order in which they really came.
    CAlgorithmsExecution run([](const CUserReport& report) { ShowUserReport(report); });
    CSignalProcessingInformation set;
    set.SetAlgorithm(kWaterLineAlignmentIndex,
                     std::make_unique<CWaterLineAlignmentAlgorithm>(std::make_shared<CRefusingAlignmentEngine>()));
    auto algorithm = std::make_unique<CFakeAlgorithm>("Algo", 1.0f, kRunDataError, &fakes);
    algorithm->said = "Algo said";
    // Shown directly while the algorithm runs, in contrast to the text in said, which waits in its
    // report until the chain collects it.
    algorithm->shows = "Algo shows";
    set.SetAlgorithm(kNeuralNetworkIndex, std::move(algorithm));
    CSingleBeam beam(32768, CSingleBeam());
    beam.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 32768, 0.0, 2);
    beam.Fill(1.0);
    run.SetupFromSpectrum(0, "", &beam, set);
    sandbox.recorder.Clear();
    CResults record(&header, 0, 0, 0);
    EXPECT_FALSE(run.RunConcentrationDetermination(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr));
    // What went to the handler must not remain in the report as well, or a caller who shows the
    // report after the chain would show it twice.
    EXPECT_TRUE(run.GetReport().IsEmpty()) << "all of it was handed over";
    // "Running Algo" stands before "Algo shows" because the chain hands over its lines before the
    // run. "Algo said" comes after it, since the algorithm's report is passed on only when the run
    // is over.
    EXPECT_EQ(sandbox.recorder.StatusTexts(),
              (std::vector<std::string>{"Aligning signal single beam", "engine refused", "Running Algo", "Algo shows",
                                        "Algo said", "Algo data error detected."}));
}

// The gate is background filtering for the modifying chain and emission rate for the processing
// chain. A chain whose gate is not selected returns true, having run nothing and logged nothing,
// so callers can call it without asking first.
TEST_F(AlgorithmsExecution, TheLaterChainsRunOnlyWhenTheirGateAlgorithmIsSelected)
{
    CSingleBeam beam;
    execution.SetupFromSpectrum(0, "", &beam, Set());
    ShowUserReport(execution.GetReport());
    CResults record(&header, 0, 0, 0);
    // Drops what the setup has logged, so that the checks for an empty log concern the chains
    // alone.
    log.lines.clear();
    EXPECT_TRUE(execution.RunResultsModifying(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(execution.RunResultsProcessing(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_TRUE(log.lines.empty());

    // Placed straight into the execution's set after the setup; the next chain uses it without
    // another setup.
    Put(kAdaptiveBackgroundFilteringIndex, "Filter", 100.0f, kRunSuccess);
    EXPECT_TRUE(execution.RunResultsModifying(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_TRUE(log.Has("No errors detected in results modifying algorithms"));
    EXPECT_EQ(fakes.runs, std::vector<std::string>{"Filter"});

    // Every selected algorithm takes part in each chain that runs, by its weight.
    Put(kEmissionRateIndex, "Emission", 1.0f, kRunDataError);
    // Forgets the first run of the filter. In the run below the emission algorithm comes first
    // although it was placed last, so the order does not follow the order of placing.
    fakes.runs.clear();
    CProgressTrace progress;
    // The filter, which is the gate, succeeds, yet the result is false because the emission
    // algorithm taking part reports a data error.
    EXPECT_FALSE(execution.RunResultsModifying(nullptr, nullptr, &beam, nullptr, nullptr, &record, &progress));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(fakes.runs, (std::vector<std::string>{"Emission", "Filter"}));
    // Here the weights share the full 100 % and not 35 %: 100 x 1 / (1 + 1 + 100) = 0.980392.
    EXPECT_EQ(progress.trace.front(), "(0.980392") << "1 of 102: the alignment weighs 1 too";
    EXPECT_TRUE(log.Has("Emission data error detected."));
    log.lines.clear();
    // The emission algorithm is now the gate of the chain and fails in it, so the error line
    // appears and the closing line on success does not.
    EXPECT_FALSE(execution.RunResultsProcessing(nullptr, nullptr, &beam, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_TRUE(log.Has("Emission data error detected."));
    EXPECT_FALSE(log.Has("No errors detected in results processing algorithms"));
}

// A frame whose single beam cannot be made is not quantified: the single beam of the frame
// before must not pass for this one.
TEST_F(AlgorithmsExecution, AFrameWhoseSingleBeamFailsIsNotAnalysed)
{
    Put(kClsIndex, "CLS", 8.0f, kRunSuccess);
    CInterferogram frame;
    FillInterferogram(frame, WaterScene());
    Slots slots;
    // The setup comes before PrepareBackground, which works with the set that the setup has taken
    // over.
    execution.SetupFromSpectrum(0, "", &frame, Set());
    ShowUserReport(execution.GetReport());
    CInterferogram backgroundFrame;
    FillInterferogram(backgroundFrame, WaterScene());
    ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, slots.signal, slots.background, slots.absorbance,
                                            slots.transmittance));
    ShowUserReport(execution.GetReport());
    CResults record(&header, 0, 0, 0);
    // A good frame goes first. It leaves a computed single beam and absorbance in the slots, the
    // very data that must not pass for the next frame.
    ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, slots.background.get(), slots.signal.get(),
                                                        slots.absorbance.get(), slots.transmittance.get(), &record,
                                                        nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(fakes.runs.size(), 1u);

    // An interferogram of zeros throughout, from which no single beam can be made. Its axis gets
    // the same point count as the fill, 28671.
    CInterferogram flat;
    flat.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 28671, 0.0, 1);
    std::fill(flat.GetCollectionBuffer().GetData(), flat.GetCollectionBuffer().GetData() + 28671, 0.0f);
    // A record of its own, since the one of the first frame already carries an alignment block and
    // would hide a wrong flag.
    CResults next(&header, 0, 0, 0);
    EXPECT_FALSE(execution.RunConcentrationDetermination(&flat, slots.background.get(), slots.signal.get(),
                                                         slots.absorbance.get(), slots.transmittance.get(), &next,
                                                         nullptr));
    ShowUserReport(execution.GetReport());
    // Still the one run of the first frame, so the fake was not called for the flat one.
    EXPECT_EQ(fakes.runs.size(), 1u) << "nothing quantified";
    // Both were computed for the good frame. They have to lose that state, because a later reader
    // could not tell that the contents belong to an earlier frame.
    EXPECT_FALSE(slots.signal->IsComputed());
    EXPECT_FALSE(slots.absorbance->IsComputed());
    EXPECT_FALSE(next.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
}

TEST_F(AlgorithmsExecution, TheWorkArrayFollowsTheFramesPointCount)
{
    // The fake remembers the work array it was last given and its point count, which makes the
    // chain's buffer visible to the test.
    CFakeAlgorithm* network = Put(kNeuralNetworkIndex, "Network", 1.0f, kRunSuccess);
    Set().GetAlgorithm(kWaterLineAlignmentIndex)->SetSelected(false);
    CInterferogram frame;
    FillInterferogram(frame, WaterScene(), 4096);
    // Points times spacing stays the same in both halves of the test: 4 x 4096 = 8 x 2048 = 16384.
    frame.GetSourceParameters().Axis().SetFrequencyAxis(4.0 * kClassZeroResolution, 4096, 0.0, 1);
    execution.SetupFromSpectrum(0, "", &frame, Set());
    ShowUserReport(execution.GetReport());
    // Fetched again after the setup, as the fake in the set may now be a copy and only that one
    // sees the runs.
    network = static_cast<CFakeAlgorithm*>(Set().GetAlgorithm(kNeuralNetworkIndex));
    CSingleBeam signal;
    CResults record(&header, 0, 0, 0);
    ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(network->lastWorkCount, 4096u);
    // Used only until the frame changes its size. After that the chain may hold another array, and
    // this pointer must not be read any more.
    const CFloatArray* first = network->lastWork;
    ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(network->lastWork, first) << "kept while the size stays";
    // The Forman work holds the phase-corrected frame.
    EXPECT_EQ((*first)[100], CSingleBeam::GetSharedForman()->GetCorrectedInterferogram()[100]);

    FillInterferogram(frame, WaterScene(), 2048);
    frame.GetSourceParameters().Axis().SetFrequencyAxis(8.0 * kClassZeroResolution, 2048, 0.0, 1);
    // No new setup in between: the chain itself has to notice the changed point count and adapt
    // the array.
    ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, nullptr, &signal, nullptr, nullptr, &record, nullptr));
    ShowUserReport(execution.GetReport());
    EXPECT_EQ(network->lastWorkCount, 2048u);
}

// Starting from empty slots, the preparation creates all four objects, computes and aligns the
// background, and makes the noise test run by itself beside CLS.
TEST_F(AlgorithmsExecution, PrepareBackgroundSizesTheSlotsAlignsTheBackgroundAndArmsTheNoiseTest)
{
    Put(kClsIndex, "CLS", 8.0f, kRunSuccess);
    CFakeAlgorithm* noise = Put(kNeaNoiseIndex, "NEA Noise", 1.0f, kRunSuccess);
    // Deselected here, so that its selection after the preparation can only come from the
    // preparation.
    noise->SetSelected(false);
    noise->regions = 3;
    CInterferogram frame, backgroundFrame;
    FillInterferogram(frame, WaterScene());
    FillInterferogram(backgroundFrame, WaterScene(2e-5));
    execution.SetupFromSpectrum(0, "", &frame, Set());
    ShowUserReport(execution.GetReport());
    noise = static_cast<CFakeAlgorithm*>(Set().GetAlgorithm(kNeaNoiseIndex));
    Slots slots;
    ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, slots.signal, slots.background, slots.absorbance,
                                            slots.transmittance));
    ShowUserReport(execution.GetReport());
    // An ASSERT, because the checks that follow dereference the slots.
    ASSERT_TRUE(slots.signal && slots.background && slots.absorbance && slots.transmittance);
    EXPECT_EQ(slots.signal->GetPointCount(), 32768);
    EXPECT_EQ(slots.background->GetPointCount(), 32768);
    EXPECT_TRUE(slots.background->IsComputed());
    EXPECT_EQ(slots.absorbance->GetPointCount(), 32768) << "same range: the FFT size";
    EXPECT_EQ(slots.transmittance->GetPointCount(), 32768);
    EXPECT_TRUE(log.Has("Calculating background single beam"));
    EXPECT_TRUE(log.Has("Background single beam aligned to water lines"));
    // NEA noise and the results statistics end up selected though the test selected neither. The
    // automatic-run mark records that the noise test was armed by the preparation.
    EXPECT_TRUE(noise->GetAutomaticRun());
    EXPECT_TRUE(execution.IsNeaNoiseSelected());
    EXPECT_TRUE(Set().GetAlgorithm(kResultsStatisticsIndex)->IsSelected());
    EXPECT_EQ(execution.GetProgressCallback().GetController(), nullptr) << "the display ended";
}

// The background is aligned with the engine of the set's water-line alignment, and what the
// preparation and that engine say reaches the step handler in the order it arose.
TEST_F(AlgorithmsExecution, ThePreparationAlignsTheBackgroundWithTheSetsEngineAndReportsInOrder)
{
    // Declared before the execution, whose handler refers to it, so it is destroyed after it and
    // the reference stays valid throughout.
    std::vector<std::string> handed;
    CAlgorithmsExecution run([&handed](const CUserReport& report) {
        for (const CUserMessage& m : report.Messages()) handed.push_back(m.text);
    });
    CSignalProcessingInformation set;
    set.SetAlgorithm(kWaterLineAlignmentIndex,
                     std::make_unique<CWaterLineAlignmentAlgorithm>(std::make_shared<CRefusingAlignmentEngine>()));
    set.GetAlgorithm(kWaterLineAlignmentIndex)->SetSelected(true);
    set.SetAlgorithm(kClsIndex, std::make_unique<CFakeAlgorithm>("CLS", 8.0f, kRunSuccess, &fakes));
    CInterferogram frame, backgroundFrame;
    FillInterferogram(frame, WaterScene());
    FillInterferogram(backgroundFrame, WaterScene(2e-5));
    run.SetupFromSpectrum(0, "", &frame, set);
    sandbox.recorder.Clear();
    Slots slots;
    // A refused alignment does not make the preparation fail. It returns true with an unaligned
    // background, and only the last message tells the difference.
    ASSERT_TRUE(run.PrepareBackground(&backgroundFrame, slots.signal, slots.background, slots.absorbance,
                                      slots.transmittance));
    EXPECT_TRUE(run.GetReport().IsEmpty()) << "all of it was handed over";
    // The engine's own message lies between the announcement and the outcome, which shows both
    // that the set's engine was asked and that its report was passed on in place.
    EXPECT_EQ(handed, (std::vector<std::string>{"Calculating background single beam", "Aligning background single beam",
                                                "engine refused", "Background single beam not aligned to water lines"}));
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << "the preparation shows nothing itself";
}

// The pool the set is handed is the one its single beams' phase correction and its alignment
// draw from; a setup copied in keeps it, and nothing stays in use once the slots are gone.
TEST_F(AlgorithmsExecution, TheTransformsDrawFromThePoolTheSetIsHanded)
{
    CMemoryPool pool;
    // Handed over before the setup below, which copies in a set that knows nothing of this pool.
    // The two ASSERTs after it check that set and alignment still hold it.
    Set().DrawBuffersFrom(&pool);
    CInterferogram frame, backgroundFrame;
    FillInterferogram(frame, WaterScene(2e-5));
    FillInterferogram(backgroundFrame, WaterScene());
    execution.SetupFromSpectrum(1, "", &frame, CSignalProcessingInformation());
    ShowUserReport(execution.GetReport());
    ASSERT_EQ(Set().GetMemoryPool(), &pool);
    ASSERT_EQ(Set().GetWaterLineAlignmentAlgorithm()->GetMemoryPool(), &pool);
    {
        // The slots get a block of their own so that their single beams are destroyed before the
        // final statistics are taken.
        Slots slots;
        ASSERT_TRUE(execution.PrepareBackground(&backgroundFrame, slots.signal, slots.background, slots.absorbance,
                                                slots.transmittance));
        ShowUserReport(execution.GetReport());
        CResults record(&header, 0, 0, 0);
        ASSERT_TRUE(execution.RunConcentrationDetermination(&frame, slots.background.get(), slots.signal.get(),
                                                            nullptr, nullptr, &record, nullptr));
        ShowUserReport(execution.GetReport());
        ASSERT_TRUE(record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment)->output.aligned);
        // Taken while the slots still live; the counts are compared with those after the block.
        CMemoryPoolStatistics during;
        pool.GetStatistics(during);
        // The shared Forman correction (M = 32768) keeps its work and mirror buffers while
        // single beams live; the alignment's buffers went back.
        EXPECT_GE(during.inUseBlocks, 2u);
        // With a float of 4 bytes this asks for 2 x 32768 x 4 = 262144 bytes in one block.
        EXPECT_GE(during.largestBlock, 2u * 32768u * sizeof(float));
        // Blocks that were given back remain in the pool as free ones, so this shows that the
        // alignment drew from the pool and returned its buffers.
        EXPECT_GT(during.freeBlocks, 0u);
    }
    CMemoryPoolStatistics after;
    pool.GetStatistics(after);
    EXPECT_EQ(after.inUseBlocks, 0u) << "the last single beam gave the shared correction's buffers back";
}

// A preparation that fails leaves the document's slots as they were, never empty.
TEST_F(AlgorithmsExecution, AFailedPreparationLeavesEverySlotAsItWas)
{
    Put(kClsIndex, "CLS", 8.0f, kRunSuccess);
    CInterferogram frame, flat;
    FillInterferogram(frame, WaterScene());
    flat.GetSourceParameters().Axis().SetFrequencyAxis(kClassZeroResolution, 28671, 0.0, 1);
    std::fill(flat.GetCollectionBuffer().GetData(), flat.GetCollectionBuffer().GetData() + 28671, 0.0f);
    execution.SetupFromSpectrum(0, "", &frame, Set());
    ShowUserReport(execution.GetReport());
    Slots slots;
    // The slots are filled beforehand, so that both a replaced object and an emptied slot would
    // show. The background has to be made successfully before any slot changes.
    slots.signal = std::make_unique<CSingleBeam>();
    slots.background = std::make_unique<CSingleBeam>();
    slots.absorbance = std::make_unique<CAbsorbance>();
    slots.transmittance = std::make_unique<CTransmittance>();
    // The slots have different types, so their addresses are kept as void pointers to compare them
    // in one go.
    const void* before[] = {slots.signal.get(), slots.background.get(), slots.absorbance.get(),
                            slots.transmittance.get()};
    EXPECT_FALSE(execution.PrepareBackground(&flat, slots.signal, slots.background, slots.absorbance,
                                             slots.transmittance));
    ShowUserReport(execution.GetReport());
    const void* after[] = {slots.signal.get(), slots.background.get(), slots.absorbance.get(),
                           slots.transmittance.get()};
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    // The progress display must be ended on the way out of a failure too, not only after a
    // successful preparation.
    EXPECT_EQ(execution.GetProgressCallback().GetController(), nullptr);

    sandbox.recorder.Clear();
    // With no analysis selected, the preparation refuses for that reason before the flat frame
    // matters, and gives the same message as the chains.
    CAlgorithmsExecution nothing;
    nothing.SetupFromSpectrum(0, "", &frame, CSignalProcessingInformation());
    sandbox.recorder.Clear();
    EXPECT_FALSE(nothing.PrepareBackground(&flat, slots.signal, slots.background, slots.absorbance,
                                           slots.transmittance));
    ShowUserReport(nothing.GetReport());
    // The setup's report is not shown in this part, yet a single box is expected: the refusals of
    // setup and preparation must not add up in the report.
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"No algorithms have been selected for processing."});
}

}  // namespace
