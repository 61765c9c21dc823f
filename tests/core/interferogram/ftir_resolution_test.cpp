/*
 * Checks how an exact resolution, a laser wave number and a small class number are derived from
 * one another.
 */
#include "core/interferogram/ftir_resolution.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

TEST(FtirResolution, ClassFromExactResolution)
{
    struct Case {
        double exact;
        int resolutionClass;
    };
    // The lower classes change on the half: 1.49 is still class 1, 1.5 is class 2 and 2.5 is class
    // 3.
    const Case cases[] = {{0.482, 0}, {0.5, 1}, {0.964, 1}, {1.49, 1}, {1.5, 2}, {1.93, 2}, {2.5, 3},
                          {3.86, 3}, {4.5, 4}, {7.71, 4}, {8.5, 5}, {15.4, 5}, {16.5, 6}, {30.9, 6}, {32, 6}};
    for (const auto& c : cases) EXPECT_EQ(CFtirResolution(c.exact).GetResolutionClass(), c.resolutionClass) << c.exact;
}

TEST(FtirResolution, LaserWaveNumberAndRoundedResolution)
{
    CTestSandbox sandbox;
    CFtirResolution r;
    r.SetFromLaserWaveNumber(1, 15794.176);
    EXPECT_DOUBLE_EQ(r.GetExactResolution(), 15794.176 / 16384.0);
    CFtirResolution exact(0.964);
    EXPECT_DOUBLE_EQ(exact.GetLaserWaveNumber(), 15794.176);
    CUserReport report;
    exact.SetRoundedResolution(3, report);
    EXPECT_EQ(exact.GetResolutionClass(), 3);
    // From class 1 to class 3 the exact resolution doubles twice, 0.964 * 4 = 3.856, while the
    // laser wave number stays.
    EXPECT_DOUBLE_EQ(exact.GetExactResolution(), 0.964 * 4);
    EXPECT_DOUBLE_EQ(exact.GetLaserWaveNumber(), 15794.176);

    CFtirResolution zero;
    zero.SetRoundedResolution(4, report);
    ShowUserReport(report);
    // Zero cannot be scaled, so the class stays 0. One box in total shows that the valid call
    // above reported nothing.
    EXPECT_EQ(zero.GetResolutionClass(), 0);
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0],
              "Cannot set the resolution of a CFtirResolution object to a rounded resolution when the exact "
              "resolution of the object is zero.");
}
