// The NEA noise test over a run of 1,500 frames, longer than the window of frame outputs the
// results keep: the first and the last frames' noise, bias and slope, the statistics of the
// run after 30 frames and at its end, and the export's rows that hold them, compared with their
// stored values.
//
// Tolerance: every step is double precision; the noise is the residual of a straight-line fit
// and the statistics are running sums over the run, so 1e-9 of each value (plus 1e-9 of the
// unit) covers a reordering of the sums, while a wrong region, fit or divisor moves them by
// whole percents. The export's lines compare as text.

#include "tests/golden/golden_nea_run.h"
#include "tests/golden/golden_values.h"

#include <gtest/gtest.h>

#include <sstream>

namespace golden_nea {

constexpr CGoldenTolerance kNea{1e-9, 1e-9};

void AddRegionOutput(CGoldenCase& golden, const std::string& key, const CNeaNoiseRegionOutput* r)
{
    golden.Whole(key + " present", r ? 1 : 0);
    if (!r) return;
    golden.Number(key + " noise", r->noise, kNea);
    golden.Number(key + " bias", r->bias, kNea);
    golden.Number(key + " slope", r->slope, kNea);
}

void AddStatistics(CGoldenCase& golden, const std::string& key, const CNeaNoiseResults& results)
{
    golden.Whole(key + " pass", results.GetPassFlag() ? 1 : 0);
    for (int i = 0; i < results.GetRegions().GetRegionCount(); ++i) {
        const std::string region = key + " region " + std::to_string(i);
        AddRegionOutput(golden, region + " minimum", results.GetMinimum(i));
        AddRegionOutput(golden, region + " maximum", results.GetMaximum(i));
        AddRegionOutput(golden, region + " mean", results.GetMean(i));
        AddRegionOutput(golden, region + " standard deviation", results.GetStandardDeviation(i));
        const float* limit = results.GetSpec(i);
        golden.Number(region + " noise limit", limit ? *limit : -1.0, kNea);
    }
}

// The export's lines from the first that starts with one of the labels.
std::vector<std::string> ExportLines(const CNeaNoiseResults& results, int firstFrame)
{
    std::vector<std::string> lines;
    std::istringstream in(results.FormatDelimitedAscii());
    const std::string first = std::to_string(firstFrame) + ",";
    bool from = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(first, 0) == 0) from = true;
        if (from) lines.push_back(line);
    }
    return lines;
}

TEST(GoldenNea, ARunLongerThanTheKeptWindow)
{
    constexpr int kFrames = 1500;
    static_assert(kFrames > CNeaNoiseResults::kFrameOutputsKept);
    CGoldenCase golden("nea_run");
    CGoldenNeaRun run;
    for (int k = 1; k <= kFrames; ++k) {
        const CNeaNoiseOutput output = run.RunFrame(k);
        if (k <= 30 || k > kFrames - 30) {
            golden.Whole("frame " + std::to_string(k) + " scans", output.GetScanCount());
            for (int i = 0; i < output.GetRegionOutputCount(); ++i)
                AddRegionOutput(golden, "frame " + std::to_string(k) + " region " + std::to_string(i),
                                output.GetRegionOutput(i));
        }
        if (k == 30) {
            ASSERT_NE(run.Results(), nullptr);
            AddStatistics(golden, "after 30", *run.Results());
        }
    }
    const CNeaNoiseResults& results = *run.Results();
    EXPECT_EQ(results.GetCurrentFrame(), kFrames);
    AddStatistics(golden, "after 1500", results);
    const std::vector<std::string> lines = ExportLines(results, kFrames - 9);
    ASSERT_EQ(lines.size(), 15u) << "the last ten frames and the five statistics rows";
    for (size_t i = 0; i < lines.size(); ++i) golden.Text("export line " + std::to_string(i), lines[i]);
    golden.Check();
}

} // namespace golden_nea
