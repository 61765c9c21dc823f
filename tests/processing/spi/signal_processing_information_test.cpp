// The set of eight algorithms: what a new set holds, copies, and validation order.

#include "algorithm-set/algorithm_set.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/unavailable_algorithm.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include "core/spectra/spectrum.h"

#include <gtest/gtest.h>

namespace {
// An algorithm that counts its validations and answers as told.
class CCountingAlgorithm : public CResultsStatisticsAlgorithm {
public:
    // The counter belongs to the caller and is held only by address, so it must outlive the
    // algorithm and its clones. The test declares its counters before the set for that reason.
    CCountingAlgorithm(bool answer, int* calls) : m_answer(answer), m_calls(calls) {}
    bool Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&) override
    {
        ++*m_calls;
        // The answer is also stored as the valid flag, because an unforced validation skips an
        // algorithm that is already valid. Returning true without setting the flag would make the
        // second unforced pass count again.
        SetValid(m_answer);
        return m_answer;
    }
    // The copy carries the same counter address, so validations of a clone add to the same number
    // as those of its source.
    std::unique_ptr<CAlgorithm> Clone() const override { return std::make_unique<CCountingAlgorithm>(*this); }

private:
    bool m_answer;
    int* m_calls;
};
} // namespace

TEST(SignalProcessingInformation, NewSetSelectsOnlyWaterLineAlignment)
{
    CSignalProcessingInformation set;
    ASSERT_EQ(set.GetAlgorithmCount(), 8);
    const char* names[] = {"Water Line Alignment", "CLS", "Advanced Signal Processing", "Spectral Library Search",
                           "NEA Noise", "Emission Rate", "Adaptive Background Filtering", "Results Statistics"};
    for (int i = 0; i < 8; ++i) {
        const CAlgorithm* algorithm = set.GetAlgorithm(i);
        ASSERT_NE(algorithm, nullptr);
        EXPECT_EQ(algorithm->GetName(), names[i]);
        // Selection is compared for each slot, so a second algorithm selected by default fails
        // here just as a deselected water line alignment does.
        EXPECT_EQ(algorithm->IsSelected(), i == kWaterLineAlignmentIndex) << i;
        EXPECT_FALSE(algorithm->IsValid()) << i;
        // Every slot points at the CLS algorithm of its own set, and the CLS slot points at
        // itself.
        EXPECT_EQ(algorithm->GetRelatedAlgorithm(), set.GetAlgorithm(kClsIndex)) << i;
        EXPECT_EQ(algorithm->IsHidden(), i == kResultsStatisticsIndex) << i;
    }
    // Valid indexes run from 0 to 7; one past the end answers null instead of reading beyond the
    // slots.
    EXPECT_EQ(set.GetAlgorithm(8), nullptr);
    EXPECT_EQ(set.GetDescription().GetMajorVersion(), 2);
    EXPECT_EQ(set.GetDescription().GetMinorVersion(), 1);
    EXPECT_EQ(set.GetPhaseCorrectionMethod(), 1);
    EXPECT_EQ(set.GetResolutionIndex(), 0);
    // This is the weight before any setup is read. Reading a setup file with a CLS section can
    // replace it, as the spi file tests show with 4.0.
    EXPECT_EQ(set.GetClsAlgorithm()->GetConcentrationDeterminationWeight(), 256.0f);
    // Chain runs of the base report "not run".
    EXPECT_EQ(set.GetAlgorithm(kSpectralLibrarySearchIndex)
                  ->RunResultsModifying(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunNotRun);
}

TEST(SignalProcessingInformation, CopiesRunIndependently)
{
    CSignalProcessingInformation set;
    set.GetClsAlgorithm()->SetSelected(true);
    set.SetResolutionIndex(3);
    set.GetDescription().SetVersion(3, 7);
    CSignalProcessingInformation copy(set);
    // Deselecting in the copy while the source stays selected shows that the two sets do not share
    // one CLS object.
    copy.GetClsAlgorithm()->Deselect();
    EXPECT_TRUE(set.GetClsAlgorithm()->IsSelected());
    EXPECT_EQ(copy.GetResolutionIndex(), 3);
    EXPECT_EQ(copy.GetDescription().GetMajorVersion(), 2);  // set again by the next read
    // The links must be made anew in the copy. One carried over as it was would point into the
    // source set and dangle once that set is destroyed.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(copy.GetAlgorithm(i)->GetRelatedAlgorithm(), copy.GetClsAlgorithm());
    EXPECT_NE(copy.GetClsAlgorithm(), set.GetClsAlgorithm());

    CSignalProcessingInformation assigned;
    assigned = set;
    // Self-assignment must not drop the algorithms before they are cloned; the checks below need
    // the selection and the links to survive it.
    assigned = assigned;
    EXPECT_TRUE(assigned.GetClsAlgorithm()->IsSelected());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(assigned.GetAlgorithm(i)->GetRelatedAlgorithm(), assigned.GetClsAlgorithm());
}

TEST(SignalProcessingInformation, ValidationStopsAtTheFirstFailure)
{
    int calls[3] = {0, 0, 0};
    CSignalProcessingInformation set;
    // Water line alignment is selected in a new set, so it is taken out to leave the three
    // counting algorithms as the only selected ones.
    set.GetWaterLineAlignmentAlgorithm()->Deselect();
    ASSERT_TRUE(set.SetAlgorithm(2, std::make_unique<CCountingAlgorithm>(false, &calls[0])));
    ASSERT_TRUE(set.SetAlgorithm(5, std::make_unique<CCountingAlgorithm>(true, &calls[1])));
    ASSERT_TRUE(set.SetAlgorithm(7, std::make_unique<CCountingAlgorithm>(true, &calls[2])));
    // The selection follows the replacement because it belongs to the algorithm object, not to the
    // slot; a flag set earlier would have gone with the old object.
    for (int i : {2, 5, 7}) set.GetAlgorithm(i)->SetSelected(true);
    // Slots are validated in index order. Slot 2 answers false, so slots 5 and 7 are not reached
    // and the counters read 1, 0, 0.
    EXPECT_FALSE(set.ValidateAlgorithms(nullptr, nullptr, false, CShownReport()));
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[2], 0);

    // Valid algorithms are validated again only with force.
    set.GetAlgorithm(2)->Deselect();
    // With slot 2 deselected, its failure no longer counts. Slots 5 and 7 run once and become
    // valid, so the next unforced call leaves both counters at 1 and the forced one brings them to
    // 2.
    EXPECT_TRUE(set.ValidateAlgorithms(nullptr, nullptr, false, CShownReport()));
    EXPECT_EQ(calls[1], 1);
    EXPECT_TRUE(set.ValidateAlgorithms(nullptr, nullptr, false, CShownReport()));
    EXPECT_EQ(calls[1], 1);
    EXPECT_TRUE(set.ValidateAlgorithms(nullptr, nullptr, true, CShownReport()));
    EXPECT_EQ(calls[1], 2);
    EXPECT_EQ(calls[2], 2);
    // An algorithm put in with SetAlgorithm is linked to the CLS algorithm of the set, like the
    // ones the set made itself.
    EXPECT_EQ(set.GetAlgorithm(5)->GetRelatedAlgorithm(), set.GetClsAlgorithm());
}

TEST(SignalProcessingInformation, AbsorbanceIsNeededForClsFromInterferogramsAndSingleBeams)
{
    CSignalProcessingInformation set;
    CSpectrum source;
    source.GetSourceParameters().Acquisition().SetDataKind(kKindInterferogram);
    // An interferogram alone asks for nothing: the need arises only once CLS is selected, which is
    // why the same source is tried before and after.
    EXPECT_FALSE(set.NeedsAbsorbance(&source));
    set.GetClsAlgorithm()->SetSelected(true);
    EXPECT_TRUE(set.NeedsAbsorbance(&source));
    source.GetSourceParameters().Acquisition().SetDataKind(kKindSingleBeam);
    EXPECT_TRUE(set.NeedsAbsorbance(&source));
    source.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    EXPECT_FALSE(set.NeedsAbsorbance(&source));
    // A null source answers false even though CLS is still selected here.
    EXPECT_FALSE(set.NeedsAbsorbance(nullptr));
}

// A slot for which nothing is registered keeps its place, name and section, and a setup file
// that holds its section is reported instead of being read as if the section were not there.
TEST(SignalProcessingInformation, ASlotWithoutItsAlgorithmIsHeldUnavailable)
{
    CTestSandbox box;
    // An empty maker is accepted for a valid slot and leaves it with nothing to build. An index
    // equal to the slot count is refused.
    ASSERT_TRUE(RegisterDefaultAlgorithm(kNeaNoiseIndex, {}));
    ASSERT_TRUE(RegisterDefaultAlgorithm(kResultsStatisticsIndex, {}));
    EXPECT_FALSE(RegisterDefaultAlgorithm(kAlgorithmCount, {}));
    // The set has to be built between the two registrations, since its slots are filled at
    // construction. Restoring the defaults afterwards does not change the slots this set already
    // holds.
    CSignalProcessingInformation set;
    RegisterDefaultAlgorithms();  // the station's set again for the tests that follow

    const auto* unavailable = dynamic_cast<const CUnavailableAlgorithm*>(set.GetAlgorithm(kNeaNoiseIndex));
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(unavailable->GetName(), "NEA Noise");
    EXPECT_EQ(unavailable->GetSectionName(), "[NEA_NOISE_PARAMETERS]");
    ASSERT_NE(dynamic_cast<const CUnavailableAlgorithm*>(set.GetAlgorithm(kResultsStatisticsIndex)), nullptr);
    EXPECT_EQ(set.GetAlgorithm(kResultsStatisticsIndex)->GetName(), "Results Statistics");

    const std::string path = box.Path("nea.spi");
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\r\n\r\n[GENERAL_PARAMETERS]\r\n1\r\n0\r\n\r\n"
                                    "[NEA_NOISE_PARAMETERS]\r\n"));
    // The section name alone is enough to fail the read; no parameter lines follow it in the file.
    EXPECT_FALSE(set.ReadFromFile(path, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"File " + path +
                                       " contains NEA Noise algorithm parameters, but this algorithm is not available "
                                       "in this version of the program."});
    // The results statistics slot has no section: blank lines are not one.
    box.recorder.Clear();
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\r\n\r\n[GENERAL_PARAMETERS]\r\n1\r\n0\r\n\r\n"));
    EXPECT_TRUE(set.ReadFromFile(path, CShownReport()));
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    // A set built now holds something other than the placeholder in the NEA slot, which proves
    // that the defaults are back for later tests.
    EXPECT_EQ(dynamic_cast<const CUnavailableAlgorithm*>(CSignalProcessingInformation().GetAlgorithm(kNeaNoiseIndex)),
              nullptr);
}
