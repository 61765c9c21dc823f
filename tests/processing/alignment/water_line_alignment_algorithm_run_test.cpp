#include "processing/alignment/water_line_alignment_algorithm.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "tests/processing/alignment/alignment_test_beams.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The algorithm's run: 0 with the aligned flag set when the single beam was aligned, otherwise
// a data error with the flag clear, and the flag goes into the frame's record either way.
TEST(WaterLineAlignmentAlgorithmRun, TellsWhetherTheFrameWasAligned)
{
    CTestSandbox sandbox;
    CWaterLineAlignmentAlgorithm algorithm;
    CBeamLines lines;
    lines.shift = 2e-5;
    CSingleBeam fine = MakeFullBeam(lines);
    CSingleBeam coarse = MakeBeam(0.0, 16384, lines, 2.0 * kAlignmentClassZeroResolution);
    struct Case {
        const char* what;
        CSingleBeam* beam;
        int code;
    };
    const Case cases[] = {
        {"class 0", &fine, kRunSuccess},
        {"class 1", &coarse, kRunDataError},
        {"no single beam", nullptr, kRunDataError},
    };
    for (const Case& c : cases) {
        algorithm.GetOutput().aligned = !c.code;  // the run must set it either way
        EXPECT_EQ(algorithm.AlignWaterLines(nullptr, c.beam, nullptr, nullptr), c.code) << c.what;
        EXPECT_EQ(algorithm.GetOutput().aligned, c.code == kRunSuccess) << c.what;
        CResultHdr header;
        CResults record(&header, 0, 0, 0);
        ASSERT_TRUE(algorithm.StoreResults(record));
        EXPECT_TRUE(record.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
        EXPECT_EQ(record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment)->output.aligned,
                  c.code == kRunSuccess)
            << c.what;
    }
    EXPECT_TRUE(sandbox.recorder.StatusTexts().empty()) << sandbox.recorder.LastStatus();
}

}  // namespace
