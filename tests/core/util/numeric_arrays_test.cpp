/*
 * Checks the numeric arrays and the memory buffer: their raw file format, their searches and
 * statistics, and their state after construction. File tests write through an open file, compare
 * the exact bytes, rewind and read into a second array. Failures go to a report that shows them as
 * message boxes, which the sandbox records, so the tests compare the recorded texts and clear them
 * between steps. The searches and statistics use small tables whose results can be worked out by
 * hand.
 */
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/locked_memory_buffer.h"
#include "core/util/raw_data.h"
#include "core/util/short_array.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
const std::string kShortRead = "Error occurred reading from file.\nAn incorrect number of bytes were read.";
} // namespace

TEST(DoubleVector, WritesAndReadsRawLittleEndianDoubles)
{
    CTestSandbox box;
    CDoubleVector v(3);
    ASSERT_FALSE(v.AllocationFailed());
    v[0] = 1.0;
    v[1] = -2.0;
    v[2] = 0.5;
    CFile f;
    ASSERT_TRUE(f.Open(box.Path("v.bin"), CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(v.Write(f, CShownReport()));
    // The second write appends just the first value at the current position, so the file holds
    // four doubles, 32 bytes. The length given to the expected string is needed because the text
    // starts with zero bytes.
    ASSERT_TRUE(v.Write(f, CShownReport(), 1));
    EXPECT_EQ(ReadTextFile(box.Path("v.bin")),
              std::string("\0\0\0\0\0\0\xf0\x3f"
                          "\0\0\0\0\0\0\0\xc0"
                          "\0\0\0\0\0\0\xe0\x3f"
                          "\0\0\0\0\0\0\xf0\x3f", 32));
    // Writing left the position at the end of the file; without the rewind the read would find
    // nothing.
    f.SeekToBegin();
    CDoubleVector w(4);
    ASSERT_TRUE(w.Read(f, CShownReport()));
    EXPECT_EQ(w[0], 1.0);
    EXPECT_EQ(w[1], -2.0);
    EXPECT_EQ(w[2], 0.5);
    EXPECT_EQ(w[3], 1.0);
    EXPECT_TRUE(box.recorder.events.empty());
}

TEST(DoubleVector, HugeCountFailsAllocation)
{
    // 536870912 doubles of 8 bytes are 2^32 bytes, one more than a 32-bit size can express. The
    // failed vector then reports no elements and a null pointer.
    CDoubleVector v(536870912u);
    EXPECT_TRUE(v.AllocationFailed());
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(v.GetValues(), nullptr);
}

TEST(DoubleVector, ReadFailuresAreReportedAndNeverOverrun)
{
    CTestSandbox box;
    // 12 bytes are one and a half doubles, so reading two values must come up short.
    ASSERT_TRUE(WriteTextFile(box.Path("short.bin"), std::string(12, '\0')));
    CDoubleVector v(2);
    v[0] = v[1] = 9.0;

    CFile closed;
    EXPECT_FALSE(v.Read(closed, CShownReport()));
    EXPECT_TRUE(box.recorder.events.empty()) << "a closed file gives false without a message";

    CFile f;
    ASSERT_TRUE(f.Open(box.Path("short.bin"), CFile::modeRead));
    EXPECT_FALSE(v.Read(f, CShownReport(), 3)) << "more values than the vector holds";
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0], "Error occurred reading from file.\n3 values were asked for; the array holds 2.");
    // The count is checked before the file is touched: the values and the file position are as
    // they were, and the next read starts from byte 0.
    EXPECT_EQ(v[1], 9.0);
    EXPECT_EQ(f.GetPosition(), 0u);

    box.recorder.Clear();
    EXPECT_FALSE(v.Read(f, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{kShortRead});

    box.recorder.Clear();
    CFile writeOnly;
    ASSERT_TRUE(writeOnly.Open(box.Path("w.bin"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_FALSE(v.Read(writeOnly, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"Error occurred reading from file.\n\n I/O Error 6: "
                                       "There was an attempt to use an invalid file handle."});
}

TEST(DoubleVector, WriteFailuresAreReported)
{
    CTestSandbox box;
    ASSERT_TRUE(WriteTextFile(box.Path("r.bin"), "x"));
    CDoubleVector v(2);
    v[0] = v[1] = 0.0;
    CFile readOnly;
    ASSERT_TRUE(readOnly.Open(box.Path("r.bin"), CFile::modeRead));
    EXPECT_FALSE(v.Write(readOnly, CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{"Error occurred writing to file.\n\n I/O Error 6: "
                                       "There was an attempt to use an invalid file handle."});
    box.recorder.Clear();
    EXPECT_FALSE(v.Write(readOnly, CShownReport(), 5));
    EXPECT_EQ(box.recorder.BoxTexts().size(), 1u);
}

TEST(FloatArray, ReadWriteAndCountCheck)
{
    CTestSandbox box;
    CFloatArray a(3, true);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a[0], 0.0f);
    a[0] = 1.0f;
    a[1] = -2.0f;
    a[2] = 0.25f;
    CFile f;
    ASSERT_TRUE(f.Open(box.Path("f.bin"), CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(a.Write(f, CShownReport(), 2));
    EXPECT_EQ(ReadTextFile(box.Path("f.bin")), std::string("\0\0\x80\x3f\0\0\0\xc0", 8));
    f.SeekToBegin();
    CFloatArray b(2);
    EXPECT_FALSE(b.Read(f, CShownReport(), 3));
    // The refused request for 3 values consumed nothing, so this read still gets the first two.
    ASSERT_TRUE(b.Read(f, CShownReport()));
    EXPECT_EQ(b[0], 1.0f);
    EXPECT_EQ(b[1], -2.0f);
    EXPECT_FALSE(b.Read(f, CShownReport(), 1));  // at the end of the file
    EXPECT_EQ(box.recorder.BoxTexts().size(), 2u);
    EXPECT_EQ(box.recorder.BoxTexts()[1], kShortRead);
}

TEST(FloatArray, SearchesTakeTheFirstExtremeWithinBounds)
{
    CFloatArray a(6);
    const float values[] = {1, -5, 5, 3, -5, 5};
    std::memcpy(a.GetData(), values, sizeof values);
    struct Case { uint32_t start, end, max, min, maxAbs; };
    // Both bounds are inclusive, and equal extremes give the lowest index. Over the whole array
    // the maximum 5 is found at 2 and not at 5, and the largest magnitude is the -5 at 1. From 2
    // on, that magnitude is first met at 2 itself.
    const Case cases[] = {
        {0, 0, 2, 1, 1},   // end 0: the whole array
        {3, 5, 5, 4, 4},
        {3, 3, 3, 3, 3},
        {4, 2, 4, 4, 4},   // end before start gives start
        {2, 99, 2, 4, 2},  // an end past the array stops at its last value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.IndexOfMax(c.start, c.end), c.max) << c.start << ".." << c.end;
        EXPECT_EQ(a.IndexOfMin(c.start, c.end), c.min) << c.start << ".." << c.end;
        EXPECT_EQ(a.IndexOfMaxAbs(c.start, c.end), c.maxAbs) << c.start << ".." << c.end;
    }
    // A value that is not a number never beats one, and one at the start is never beaten.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float withNan[] = {1, nan, -7, 7, -0.0f, 2};
    std::memcpy(a.GetData(), withNan, sizeof withNan);
    EXPECT_EQ(a.IndexOfMaxAbs(0, 0), 2u);
    // Comparisons with not-a-number are false, so a search that starts on one keeps it to the end,
    // even though 7 follows.
    EXPECT_EQ(a.IndexOfMaxAbs(1, 5), 1u);
    EXPECT_EQ(a.IndexOfMaxAbs(4, 5), 5u);
}

TEST(LongArray, MeansAndStandardDeviation)
{
    int32_t samples[] = {2, 4, 4, 4, 5, 5, 7, 9, -7};
    // The array works on the caller's samples without owning them, so they have to outlive it.
    CLongArray a(9, samples);
    EXPECT_FALSE(a.OwnsMemory());
    struct Case { int32_t start, end, mean; };
    // Both ends count: samples 0 to 7 add up to 40 and give 5, and 9 with -7 gives 1. A negative
    // start, an end past the last index 8 or an end before the start gives 0.
    const Case cases[] = {{0, 7, 5}, {7, 8, 1}, {8, 8, -7}, {-1, 3, 0}, {0, 9, 0}, {5, 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(a.GetMean(c.start, c.end), c.mean) << c.start << ".." << c.end;
    int32_t negative[] = {-3, -4};
    EXPECT_EQ(CLongArray(2, negative).GetMean(0, 1), -3) << "truncated toward zero";

    float mean, sd;
    a.GetMeanAndStdDev(0, 7, mean, sd);
    EXPECT_FLOAT_EQ(mean, 5.0f);
    // The squared distances from 5 add up to 32, and the divisor is the sample count less one, 7.
    // A single sample would make that divisor zero, so it has the deviation 0.
    EXPECT_FLOAT_EQ(sd, std::sqrt(32.0f / 7.0f));
    a.GetMeanAndStdDev(3, 3, mean, sd);
    EXPECT_FLOAT_EQ(mean, 4.0f);
    EXPECT_EQ(sd, 0.0f);
    a.GetMeanAndStdDev(0, 20, mean, sd);
    EXPECT_EQ(mean, 0.0f);

    EXPECT_EQ(a.IndexOfMax(), 7);
    EXPECT_EQ(a.IndexOfMin(), 8);
    EXPECT_EQ(a.IndexOfMaxAbs(), 7);
    EXPECT_EQ(a.IndexOfMaxAbs(1, 3), 1);
}

TEST(RawData, CentreBurstAndPeakToPeakNearIt)
{
    std::vector<int32_t> s(100, 0);
    s[50] = -900;  // the burst
    s[45] = 300;
    s[75] = 5000;  // outside the 20-sample window when the burst is at 50
    s[5] = -950;
    struct Case { int polarity; int32_t index; float peakToPeak; };
    // Polarity 0 takes the lowest sample, 1 the highest and 2 the largest magnitude. Around index
    // 5 the samples run from -950 to 0, hence 950; the values at 45 and 50 are too far away to
    // count.
    const Case cases[] = {{0, 5, 950.0f}, {1, 75, 5000.0f}, {2, 75, 5000.0f}};
    for (const auto& c : cases) {
        CRawData raw(100, s.data());
        raw.FindCentreBurst(c.polarity);
        EXPECT_EQ(raw.GetCentreBurstIndex(), c.index) << c.polarity;
        EXPECT_EQ(raw.GetZpdPeakToPeak(), c.peakToPeak) << c.polarity;
    }
    s[75] = 0;
    s[5] = 0;
    CRawData raw(100, s.data());
    raw.FindCentreBurst(0);
    EXPECT_EQ(raw.GetCentreBurstIndex(), 50);
    // With the two larger peaks gone, the burst is the -900 at 50, and the 300 at 45 lies within
    // the window: 300 + 900 = 1200.
    EXPECT_EQ(raw.GetZpdPeakToPeak(), 1200.0f);
    raw.FindCentreBurst(7);  // unknown polarity changes nothing
    EXPECT_EQ(raw.GetCentreBurstIndex(), 50);
}

TEST(OwnedArrays, StartZeroed)
{
    CRawData raw(16);
    EXPECT_TRUE(raw.OwnsMemory());
    CShortArray shorts;
    EXPECT_TRUE(shorts.IsValid());
    EXPECT_EQ(shorts.GetCount(), 32768);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(raw[i], 0);
    for (int i = 0; i < 32768; ++i) ASSERT_EQ(shorts[i], 0);

    // The source of the memory changes between these two sizes: 4095 bytes still come from local
    // memory and 4096 do not. The last byte of the larger one is read to show that it is zeroed to
    // its end.
    CLockedMemoryBuffer small(4095), large(4096);
    EXPECT_TRUE(small.IsFromLocalMemory());
    EXPECT_FALSE(large.IsFromLocalMemory());
    ASSERT_NE(large.GetData(), nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(large.GetData())[4095], 0);
}
