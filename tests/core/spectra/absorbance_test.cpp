// Absorbance and transmittance formed from single beams; baseline offset; opacity test.

#include "core/spectra/absorbance.h"
#include "core/spectra/data_kind.h"
#include "core/util/vector_dispatch.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

CSpectrum Beam(int n, double first, double resolution, const std::function<double(int)>& value,
               int kind = kKindSingleBeam)
{
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kind);
    s.GetSourceParameters().Axis().SetFrequencyAxis(resolution, n, first, kind);
    s.AllocateData(n);
    for (int i = 0; i < n; ++i) (*s.GetData())[static_cast<uint32_t>(i)] = value(i);
    return s;
}

double& At(CSpectrum& s, uint32_t i) { return (*s.GetData())[i]; }

} // namespace

TEST(Absorbance, FormedFromSingleBeams)
{
    CTestSandbox box;
    CSpectrum signal = Beam(8, 1000, 1, [](int i) { return 2.0 + i; });
    signal.GetSourceParameters().Acquisition().SetDate("03/15/26");
    signal.GetScanHeader().SetScanNumber(42);
    CSpectrum background = Beam(8, 1000, 1, [](int i) { return 2.0 + i; });
    At(background, 1) = 0.0; // exact zero: taken as 1e-11
    At(signal, 2) = 0.0;     // no signal: absorbance 4
    At(signal, 3) = -1.0;

    CAbsorbance a(8, signal);
    a.ComputeFromSingleBeams(&signal, &background, false, CShownReport());
    EXPECT_TRUE(a.IsComputed());
    EXPECT_EQ(a.GetSourceParameters().Acquisition().GetDate(), "03/15/26");
    EXPECT_EQ(a.GetScanHeader().GetScanNumber(), 42);
    EXPECT_NEAR(At(a, 0), 0.0, 1e-15);
    EXPECT_NEAR(At(a, 1), -std::log10(3.0 / 1e-11), 1e-12);
    EXPECT_EQ(At(a, 2), 4.0);
    EXPECT_EQ(At(a, 3), 4.0);

    CTransmittance t(8, signal);
    t.ComputeFromSingleBeams(&signal, &background, CShownReport());
    EXPECT_TRUE(t.IsComputed());
    EXPECT_DOUBLE_EQ(At(t, 0), 100.0);
    EXPECT_EQ(At(t, 1), 1000.0);
    EXPECT_EQ(At(t, 2), 0.0);
    EXPECT_EQ(At(t, 3), -20.0);
    At(signal, 4) = -1e6;
    t.ComputeFromSingleBeams(&signal, &background, CShownReport());
    EXPECT_EQ(At(t, 4), -1000.0);
    EXPECT_TRUE(box.recorder.StatusTexts().empty());
}

TEST(Absorbance, IncompatibleBackgroundLeavesNothingMarkedComputed)
{
    CTestSandbox box;
    CSpectrum signal = Beam(100, 1000, 1, [](int) { return 2.0; });
    CSpectrum background = Beam(100, 1000, 1, [](int) { return 1.0; });
    CAbsorbance a(100, signal);
    a.ComputeFromSingleBeams(&signal, &background, false, CShownReport());
    ASSERT_TRUE(a.IsComputed());
    const double before = At(a, 0);

    // The next frame's background lies on another axis: the absorbance of the previous frame
    // must not pass as this frame's.
    CSpectrum shifted = Beam(100, 1010, 1, [](int) { return 1.0; });
    a.ComputeFromSingleBeams(&signal, &shifted, false, CShownReport());
    EXPECT_FALSE(a.IsComputed());
    EXPECT_EQ(At(a, 0), before);
    EXPECT_EQ(box.recorder.LastStatus(),
              "Cannot form absorbance due to incompatible frequency ranges among the background single beam "
              "(1010.00 - 1059.50 cm-1), single single beam (1000.00 - 1049.50 cm-1) and absorbance "
              "(1000.00 - 1049.50).");

    CTransmittance t(100, signal);
    t.ComputeFromSingleBeams(&signal, &background, CShownReport());
    ASSERT_TRUE(t.IsComputed());
    t.ComputeFromSingleBeams(&signal, &shifted, CShownReport());
    EXPECT_FALSE(t.IsComputed());
    EXPECT_EQ(box.recorder.LastStatus().rfind("Cannot form transmittance due to", 0), 0u);

    // A background that holds fewer points from the absorbance's start than it needs.
    CSpectrum shortBackground = Beam(60, 1000, 1, [](int) { return 1.0; });
    a.ComputeFromSingleBeams(&signal, &shortBackground, false, CShownReport());
    EXPECT_FALSE(a.IsComputed());
}

TEST(Absorbance, BaselineOffsetCorrection)
{
    // 1000..1200 at 0.5 spacing: 401 window points, fewer than 500: unchanged.
    CSpectrum small = Beam(401, 1000, 1, [](int) { return 0.02; }, kKindAbsorbance);
    CAbsorbance a(small);
    a.CorrectBaselineOffset();
    EXPECT_EQ(At(a, 200), 0.02);

    // 600 points from 900 cm-1, all 0.02 in the window, one point at 4.5.
    CSpectrum wide = Beam(1000, 900, 1, [](int) { return 0.02; }, kKindAbsorbance);
    At(wide, 999) = 4.5; // 1399.5 cm-1, inside the window
    CAbsorbance b(wide);
    b.CorrectBaselineOffset();
    // mean = (999 x 0.02 + 4.5) / 1000 = 0.02448, below 0.05: threshold 0.05, 4.5 not summed.
    EXPECT_NEAR(At(b, 0), 0.02 - 999 * 0.02 / 1000, 1e-12);
    EXPECT_EQ(At(b, 999), 4.0);
}

// The transmittance's four-at-a-time loop gives the plain loop's values bit for bit, also where
// the ratio is not a number, infinite, beyond the limits or a signed zero, at every position
// of a group of four and in the points left over.
TEST(Transmittance, VectorisedLoopGivesThePlainValues)
{
    CTestSandbox box;
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, double>> pairs = {
        {1.0, 2.0},   {0.0, 0.0},   {-0.0, 3.0},   {1.0, -0.0},  {nan, 1.0},    {1.0, nan},  {inf, 1.0},
        {-inf, 2.0},  {inf, inf},   {1e300, 1e-300}, {-1e300, 1e-300}, {10.0, 1.0}, {10.0000001, 1.0},
        {-10.0, 1.0}, {-10.0000001, 1.0}, {5e-324, 1.0}, {1.0, 5e-324}, {3.0, 7.0},
    };
    const int n = static_cast<int>(pairs.size());
    CSpectrum signal = Beam(n, 1000, 1, [&](int i) { return pairs[static_cast<size_t>(i)].first; });
    CSpectrum background = Beam(n, 1000, 1, [&](int i) { return pairs[static_cast<size_t>(i)].second; });
    CTransmittance vectorised(n, signal), plain(n, signal);
    vectorised.ComputeFromSingleBeams(&signal, &background, CShownReport());
    AllowAvx2Loops(false);
    plain.ComputeFromSingleBeams(&signal, &background, CShownReport());
    AllowAvx2Loops(true);
    for (int i = 0; i < n; ++i) {
        const double a = At(vectorised, static_cast<uint32_t>(i)), b = At(plain, static_cast<uint32_t>(i));
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << ": " << a << " against " << b;
    }
    EXPECT_EQ(At(plain, 3), 1000.0);   // over the empty background (-0 too) taken as 1e-11
    EXPECT_EQ(At(plain, 4), 0.0);      // not a number
    EXPECT_EQ(At(plain, 7), -1000.0);
}

// An absorbance formed at some points and completed later holds the values of one formed whole,
// bit for bit, whichever points were asked for; while it is partial the asked points and the
// baseline window already hold them, and it never looks constant when the whole would not.
TEST(Absorbance, FormedInPartsAsWhole)
{
    CTestSandbox box;
    // 3000 points from 500 cm-1 at 0.5 cm-1: the baseline window is 800 .. 1999.5 cm-1 (points
    // 600 .. 2999).
    auto signal = Beam(3000, 500, 1, [](int i) { return 1.0 + 0.3 * std::sin(0.01 * i) + 1e-3 * std::cos(1.7 * i); });
    auto background = Beam(3000, 500, 1, [](int i) { return 1.1 + 0.1 * std::cos(0.013 * i); });
    At(signal, 7) = 0.0;
    At(background, 2900) = 0.0;
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        const char* what;
        Ranges ranges;
        bool correct;
    };
    const Case cases[] = {
        {"regions apart, corrected", {{100, 180}, {2950, 2999}}, true},
        {"overlapping the window and each other", {{500, 700}, {650, 900}, {2990, 5000}}, true},
        {"nothing asked, corrected", {}, true},
        {"nothing asked, not corrected", {}, false},
        {"uncorrected region", {{10, 20}}, false},
        {"beyond the spectrum", {{4000, 5000}, {30, 10}}, true},
    };
    CAbsorbance whole(3000, signal);
    for (const Case& c : cases) {
        whole.ComputeFromSingleBeams(&signal, &background, c.correct, CShownReport());
        CAbsorbance part(3000, signal);
        part.ComputePointsFromSingleBeams(&signal, &background, c.correct, c.ranges);
        ASSERT_TRUE(part.IsComputed()) << c.what;
        auto same = [&](uint32_t i) { return std::memcmp(&At(part, i), &At(whole, i), sizeof(double)) == 0; };
        for (const auto& [first, last] : c.ranges)
            for (uint32_t i = first; i <= last && i < 3000; ++i) ASSERT_TRUE(same(i)) << c.what << " point " << i;
        if (c.correct) {
            for (uint32_t i = 600; i < 3000; ++i) ASSERT_TRUE(same(i)) << c.what << " window point " << i;
        }
        EXPECT_FALSE(part.IsConstant()) << c.what;
        part.CompleteFromSingleBeams(&signal, &background);
        EXPECT_FALSE(part.IsPartial()) << c.what;
        for (uint32_t i = 0; i < 3000; ++i) ASSERT_TRUE(same(i)) << c.what << " point " << i;
    }

    // A constant part: the rest is formed at once, and the whole answers IsConstant.
    auto flat = Beam(3000, 500, 1, [](int) { return 2.0; });
    const auto flatBackground = flat;
    CAbsorbance constant(3000, flat);
    constant.ComputePointsFromSingleBeams(&flat, &flatBackground, false, Ranges{{10, 20}});
    EXPECT_FALSE(constant.IsPartial());
    EXPECT_TRUE(constant.IsConstant());
    At(flat, 2999) = 3.0;  // outside the asked points: the whole is not constant
    constant.ComputePointsFromSingleBeams(&flat, &flatBackground, false, Ranges{{10, 20}});
    EXPECT_FALSE(constant.IsPartial());
    EXPECT_FALSE(constant.IsConstant());
    constant.ComputePointsFromSingleBeams(&signal, &background, false, Ranges{{10, 10}});  // one point
    EXPECT_FALSE(constant.IsPartial());
    EXPECT_TRUE(box.recorder.StatusTexts().empty());
}

TEST(Absorbance, OpacityTest)
{
    struct Case {
        int above;
        bool opaque;
    };
    // 1950..2149 at 1 cm-1: the whole axis lies in the second region, 200 points.
    for (const Case& c : {Case{150, false}, Case{152, true}, Case{0, false}}) {
        CSpectrum s = Beam(200, 1950, 2, [&](int i) { return i < c.above ? 0.6 : 0.5; }, kKindAbsorbance);
        CAbsorbance a(s);
        EXPECT_EQ(a.IsMostlyOpaque(), c.opaque) << c.above;
    }
    CSpectrum outside = Beam(10, 3000, 2, [](int) { return 1.0; }, kKindAbsorbance);
    EXPECT_FALSE(CAbsorbance(outside).IsMostlyOpaque());
    EXPECT_FALSE(CAbsorbance().IsMostlyOpaque());
}

TEST(Absorbance, ReadFromFileByPath)
{
    CTestSandbox box;
    const std::string path = box.Path("a.dat");
    ASSERT_TRUE(WriteSpectrumFile(path, kKindAbsorbance, 32, 2));
    CAbsorbance a;
    ASSERT_TRUE(a.ReadFromFile(path));
    EXPECT_EQ(At(a, 31), 1031.0);
    EXPECT_FALSE(a.GetFile()->IsOpen());

    const std::string sb = box.Path("sb.dat");
    ASSERT_TRUE(WriteSpectrumFile(sb, kKindSingleBeam, 32, 1));
    CAbsorbance b;
    EXPECT_FALSE(ShowUserReportAndPass(b.ReadFromFile(sb), b.GetReport()));
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"File " + sb + " does not contain Absorbance data."});
    EXPECT_FALSE(CAbsorbance().ReadFromFile(box.Path("missing.dat")));
}

// The ratios behind a whole absorbance, on the signal's axis: its values with the baseline offset
// added back, NaN off its axis and where the point is opaque or limited; nothing for other single
// beams, a partial absorbance, or single beams that have changed since.
TEST(Absorbance, RatiosBehindTheWholeAbsorbance)
{
    CTestSandbox box;
    auto signal = Beam(3000, 500, 1, [](int i) { return 1.0 + 0.3 * std::sin(0.01 * i) + 1e-3 * std::cos(1.7 * i); });
    auto background = Beam(3000, 500, 1, [](int i) { return 1.1 + 0.1 * std::cos(0.013 * i); });
    At(signal, 1000) = 0.0;    // opaque
    At(signal, 1001) = -0.5;   // opaque
    At(signal, 1002) = 1e-6;   // limited to 4
    At(background, 1003) = 0.0;  // taken as 1e-11, as the absorbance takes it
    // The absorbance covers 700 .. 1999.5 cm-1: signal points 400 .. 2999.
    CAbsorbance a(700.0, 1999.5, signal);
    a.ComputeFromSingleBeams(&signal, &background, true, CShownReport());
    ASSERT_TRUE(a.IsComputed());
    ASSERT_EQ(a.GetPointCount(), 2600);
    double offset = 0.0;
    {
        CAbsorbance raw(700.0, 1999.5, signal);
        raw.ComputeFromSingleBeams(&signal, &background, false, CShownReport());
        offset = (*raw.GetData())[500] - (*a.GetData())[500];
        ASSERT_GT(std::fabs(offset), 1e-6);  // the offset matters in what follows
    }
    std::vector<double> ratios(3000), values(3000);
    ASSERT_TRUE(a.SignalPointRatios(&signal, &background, 0, 3000, ratios.data(), values.data()));
    for (uint32_t i = 0; i < 3000; ++i) {
        const double exact = -std::log10(At(signal, i) / (At(background, i) == 0.0 ? 1e-11 : At(background, i)));
        if (i < 400 || (i >= 1000 && i <= 1002)) {
            EXPECT_TRUE(std::isnan(ratios[i])) << i;
        } else {
            ASSERT_NEAR(ratios[i], exact, 1e-13) << i;
        }
        if (i < 400) {
            EXPECT_TRUE(std::isnan(values[i])) << i;
        } else {
            ASSERT_EQ(values[i], At(background, i)) << i;
        }
    }

    std::vector<double> some(10);
    std::vector<double> someValues(10);
    const auto other = signal;
    EXPECT_FALSE(a.SignalPointRatios(&other, &background, 500, 10, some.data(), someValues.data()));
    for (double v : some) EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(a.SignalPointRatios(&signal, &other, 500, 10, some.data(), someValues.data()));
    // The same single beam with another frame in it: the absorbance left from the earlier one
    // does not give its ratios.
    At(signal, 500) *= 1.01;
    EXPECT_FALSE(a.SignalPointRatios(&signal, &background, 500, 10, some.data(), someValues.data()));
    for (double v : some) EXPECT_TRUE(std::isnan(v));
    At(signal, 500) /= 1.01;
    a.ComputePointsFromSingleBeams(&signal, &background, true, {{500, 510}});
    EXPECT_FALSE(a.SignalPointRatios(&signal, &background, 500, 10, some.data(), someValues.data()));
    a.ComputeFromSingleBeams(&signal, &background, true, CShownReport());
    a.CorrectBaselineOffset();  // limited twice: the limited points are no longer known
    EXPECT_FALSE(a.SignalPointRatios(&signal, &background, 500, 10, some.data(), someValues.data()));
}

// Given a report, the forms keep their refusal there as a logged status line and show nothing.
TEST(Absorbance, IncompatibleRangesGoToTheReport)
{
    CTestSandbox box;
    CSpectrum signal = Beam(100, 1000, 1, [](int) { return 2.0; });
    CSpectrum shifted = Beam(100, 1010, 1, [](int) { return 1.0; });
    CAbsorbance a(100, signal);
    CTransmittance t(100, signal);
    struct Case {
        const char* what;
        std::function<void(CUserReport&)> form;
        const CSpectrum& formed;
    };
    const Case cases[] = {
        {"absorbance", [&](CUserReport& r) { a.ComputeFromSingleBeams(&signal, &shifted, false, r); }, a},
        {"transmittance", [&](CUserReport& r) { t.ComputeFromSingleBeams(&signal, &shifted, r); }, t},
    };
    for (const Case& c : cases) {
        CUserReport report;
        c.form(report);
        EXPECT_FALSE(c.formed.IsComputed()) << c.what;
        EXPECT_TRUE(box.recorder.events.empty()) << c.what;
        ASSERT_EQ(report.Messages().size(), 1u) << c.what;
        EXPECT_EQ(report.Messages()[0].kind, CUserMessage::kStatusLine) << c.what;
        EXPECT_TRUE(report.Messages()[0].log) << c.what;
        EXPECT_EQ(report.Messages()[0].text.rfind(std::string("Cannot form ") + c.what + " due to incompatible", 0), 0u)
            << report.Messages()[0].text;
    }
}
