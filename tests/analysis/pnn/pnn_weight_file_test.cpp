/*
 * Checks the arithmetic behind a weight file and its fixed 76-byte header. Transform lengths and
 * region bins come first, since the sample header's numbers are built on them. One sample header
 * then serves both header tests: the first compares its encoded bytes one by one and reads them
 * back, the second spoils a fresh copy for each case. The last test covers the paths of dump
 * files.
 */
#include "analysis/pnn/pnn_weight_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(PnnWeightFile, TransformLengthAndRegionBins)
{
    // Counts up to 256 are expected back unchanged (200 stays 200). Larger ones go up to the next
    // power of two unless they are one already: 257 gives 512, 2048 stays 2048.
    const struct {
        int points, length;
    } lengths[] = {{300, 512}, {2048, 2048}, {2049, 4096}, {256, 256}, {200, 200}, {257, 512}, {16385, 32768},
                   {28671, 32768}, {32768, 32768}};
    for (const auto& c : lengths) EXPECT_EQ(PnnTransformLength(c.points), c.length) << c.points;

    // The expected bins fit wavenumber * (length / 2) / 7899 with the fraction dropped: 790 *
    // 16384 / 7899 is about 1638.6, giving bin 1638. Rounding to the nearest would fail that row.
    const struct {
        float wavenumber;
        int length, bin;
    } bins[] = {{790.0f, 32768, 1638}, {800.0f, 32768, 1659}, {790.0f, 512, 25}, {7899.0f, 2048, 1024}, {0.0f, 4096, 0}};
    for (const auto& c : bins) EXPECT_EQ(PnnRegionBin(c.wavenumber, c.length), c.bin) << c.wavenumber << " " << c.length;
    EXPECT_EQ(PnnRegionBin(800.0f, 32768) - PnnRegionBin(790.0f, 32768) + 1, 22);
}

// The fields agree with each other: 28671 points call for a transform of 32768, where 790 to 800
// falls on bins 1638 to 1659, 22 in all with both ends counted. If they disagreed, the usability
// cases would no longer fail for the reason they name.
CPnnWeightFileHeader SampleHeader()
{
    CPnnWeightFileHeader h;
    h.revision = 1;
    h.firPath = "band.fir";
    h.tapCount = 3;
    h.samplingStart = 1500;
    h.samplingEnd = 28671;
    h.regionStart = 790.0f;
    h.regionEnd = 800.0f;
    h.startBin = 1638;
    h.endBin = 1659;
    h.binCount = 22;
    h.trainingSetCount = 2;
    h.pointCount = 28671;
    return h;
}

TEST(PnnWeightFile, HeaderLayoutIsPinned)
{
    uint8_t bytes[CPnnWeightFileHeader::kSize];
    SampleHeader().Encode(bytes);
    // The zeros cover the unused rest of the path, bytes 10 to 51. The encoded array starts
    // uninitialised, so Encode has to write that padding itself.
    std::vector<uint8_t> expected(76, 0);
    const uint8_t head[] = {0x01, 0x00, 'b', 'a', 'n', 'd', '.', 'f', 'i', 'r'};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const uint8_t tail[] = {0x03, 0x00,              // 52 taps
                            0xDC, 0x05,              // 54 sampling start 1500
                            0xFF, 0x6F,              // 56 sampling end 28671
                            0x00, 0x80, 0x45, 0x44,  // 58 790.0f
                            0x00, 0x00, 0x48, 0x44,  // 62 800.0f
                            0x66, 0x06,              // 66 start bin 1638
                            0x7B, 0x06,              // 68 end bin 1659
                            0x16, 0x00,              // 70 bins 22
                            0x02, 0x00,              // 72 K
                            0xFF, 0x6F};             // 74 points 28671
    std::copy(std::begin(tail), std::end(tail), expected.begin() + 52);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 76), expected);

    CPnnWeightFileHeader back;
    back.Decode(bytes);
    EXPECT_EQ(back.firPath, "band.fir");
    EXPECT_EQ(back.pointCount, 28671);
    EXPECT_EQ(back.regionEnd, 800.0f);
    EXPECT_TRUE(back.IsUsable());
}

TEST(PnnWeightFile, HeadersTheEngineCannotHoldAreNotUsable)
{
    const struct {
        const char* what;
        void (*change)(CPnnWeightFileHeader&);
    } cases[] = {
        {"no training set", [](CPnnWeightFileHeader& h) { h.trainingSetCount = 0; }},
        {"21 training sets", [](CPnnWeightFileHeader& h) { h.trainingSetCount = 21; }},
        {"no points", [](CPnnWeightFileHeader& h) { h.pointCount = 0; }},
        {"40000 points", [](CPnnWeightFileHeader& h) { h.pointCount = 40000; }},
        {"bin count not end - start + 1", [](CPnnWeightFileHeader& h) { h.binCount = 21; }},
        {"end bin below start bin", [](CPnnWeightFileHeader& h) { h.endBin = 1600; }},
        {"end bin at half the transform", [](CPnnWeightFileHeader& h) {
             // The count is right here (16384 - 16000 + 1 = 385), so the refusal must come from
             // bin 16384 being half of 32768.
             h.startBin = 16000;
             h.endBin = 16384;
             h.binCount = 385;
         }},
        {"sampling start after its end", [](CPnnWeightFileHeader& h) { h.samplingStart = 28672; }},
        {"sampling end past the points", [](CPnnWeightFileHeader& h) { h.samplingEnd = 28672; }},
        {"region not a number", [](CPnnWeightFileHeader& h) { h.regionStart = std::nanf(""); }},
        {"region infinite", [](CPnnWeightFileHeader& h) { h.regionEnd = INFINITY; }},
    };
    for (const auto& c : cases) {
        CPnnWeightFileHeader h = SampleHeader();
        c.change(h);
        EXPECT_FALSE(h.IsUsable()) << c.what;
    }
    CPnnWeightFileHeader edge = SampleHeader();
    edge.samplingStart = edge.samplingEnd;  // an empty window is a header the engine can hold
    EXPECT_TRUE(edge.IsUsable());
}

TEST(PnnWeightFile, DumpPathsReplaceTheLastThreeCharacters)
{
    // The cut goes by length, so the dot stays and the old extension's case does not matter.
    EXPECT_EQ(PnnDumpPath("/a/w.pnn", "ex1"), "/a/w.ex1");
    EXPECT_EQ(PnnDumpPath("/a/w.PNN", "ex3"), "/a/w.ex3");
}

} // namespace
