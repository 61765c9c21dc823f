/*
 * Exercises the noise measurement between successive frames: each single beam is ratioed against
 * the one before, a straight line is fitted to the absorbance in each wavenumber region, and the
 * scatter about the line, its value and its slope become the region's output. The previous beam is
 * carried from call to call, so the order of frames matters and the first frame of a run yields
 * zeros. FitRegion is tested on its own with known curves, then through whole runs. Validation,
 * the setup file section, cloning and the automatic run are covered as well, and so is taking the
 * ratio from an absorbance against a background.
 */
#include "analysis/nea/nea_noise_algorithm.h"
#include "tests/support/no_progress.h"

#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/frequency_range.h"
#include "nea_test_support.h"
#include "tests/processing/cls/cls_test_support.h"
#include "platform/status_reporting.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Passes no background and no absorbance, so the ratio has to be formed from the two single beams
// alone. The last test uses this path as its reference.
int RunFrame(CNeaNoiseAlgorithm& nea, CSpectrum& frame)
{
    return nea.RunConcentrationDetermination(&frame, nullptr, &frame, nullptr, nullptr, nullptr, nullptr);
}

// A missing region comes back as -1 in all three values, which differs from the zeros of a region
// without a measurement. The result is a copy and is not changed by later frames.
CNeaNoiseRegionOutput Region(const CNeaNoiseAlgorithm& nea, int i)
{
    const CNeaNoiseRegionOutput* r = nea.GetOutput().GetRegionOutput(i);
    return r ? *r : CNeaNoiseRegionOutput(-1, -1, -1);
}

} // namespace

TEST(NeaNoiseParameters, DefaultRegions)
{
    const CNeaNoiseAlgorithmParameters p;
    ASSERT_EQ(p.GetRegionCount(), 3);
    // Each row holds start, end and noise limit. The third region is allowed twice the noise of
    // the other two.
    const float expected[3][3] = {{968, 1008, 1000}, {2480, 2520, 1000}, {4380, 4420, 2000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.GetRegion(i)->GetStart(), expected[i][0]);
        EXPECT_EQ(p.GetRegion(i)->GetEnd(), expected[i][1]);
        EXPECT_EQ(p.GetRegion(i)->GetSpec(), expected[i][2]);
        EXPECT_EQ(p.GetRegion(i)->GetReferenceScanCount(), 32);
    }
    // An index one past the last region gives null, so a caller can probe without checking the
    // count first.
    EXPECT_EQ(p.GetRegion(3), nullptr);
}

TEST(NeaNoiseFit, Cases)
{
    const CNeaNoiseRegion region(968.0f, 1008.0f, 1000.0f, 32);
    // The bias is the fitted line's value in the middle of the region, (968 + 1008) / 2 = 988, not
    // its value at zero.
    const double centre = 988.0;
    struct Case {
        const char* what;
        std::function<double(double)> value;
        int result;
        double noise, bias, slope;
    };
    // For the straight line the bias is (0.002 + 0.000003 * 988) * 1000 = 4.964 and the slope
    // 0.000003 * 1000000 = 3: bias is in thousandths, noise and slope in millionths.
    const double a = 0.002, k = 3e-6;
    // The first two cases give the same zeros and differ in the result code alone: a constant
    // other than zero is refused with 1, a spectrum of zeros counts as fitted with 0. Two
    // identical frames depend on the latter.
    const Case cases[] = {
        {"constant non-zero", [](double) { return 4.0; }, 1, 0, 0, 0},
        {"all zeros is fitted", [](double) { return 0.0; }, 0, 0, 0, 0},
        {"straight line", [&](double x) { return a + k * x; }, 0, 0, (a + k * centre) * 1000.0, k * 1e6},
    };
    for (const Case& c : cases) {
        const CAbsorbance spectrum = Absorbance(c.value);
        // The output starts with nines, so zeros found afterwards were written by the fit.
        CNeaNoiseRegionOutput out(9, 9, 9);
        EXPECT_EQ(CNeaNoiseAlgorithm::FitRegion(&spectrum, region, out), c.result) << c.what;
        EXPECT_NEAR(out.noise, c.noise, 1e-6) << c.what;
        EXPECT_NEAR(out.bias, c.bias, 1e-9 * std::fabs(c.bias) + 1e-9) << c.what;
        EXPECT_NEAR(out.slope, c.slope, 1e-7) << c.what;
    }
}

// Three points 0, 1, 0 at x = 0, 1, 2: the line y = 1/3 leaves residuals -1/3, 2/3, -1/3.
TEST(NeaNoiseFit, ResidualNoiseOfThreePoints)
{
    // The exact comparison with 1.0 relies on the axis points falling on 0, 1 and 2 without
    // rounding. If the middle point were missed, the curve would be all zeros.
    const CAbsorbance spectrum = SpectrumOn<CAbsorbance>(3, 0.0, 2.0, 3, [](double x) { return x == 1.0 ? 1.0 : 0.0; });
    CNeaNoiseRegionOutput out;
    ASSERT_EQ(CNeaNoiseAlgorithm::FitRegion(&spectrum, CNeaNoiseRegion(0.0f, 2.0f, 1.0f, 1), out), 0);
    // The squared residuals add up to 1/9 + 4/9 + 1/9 = 2/3. They are divided by 1, which is the
    // three points less the two parameters of the line, before the root is taken.
    EXPECT_NEAR(out.noise, std::sqrt(2.0 / 3.0) * 1e6, 1e-6);
    // The line is flat at 1/3, which is 333.33 in thousandths.
    EXPECT_NEAR(out.bias, 1000.0 / 3.0, 1e-9);
    EXPECT_NEAR(out.slope, 0.0, 1e-9);
}

TEST(NeaNoiseFit, NoFitIsPossible)
{
    const CAbsorbance spectrum = Absorbance([](double x) { return 1e-4 * std::sin(x); });
    // A single point does not determine a line, and two points lie on theirs exactly and leave no
    // residual to measure. At least three points are therefore needed.
    const struct {
        const char* what;
        CNeaNoiseRegion region;
    } cases[] = {
        {"beyond the axis", {4980.0f, 5020.0f, 1000.0f, 32}},
        {"below the axis", {400.0f, 440.0f, 1000.0f, 32}},
        {"a single point", {1000.0f, 1000.0f, 1000.0f, 32}},
        {"two points", {1000.0f, 1000.5f, 1000.0f, 32}},
    };
    for (const auto& c : cases) {
        CNeaNoiseRegionOutput out(9, 9, 9);
        EXPECT_EQ(CNeaNoiseAlgorithm::FitRegion(&spectrum, c.region, out), 1) << c.what;
        // A refused fit still writes its output: the nines must be replaced by zeros, so that a
        // caller ignoring the result code does not pick up old figures.
        EXPECT_EQ(out, CNeaNoiseRegionOutput()) << c.what;
    }
    CNeaNoiseRegionOutput out(9, 9, 9);
    // A null spectrum is a permitted argument and is answered like a region that cannot be fitted.
    EXPECT_EQ(CNeaNoiseAlgorithm::FitRegion(nullptr, CNeaNoiseRegion(968, 1008, 1000, 32), out), 1);
    EXPECT_EQ(out, CNeaNoiseRegionOutput());
}

TEST(NeaNoiseAlgorithm, FirstFrameKeepsTheBeamAndIdenticalFramesGiveZeroNoise)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    CSingleBeam frame = SingleBeam([](double x) { return 1.0 + x * 1e-4; }, 16);
    EXPECT_EQ(RunFrame(nea, frame), kRunSuccess);
    // The scan count reaches the output with the first frame already, although nothing has been
    // fitted yet.
    EXPECT_EQ(nea.GetOutput().GetScanCount(), 16);
    // The outputs exist and are zero. Had they been missing, Region would have returned -1 values.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Region(nea, i), CNeaNoiseRegionOutput()) << i;
    EXPECT_EQ(nea.GetFrameToFrameAbsorbance(CShownReport()), nullptr);
    ASSERT_NE(nea.GetPreviousSingleBeam(), nullptr);

    // The same beam again gives a ratio of 1 and an absorbance of zero throughout. This must count
    // as success, which rests on the fit accepting a spectrum of zeros.
    EXPECT_EQ(RunFrame(nea, frame), kRunSuccess);
    ASSERT_NE(nea.GetFrameToFrameAbsorbance(CShownReport()), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Region(nea, i), CNeaNoiseRegionOutput()) << i;
}

TEST(NeaNoiseAlgorithm, NoiseBetweenFramesIsMeasuredAndTheNewFrameBecomesThePrevious)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 1e-3);
    // The first beam is free of noise, so the scatter comes from the second alone: 0.001 / 2.3026
    // * 1000000 is about 434. Noise in both beams would raise it by the square root of 2 to about
    // 614, outside the tolerance.
    CSingleBeam first = SingleBeam([](double) { return 1.0; });
    CSingleBeam second = SingleBeam([&](double) { return 1.0 + noise(random); });
    ASSERT_EQ(RunFrame(nea, first), kRunSuccess);
    ASSERT_EQ(RunFrame(nea, second), kRunSuccess);
    // A relative change e gives an absorbance of about e / ln 10.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Region(nea, i).noise, 1e-3 / std::log(10.0) * 1e6, 80.0) << i;
    const CDoubleVector& previous = *nea.GetPreviousSingleBeam()->GetData();
    // One point is enough to tell the beams apart: the first is exactly 1.0 everywhere, the second
    // is not expected to be.
    EXPECT_EQ(previous[100], (*second.GetData())[100]);
}

// A frame forms the absorbance only where the fits and the baseline correction read it; asked
// for, the absorbance holds bit for bit what forming it whole from the same two frames gives,
// however many frames later.
TEST(NeaNoiseAlgorithm, TheFrameToFrameAbsorbanceIsTheWholeOneWhenAskedFor)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    std::mt19937 random(9);
    std::normal_distribution<double> noise(0.0, 1e-3);
    // All beams are kept, since the comparison needs the frame before the current one after the
    // algorithm has moved on.
    std::vector<CSingleBeam> frames;
    for (int k = 0; k < 4; ++k) frames.push_back(SingleBeam([&](double x) { return 1.0 + x * 1e-4 + noise(random); }));
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(RunFrame(nea, frames[k]), kRunSuccess) << k;
        // At k = 3 the absorbance must come from frames 3 and 2. Leaving out the request at k = 2
        // shows that it does not depend on an earlier request or on what that one left behind.
        if (k == 0 || k == 2) continue;  // the third frame's absorbance is never asked for
        const CAbsorbance* formed = nea.GetFrameToFrameAbsorbance(CShownReport());
        ASSERT_NE(formed, nullptr);
        // Asking for the absorbance fills in the points that the run itself did not need.
        EXPECT_FALSE(formed->IsPartial());
        CAbsorbance whole(formed->GetPointCount(), frames[k]);
        whole.ComputeFromSingleBeams(&frames[k], &frames[k - 1], true, CShownReport());
        ASSERT_EQ(formed->GetPointCount(), whole.GetPointCount());
        // Comparing the bytes is stricter than comparing the numbers: 0.0 and -0.0 would differ
        // here.
        EXPECT_EQ(std::memcmp(formed->GetData()->GetValues(), whole.GetData()->GetValues(),
                              sizeof(double) * whole.GetPointCount()),
                  0)
            << "frame " << k;
    }
}

// The run reports the worst region, not merely the last one.
TEST(NeaNoiseAlgorithm, ARegionThatCannotBeFittedFailsTheFrameWhereverItStands)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    // The default regions are removed first. Otherwise the third one would remain and take part in
    // the fits.
    nea.GetParameters().RemoveAll();
    // The region that cannot be fitted comes first and a good one last, so a run that reported
    // just the last region's result would return success.
    nea.GetParameters().SetRegion(0, CNeaNoiseRegion(6000.0f, 6040.0f, 1000.0f, 32));
    nea.GetParameters().SetRegion(1, CNeaNoiseRegion(968.0f, 1008.0f, 1000.0f, 32));
    CSingleBeam frame = SingleBeam([](double x) { return 1.0 + 0.01 * std::sin(x); });
    // The first frame succeeds even with the unusable region, because no fit is made before there
    // is a pair of frames.
    ASSERT_EQ(RunFrame(nea, frame), kRunSuccess);
    EXPECT_EQ(RunFrame(nea, frame), kRunDataError);
    EXPECT_EQ(Region(nea, 0), CNeaNoiseRegionOutput());
}

// A frame whose absorbance against the previous one cannot be formed is not fitted at all: the
// absorbance of the earlier pair is not measured again.
TEST(NeaNoiseAlgorithm, NoAbsorbanceFormedGivesADataErrorAndZeros)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    std::mt19937 random(9);
    std::normal_distribution<double> noise(0.0, 1e-3);
    CSingleBeam a = SingleBeam([](double) { return 1.0; });
    CSingleBeam b = SingleBeam([&](double) { return 1.0 + noise(random); });
    ASSERT_EQ(RunFrame(nea, a), kRunSuccess);
    ASSERT_EQ(RunFrame(nea, b), kRunSuccess);
    // The earlier pair must leave a clear noise value, about 434 here. Otherwise the zeros
    // expected below could not be told from old results.
    ASSERT_GT(Region(nea, 0).noise, 100.0);
    // The same point count on a shifted axis: no common range with the previous frame's.
    CSingleBeam shifted = SpectrumOn<CSingleBeam>(2, 5200.0, 1.0, 9001, [](double) { return 1.0; });
    EXPECT_EQ(RunFrame(nea, shifted), kRunDataError);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Region(nea, i), CNeaNoiseRegionOutput()) << i;
}

TEST(NeaNoiseAlgorithm, Validation)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    nea.SetSelected(true);
    CAbsorbance absorbance = Absorbance([](double) { return 0.0; });
    EXPECT_FALSE(nea.Validate(&absorbance, nullptr, NoProgress()));
    EXPECT_FALSE(nea.IsValid());
    ASSERT_EQ(ReportBoxes(nea.Report()).size(), 1u);
    // The report keeps the text exactly as built, including the space at its end.
    EXPECT_EQ(ReportBoxes(nea.Report())[0],
              "Cannot do NEA noise processing unless the kind of processing source data is interferograms or single "
              "beams. ");
    // Emptied so that the lines compared further down come from the second validation alone.
    nea.Report().Clear();

    // The capture has to be in place before the report is shown, since that is when its lines
    // reach the log.
    CCapturedStatusLog log;
    CSingleBeam beam = SingleBeam([](double) { return 1.0; });
    const CFrequencyRange range(1000.0, 4000.0);
    EXPECT_TRUE(nea.Validate(&beam, &range, NoProgress()));
    EXPECT_TRUE(nea.IsValid());
    // Validation changes the parameters. Regions that do not lie wholly inside the range are
    // removed: 968 to 1008 goes although its upper part is above 1000. The remaining region moves
    // up to index 0.
    ASSERT_EQ(nea.GetParameters().GetRegionCount(), 1);
    EXPECT_EQ(nea.GetParameters().GetRegion(0)->GetStart(), 2480.0f);
    const std::vector<std::string> expected = {
        "Cannot process NEA noise region (968.00 - 1008.00) due to the frequency range of the processing source "
        "(1000.00 - 4000.00).",
        "Cannot process NEA noise region (4380.00 - 4420.00) due to the frequency range of the processing source "
        "(1000.00 - 4000.00).",
    };
    EXPECT_EQ(ReportStatusLines(nea.Report()), expected);
    ShowAndClearUserReport(nea.Report());
    EXPECT_EQ(log.lines, expected) << "logged lines";
}

TEST(NeaNoiseAlgorithm, SetupFileSection)
{
    CTestSandbox box;
    const std::string path = box.Path("nea.spi");
    // The heading has to be the whole line, in capitals and without a trailing space. Both line
    // endings are accepted, and it need not be the first line.
    const struct {
        const char* content;
        bool selected;
    } cases[] = {
        {"Script(Version_2.1)\n[NEA_NOISE_PARAMETERS]\n", true},
        {"x\r\n[NEA_NOISE_PARAMETERS]\r\n", true},
        {"[NEA_NOISE_PARAMETERS] \n", false},
        {"[nea_noise_parameters]\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteTextFile(path, c.content));
        CNeaNoiseAlgorithm nea;
        // The flag starts as the opposite of what is expected, so reading has to set it as well as
        // clear it.
        nea.SetSelected(!c.selected);
        // A file without the section is still read successfully and just leaves the algorithm
        // unselected. A file that cannot be opened is the failing case, tested below.
        EXPECT_TRUE(nea.ReadParameters(path, nullptr)) << c.content;
        ShowAndClearUserReport(nea.Report());
        EXPECT_EQ(nea.IsSelected(), c.selected) << c.content;
        EXPECT_EQ(nea.GetParameters().GetRegionCount(), 3);
    }

    ASSERT_TRUE(WriteTextFile(path, "before\n"));
    CNeaNoiseAlgorithm nea;
    // Writing appends to what the file holds, with an empty line before the heading. It does so
    // even though this new algorithm is not selected.
    EXPECT_TRUE(nea.WriteParameters(path));
    ShowAndClearUserReport(nea.Report());
    EXPECT_EQ(ReadTextFile(path), "before\n\n[NEA_NOISE_PARAMETERS]\n");

    // Selected beforehand, so that the check after the failed read shows that the failure clears
    // the flag.
    nea.SetSelected(true);
    EXPECT_FALSE(nea.ReadParameters(box.Path("missing.spi"), nullptr));
    ShowAndClearUserReport(nea.Report());
    EXPECT_FALSE(nea.IsSelected());
    ASSERT_FALSE(box.recorder.BoxTexts().empty());
    // Searching backwards from position 0 tests for a prefix. The rest of the message is left
    // open.
    EXPECT_EQ(box.recorder.BoxTexts().back().rfind("Error occurred opening file ", 0), 0u);
}

TEST(NeaNoiseAlgorithm, CloneStartsAFreshRunWithTheSameRegions)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    nea.SetSelected(true);
    CUserReport restricted;
    // Of the default regions just 2480 to 2520 lies within 2000 to 3000. A clone that started from
    // the defaults would show three regions instead of one.
    nea.GetParameters().RestrictToRange(2000.0, 3000.0, restricted);
    CSingleBeam frame = SingleBeam([](double) { return 1.0; });
    // Two frames give the original a previous beam, an absorbance and outputs, so their absence in
    // the clone is a real finding.
    ASSERT_EQ(RunFrame(nea, frame), kRunSuccess);
    ASSERT_EQ(RunFrame(nea, frame), kRunSuccess);
    const auto clone = nea.Clone();
    const auto& copy = dynamic_cast<const CNeaNoiseAlgorithm&>(*clone);
    EXPECT_TRUE(copy.IsSelected());
    EXPECT_EQ(copy.GetParameters().GetRegionCount(), 1);
    EXPECT_EQ(copy.GetPreviousSingleBeam(), nullptr);
    EXPECT_EQ(copy.GetFrameToFrameAbsorbance(CShownReport()), nullptr);
    EXPECT_EQ(copy.GetOutput().GetRegionOutputCount(), 0);
}

TEST(NeaNoiseAlgorithm, AutomaticRunCountsAsSelected)
{
    CTestSandbox box;
    CNeaNoiseAlgorithm nea;
    EXPECT_FALSE(nea.IsSelected());
    // Whether there is work for an automatic run depends on the regions, not on the selection or
    // on the automatic flag.
    EXPECT_TRUE(nea.HasAutomaticRunWork());
    nea.SetAutomaticRun(true);
    EXPECT_TRUE(nea.IsSelected());
    EXPECT_TRUE(nea.Clone()->IsSelected());
    nea.GetParameters().RemoveAll();
    EXPECT_FALSE(nea.HasAutomaticRunWork());
    nea.SetAutomaticRun(false);
    // The automatic run leaves the user's own selection alone: once it is switched off, the
    // algorithm is unselected again.
    EXPECT_FALSE(nea.IsSelected());
}

namespace {

// The frame run given the frame's absorbance against the background (and the background).
int RunFrameWith(CNeaNoiseAlgorithm& nea, CSpectrum& frame, CSpectrum& background, CAbsorbance& absorbance)
{
    // The absorbance may be passed in stale or covering part of the axis; the algorithm has to
    // find out which points it can take from it.
    return nea.RunConcentrationDetermination(&frame, nullptr, &frame, &background, &absorbance, nullptr, nullptr);
}

// Returns a reference into the spectrum's data, so assigning to the result changes the spectrum
// itself.
double& Point(CSpectrum& s, double wavenumber)
{
    return (*s.GetData())[s.GetSourceParameters().Axis().FrequencyToIndex(wavenumber)];
}

} // namespace

// Where the frame's absorbance against the background holds a point, the frame-to-frame ratio
// is the difference of the frame's and the previous frame's; the results are those of the two
// single beams alone whatever part of the axis the absorbance covers, across a change of
// background, with opaque points, and with an absorbance left from an earlier frame.
TEST(NeaNoiseAlgorithm, TheFramesAbsorbanceGivesTheResultsOfTheSingleBeams)
{
    CTestSandbox box;
    struct Case {
        const char* what;
        double first, last;  // the frame absorbance's axis
    };
    // 900 to 2500 covers the first region and the second up to 2500; 3000 to 4300 ends short of
    // the third region at 4380. Points outside have to be formed from the beams.
    const Case cases[] = {
        {"the whole axis", 500.0, 5000.0},
        {"a region and part of another", 900.0, 2500.0},
        {"none of the regions", 3000.0, 4300.0},
    };
    for (const Case& c : cases) {
        // Both algorithms see the same frames, but just one is given the absorbance. Their outputs
        // are compared after each frame, so an error carried over from an earlier one shows up as
        // well.
        CNeaNoiseAlgorithm own, reusing;
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 1e-3);
        CSingleBeam first = SingleBeam([](double x) { return 1.0 + 0.2 * std::sin(x * 0.01); });
        CSingleBeam second = SingleBeam([](double x) { return 1.1 + 0.1 * std::cos(x * 0.013); });
        CSingleBeam frame = SingleBeam([](double) { return 1.0; });
        CAbsorbance absorbance(c.first, c.last, frame);
        // The beam is overwritten in place, so its address is the same for all eight frames and
        // says nothing about whether the contents are new.
        for (int k = 0; k < 8; ++k) {
            for (uint32_t i = 0; i < frame.GetData()->GetCount(); ++i)
                (*frame.GetData())[i] = (1.0 + 0.3 * std::sin(i * 0.003)) * (1.0 + noise(random));
            if (k == 3) Point(frame, 990.0) = 0.0;     // opaque in this frame
            if (k == 4) Point(frame, 2490.0) = -1.0;   // and in this one
            // This is a reference, so the point set to zero at k = 6 stays zero at k = 7. At k = 4
            // the backgrounds differ between the frame and its predecessor and no longer cancel in
            // the difference.
            CSingleBeam& background = k < 4 ? first : second;
            if (k == 6) Point(background, 4400.0) = 0.0;
            // The sixth frame finds the fifth frame's absorbance.
            if (k != 5) absorbance.ComputeFromSingleBeams(&frame, &background, true, CShownReport());
            // The two runs must agree on the return code too, also for frames with points that
            // have no logarithm.
            ASSERT_EQ(RunFrameWith(reusing, frame, background, absorbance), RunFrame(own, frame))
                << c.what << " frame " << k;
            for (int r = 0; r < 3; ++r) {
                const CNeaNoiseRegionOutput a = Region(own, r), b = Region(reusing, r);
                EXPECT_NEAR(b.noise, a.noise, 1e-6 * std::max(1.0, std::fabs(a.noise))) << c.what << k << r;
                EXPECT_NEAR(b.bias, a.bias, 1e-6 * std::max(1.0, std::fabs(a.bias))) << c.what << k << r;
                EXPECT_NEAR(b.slope, a.slope, 1e-6 * std::max(1.0, std::fabs(a.slope))) << c.what << k << r;
            }
        }
    }

    // The point is taken from the frame's absorbance (from the third frame on, the first one
    // that has a previous frame's ratios): changed there, it changes the test's.
    CNeaNoiseAlgorithm own, reusing;
    CSingleBeam background = SingleBeam([](double x) { return 1.1 + 0.1 * std::cos(x * 0.013); });
    CSingleBeam frame = SingleBeam([](double x) { return 1.0 + 0.01 * std::sin(x); });
    CAbsorbance absorbance(500.0, 5000.0, frame);
    // Two equal frames bring the reusing algorithm to the state in which it has a previous frame's
    // ratios to subtract.
    for (int k = 0; k < 2; ++k) {
        absorbance.ComputeFromSingleBeams(&frame, &background, true, CShownReport());
        RunFrameWith(reusing, frame, background, absorbance);
        RunFrame(own, frame);
    }
    for (uint32_t i = 0; i < frame.GetData()->GetCount(); ++i) (*frame.GetData())[i] *= 1.0 + 1e-3 * std::cos(i * 0.7);
    absorbance.ComputeFromSingleBeams(&frame, &background, true, CShownReport());
    // Changed after the absorbance was formed and in the absorbance alone. The beams know nothing
    // of it, so a shift in the result proves where the point was taken from.
    Point(absorbance, 990.0) += 1e-3;
    ASSERT_EQ(RunFrameWith(reusing, frame, background, absorbance), kRunSuccess);
    ASSERT_EQ(RunFrame(own, frame), kRunSuccess);
    // Copies are made because Point needs a spectrum it may write to.
    CAbsorbance taken(*reusing.GetFrameToFrameAbsorbance(CShownReport())), formed(*own.GetFrameToFrameAbsorbance(CShownReport()));
    EXPECT_NEAR(Point(taken, 990.0) - Point(formed, 990.0), 1e-3, 1e-5);
    // The second point lies in the same region as the altered one and must not have moved.
    EXPECT_NEAR(Point(taken, 1000.0), Point(formed, 1000.0), 1e-5);
}
