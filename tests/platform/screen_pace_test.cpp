// A screen pace lets work through at once, then once per interval measured from the last Done.

#include "platform/screen_pace.h"

#include <gtest/gtest.h>

TEST(ScreenPace, DueFirstThenOncePerIntervalFromTheLastDone)
{
    using std::chrono::milliseconds;
    const CScreenPace::Clock::time_point t0{milliseconds(5000)};
    CScreenPace pace(milliseconds(16));
    EXPECT_TRUE(pace.IsDue(t0)) << "nothing done yet";
    pace.Done(t0);

    struct Step { int atMs; bool take; };
    // Take marks the work done only when it lets it through.
    const Step steps[] = {{0, false}, {15, false}, {16, true}, {20, false}, {31, false}, {32, true}, {500, true}};
    for (const Step& s : steps) EXPECT_EQ(pace.Take(t0 + milliseconds(s.atMs)), s.take) << s.atMs;

    // The interval runs from Done, not from when the work was found due.
    const auto due = t0 + milliseconds(600);
    ASSERT_TRUE(pace.IsDue(due));
    pace.Done(due + milliseconds(10));
    EXPECT_FALSE(pace.IsDue(due + milliseconds(20)));
    EXPECT_TRUE(pace.IsDue(due + milliseconds(26)));
}
