// The slots of the CLS and water-line alignment algorithms that do not need a frame: setup
// through the chemical setup dialog, validation against a source, clones, weights, alignment.

#include "core/interferogram/single_beam.h"
#include "tests/support/no_progress.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "core/util/frequency_range.h"
#include "platform/settings_store.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
class CFakeEditor : public IClsSetupEditor {
public:
    bool Edit(CClsSetupDialogData& data, const CProcessingSourceParameters*) override
    {
        ++calls;
        // The call is counted before this return, so a cancelled dialog still shows in calls,
        // while data stays as it was handed in.
        if (!confirm) return false;
        CMolSetup chemical;
        // The name carries the call number, so a test can tell which confirmed dialog a setup came
        // from: the first gives "Gas1".
        chemical.SetName("Gas" + std::to_string(calls));
        chemical.SetReferenceFile(referenceFile);
        chemical.GetRegions().push_back(CRegionInfo(1000.0f, 1100.0f, 0, "C"));
        data.chemicals = {chemical};
        data.regions = {{1000.0f, 1100.0f}};
        return true;
    }
    bool confirm = true;
    int calls = 0;
    // Read when Edit runs, so a test must set it before calling Setup.
    std::string referenceFile;
};

// The editor handed to an algorithm with its questions, as its document hands them.
struct GivenEditor {
    GivenEditor(IClsSetupEditor& editor, CAlgorithm& algorithm)
    {
        editors.Give(&editor);
        algorithm.AskThrough(&questions);
    }
    CUserEditors editors;
    // Declared after editors because members are built in that order, and this one takes the
    // address of editors.
    CUnansweredQuestions questions{&editors};
};

class CFakeAlignment : public IWaterLineAlignment {
public:
    explicit CFakeAlignment(int answer) : m_answer(answer) {}
    int Align(const std::vector<double>& positions, CSingleBeam&, CDoubleVector& out, CCallback*,
              CUserReport& report) override
    {
        seenPositions = positions.size();
        // The output is filled with 7.0 even when the answer is 0, so a caller that used it after
        // a failure would be caught by the changed beam.
        for (uint32_t i = 0; i < out.GetCount(); ++i) out[i] = 7.0;
        if (!m_answer) report.StatusLine("not aligned", true);
        return m_answer;
    }
    // Static because the test hands the engine over as a shared pointer and keeps none of its own
    // to ask. It holds the count from the latest call.
    static inline std::size_t seenPositions = 0;

private:
    int m_answer;
};
} // namespace

TEST(ClsAlgorithmSlots, SetupThroughTheDialog)
{
    CTestSandbox box;
    CFakeEditor editor;
    CCLSAlgorithm cls;
    GivenEditor given(editor, cls);
    EXPECT_EQ(cls.GetName(), "CLS");
    EXPECT_EQ(cls.GetConcentrationDeterminationWeight(), 256.0f);
    ASSERT_TRUE(cls.Setup(nullptr, true));
    ShowAndClearUserReport(cls.Report());
    EXPECT_TRUE(cls.IsSelected());
    ASSERT_NE(cls.GetSetup(), nullptr);
    EXPECT_EQ(cls.GetSetup()->GetChemical(0)->GetName(), "Gas1");
    // The weight depends on the setup: 256 before there is one, 4 with the single chemical from
    // the dialog.
    EXPECT_EQ(cls.GetConcentrationDeterminationWeight(), 4.0f);

    // Cancelled: the setup and the selection stay.
    editor.confirm = false;
    cls.Deselect();
    EXPECT_FALSE(cls.Setup(nullptr, false));
    ShowAndClearUserReport(cls.Report());
    EXPECT_FALSE(cls.IsSelected());
    EXPECT_EQ(cls.GetSetup()->GetChemical(0)->GetName(), "Gas1");

    // Selecting an algorithm that is valid asks nothing.
    cls.SetValid(true);
    // False here does not mean that selecting failed: the algorithm ends up selected, and only the
    // dialog was skipped. The count of 2 below covers the confirmed and the cancelled call;
    // opening the dialog again would have made it 3.
    EXPECT_FALSE(cls.Setup(nullptr, true));
    ShowAndClearUserReport(cls.Report());
    EXPECT_TRUE(cls.IsSelected());
    EXPECT_EQ(editor.calls, 2);

    // Clones own their setup.
    auto clone = cls.Clone();
    auto* copy = dynamic_cast<CCLSAlgorithm*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSelected() && copy->IsValid());
    // Separate pointers alone would not show that the chemicals are separate too, so the copy's
    // chemical is renamed and the original must still read "Gas1".
    ASSERT_NE(copy->GetSetup(), cls.GetSetup());
    copy->GetSetup()->GetChemical(0)->SetName("Other");
    EXPECT_EQ(cls.GetSetup()->GetChemical(0)->GetName(), "Gas1");
}

TEST(ClsAlgorithmSlots, ValidationAgainstTheSource)
{
    CTestSandbox box;
    const std::string reference = box.Path("ref.spc");
    ASSERT_TRUE(WriteTextFile(reference, "r"));
    CFakeEditor editor;
    editor.referenceFile = reference;

    CSpectrum source;
    CCLSAlgorithm cls;
    GivenEditor given(editor, cls);
    ASSERT_TRUE(cls.Setup(&source, false));
    ShowAndClearUserReport(cls.Report());

    // A source that cannot serve the region leaves nothing to quantify.
    box.recorder.Clear();
    // The chemical's region is 1000 to 1100 and this range starts at 1050, so they overlap only in
    // part. That is not enough: Validate removes the chemical from the setup itself, which leaves
    // a count of 0.
    const CFrequencyRange above(1050.0, 3000.0);
    cls.SetValid(true);
    EXPECT_FALSE(cls.Validate(&source, &above, NoProgress()));
    ShowAndClearUserReport(cls.Report());
    EXPECT_FALSE(cls.IsValid());
    EXPECT_EQ(cls.GetSetup()->GetChemicalCount(), 0);
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "All chemicals cannot be processed due to the frequency range of the processing source (1050.00 - "
                  "3000.00).",
                  "No chemical setup for concentration in CLS Setup."}));

    // A reference that cannot be opened, and the user aborts.
    CCLSAlgorithm missing;
    GivenEditor givenToMissing(editor, missing);
    editor.referenceFile = box.Path("absent.spc");
    ASSERT_TRUE(missing.Setup(&source, false));
    // The answer must be queued before Validate, which asks its question while it runs.
    box.recorder.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(missing.Validate(&source, nullptr, NoProgress()));
    EXPECT_FALSE(missing.IsValid());
    // Cancelling makes the algorithm invalid but keeps the chemical, unlike the range check above,
    // which removes it.
    EXPECT_EQ(missing.GetSetup()->GetChemicalCount(), 1);
}

TEST(WaterLineAlignmentSlots, AlignsOnItsOwnPositions)
{
    CTestSandbox box;
    CWaterLineAlignmentAlgorithm alignment;
    EXPECT_TRUE(alignment.AlwaysWriteParameters());
    // Validate may return true and still leave the algorithm not valid, so callers must look at
    // both.
    EXPECT_TRUE(alignment.Validate(nullptr, nullptr, NoProgress()));
    EXPECT_FALSE(alignment.IsValid());
    EXPECT_TRUE(alignment.Setup(nullptr, true));
    alignment.SetValid(true);
    // Once valid, Setup returns false, yet the selection stays.
    EXPECT_FALSE(alignment.Setup(nullptr, true));
    EXPECT_TRUE(alignment.IsSelected());

    alignment.GetParameters().SetPositions({2600.0, 2650.0, 2700.0, 2750.0, 2760.0, 2770.0});
    // With no beam to align, the run ends in a data error and the output is not marked as aligned.
    EXPECT_EQ(alignment.AlignWaterLines(nullptr, nullptr, nullptr, nullptr), kRunDataError);
    EXPECT_FALSE(alignment.GetOutput().aligned);

    for (int answer : {1, 0}) {
        CWaterLineAlignmentAlgorithm faked(std::make_shared<CFakeAlignment>(answer));
        // A new algorithm takes over the six positions set above; the engine must then see exactly
        // that many.
        faked.GetParameters() = alignment.GetParameters();
        CSingleBeam beam;
        ASSERT_TRUE(beam.AllocateData(4));
        for (uint32_t i = 0; i < 4; ++i) (*beam.GetData())[i] = 1.0;
        const int code = faked.AlignWaterLines(nullptr, &beam, nullptr, nullptr);
        EXPECT_EQ(code, answer ? kRunSuccess : kRunDataError);
        EXPECT_EQ(faked.GetOutput().aligned, answer != 0);
        EXPECT_EQ(CFakeAlignment::seenPositions, 6u);
        // The beam takes the engine's values only on success: 7.0 for answer 1, and the original
        // 1.0 for answer 0.
        EXPECT_EQ((*beam.GetData())[0], answer ? 7.0 : 1.0);
        // The engine's why goes to the algorithm's report, for its caller to show.
        EXPECT_EQ(faked.Report().Messages().size(), answer ? 0u : 1u);
    }

    auto clone = alignment.Clone();
    auto* copy = dynamic_cast<CWaterLineAlignmentAlgorithm*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone carries both the positions and the selection.
    EXPECT_EQ(copy->GetParameters().GetPositionCount(), 6);
    EXPECT_TRUE(copy->IsSelected());
}
