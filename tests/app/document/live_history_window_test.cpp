// The frames a live run (or a follower) adds to its document's concentration history: a window
// of the last ones stays in memory, so that a run of a year does not grow by every frame; the
// whole run stays in its results file.

#include "app/document/results_histories.h"
#include "core/results/concentration_history.h"
#include "tests/reports/summaries/summaries_fixture.h"
#include "tests/support/recording_window_host.h"

#include <gtest/gtest.h>

namespace {
class LiveHistoryWindow : public SummariesFixture {
protected:
    CRecordingWindowHost windows;
    CResultsHistories histories{windows, {}};
};
} // namespace

TEST_F(LiveHistoryWindow, ARunsHistoryKeepsItsLastFramesOnly)
{
    MakeRecord({"Benzene"});
    constexpr int kWindow = CResultsHistories::kLiveHistoryFrames;
    const int last = kWindow + 60;
    for (int frame = 1; frame <= last; ++frame)
        histories.AddFrame(frame, &Frame(1700000000 + 60 * frame, {{double(frame), 0.1}}));

    const CConcentrationHistory* history = histories.GetConcentrationHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetFirstFrame(), last - kWindow + 1);
    EXPECT_EQ(history->GetFrameSlotCount(), kWindow);
    EXPECT_EQ(history->GetChemicalFrameInformation("Benzene", 60), nullptr);
    ASSERT_NE(history->GetChemicalFrameInformation("Benzene", 61), nullptr);
    EXPECT_DOUBLE_EQ(history->GetChemicalFrameInformation("Benzene", 61)->concentration, 61);
    ASSERT_NE(history->GetFrameData(last), nullptr);
    EXPECT_EQ(history->GetFrameData(last)->time, 1700000000 + 60 * last);

    // A new file of the run starts a new history, with the same window.
    histories.ForgetFrames(false);
    histories.AddFrame(1, &Frame(1800000000, {{5.0, 0.1}}));
    ASSERT_NE(histories.GetConcentrationHistory(), nullptr);
    EXPECT_EQ(histories.GetConcentrationHistory()->GetFirstFrame(), 1);
    EXPECT_DOUBLE_EQ(histories.GetConcentrationHistory()->GetChemicalFrameInformation("Benzene", 1)->concentration, 5);
}
