/*
 * Checks how a co-adder takes scans of one set size, keeps or rejects each against the ones before
 * it, and returns the mean of those kept. The size is set first and each scan here holds that many
 * samples. A bad size or an empty co-add throws and leaves its message in the report, while a
 * rejected scan is told by the returned status.
 */
#include "core/interferogram/co_add.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CoAdd, SizeLimits)
{
    CTestSandbox sandbox;
    CCoAdd coAdd;
    for (long bad : {511L, 65537L}) {
        EXPECT_THROW(coAdd.SetIntfgmSize(bad), CCoAddError) << bad;
        ShowUserReport(coAdd.GetReport());
    }
    EXPECT_EQ(sandbox.recorder.BoxTexts().at(0), "Input out of range in CCoAdd::SetIntfgmSize(long n)");
    // Both ends of the range are inclusive, and a refused size leaves the object usable.
    EXPECT_NO_THROW(coAdd.SetIntfgmSize(512));
    EXPECT_NO_THROW(coAdd.SetIntfgmSize(65536));
}

TEST(CoAdd, RejectsByPositionAndAmplitudeAndAverages)
{
    CTestSandbox sandbox;
    CCoAdd coAdd;
    coAdd.SetIntfgmSize(512);
    auto burst = [](int at, float height) {
        std::vector<float> v(512, 0.01f);
        v[at] = height;
        return v;
    };
    struct Case {
        int at;
        float height;
        int status;
    };
    // The status combines bits: 2 for a burst off position, 4 for a deviating amplitude, 6 for
    // both. The last scan counts once as rejected but under both reasons.
    const Case cases[] = {{100, 2.0f, 0}, {100, 2.1f, 0}, {101, 2.0f, 2}, {100, 2.5f, 4}, {102, 1.0f, 6}};
    for (const auto& c : cases) {
        const auto v = burst(c.at, c.height);
        EXPECT_EQ(coAdd.AddInterferogram(v.data()), c.status) << c.at << " " << c.height;
    }
    EXPECT_EQ(coAdd.GetAcceptedCount(), 2);
    EXPECT_EQ(coAdd.GetRejectedCount(), 3);
    EXPECT_EQ(coAdd.GetPositionRejections(), 2);
    EXPECT_EQ(coAdd.GetAmplitudeRejections(), 2);
    const float* mean = coAdd.GetCoAddedInterferogram();
    // Reading needs no PerformCoAdd first: (2.0 + 2.1) / 2 = 2.05, without the rejected scans.
    EXPECT_FLOAT_EQ(mean[100], 2.05f);
    EXPECT_FLOAT_EQ(mean[0], 0.01f);
}

TEST(CoAdd, NothingToCoAddIsRefused)
{
    CTestSandbox sandbox;
    CCoAdd coAdd;
    coAdd.SetIntfgmSize(1024);
    EXPECT_THROW(coAdd.PerformCoAdd(), CCoAddError);
    ShowUserReport(coAdd.GetReport());
    EXPECT_EQ(sandbox.recorder.BoxTexts().at(0), "CCoAdd::PerformCoAdd() : No Interferograms CoAdded!");
    std::vector<float> v(1024, 0.5f);
    v[10] = 3.0f;
    coAdd.AddInterferogram(v.data());
    coAdd.PerformCoAdd();  // one accepted scan: unchanged
    EXPECT_FLOAT_EQ(coAdd.GetCoAddedInterferogram()[10], 3.0f);
}

// The spectrum file tool performs the co-add and then reads the co-added interferogram: the mean
// must not be divided again, and scans added afterwards join the sums, not the mean.
TEST(CoAdd, PerformingTwiceKeepsTheMean)
{
    CTestSandbox sandbox;
    CCoAdd coAdd;
    coAdd.SetIntfgmSize(512);
    auto burst = [](float height) {
        std::vector<float> v(512, 0.0f);
        v[100] = height;
        return v;
    };
    for (float height : {2.0f, 2.1f}) coAdd.AddInterferogram(burst(height).data());
    coAdd.PerformCoAdd();
    EXPECT_FLOAT_EQ(coAdd.GetCoAddedInterferogram()[100], 2.05f);
    coAdd.AddInterferogram(burst(2.0f).data());
    // The sum 4.1 was kept, so the third scan gives (4.1 + 2.0) / 3.
    EXPECT_FLOAT_EQ(coAdd.GetCoAddedInterferogram()[100], 6.1f / 3.0f);
    EXPECT_TRUE(coAdd.GetReport().IsEmpty());
}
