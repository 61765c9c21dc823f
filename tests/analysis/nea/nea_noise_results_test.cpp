/*
 * Follows the noise results of a run from storing to file and export. Each stored frame receives
 * the next number and updates minimum, maximum, mean, deviation, the scaled limit and the pass
 * flag, and the frame record carries the latest outputs with the statistics reached so far. The
 * results header holds the regions and thereby fixes the block sizes, so the parts are registered
 * and the parameters set before a results object is built on it. The tests pin the byte layout,
 * reading back, the window of kept outputs, refusal of inconsistent data, and the text export.
 */
#include "analysis/nea/nea_noise_results.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "tests/support/shown_results_report.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

using byte_order::GetLE;

namespace {

// The position in the list becomes the region index. Passing fewer entries than the header has
// regions gives an output with a region missing.
CNeaNoiseOutput Output(int scans, std::vector<CNeaNoiseRegionOutput> regions)
{
    CNeaNoiseOutput output;
    output.SetScanCount(scans);
    for (size_t i = 0; i < regions.size(); ++i) output.SetRegionOutput(static_cast<int>(i), regions[i]);
    return output;
}

CNeaNoiseOutput Uniform(int scans, double noise, double bias, double slope)
{
    return Output(scans, {{noise, bias, slope}, {noise, bias, slope}, {noise, bias, slope}});
}

// A header with the default regions and a results object bound to it.
struct CNeaFixture {
    // The order matters: the parts are registered first, then the header gets its regions, and the
    // record built on the header comes last.
    CNeaFixture()
    {
        RegisterNeaNoiseResultsParts();
        header = std::make_unique<CResultHdr>();
        SetNeaNoiseParameters(*header, CNeaNoiseAlgorithmParameters());
        record = std::make_unique<CResults>(header.get(), 0, 0, 0);
        nea = GetNeaNoiseResults(*record);
    }
    // Members are destroyed in reverse order: the record goes before the header it was built on,
    // and the sandbox goes last.
    CTestSandbox box;
    std::unique_ptr<CResultHdr> header;
    std::unique_ptr<CResults> record;
    // Points into the record, which owns the results. It must not be used once the record is gone.
    CNeaNoiseResults* nea = nullptr;
};

} // namespace

TEST(NeaNoiseResults, SizesFollowTheRegions)
{
    CNeaFixture f;
    ASSERT_NE(f.nea, nullptr);
    // A head of 16 bytes and 136 bytes for each of three regions: 16 + 3 * 136 = 424.
    EXPECT_EQ(f.nea->GetFrameRecordSize(), 424);
    const auto* sub = f.header->GetSubHeaderAs<CNeaNoiseResultsFileHeader>(EResultsSubHeader::NeaNoise);
    ASSERT_NE(sub, nullptr);
    // A head of 16 bytes and 24 bytes for each of three regions: 16 + 3 * 24 = 88.
    EXPECT_EQ(sub->GetSize(), 88);
    EXPECT_TRUE(f.header->IsSubHeaderFlagged(EResultsSubHeader::NeaNoise));
}

TEST(NeaNoiseResults, SubHeaderLayoutAndReadingFewerRegions)
{
    CTestSandbox box;
    CNeaNoiseResultsFileHeader sub;
    const std::vector<uint8_t> bytes = sub.Encode();
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ(GetLE<int16_t>(bytes.data()), 3);
    for (int k = 2; k < 16; ++k) EXPECT_EQ(bytes[k], 0) << k;
    // Region 2 (4380 - 4420, 2000 at 32 scans) at 16 + 48.
    const uint8_t* r = bytes.data() + 64;
    EXPECT_EQ(GetLE<float>(r), 4380.0f);
    EXPECT_EQ(GetLE<float>(r + 4), 4420.0f);
    EXPECT_EQ(GetLE<float>(r + 8), 2000.0f);
    EXPECT_EQ(GetLE<int16_t>(r + 12), 32);
    // The fields of a region end after 14 bytes. The rest up to 24 is written as zeros.
    for (int k = 14; k < 24; ++k) EXPECT_EQ(r[k], 0) << k;

    // Values unlike the defaults, so the checks after reading cannot be met by what the reading
    // object held before.
    CNeaNoiseResultsFileHeader two;
    two.parameters.RemoveAll();
    two.parameters.SetRegion(0, CNeaNoiseRegion(1000.0f, 1050.0f, 700.0f, 8));
    two.parameters.SetRegion(1, CNeaNoiseRegion(2000.0f, 2050.0f, 900.0f, 16));
    CKavFile file;
    ASSERT_TRUE(file.Open(box.Path("sub.bin"), CFile::modeCreate | CFile::modeReadWrite));
    CUserReport report;
    ASSERT_TRUE(two.Write(file, report));
    file.SeekToBegin();
    CNeaNoiseResultsFileHeader read;  // three regions before the read
    ASSERT_TRUE(read.Read(file, report));
    // Reading replaces the regions rather than adding to them: the third default region must
    // disappear, and the size drops to 16 + 2 * 24 = 64.
    ASSERT_EQ(read.parameters.GetRegionCount(), 2);
    EXPECT_EQ(read.parameters.GetRegion(1)->GetSpec(), 900.0f);
    EXPECT_EQ(read.parameters.GetRegion(1)->GetReferenceScanCount(), 16);
    EXPECT_EQ(read.GetSize(), 64);
}

TEST(NeaNoiseResults, FramesAreStoredOneAfterAnotherFromOne)
{
    CNeaFixture f;
    SetNeaNoiseResults(*f.record, Uniform(32, 0, 0, 0));
    SetNeaNoiseResults(*f.record, Uniform(32, 400, 2, 3));
    EXPECT_TRUE(f.record->IsBlockFlagged(EResultsRecordBlock::NeaNoise));
    EXPECT_EQ(f.nea->GetCurrentFrame(), 2);
    // Frame numbers start at one, so zero has no output.
    EXPECT_EQ(f.nea->GetFrameOutput(0), nullptr);
    ASSERT_NE(f.nea->GetFrameOutput(1), nullptr);
    // The first frame (all zeros) is not counted: the statistics are frame 2's.
    EXPECT_EQ(f.nea->GetCountedFrames(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(*f.nea->GetMinimum(i), CNeaNoiseRegionOutput(400, 2, 3));
        EXPECT_EQ(*f.nea->GetMaximum(i), CNeaNoiseRegionOutput(400, 2, 3));
        EXPECT_EQ(*f.nea->GetMean(i), CNeaNoiseRegionOutput(400, 2, 3));
        // With a single counted frame there is no spread, and the deviation is zero.
        EXPECT_EQ(*f.nea->GetStandardDeviation(i), CNeaNoiseRegionOutput());
    }
    // The means of 400 lie below the limits of 1000, 1000 and 2000, which apply unscaled at 32
    // scans.
    EXPECT_TRUE(f.nea->GetPassFlag());
}

TEST(NeaNoiseResults, StatisticsOverCountedFrames)
{
    CNeaFixture f;
    SetNeaNoiseResults(*f.record, Uniform(32, 100, -1, 4));
    // One region without noise keeps the whole frame out of every region's statistics.
    SetNeaNoiseResults(*f.record, Output(32, {{9000, 9, 9}, {0.01, 9, 9}, {9000, 9, 9}}));
    SetNeaNoiseResults(*f.record, Uniform(32, 300, 1, 8));
    SetNeaNoiseResults(*f.record, Uniform(32, 200, 3, 0));
    // Frames 1, 3 and 4 count. A noise of 0.01 in one region is too small to count as a
    // measurement.
    EXPECT_EQ(f.nea->GetCountedFrames(), 3);
    for (int i = 0; i < 3; ++i) {
        // The minimum slope of 0 comes from frame 4: a zero in slope or bias does not exclude a
        // frame, as the noise alone decides.
        EXPECT_EQ(*f.nea->GetMinimum(i), CNeaNoiseRegionOutput(100, -1, 0));
        EXPECT_EQ(*f.nea->GetMaximum(i), CNeaNoiseRegionOutput(300, 3, 8));
        // (100 + 300 + 200) / 3 = 200 for the noise, (-1 + 1 + 3) / 3 = 1 for the bias and (4 + 8
        // + 0) / 3 = 4 for the slope.
        EXPECT_NEAR(f.nea->GetMean(i)->noise, 200.0, 1e-12);
        EXPECT_NEAR(f.nea->GetMean(i)->bias, 1.0, 1e-12);
        EXPECT_NEAR(f.nea->GetMean(i)->slope, 4.0, 1e-12);
        // Population deviations: sqrt(20000 / 3), sqrt(8 / 3), sqrt(32 / 3).
        EXPECT_NEAR(f.nea->GetStandardDeviation(i)->noise, std::sqrt(20000.0 / 3.0), 1e-9);
        // The squared distances from the means are 4 + 0 + 4 = 8 for the bias and 0 + 16 + 16 = 32
        // for the slope. They are divided by the three frames, not by two.
        EXPECT_NEAR(f.nea->GetStandardDeviation(i)->bias, std::sqrt(8.0 / 3.0), 1e-12);
        EXPECT_NEAR(f.nea->GetStandardDeviation(i)->slope, std::sqrt(32.0 / 3.0), 1e-12);
    }
}

TEST(NeaNoiseResults, SpecScaledToTheLatestFramesScans)
{
    // The limit grows with the root of the reference scans over the frame's scans: 1000 * sqrt(32
    // / 8) = 2000 and 1000 * sqrt(32 / 128) = 500. A count of 0 is treated as 1, which avoids a
    // division by zero.
    const struct {
        int scans;
        float limit;  // region 1: 1000 at 32 scans
    } cases[] = {{8, 2000.0f}, {32, 1000.0f}, {128, 500.0f}, {1, 5656.854f}, {0, 5656.854f}};
    for (const auto& c : cases) {
        CNeaFixture f;
        // The first frame has 32 scans in each case, so a limit fixed at the start of the run
        // would stay at 1000.
        SetNeaNoiseResults(*f.record, Uniform(32, 5, 0, 0));
        SetNeaNoiseResults(*f.record, Uniform(c.scans, 5, 0, 0));
        EXPECT_NEAR(*f.nea->GetSpec(0), c.limit, 0.01) << c.scans;
        EXPECT_NEAR(*f.nea->GetSpec(2), 2.0f * c.limit, 0.02) << c.scans;
    }
}

TEST(NeaNoiseResults, PassFlag)
{
    // The mean is compared with the scaled limit, and equality passes. At 128 scans the limit is
    // 500, so a mean of 600 fails although it is below the 1000 that hold at 32 scans.
    const struct {
        const char* what;
        std::vector<CNeaNoiseOutput> frames;
        bool pass;
    } cases[] = {
        {"mean at the limit passes", {Uniform(32, 0, 0, 0), Output(32, {{1000, 0, 0}, {1000, 0, 0}, {2000, 0, 0}})},
         true},
        {"mean above one limit fails", {Uniform(32, 0, 0, 0), Output(32, {{10, 0, 0}, {1000.5, 0, 0}, {10, 0, 0}})},
         false},
        {"noise scaled down by more scans fails", {Uniform(32, 0, 0, 0), Uniform(128, 600, 0, 0)}, false},
        // A run in which no frame could be counted has not shown that it meets the limit.
        {"no counted frame", {Uniform(32, 0, 0, 0), Uniform(32, 0.005, 1, 1)}, false},
        {"first frame only", {Uniform(32, 0, 0, 0)}, false},
    };
    for (const auto& c : cases) {
        CNeaFixture f;
        for (const auto& frame : c.frames) SetNeaNoiseResults(*f.record, frame);
        EXPECT_EQ(f.nea->GetPassFlag(), c.pass) << c.what;
    }

    CTestSandbox box;
    CResultHdr header;
    // With no regions there is nothing to exceed a limit, yet the flag must stay false: an empty
    // check is not a pass.
    CNeaNoiseAlgorithmParameters none;
    none.RemoveAll();
    SetNeaNoiseParameters(header, none);
    CResults record(&header, 0, 0, 0);
    SetNeaNoiseResults(record, Uniform(32, 0, 0, 0));
    SetNeaNoiseResults(record, Uniform(32, 10, 0, 0));
    EXPECT_FALSE(GetNeaNoiseResults(record)->GetPassFlag()) << "no region left";
}

// The statistics kept up frame by frame equal those computed afresh, also after a frame among
// those already counted is replaced.
TEST(NeaNoiseResults, RunningStatisticsMatchTwoPassFigures)
{
    CNeaFixture f;
    std::mt19937 random(3);
    std::lognormal_distribution<double> noise(5.0, 0.3);
    std::normal_distribution<double> bias(0.3, 0.05);
    // Each call draws new values from the seeded generator, so the replacement frame differs from
    // the one it replaces. The regions differ in sign and size, with one bias a thousand times
    // larger, to strain the running sums.
    auto frame = [&] {
        return Output(32, {{noise(random), bias(random), bias(random)},
                           {noise(random), bias(random), -bias(random)},
                           {noise(random), 1e3 * bias(random), bias(random)}});
    };
    for (int k = 0; k < 3000; ++k) SetNeaNoiseResults(*f.record, frame());
    // Frame 1500 has been counted already. Its old contribution has to be taken out of the
    // statistics before the new one goes in.
    f.nea->SetFrameOutput(1500, frame(), true);
    // The running figures are copied, because recomputing overwrites the values behind the
    // pointers. Mean and deviation alternate, hence the index 2 * i + s below.
    std::vector<CNeaNoiseRegionOutput> running;
    for (int i = 0; i < 3; ++i) running.insert(running.end(), {*f.nea->GetMean(i), *f.nea->GetStandardDeviation(i)});
    f.nea->RecomputeStatistics();
    for (int i = 0; i < 3; ++i) {
        const CNeaNoiseRegionOutput* twoPass[2] = {f.nea->GetMean(i), f.nea->GetStandardDeviation(i)};
        for (int s = 0; s < 2; ++s) {
            const CNeaNoiseRegionOutput& r = running[static_cast<size_t>(2 * i + s)];
            EXPECT_NEAR(r.noise, twoPass[s]->noise, 1e-9 * std::fabs(twoPass[s]->noise)) << i << s;
            EXPECT_NEAR(r.bias, twoPass[s]->bias, 1e-9 * std::fabs(twoPass[s]->bias)) << i << s;
            EXPECT_NEAR(r.slope, twoPass[s]->slope, 1e-9 * std::fabs(twoPass[s]->slope)) << i << s;
        }
    }
}

// A run's outputs are let go a window behind the latest frame once they are in the statistics:
// the statistics stay those of the whole run, the current frame's output is there, the memory
// stays flat.
TEST(NeaNoiseResults, ARunKeepsAWindowOfOutputsAndTheWholeRunsStatistics)
{
    CNeaFixture f;
    ASSERT_NE(f.nea, nullptr);
    // Five hundred frames more than the window holds, so the first outputs must have been let go
    // by the end.
    const int last = CNeaNoiseResults::kFrameOutputsKept + 500;
    double sum = 0;
    for (int k = 1; k <= last; ++k) {
        // The noise cycles through 1 to 7, for instance 2 for frame 1 and 1 for frame 7. Minimum
        // and maximum are therefore known, and no frame is left out for having too little noise.
        const double noise = 1.0 + (k % 7);
        sum += noise;
        f.nea->SetFrameOutput(k, Uniform(32, noise, 2, 3), true);
    }
    EXPECT_EQ(f.nea->GetFrameOutput(1), nullptr);
    // The newest output let go and the oldest one kept, side by side: the window ends with the
    // latest frame and holds exactly the given number of outputs.
    EXPECT_EQ(f.nea->GetFrameOutput(last - CNeaNoiseResults::kFrameOutputsKept), nullptr);
    EXPECT_NE(f.nea->GetFrameOutput(last - CNeaNoiseResults::kFrameOutputsKept + 1), nullptr);
    ASSERT_NE(f.nea->GetFrameOutput(last), nullptr);
    EXPECT_EQ(f.nea->GetCurrentFrame(), last);
    ASSERT_NE(f.nea->GetMean(0), nullptr);
    EXPECT_NEAR(f.nea->GetMean(0)->noise, sum / last, 1e-9) << "every frame of the run is in the mean";
    EXPECT_DOUBLE_EQ(f.nea->GetMinimum(0)->noise, 1.0);
    EXPECT_DOUBLE_EQ(f.nea->GetMaximum(0)->noise, 7.0);

    // Frames set without update (a file read back) are all kept.
    CNeaFixture g;
    // Without the update the outputs have not entered the statistics, so letting them go would
    // lose them.
    for (int k = 1; k <= last; ++k) g.nea->SetFrameOutput(k, Uniform(32, 1, 2, 3), false);
    EXPECT_NE(g.nea->GetFrameOutput(1), nullptr);
}

// The export reads every frame of a long run, those whose outputs were let go included: each
// keeps its own values, and a frame that had no output still has none.
TEST(NeaNoiseResults, EveryFrameOfALongRunReadsBackItsOwnValues)
{
    CNeaFixture f;
    ASSERT_NE(f.nea, nullptr);
    // Long enough to pass the window several times, with a remainder so that the run does not end
    // on a multiple of it.
    const int last = 3 * CNeaNoiseResults::kFrameOutputsKept + 17;
    // Frame numbers may be left out when storing; every 97th is, so gaps fall inside and outside
    // the window.
    auto skipped = [](int k) { return k % 97 == 0; };
    // The values differ by frame and region, so a mix-up of either is noticed. The factors are
    // binary fractions, which makes the results exact and allows comparison without tolerance.
    auto output = [](int k, int region) {
        return CNeaNoiseRegionOutput(1.0 + k + 0.25 * region, 0.5 * k - region, -0.125 * k + region);
    };
    for (int k = 1; k <= last; ++k) {
        if (skipped(k)) continue;
        f.nea->SetFrameOutput(k, Output(32, {output(k, 0), output(k, 1), output(k, 2)}), true);
    }
    ASSERT_EQ(f.nea->GetFrameOutput(CNeaNoiseResults::kFrameOutputsKept), nullptr) << "outputs were let go";
    for (int k = 1; k <= last; ++k) {
        EXPECT_EQ(f.nea->HasFrameValues(k), !skipped(k)) << "frame " << k;
        for (int i = 0; i < 3; ++i) {
            // A new object for each query: for a frame without an output the call returns false
            // and the value must be zero.
            CNeaNoiseRegionOutput value;
            EXPECT_EQ(f.nea->GetFrameValues(k, i, value), !skipped(k)) << "frame " << k;
            const CNeaNoiseRegionOutput expected = skipped(k) ? CNeaNoiseRegionOutput() : output(k, i);
            EXPECT_EQ(value, expected) << "frame " << k << ", region " << i;
        }
    }
}
TEST(NeaNoiseResults, FrameRecordLayout)
{
    CNeaFixture f;
    SetNeaNoiseResults(*f.record, Uniform(32, 0, 0, 0));
    SetNeaNoiseResults(*f.record, Output(32, {{400, 2, 3}, {500, 4, 5}, {600, 6, 7}}));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(f.nea->EncodeFrameRecord(bytes));
    ASSERT_EQ(bytes.size(), 424u);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(head, (std::vector<uint8_t>{2, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The second region's block starts after the 16-byte head and the first block of 136 bytes.
    const uint8_t* region1 = bytes.data() + 16 + 136;
    // Five groups of noise, bias and slope: the frame's values and its statistics. One counted
    // frame makes the first four groups equal and leaves the deviations, the last group, at zero.
    const double expected[15] = {500, 4, 5, 500, 4, 5, 500, 4, 5, 500, 4, 5, 0, 0, 0};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(GetLE<double>(region1 + 8 * k), expected[k]) << k;
    // The limit follows the 15 doubles at 15 * 8 = 120 as a float. The remaining 12 bytes of the
    // block are zeros.
    EXPECT_EQ(GetLE<float>(region1 + 120), 1000.0f);
    for (int k = 124; k < 136; ++k) EXPECT_EQ(region1[k], 0) << k;
}

// A missing part is found before anything is written.
TEST(NeaNoiseResults, AMissingPartWritesNothing)
{
    CNeaFixture f;
    // Two outputs where the header has three regions: the one at index 2 is missing.
    SetNeaNoiseResults(*f.record, Output(32, {{400, 2, 3}, {500, 4, 5}}));
    CKavFile file;
    ASSERT_TRUE(file.Open(f.box.Path("part.bin"), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_FALSE(f.nea->WriteFrameRecord(file));
    // The first two regions could have been written, but the length shows that the check of all
    // parts comes before the first byte.
    EXPECT_EQ(file.GetLength(), 0u);
    ASSERT_EQ(ReportBoxes(f.nea->GetReport()).size(), 1u);
    EXPECT_EQ(ReportBoxes(f.nea->GetReport())[0], "Internal error, NEA noise region output not found for region 2");

    // Nothing was stored here, so the current frame is 0, and this is the number in the message.
    // The same file is used again and must remain empty.
    CNeaFixture g;
    EXPECT_FALSE(g.nea->WriteFrameRecord(file));
    EXPECT_EQ(ReportBoxes(g.nea->GetReport()).at(0), "Internal error, NEA noise output not found for frame 0");
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(NeaNoiseResults, FrameRecordReadBackCarriesItsStatistics)
{
    CNeaFixture f;
    const std::string path = f.box.Path("nea.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        // The header is written first to take up its place in front of the records, and written
        // again once the number of records is known.
        ASSERT_TRUE(f.header->Write(file));
        const double noise[5] = {0, 100, 300, 200, 250};
        for (double n : noise) {
            // The same record object serves all frames. What is written each time is the latest
            // frame and the statistics up to it. The first frame, with zero noise, is stored but
            // not counted.
            SetNeaNoiseResults(*f.record, Uniform(16, n, n / 100, -n));
            f.record->SetValid(1);
            ASSERT_TRUE(f.record->WriteRecord(file));
        }
        f.header->SetRecordCount(5);
        file.SeekToBegin();
        ASSERT_TRUE(f.header->Write(file));
    }
    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(file));
    CResults record(&header, 0, 0, 0);
    // Just the last frame is read. The statistics of the whole run must be there nevertheless,
    // because they are stored with it and not worked out from earlier records.
    ASSERT_TRUE(Shown(record, record.ReadFrame(file, 5)));
    const CNeaNoiseResults* nea = GetNeaNoiseResults(record);
    ASSERT_NE(nea, nullptr);
    EXPECT_EQ(nea->GetCurrentFrame(), 5);
    ASSERT_NE(nea->GetFrameOutput(5), nullptr);
    EXPECT_EQ(nea->GetFrameOutput(4), nullptr);
    // The scan count is not part of the frame record and reads back as zero.
    EXPECT_EQ(nea->GetFrameOutput(5)->GetScanCount(), 0);
    EXPECT_EQ(*nea->GetFrameOutput(5)->GetRegionOutput(1), CNeaNoiseRegionOutput(250, 2.5, -250));
    // Each value has its own extreme: the lowest slope, -300, belongs to the frame with the
    // highest noise.
    EXPECT_EQ(*nea->GetMinimum(0), CNeaNoiseRegionOutput(100, 1, -300));
    EXPECT_EQ(*nea->GetMaximum(0), CNeaNoiseRegionOutput(300, 3, -100));
    // (100 + 300 + 200 + 250) / 4 = 212.5. The squared distances from it add up to 21875.
    EXPECT_NEAR(nea->GetMean(0)->noise, 212.5, 1e-9);
    EXPECT_NEAR(nea->GetStandardDeviation(0)->noise, std::sqrt(21875.0 / 4.0), 1e-9);
    // 1000 * sqrt(32 / 16) = 1414.21, taken from the record. Worked out again from the scan count
    // of zero it would be about 5657.
    EXPECT_NEAR(*nea->GetSpec(0), 1414.2136f, 0.01);
    EXPECT_TRUE(nea->GetPassFlag());
}

// A record of a results file with the NEA noise regions and no CLS parameters: frame part,
// the CLS region block's 8-byte head with no entry, then the NEA block. A record that has the
// head reads back; one without it (as written before) is refused, not read 8 bytes off.
TEST(NeaNoiseResults, RecordOfAFileWithoutClsParametersPinnedByLiteralBytes)
{
    CNeaFixture f;
    const std::string path = f.box.Path("NeaNoise.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(f.header->Write(file));
        SetNeaNoiseResults(*f.record, Output(32, {{400, 2, 3}, {500, 4, 5}, {600, 6, 7}}));
        f.record->SetValid(1);
        // Just the highest byte of the time is set, so the 0x6A found at offset 15 below shows
        // both the place and the byte order of the field.
        f.record->SetFrameTime(0x6A000000u);
        ASSERT_TRUE(f.record->WriteRecord(file));
    }
    // Behind the NEA block, room for the blocks later frames may carry (frame-dependent
    // parameters, results statistics, water-line alignment).
    EXPECT_EQ(f.header->GetRecordSize(), 64 + 8 + 424 + 64 + 64 + 8);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t start = static_cast<size_t>(f.header->GetSize());
    // The record is written at its full size of 632 bytes, even though this frame has nothing for
    // the blocks at its end.
    ASSERT_EQ(bytes.size(), start + f.header->GetRecordSize());
    const std::vector<uint8_t> framePart(bytes.begin() + start, bytes.begin() + start + 28);
    EXPECT_EQ(framePart, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x6A, 0, 0, 0, 0, 0, 0,
                                               1, 0, 0, 0, 0, 0}));  // valid, no counts, time, NEA flag at 22
    const std::vector<uint8_t> clsHead(bytes.begin() + start + 64, bytes.begin() + start + 72);
    EXPECT_EQ(clsHead, std::vector<uint8_t>(8, 0));
    const std::vector<uint8_t> neaHead(bytes.begin() + start + 72, bytes.begin() + start + 76);
    EXPECT_EQ(neaHead, (std::vector<uint8_t>{1, 0, 3, 0}));  // frame 1, three regions

    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(file));
    CResults record(&header, 0, 0, 0);
    ASSERT_TRUE(Shown(record, record.ReadFrame(file, 1)));
    ASSERT_NE(GetNeaNoiseResults(record), nullptr);
    EXPECT_EQ(*GetNeaNoiseResults(record)->GetFrameOutput(1)->GetRegionOutput(2), CNeaNoiseRegionOutput(600, 6, 7));
    // The object is opened again below, after the file on disk has been replaced.
    file.Close();

    // The same record without the head, in a file whose header says so.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + static_cast<long>(start));
    // The record size in the copied header is lowered by the 8 bytes left out, so the file agrees
    // with itself and the size alone gives no reason to refuse it.
    byte_order::PutLE<int32_t>(old.data() + CResultHdr::kRecordSize, f.header->GetRecordSize() - 8);
    old.insert(old.end(), bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(start) + 64);
    old.insert(old.end(), bytes.begin() + static_cast<long>(start) + 72, bytes.end());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    }
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CResultHdr oldHeader;
    ASSERT_TRUE(oldHeader.Read(file));
    CResults oldRecord(&oldHeader, 0, 0, 0);
    // Earlier messages are dropped so that the last status can only come from the read that
    // follows.
    f.box.recorder.Clear();
    // The reader finds the start of the NEA block where it expects the CLS head. Its first two
    // bytes, the frame number 1, are taken as the entry count, which explains the one entry in the
    // message.
    EXPECT_FALSE(Shown(oldRecord, oldRecord.ReadFrame(file, 1)));
    EXPECT_EQ(oldRecord.GetValid(), 0);
    EXPECT_EQ(f.box.recorder.LastStatus(), "Error reading the CLS region results, the record holds 1 entries but the "
                                           "results file header holds no CLS parameters.");
}

TEST(NeaNoiseResults, DamagedPartsAreRefused)
{
    CNeaFixture f;
    SetNeaNoiseResults(*f.record, Uniform(32, 0, 0, 0));
    SetNeaNoiseResults(*f.record, Uniform(32, 400, 2, 3));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(f.nea->EncodeFrameRecord(bytes));

    // Frame 40000 keeps its number (its low 16 bits read as a negative value otherwise).
    bytes[0] = 0x40;
    // Together the two bytes are 0x9C40, which is 40000. As a signed 16-bit number it would be
    // -25536.
    bytes[1] = 0x9C;
    CNeaFixture g;
    ASSERT_TRUE(g.nea->DecodeFrameRecord(bytes.data(), bytes.size()));
    EXPECT_EQ(g.nea->GetCurrentFrame(), 40000);
    EXPECT_NE(g.nea->GetFrameOutput(40000), nullptr);

    // A region count other than the header's.
    bytes[2] = 2;
    // A new fixture without any frames, so the entry count of zero shows that the refused record
    // left nothing behind.
    CNeaFixture h;
    EXPECT_FALSE(h.nea->DecodeFrameRecord(bytes.data(), bytes.size()));
    EXPECT_EQ(h.nea->GetFrameEntryCount(), 0);
    EXPECT_NE(ReportStatusLines(h.nea->GetReport()).back().find("the record holds 2 regions where the results file header holds 3"),
              std::string::npos);
}

TEST(NeaNoiseResults, Export)
{
    CNeaFixture f;
    SetNeaNoiseResults(*f.record, Uniform(32, 0, 0, 0));
    SetNeaNoiseResults(*f.record, Output(32, {{400, 2, 3}, {500, 4, 5}, {600, 6, 7}}));
    // The second and third frames differ in the first region alone, so that region has a spread
    // while the others show deviations of zero.
    SetNeaNoiseResults(*f.record, Output(32, {{200, 2, 1}, {500, 4, 5}, {600, 6, 7}}));
    const std::string path = f.box.Path("nea.txt");
    CUserReport report;
    ASSERT_TRUE(f.nea->ExportToDelimitedAscii(path, report));
    EXPECT_TRUE(report.IsEmpty());
    const std::string text = ReadTextFile(path);
    std::vector<std::string> lines;
    // The text is cut at each CR LF, and text left without one stops the test, so the last line
    // must be terminated too.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // Three heading lines, three frames, four statistics and the limits: 3 + 3 + 4 + 1 = 11.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "\" \",\"Region 1:  968 to 1008 cm-1\",\" \",\" \",\"Region 2: 2480 to 2520 cm-1\",\" \",\" \","
                        "\"Region 3: 4380 to 4420 cm-1\",\" \",\" \",");
    EXPECT_EQ(lines[1], "\"Frame\",\"Noise\",\"Bias\",\"Slope\",\"Noise\",\"Bias\",\"Slope\",\"Noise\",\"Bias\",\"Slope\",");
    EXPECT_EQ(lines[2], "\" \",\"(uAU)\",\"(mAU)\",\"(uAU/cm-1)\",\"(uAU)\",\"(mAU)\",\"(uAU/cm-1)\",\"(uAU)\",\"(mAU)\","
                        "\"(uAU/cm-1)\",");
    // The first frame is exported with its zeros although the statistics leave it out.
    EXPECT_EQ(lines[3], "1,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,");
    EXPECT_EQ(lines[4], "2,400,2.00,3.00,500,4.00,5.00,600,6.00,7.00,");
    EXPECT_EQ(lines[6], "\"Min\",200,2.00,1.00,500,4.00,5.00,600,6.00,7.00,");
    // (400 + 200) / 2 = 300 for the noise and (3 + 1) / 2 = 2 for the slope. With the first frame
    // included the noise would be 200.
    EXPECT_EQ(lines[8], "\"Mean\",300,2.00,2.00,500,4.00,5.00,600,6.00,7.00,");
    EXPECT_EQ(lines[9], "\"Std Dev\",100,0.00,1.00,0.00,0.00,0.00,0.00,0.00,0.00,");
    // Limits exist for the noise alone; blanks in quotes keep the bias and slope columns in place.
    EXPECT_EQ(lines[10], "\"Spec\",1.00e3,\" \",\" \",1.00e3,\" \",\" \",2.00e3,\" \",\" \",");

    // A frame never read back has its number alone.
    f.nea->SetFrameOutput(5, Uniform(32, 1, 1, 1), false);
    // Frame 4 was skipped when storing. Its line is still written, so the line positions keep
    // matching the frame numbers.
    EXPECT_NE(f.nea->FormatDelimitedAscii().find("\r\n4,\r\n5,1.00,"), std::string::npos);
}

TEST(NeaNoiseResults, ExportRefusals)
{
    CNeaFixture f;
    // One report collects the messages of both calls, which is why the second one is looked up at
    // index 1.
    CUserReport report;
    EXPECT_FALSE(f.nea->ExportToDelimitedAscii(f.box.Path("none.txt"), report));
    EXPECT_EQ(ReportBoxes(report).at(0), "No NEA noise results are available.");
    SetNeaNoiseResults(*f.record, Uniform(32, 0, 0, 0));
    // A plain file stands where the path needs a directory, so the export file cannot be opened.
    ASSERT_TRUE(WriteTextFile(f.box.Path("file"), "x"));
    EXPECT_FALSE(f.nea->ExportToDelimitedAscii(f.box.Path("file/under/a/file.txt"), report));
    ASSERT_EQ(ReportBoxes(report).size(), 2u);
    const std::string box = ReportBoxes(report)[1];
    EXPECT_EQ(box.rfind("Error occurred opening file ", 0), 0u) << box;
    EXPECT_NE(box.find("File: " + f.box.Path("file/under/a/file.txt")), std::string::npos) << box;
}
