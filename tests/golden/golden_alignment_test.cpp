// The water-line alignment on beams of the station's finest class whose lines sit 3e-5 above
// their nominal places: each line's offset, the fitted slope, one region resampled alone and the
// whole aligned beam, compared with their stored values.
//
// Tolerances: the beams are doubles and so is every step, but the line search reads a
// 64-fold interpolation whose minimum is a discrete choice: offsets and the slope are held to
// 1e-9 of their size (plus 1e-9 steps), the resampled points to 1e-10 of the beam's largest
// value. A change in how the resampling's inverse transforms are computed (only the real parts
// read, two residues per complex transform) moves them by rounding, about 1e-14; a shifted read
// position or a wrong scale moves them by 1e-3 and more.

#include "processing/alignment/water_line_alignment.h"
#include "processing/alignment/water_line_alignment_parameters.h"
#include "tests/golden/golden_values.h"
#include "tests/processing/alignment/alignment_test_beams.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace golden_alignment {

constexpr CGoldenTolerance kOffset{1e-9, 1e-9};
constexpr CGoldenTolerance kResampled{1e-10, 0.0};

std::string Key(const char* what, double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %.4f", what, x);
    return text;
}

CBeamLines ShiftedLines()
{
    CBeamLines lines;
    lines.shift = 3e-5;
    // Features in the regions, away from the water lines.
    for (double x : {1200.0, 2100.0, 4100.0}) lines.positions.push_back(x);
    return lines;
}

std::vector<double> Values(const CDoubleVector& v, uint32_t first, uint32_t last)
{
    return std::vector<double>(v.GetValues() + first, v.GetValues() + last + 1);
}

TEST(GoldenAlignment, LineOffsetsAndSlope)
{
    CTestSandbox sandbox;
    CGoldenCase golden("alignment_offsets");
    const CBeamLines lines = ShiftedLines();
    const CSingleBeam beam = MakeFullBeam(lines);
    std::vector<CWaterLineAlignment::CLineOffset> offsets;
    for (double p : DefaultWaterLinePositions()) {
        double offset = 0.0;
        CShownReport report;
        ASSERT_TRUE(CWaterLineAlignment::FindLineOffset(p, beam, offset, report)) << p;
        golden.Number(Key("offset", p), offset, kOffset);
        offsets.push_back({p, offset});
    }
    CWaterLineAlignment::SortOffsets(offsets);
    double slope = 0.0;
    ASSERT_TRUE(CWaterLineAlignment::FitSlope(offsets, slope, CShownReport()));
    golden.Number("slope", slope, kOffset);
    golden.Check();
}

TEST(GoldenAlignment, ResampledRegionAndAlignedBeam)
{
    CTestSandbox sandbox;
    CGoldenCase golden("alignment_resampling");
    const CBeamLines lines = ShiftedLines();
    const CSingleBeam beam = MakeFullBeam(lines);
    const auto& axis = beam.GetSourceParameters().Axis();

    // One region alone, a fixed slope: the 64-fold interpolation read back at shifted places.
    {
        CDoubleVector out(32768);
        for (uint32_t k = 0; k < 32768; ++k) out[k] = 0.0;
        CWaterLineAlignment engine;
        ASSERT_TRUE(engine.ResampleRegion(2000.0, 1024, 0.37, CWaterLineAlignment::kInterpolationFactor, beam, out,
                                          nullptr));
        const uint32_t k0 = axis.FrequencyToIndex(2000.0);
        golden.Series("region 2000 x 1024 slope 0.37", Values(out, k0, k0 + 1023), kResampled);
    }
    // The whole alignment: every 32nd point of the beam with its sums, and every point around three water
    // lines and the region features.
    {
        CDoubleVector out(32768);
        CWaterLineAlignment engine;
        ASSERT_TRUE(engine.Align(CWaterLineAlignmentAlgorithmParameters(), beam, out, nullptr, CShownReport()))
            << sandbox.recorder.LastStatus();
        golden.SampledSeries("aligned beam", Values(out, 0, 32767), 32, kResampled);
        for (double p : {1200.0, 2100.0, 2596.7339, 2651.8171, 4100.0}) {
            const uint32_t k = axis.FrequencyToIndex(p);
            golden.Series(Key("aligned around", p), Values(out, k - 12, k + 12), kResampled);
        }
    }
    golden.Check();
}

} // namespace golden_alignment
