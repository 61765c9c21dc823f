/*
 * Tests the water line alignment from its single steps up to whole beams. The engine finds how far
 * each known line lies from its place, counted in steps of 1/64 point, fits one slope through
 * these offsets, places the regions on the spectrum's range and resamples each region by the
 * fitted shift. The beams are synthetic, so the true shift is known and results are held against
 * it, against an unshifted beam or against a transform worked out in full. Refusals are told apart
 * by their messages, which the fixture's wrappers pass from the engine's report to the sandbox's
 * recorder.
 */
#include "processing/alignment/water_line_alignment.h"

#include "core/fft/fft_constants.h"
#include "core/fft/fft_double.h"
#include "core/util/callback.h"
#include "core/util/number_format.h"
#include "processing/alignment/water_line_alignment_parameters.h"
#include "tests/processing/alignment/alignment_test_beams.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>

namespace {

using Region = CWaterLineAlignmentRegion;

class WaterLineAlignment : public ::testing::Test {
protected:
    // Reports a line that cannot be placed but does not stop the test; the caller then gets the
    // starting value 0.
    double OffsetOf(double position, const CSpectrum& beam)
    {
        double offset = 0.0;
        EXPECT_TRUE(FindLineOffset(position, beam, offset)) << position;
        return offset;
    }
    // The engine's steps, showing what they report as the caller that faces the user does.
    template <class... Args>
    bool Align(Args&&... args)
    {
        // The report is a local passed as the last argument, so each call shows just its own
        // messages. Tests that read the recorder after several calls clear it in between.
        CUserReport report;
        const bool aligned = engine.Align(std::forward<Args>(args)..., report);
        ShowUserReport(report);
        return aligned;
    }
    static bool FindLineOffset(double position, const CSpectrum& beam, double& offset)
    {
        CUserReport report;
        const bool found = CWaterLineAlignment::FindLineOffset(position, beam, offset, report);
        ShowUserReport(report);
        return found;
    }
    static bool FitSlope(const std::vector<CWaterLineAlignment::CLineOffset>& sorted, double& slope)
    {
        CUserReport report;
        const bool fitted = CWaterLineAlignment::FitSlope(sorted, slope, report);
        ShowUserReport(report);
        return fitted;
    }
    static std::vector<Region> PlaceRegions(std::vector<Region> regions, double first, double last, double dx)
    {
        CUserReport report;
        auto placed = CWaterLineAlignment::PlaceRegions(std::move(regions), first, last, dx, report);
        ShowUserReport(report);
        return placed;
    }
    CTestSandbox sandbox;
    CWaterLineAlignment engine;
};

// Records the progress calls: phases as "(p", ends as ")", progress as "d/t".
class CProgressTrace : public CCallback {
public:
    void BeginPhase(float percent) override { trace.push_back("(" + Format(percent)); }
    void EndPhase() override { trace.push_back(")"); }
    bool Progress(uint32_t done, uint32_t total) override
    {
        trace.push_back(std::to_string(done) + "/" + std::to_string(total));
        return true;
    }
    // Writes the shortest form, so that 5 gives "5" and 23.75 gives "23.75", and phases can be
    // compared as text.
    static std::string Format(float v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
    std::vector<std::string> trace;
};

// The 8-point windows place each line to a few steps; the fit through all of them recovers the
// shift, and the resampled regions match a beam whose lines never moved.
TEST_F(WaterLineAlignment, RecoversAProportionalShiftAndResamplesTheRegionsBack)
{
    CBeamLines lines;
    lines.shift = 3e-5;  // 2650 cm-1: 0.08 cm-1, about 21 steps
    // Lines in regions 1, 2 and 4, far from the water lines.
    for (double x : {1200.0, 2100.0, 4100.0}) lines.positions.push_back(x);
    CSingleBeam beam = MakeFullBeam(lines);
    double before = 0.0;
    for (double p : lines.positions) {
        const double offset = OffsetOf(p, beam);
        // The expected offset is the line's shift in steps: 2650 x 3e-5 / 0.00377 is about 21. A
        // single line may be 5 steps off, but the signed errors are summed in before, and their
        // mean must stay within one step, which rules out a bias to one side.
        EXPECT_NEAR(offset, p * lines.shift / StepOf(), 5.0) << p;
        before += offset - p * lines.shift / StepOf();
    }
    EXPECT_NEAR(before / lines.positions.size(), 0.0, 1.0);

    CDoubleVector out(32768);
    ASSERT_TRUE(Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, nullptr))
        << sandbox.recorder.LastStatus();
    // Built only to get a beam with the right axis; its data is replaced by the aligned values on
    // the next line.
    CSingleBeam aligned = MakeFullBeam(lines);
    aligned.SetData(out);
    double after = 0.0;
    for (double p : lines.positions) {
        const double offset = OffsetOf(p, aligned);
        EXPECT_NEAR(offset, 0.0, 5.0) << p;
        after += offset;
    }
    EXPECT_NEAR(after / lines.positions.size(), 0.0, 1.0);

    // Only the positions are given, so the shift keeps its default of 0 and the added lines are
    // included.
    const CSingleBeam nominal = MakeFullBeam(CBeamLines{lines.positions});
    const double dx = kAlignmentClassZeroResolution / 2;
    for (double p : {1200.0, 2100.0, 2596.7339, 2651.8171, 2777.2969, 4100.0}) {
        double shifted = 0.0, resampled = 0.0;
        // Sums the squared differences from the unshifted beam over 1 cm-1 on either side of the
        // line, some 8 points. The aligned data must bring this sum below a tenth of what the
        // shift had caused.
        for (uint32_t k = static_cast<uint32_t>((p - 1.0) / dx); k * dx < p + 1.0; ++k) {
            shifted += std::pow((*beam.GetData())[k] - (*nominal.GetData())[k], 2);
            resampled += std::pow(out[k] - (*nominal.GetData())[k], 2);
        }
        EXPECT_LT(resampled, 0.1 * shifted) << p;
    }
    // Outside the regions the points are the input's.
    for (double x : {500.0, 1700.0, 3500.0, 5000.0}) {
        const uint32_t k = static_cast<uint32_t>(std::lround(x / dx));
        // Exact equality is meant: these points are copied, not computed.
        EXPECT_EQ(out[k], (*beam.GetData())[k]) << x;
    }
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
}

TEST_F(WaterLineAlignment, BeamsCoarserThanTheFinestClassOrUnusableVectorsAreNotAligned)
{
    CWaterLineAlignmentAlgorithmParameters parameters;
    // Half the points at twice the spacing cover the same range, so the resolution is what gets
    // this beam refused.
    const CSingleBeam coarse = MakeBeam(0.0, 16384, {}, 2.0 * kAlignmentClassZeroResolution);
    CDoubleVector coarseOut(16384);
    EXPECT_FALSE(Align(parameters, coarse, coarseOut, nullptr));

    CSingleBeam beam = MakeFullBeam();
    // One point short of the beam. The output must match the input's length and, as the next case
    // shows, must not be the input's own vector. All these refusals come without a message.
    CDoubleVector shorter(32767);
    EXPECT_FALSE(Align(parameters, beam, shorter, nullptr));
    EXPECT_FALSE(Align(parameters, beam, *beam.GetData(), nullptr)) << "its own data vector";
    CSingleBeam empty;
    CDoubleVector out(32768);
    EXPECT_FALSE(Align(parameters, empty, out, nullptr));
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
}

TEST_F(WaterLineAlignment, ALineWithoutAWholeWindowStopsTheAlignment)
{
    const double dx = kAlignmentClassZeroResolution / 2;
    struct Case {
        double first;
        int count;
        double line;  // the line named in the message
    };
    // A window is 8 points, from four below the line's index to three above it. In the last case
    // 3238 points from 2000 end at index 3237, near 2780.31 cm-1, while the line sits at about
    // 3235.6, so three points further is past the end.
    const Case cases[] = {
        {2580.0, 2048, 2576.6446},                // below the spectrum: no index at all
        {2576.6446 - 3 * dx, 2048, 2576.6446},    // index 3: the window would start at -1
        {2576.6446 - 4 * dx, 2048, 0.0},          // index 4: the window fits
        {2000.0, 3238, 2779.9622},                // the last window reaches past the last point
    };
    CWaterLineAlignmentAlgorithmParameters parameters;
    for (const Case& c : cases) {
        sandbox.recorder.Clear();
        CSingleBeam beam = MakeBeam(c.first, c.count);
        CDoubleVector out(static_cast<uint32_t>(c.count));
        // The result is not looked at here, because the case whose window fits is judged only by
        // the absence of the window message. The other cases check it with a second call, after
        // their messages were copied.
        Align(parameters, beam, out, nullptr);
        const auto texts = sandbox.recorder.StatusTexts();
        const bool windowMessage =
            !texts.empty() && texts[0].rfind("Cannot form window for water line at ", 0) == 0;
        // A line of 0 marks the case where the window fits. Whatever else the alignment reports
        // for so short a spectrum is left open.
        if (c.line == 0.0) {
            EXPECT_FALSE(windowMessage) << c.first;
            continue;
        }
        // Exactly one message is expected: the first line without a window ends the run, before
        // the other lines or the regions can add theirs.
        ASSERT_EQ(texts.size(), 1u) << c.first;
        char expected[256];
        std::snprintf(expected, sizeof expected,
                      "Cannot form window for water line at %.2f cm-1 due to  the spectrum frequency range (%.2f - "
                      "%.2f cm-1).",
                      c.line, c.first, beam.GetSourceParameters().Axis().GetLastWavenumber());
        EXPECT_EQ(texts[0], expected);
        EXPECT_FALSE(Align(parameters, beam, out, nullptr));
    }
}

TEST_F(WaterLineAlignment, AWindowWhoseBaselineIsFlatOrCrossesZeroStopsTheAlignment)
{
    CWaterLineAlignmentAlgorithmParameters parameters;
    CSingleBeam flat = MakeFullBeam();
    // Equal values everywhere give a baseline whose slope is exactly zero.
    flat.Fill(2.0);
    CDoubleVector out(32768);
    EXPECT_FALSE(Align(parameters, flat, out, nullptr));
    EXPECT_EQ(sandbox.recorder.StatusTexts(), std::vector<std::string>{"Water line alignment slope is zero."});

    // A ramp through zero three points into the first line's window.
    sandbox.recorder.Clear();
    CSingleBeam ramp = MakeFullBeam();
    const uint32_t i = ramp.GetSourceParameters().Axis().FrequencyToIndex(2576.6446);
    // The value is zero at index i - 1, and the window starts at i - 4, so it holds -3, -2, -1, 0,
    // 1, 2, 3, 4. The slope is 1, yet the baseline passes through zero inside the window, which
    // has a message of its own.
    for (uint32_t k = 0; k < 32768; ++k) (*ramp.GetData())[k] = static_cast<double>(k) - (i - 1.0);
    EXPECT_FALSE(Align(parameters, ramp, out, nullptr));
    EXPECT_EQ(sandbox.recorder.StatusTexts(),
              std::vector<std::string>{"Water line alignment slope too close to zero."});
}

// A window that is all baseline interpolates flat: the first of the equal minima is taken, so
// the line lies at the window's first point.
TEST_F(WaterLineAlignment, EqualMinimaTakeTheLowestIndex)
{
    CSingleBeam ramp = MakeFullBeam();
    for (uint32_t k = 0; k < 32768; ++k) (*ramp.GetData())[k] = 1.0 + 0.25 * k;
    const double p = 2651.8171;
    const uint32_t i = ramp.GetSourceParameters().Axis().FrequencyToIndex(p);
    const double x0 = ramp.GetSourceParameters().Axis().IndexToFrequency(i - 4);
    // The expected offset is negative, since the window starts four points below the index of the
    // line. Taking any later minimum would give a larger value.
    EXPECT_NEAR(OffsetOf(p, ramp), (x0 - p) / StepOf(), 1e-9);
}

TEST_F(WaterLineAlignment, OffsetsUpToThreePointsEitherWayPass)
{
    using Entry = CWaterLineAlignment::CLineOffset;
    // The limit of three points is 3 x 64 = 192 steps, counts in both directions and is itself
    // allowed. One entry beyond it refuses the whole set, even between two good ones.
    const struct {
        double offset;
        bool passes;
    } cases[] = {{0.0, true}, {192.0, true}, {-192.0, true}, {192.0001, false}, {-192.0001, false}, {500.0, false}};
    for (const auto& c : cases) {
        const std::vector<Entry> entries{{2600.0, 3.0}, {2650.0, c.offset}, {2700.0, -5.0}};
        EXPECT_EQ(CWaterLineAlignment::WithinOffsetLimit(entries), c.passes) << c.offset;
    }
    // Lines 3.5 points off are refused without a message.
    CBeamLines lines;
    // Turns 3.5 points at 2650 cm-1 into a relative shift. The lines then lie about 3.5 x 64 = 224
    // steps off, still inside their windows but over the limit of 192.
    lines.shift = 3.5 * kAlignmentClassZeroResolution / 2 / 2650.0;
    CSingleBeam beam = MakeFullBeam(lines);
    CDoubleVector out(32768);
    EXPECT_FALSE(Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, nullptr));
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
}

TEST_F(WaterLineAlignment, OffsetsAreSortedAndTheTwoAtEachEndLeftOutOfTheSlope)
{
    using Entry = CWaterLineAlignment::CLineOffset;
    std::vector<Entry> entries{{2600, 9}, {2610, -40}, {2620, 2}, {2630, 3}, {2640, 50}, {2650, 1}, {2660, -7}};
    // FitSlope drops entries by their place in the list, so the offsets have to be sorted first.
    // Each position moves along with its offset, as the fit needs both.
    CWaterLineAlignment::SortOffsets(entries);
    std::vector<double> sorted;
    for (const Entry& e : entries) sorted.push_back(e.offset);
    EXPECT_EQ(sorted, (std::vector<double>{-40, -7, 1, 2, 3, 9, 50}));
    double slope = 0.0;
    ASSERT_TRUE(FitSlope(entries, slope));
    // 1, 2, 3 at 2650, 2620, 2630.
    EXPECT_DOUBLE_EQ(slope, (2650.0 * 1 + 2620.0 * 2 + 2630.0 * 3) / (2650.0 * 2650 + 2620.0 * 2620 + 2630.0 * 2630));

    // Two entries go at each end, so four or fewer leave nothing to sum and the denominator stays
    // zero. Five is the smallest number that can give a slope.
    for (std::size_t n : {0u, 4u}) {
        sandbox.recorder.Clear();
        EXPECT_FALSE(FitSlope(std::vector<Entry>(entries.begin(), entries.begin() + n), slope));
        EXPECT_EQ(sandbox.recorder.LastStatus(), "Water line alignment slope denominator is zero.");
    }
    sandbox.recorder.Clear();
    // Five entries leave one, but its position is 0, so the sum of squares is zero although an
    // entry remains.
    EXPECT_FALSE(FitSlope({{1, 0}, {2, 0}, {0, 0}, {3, 0}, {4, 0}}, slope)) << "zero sum";
    EXPECT_EQ(sandbox.recorder.LastStatus(), "Water line alignment slope denominator is zero.");
}

TEST_F(WaterLineAlignment, RegionsArePlacedOnTheSpectrumsRange)
{
    const double dx = kAlignmentClassZeroResolution / 2;
    const auto& d = CWaterLineAlignment::DefaultRegions();
    auto endOf = [&](const Region& r) { return r.start + r.points * dx; };
    struct Case {
        const char* name;
        double first, last;
        std::vector<double> starts;  // of the regions kept, in order
        int messages;
    };
    // A region that hangs over an end of the range is moved to lie one point inside it: from 700
    // it starts at 700 + dx, and up to 4200 it ends at 4200 - dx. If the move would make it reach
    // its neighbour it is dropped instead. Moving is silent, and each dropped region gives one
    // message, so kept regions and messages add up to four.
    const Case cases[] = {
        {"whole range", 0.0, 7897.0, {d[0].start, d[1].start, d[2].start, d[3].start}, 0},
        {"starts at 700: region 1 moves up", 700.0, 7897.0, {700.0 + dx, d[1].start, d[2].start, d[3].start}, 0},
        {"starts at 900: region 1 would reach region 2", 900.0, 7897.0, {d[1].start, d[2].start, d[3].start}, 1},
        {"ends at 4200: region 4 moves down", 0.0, 4200.0,
         {d[0].start, d[1].start, d[2].start, d[3].start + (4200.0 - endOf(d[3])) - dx}, 0},
        {"ends at 3500: region 4 would reach region 3", 0.0, 3500.0, {d[0].start, d[1].start, d[2].start}, 1},
        {"2500 - 2800: nothing fits", 2500.0, 2800.0, {}, 4},
    };
    for (const Case& c : cases) {
        sandbox.recorder.Clear();
        const auto placed = PlaceRegions(d, c.first, c.last, dx);
        std::vector<double> starts;
        for (const Region& r : placed) starts.push_back(r.start);
        ASSERT_EQ(starts.size(), c.starts.size()) << c.name;
        for (std::size_t k = 0; k < starts.size(); ++k) EXPECT_NEAR(starts[k], c.starts[k], 1e-9) << c.name;
        EXPECT_EQ(static_cast<int>(sandbox.recorder.StatusTexts().size()), c.messages) << c.name;
    }
    sandbox.recorder.Clear();
    PlaceRegions(d, 900.0, 7897.0, dx);
    // The message names the region at its default place, not at the place it would have been moved
    // to.
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "Cannot water line align region %.2f - %.2f due to the frequency range of the spectrum (%.2f - %.2f).",
                  d[0].start, endOf(d[0]), 900.0, 7897.0);
    EXPECT_EQ(sandbox.recorder.LastStatus(), expected);
}

// Regions inside the range are never tested against their neighbours.
TEST_F(WaterLineAlignment, RegionsInsideTheRangeKeepTheirPlaceHoweverClose)
{
    // 100 points of 0.25 are 25 cm-1, so the first region runs to 1025 and overlaps the second,
    // which starts at 1010. Both stay, because neither has to be moved.
    const std::vector<Region> touching{{1000.0, 100}, {1010.0, 100}};
    const auto placed = PlaceRegions(touching, 0.0, 5000.0, 0.25);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].start, 1010.0);
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty());
}

TEST_F(WaterLineAlignment, WhenNoRegionFitsTheAlignmentSucceedsUnchanged)
{
    CBeamLines lines;
    lines.shift = 2e-5;
    CSingleBeam beam = MakeBeam(2500.0, 1245, lines);  // 2500 - 2799.9
    CDoubleVector out(1245);
    ASSERT_TRUE(Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, nullptr));
    // The output has to be filled even when nothing is resampled: it holds an exact copy of the
    // input, still with the shifted lines.
    for (uint32_t k = 0; k < 1245; ++k) ASSERT_EQ(out[k], (*beam.GetData())[k]) << k;
    const auto texts = sandbox.recorder.StatusTexts();
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& t : texts) EXPECT_EQ(t.rfind("Cannot water line align region ", 0), 0u) << t;
}

TEST_F(WaterLineAlignment, FourPositionsOrFewerEndWithTheDenominatorMessageAfterTheRegionMessages)
{
    CWaterLineAlignmentAlgorithmParameters four;
    // Dropping two offsets at each end leaves none of these four for the fit.
    four.SetPositions({2596.7339, 2628.4495, 2651.8171, 2689.7819});
    CSingleBeam beam = MakeBeam(900.0, 14000);  // region 1 cannot be placed
    CDoubleVector out(14000);
    EXPECT_FALSE(Align(four, beam, out, nullptr));
    const auto texts = sandbox.recorder.StatusTexts();
    // The order shows that the regions are placed before the slope is fitted. The region message
    // alone would not make the alignment fail; the missing slope does.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Cannot water line align region 649.17", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Water line alignment slope denominator is zero.");
}

// The resampling reads the 64-fold interpolation exactly as the zero-padded M-point inverse
// transform of the region's spectrum gives it.
TEST_F(WaterLineAlignment, ResamplingEqualsTheZeroPaddedInverseTransform)
{
    using Complex = std::complex<double>;
    const int N = 64, d = 64, M = N * d;
    CBeamLines lines;
    lines.positions = {1010.0, 1013.3};
    const double start = 1000.0;
    CSingleBeam beam = MakeBeam(990.0, 200, lines);
    const double slope = 0.37;  // steps per cm-1: 1000 cm-1 reads about 370 steps (6 points) up
    CDoubleVector out(200);
    // The beam's values are positive, so -1 marks a point that the resampling has not written.
    for (uint32_t k = 0; k < 200; ++k) out[k] = -1.0;
    ASSERT_TRUE(engine.ResampleRegion(start, N, slope, d, beam, out, nullptr));

    const uint32_t k0 = beam.GetSourceParameters().Axis().FrequencyToIndex(start);
    CFftDouble forward(N, kFftComplexInput);
    forward.SetRealInput(beam.GetData()->GetValues() + k0, N);
    forward.Forward();
    std::vector<Complex> padded(M);
    // The lower half of the spectrum stays at the bottom and the upper half, the negative
    // frequencies, goes to the top, with zeros in between. For N = 64 and M = 4096, bin 32 lands
    // at 4064. The factor d makes up for the inverse scaling by 1/M where the region has only N
    // points.
    for (int k = 0; k < N / 2; ++k) {
        padded[k] = forward.GetComplexOutput()[k] * static_cast<double>(d);
        padded[M - N / 2 + k] = forward.GetComplexOutput()[N / 2 + k] * static_cast<double>(d);
    }
    CFftDouble inverse(M, kFftComplexInput);
    inverse.SetComplexInput(padded.data(), M);
    inverse.Inverse();
    const double s = kAlignmentClassZeroResolution / 2 / d;
    int rewritten = 0;
    // i counts in steps and stands on the region's own points, leaving out the first and the last.
    // At i = 64 the position is 1000.24, the shift rounds to 370, and the value is read at j =
    // 434.
    for (int i = d; i < M - d; i += d) {
        const int j = i + RoundToInt((start + i * s) * slope);
        // A reading outside the interpolated range has no value to compare with. Here the shift
        // grows to about 375 steps, so the points from i = 3776 up are left out.
        if (j < 0 || j >= M) continue;
        EXPECT_NEAR(out[k0 + i / d], inverse.GetInverseOutput()[j].real(), 1e-12) << i;
        ++rewritten;
    }
    // Keeps the test from passing with nearly every point skipped; 58 points are compared.
    EXPECT_GT(rewritten, 40);
    EXPECT_EQ(out[k0], -1.0) << "the region's first point is not rewritten";
    EXPECT_EQ(out[k0 + N - 1], -1.0) << "nor its last";
    EXPECT_EQ(out[k0 - 1], -1.0);
    EXPECT_EQ(out[k0 + N], -1.0);

    EXPECT_FALSE(engine.ResampleRegion(1300.0, N, slope, d, beam, out, nullptr)) << "beyond the spectrum";
}

// The resampling for any number of residues, one to many, odd and even, rising and falling, equals
// the zero-padded inverse transform read at the shifted points.
TEST_F(WaterLineAlignment, ResamplingEqualsTheZeroPaddedInverseTransformForAnyNumberOfResidues)
{
    using Complex = std::complex<double>;
    const int N = 256, d = 64, M = N * d;
    CBeamLines lines;
    lines.positions = {1010.0, 1013.3, 1040.2};
    const double start = 1000.0;
    CSingleBeam beam = MakeBeam(990.0, 400, lines);
    const uint32_t k0 = beam.GetSourceParameters().Axis().FrequencyToIndex(start);
    // The spectrum and its padded inverse do not depend on the slope, so one reference serves all
    // slopes below.
    CFftDouble forward(N, kFftComplexInput);
    forward.SetRealInput(beam.GetData()->GetValues() + k0, N);
    forward.Forward();
    std::vector<Complex> padded(M);
    for (int k = 0; k < N / 2; ++k) {
        padded[k] = forward.GetComplexOutput()[k] * static_cast<double>(d);
        padded[M - N / 2 + k] = forward.GetComplexOutput()[N / 2 + k] * static_cast<double>(d);
    }
    CFftDouble inverse(M, kFftComplexInput);
    inverse.SetComplexInput(padded.data(), M);
    inverse.Inverse();
    const double s = kAlignmentClassZeroResolution / 2 / d;
    // Steps per cm-1: none, one residue off zero, two, an odd and an even handful, falling.
    for (double slope : {0.0, 0.0012, 0.0345, 0.0462, 0.09, -0.5, 1.3}) {
        CDoubleVector out(400);
        ASSERT_TRUE(engine.ResampleRegion(start, N, slope, d, beam, out, nullptr));
        std::vector<int> residues;
        for (int i = d; i < M - d; i += d) {
            const int j = i + RoundToInt((start + i * s) * slope);
            if (j < 0 || j >= M) continue;
            // j is known to be non-negative here, so the remainder is a valid residue from 0 to
            // 63.
            if (std::find(residues.begin(), residues.end(), j % d) == residues.end()) residues.push_back(j % d);
            ASSERT_NEAR(out[k0 + i / d], inverse.GetInverseOutput()[j].real(), 1e-12) << "slope " << slope << " i " << i;
        }
        EXPECT_FALSE(residues.empty()) << slope;
    }
}

// The aligned beam of a frame whose lines moved holds the values it held when the resampling took
// one whole inverse transform per residue (all four regions, many residues each), to rounding.
TEST_F(WaterLineAlignment, AlignedRegionsKeepTheirValues)
{
    CBeamLines lines;
    lines.shift = 3e-5;
    for (double x : {1200.0, 2100.0, 4100.0}) lines.positions.push_back(x);
    const CSingleBeam beam = MakeFullBeam(lines);
    CDoubleVector out(32768);
    ASSERT_TRUE(Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, nullptr));
    struct CKept {
        uint32_t index;
        double value;
    };
    // Six points from each of the four regions, among them points close to both ends, where the
    // choice of points to rewrite shows.
    const CKept kept[] = {
        {2694, 0.86718421618595554}, {2790, 0.86729577924183598}, {4063, 0.89793779365189852},
        {4742, 0.91432554232425411}, {5434, 0.9309780392491368}, {6787, 0.97011684956889976},
        {7600, 0.9860564757501622}, {7696, 0.98557655670320399}, {8286, 0.99976686199182141},
        {8624, 1.0079438725082541}, {8975, 1.0163881288314764}, {9645, 1.037172549987015},
        {9850, 1.0440496885725066}, {9946, 1.0398862177303279}, {11219, 1.0696378252335681},
        {11898, 1.0868381538236351}, {12590, 1.1035033260416094}, {13943, 1.1484420759033456},
        {16401, 1.1991197325615968}, {16497, 1.1977874290677193}, {17087, 1.2116220084429237},
        {17425, 1.2200206947830108}, {17776, 1.228534199185809}, {18446, 1.2515768491798061},
    };
    for (const CKept& k : kept) {
        EXPECT_NEAR(out[k.index], k.value, 1e-12) << k.index;
    }
    // Every point of the regions, weighed by its place.
    const double sums[] = {14972.715109373188, 8245.7506144588351, 17703.030968757732, 9981.23651802323};
    int r = 0;
    for (const CWaterLineAlignmentRegion& region : CWaterLineAlignment::DefaultRegions()) {
        const uint32_t first = beam.GetSourceParameters().Axis().FrequencyToIndex(region.start);
        double sum = 0.0;
        // The weights run from 1 to 7 and repeat, so values that are right but sit one point off
        // change the sum, which a plain sum would hardly show.
        for (int k = 0; k < region.points; ++k) sum += out[first + static_cast<uint32_t>(k)] * (1 + k % 7);
        EXPECT_NEAR(sum, sums[r], 1e-9) << region.start;
        ++r;
    }
}

TEST_F(WaterLineAlignment, ProgressGoesFivePercentToTheLinesAndTheRestToTheRegions)
{
    CBeamLines lines;
    lines.shift = 1e-5;
    CSingleBeam beam = MakeFullBeam(lines);
    CDoubleVector out(32768);
    CProgressTrace progress;
    ASSERT_TRUE(Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, &progress));
    const auto& t = progress.trace;
    // Stops here if the trace is too short for the fixed indices that follow: one opening, 20
    // lines and one closing.
    ASSERT_GE(t.size(), 22u);
    EXPECT_EQ(t[0], "(5");
    EXPECT_EQ(t[1], "1/20");
    EXPECT_EQ(t[20], "20/20");
    EXPECT_EQ(t[21], ")");
    int regions = 0, depth = 0;
    // The first phase took entries 0 to 21. The four regions share the remaining 95 percent, 23.75
    // each. Within a region the inner phase starts at 14 and takes 82, which leads to the 96
    // reported after it.
    for (std::size_t k = 22; k < t.size(); ++k) {
        if (t[k] == "(23.75") {
            ++regions;
            EXPECT_EQ(t[k + 1], "10/100");
            EXPECT_EQ(t[k + 2], "14/100");
            EXPECT_EQ(t[k + 3], "(82");
        }
        if (t[k][0] == '(') ++depth;
        if (t[k] == ")") --depth;
        if (t[k] == "96/100") {
            EXPECT_EQ(t[k + 1], "100/100");
        }
    }
    EXPECT_EQ(regions, 4);
    // Each phase that was begun has also been ended.
    EXPECT_EQ(depth, 0);
}

TEST_F(WaterLineAlignment, SingleBeamsAlignWithTheGivenEngine)
{
    CBeamLines lines;
    lines.shift = 3e-5;
    CSingleBeam beam = MakeFullBeam(lines);
    const CSingleBeam unaligned = MakeFullBeam(lines);
    CUserReport report;
    ASSERT_TRUE(beam.AlignWaterLinesWithDefaults(engine, nullptr, report));
    // 0.3 cm-1 is the half width of the lines, so this point lies on a flank, where a small shift
    // changes the value clearly. At the bottom of the dip it would change little.
    const uint32_t k = beam.GetSourceParameters().Axis().FrequencyToIndex(2651.8171 + 0.3);
    EXPECT_NE((*beam.GetData())[k], (*unaligned.GetData())[k]) << "the data was replaced";

    CSingleBeam coarse = MakeBeam(0.0, 16384, lines, 2.0 * kAlignmentClassZeroResolution);
    // One point stands for the whole vector: a refused alignment must leave the beam's own data as
    // it was.
    const double before = (*coarse.GetData())[11000];
    EXPECT_FALSE(coarse.AlignWaterLinesWithDefaults(engine, nullptr, report));
    EXPECT_EQ((*coarse.GetData())[11000], before);
}

}  // namespace
