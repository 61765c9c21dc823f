#include "core/util/frequency_range.h"
#include "core/util/spectral_region.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(SpectralRegion, BoundsOfSetStartAndSetEnd)
{
    struct Case { float x; bool startOk, endOk; };
    const Case cases[] = {
        {0.0f, true, true},       {9998.99f, true, true}, {9999.0f, false, true},
        {9999.01f, false, false}, {-0.01f, false, false},
    };
    for (const auto& c : cases) {
        CSpectralRegion r(100.0f, 200.0f);
        EXPECT_EQ(r.SetStart(c.x), c.startOk) << c.x;
        EXPECT_EQ(r.GetStart(), c.startOk ? c.x : 100.0f) << c.x;
        EXPECT_EQ(r.SetEnd(c.x), c.endOk) << c.x;
        EXPECT_EQ(r.GetEnd(), c.endOk ? c.x : 200.0f) << c.x;
    }
}

TEST(WavenumberRanges, OverlapInclusiveAndExclusive)
{
    struct Case { double a0, a1, b0, b1; bool inclusive, exclusive; };
    const Case cases[] = {
        {1000, 1100, 1100, 1200, true, false},  // touching ends
        {1100, 1200, 1000, 1100, true, false},
        {1000, 1100, 1050, 1060, true, true},   // contained
        {1000, 1100, 900, 1001, true, true},
        {1000, 1100, 1100.5, 1200, false, false},
        {1000, 1100, 1000, 1100, true, true},
    };
    for (const auto& c : cases) {
        CSpectralRegion a(float(c.a0), float(c.a1)), b(float(c.b0), float(c.b1));
        EXPECT_EQ(a.Overlaps(b, true), c.inclusive) << c.a0 << "-" << c.a1 << " / " << c.b0 << "-" << c.b1;
        EXPECT_EQ(a.Overlaps(b, false), c.exclusive) << c.a0 << "-" << c.a1 << " / " << c.b0 << "-" << c.b1;
        CFrequencyRange fa(c.a0, c.a1), fb(c.b0, c.b1);
        EXPECT_EQ(fa.Overlaps(fb, true), c.inclusive);
        EXPECT_EQ(fa.Overlaps(fb, false), c.exclusive);
    }
}

TEST(SpectralRegion, TextRoundTrip)
{
    std::ostringstream out;
    ASSERT_TRUE(CSpectralRegion(968.0f, 1008.0f).WriteText(out));
    ASSERT_TRUE(CSpectralRegion(2.5f, 3.0f).WriteText(out));
    EXPECT_EQ(out.str(), "968.00 1008.00\n 2.50  3.00\n");

    std::istringstream in(out.str());
    CSpectralRegion r;
    ASSERT_TRUE(r.ReadText(in));
    EXPECT_EQ(r, CSpectralRegion(968.0f, 1008.0f));

    std::istringstream bad("968.0 abc\n");
    CSpectralRegion unchanged(1, 2);
    EXPECT_FALSE(unchanged.ReadText(bad));
    EXPECT_EQ(unchanged, CSpectralRegion(1, 2));

    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_FALSE(CSpectralRegion(1, 2).WriteText(failed));
}

TEST(FrequencyRange, DiffersFromFullRangeByMoreThanTenWavenumbers)
{
    const CFrequencyRange full(0.0, 7515.5);
    struct Case { double start, end; bool differs; };
    const Case cases[] = {
        {10.0, 7515.5, false}, {10.01, 7515.5, true}, {0.0, 7505.5, false}, {0.0, 7505.4, true}, {-10.0, 7525.5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFrequencyRange(c.start, c.end).DiffersFromFullRange(full), c.differs) << c.start << "-" << c.end;
}
