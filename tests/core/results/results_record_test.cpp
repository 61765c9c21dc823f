// Results records: their layout, appending frame by frame and reading back by frame number,
// the end of the existing results, count checks, old files, and the one record size of a file.

#include "core/results/frame_dependent_block.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/processing_source_parameters.h"
#include "platform/status_reporting.h"
#include "results_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/shown_results_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>

namespace {

using byte_order::GetLE;

// Each number in weightFiles asks for one entry with that many weight-file positions. Names and
// values derive from the indices, so a misplaced field shows up in a comparison: NeuralOutput({1,
// 2}, 3.0f) gives Chem1 the value 4.0 and the positions w10.pnn with 3.0 and w11.pnn with 3.5. An
// empty list gives an empty vector.
std::vector<CNeuralNetworkOutputEntry> NeuralOutput(const std::vector<int>& weightFiles, float base = 0.0f)
{
    std::vector<CNeuralNetworkOutputEntry> out;
    for (size_t e = 0; e < weightFiles.size(); ++e) {
        CNeuralNetworkOutputEntry entry;
        entry.chemicalName = "Chem" + std::to_string(e);
        entry.value = base + static_cast<float>(e);
        for (int w = 0; w < weightFiles[e]; ++w) {
            std::string file = "w";
            file += std::to_string(e);
            file += std::to_string(w);
            file += ".pnn";
            entry.positions.push_back(CNeuralNetworkWeightFileResult{file, base + 0.5f * static_cast<float>(w)});
        }
        out.push_back(entry);
    }
    return out;
}

// A results file being written: header on file, records appended through the protocol.
struct CResultsFileFixture {
    // EXPECT is used because the ASSERT macros return from the function they stand in, which a
    // constructor does not allow. After the write the file holds the header and no record, and the
    // header's record size is still 0 until a first append fixes it. Results objects are given a
    // pointer to the header member, so the fixture has to outlive them.
    explicit CResultsFileFixture(const std::string& p) : path(p)
    {
        EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        header.SetProcessingSourceParameters(CProcessingSourceParameters());
        EXPECT_TRUE(header.Write(file));
    }
    std::string path;
    CKavFile file;
    CResultHdr header;
};

// Derives the stored values from the frame number, so that a record read from the wrong place is
// noticed: frame 3 has the time 1700000180, alarm level 3, Gas1 at 3.25 and a first average of 30.
// The loops run over the sizes the object was created with. Neural-network results and the flags
// of other blocks stay as they were, which several tests rely on when they fill the same object
// again.
void FillFrame(CResults& r, int frame)
{
    r.SetValid(1);
    r.SetFrameTime(1700000000u + 60u * static_cast<uint32_t>(frame));
    r.SetAlarmLevel(frame % 4);
    // Steps of 0.25 have an exact binary form, so the tests can compare the values read back with
    // EXPECT_EQ instead of a tolerance.
    for (size_t i = 0; i < r.GetArbitratedResults().size(); ++i)
        r.GetArbitratedResults()[i] = CArbitratedResult("Gas" + std::to_string(i), frame + 0.25 * i, 0.5, 0.1,
                                                        static_cast<int16_t>(i % 2), 0, static_cast<int16_t>(frame % 2));
    for (size_t i = 0; i < r.GetClsAverages().size(); ++i)
        r.GetClsAverages()[i] = CClsResultRecord(frame * 10.0 + i, 1.0, 2.0, 0, 1, 0, 0);
    r.GetFrameDependentParameters() = CFrameDependentParametersResultsRecord(
        static_cast<uint16_t>(frame), 100, 2, 16, 1, 1700000000u + 60u * frame, 1, 0.0f, 1700000000u, 20.0f + frame, 50.0f,
        3.0f, 270.0f, 5.0f, 1013.0f, 1.5f, 40.0f);
    r.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
}

// The header with the CLS sub-header flagged, then one frame of a arbitrated results and c
// chemicals in r CLS regions.
void WriteClsFileOfOneFrame(CResultsFileFixture& f, int a, int c, int r)
{
    // The flag has to be set and the header rewritten from the start of the file before the
    // results object and its record exist. The header on file then agrees with the one in memory,
    // and no record can be displaced by the rewrite. The ASSERTs end just this function, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    f.header.SetSubHeaderFlag(EResultsSubHeader::Cls, 1);
    f.file.SeekToBegin();
    ASSERT_TRUE(f.header.Write(f.file));
    CResults w(&f.header, a, c, r);
    FillFrame(w, 1);
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
}

// Frames count from 1, so frame 1 begins directly behind the header and frame n a further n - 1
// record sizes on. The record size is taken from the header in memory and has a meaning only after
// the first append.
std::vector<uint8_t> RecordBytes(const std::string& path, const CResultHdr& header, int frame)
{
    const auto bytes = FileBytes(path);
    return Slice(bytes, static_cast<size_t>(header.GetSize() + (frame - 1) * header.GetRecordSize()),
                 static_cast<size_t>(header.GetRecordSize()));
}

} // namespace

// Writes one record and compares it with bytes spelled out by hand, because a writer and a reader
// that share the same mistake would still agree with each other. The parts begin at 0 (frame
// part), 64 (arbitrated result), 144 (CLS region block), 152 (average), 200 (neural-network head),
// 286 and 566 (its two region results) and 846 (frame-dependent record), and end at 910.
TEST(Results, RecordLayoutPinnedByLiteralBytes)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults r(&f.header, 1, 0, 0);
    ASSERT_TRUE(r.IsAllocationOk());
    r.SetValid(1);
    // Four different bytes make the byte order visible: the record must hold 4, 3, 2, 1 at offset
    // 12, the low byte first.
    r.SetFrameTime(0x01020304);
    r.SetAlarmLevel(2);
    r.GetArbitratedResults()[0] = CArbitratedResult("CO", 1.0, 2.0, -1.0, 1, 0, 1);
    // An average exists although the object was created with 0 CLS chemicals: the number of
    // averages follows the arbitrated count, here 1, and not the CLS chemical count.
    r.GetClsAverages()[0] = CClsResultRecord(0.5, 0.25, 0.125, 1, 1, 0, 1);
    // With the base 1.0 the result's value is 1.0 and its two positions hold 1.0 and 1.5, which
    // are the float patterns 00 00 80 3F and 00 00 C0 3F looked for below.
    r.SetNeuralNetworkResults(NeuralOutput({2}, 1.0f)); ShowAndClearUserReport(r.GetReport());
    ASSERT_TRUE(Shown(r, AppendResultsRecord(f.file, f.header, r)));

    EXPECT_EQ(f.header.GetRecordSize(), 64 + 80 + 8 + 48 + 86 + 2 * 280 + 64);
    const auto rec = RecordBytes(f.path, f.header, 1);
    ASSERT_EQ(rec.size(), 910u);
    // Frame part: valid, A, C, averages, R, N, time, alarm level, flags (the frame-dependent
    // record is flagged by default in FillFrame only, so 0 here), reserved.
    EXPECT_EQ(Slice(rec, 0, 28), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 3, 2, 1, 2, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(rec, 28, 36), std::vector<uint8_t>(36, 0));
    // Arbitrated result: name in 31 bytes, three doubles at 31, 39, 47, three int16 at 55.
    EXPECT_EQ(Slice(rec, 64, 3), (std::vector<uint8_t>{'C', 'O', 0}));
    // The doubles follow the 31-byte name without alignment padding. 1.0 ends in F0 3F and -1.0 in
    // F0 BF, so the third double also proves that the sign bit is kept.
    EXPECT_EQ(Slice(rec, 64 + 31, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Slice(rec, 64 + 47, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));
    EXPECT_EQ(Slice(rec, 64 + 55, 6), (std::vector<uint8_t>{1, 0, 0, 0, 1, 0}));
    // The three words end at 61, and the remaining 19 bytes fill the record up to 80. They must be
    // zero, as leftover memory there would make equal results differ on file.
    EXPECT_EQ(Slice(rec, 64 + 61, 19), std::vector<uint8_t>(19, 0));
    // CLS region block of a header without CLS parameters: its 8-byte head, no entry.
    EXPECT_EQ(Slice(rec, 144, 8), std::vector<uint8_t>(8, 0));
    // CLS average: 48-byte record.
    EXPECT_EQ(Slice(rec, 152, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    // Four 16-bit words follow the three doubles, in the order of the last four constructor
    // arguments: 1, 1, 0, 1.
    EXPECT_EQ(Slice(rec, 152 + 24, 8), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 1, 0}));
    // Neural-network result: 64-byte name, M, value, 16 reserved, then M region results.
    EXPECT_EQ(Slice(rec, 200, 6), (std::vector<uint8_t>{'C', 'h', 'e', 'm', '0', 0}));
    EXPECT_EQ(Slice(rec, 200 + 64, 6), (std::vector<uint8_t>{2, 0, 0, 0, 0x80, 0x3F}));
    EXPECT_EQ(Slice(rec, 286, 9), (std::vector<uint8_t>{'w', '0', '0', '.', 'p', 'n', 'n', 0, 0}));
    EXPECT_EQ(Slice(rec, 286 + 260, 4), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(Slice(rec, 566 + 260, 4), (std::vector<uint8_t>{0, 0, 0xC0, 0x3F}));
    // Room for the frame-dependent record, which may appear in later frames: zeros.
    EXPECT_EQ(Slice(rec, 846, 64), std::vector<uint8_t>(64, 0));
}

// Covers the round trip: five appends, a reopened header, a probe that supplies the counts, reads
// in mixed order, and a second write compared byte for byte. That last step also covers fields and
// padding that have no getter checked here.
TEST(Results, FileWrittenFrameByFrameReadsBackEveryRecordUnchanged)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("run.rlt"));
    const int headerSize = f.header.GetSize();
    CResults w(&f.header, 3, 0, 0);
    std::vector<std::vector<uint8_t>> written;
    for (int frame = 1; frame <= 5; ++frame) {
        FillFrame(w, frame);
        w.SetNeuralNetworkResults(NeuralOutput({1, 2}, static_cast<float>(frame))); ShowAndClearUserReport(w.GetReport());
        CProcessingSourceParameters source;
        // The path length changes with the frame, so it tells which append wrote the header last.
        // After five appends the header read back must give 105.
        source.Acquisition().Site().SetRoundTripPathLength(100 + frame);
        ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w, &source))) << frame;
        written.push_back(RecordBytes(f.path, f.header, frame));
        EXPECT_EQ(f.header.GetSize(), headerSize); // rewriting keeps the header's size
    }
    f.file.Close();
    const auto bytes = FileBytes(f.path);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(headerSize + 5 * f.header.GetRecordSize()));

    CKavFile in;
    ASSERT_TRUE(in.Open(f.path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(in));
    EXPECT_EQ(header.GetRecordCount(), 5);
    EXPECT_EQ(header.GetProcessingSourceParameters().Acquisition().Site().GetRoundTripPathLength(), 105);
    // The probe reads from the file's current position, so the file has to stand at the first
    // record. Its counts then shape the object that does the reading, because an object of another
    // shape is refused by ReadFrame.
    in.Seek(header.GetSize(), CFile::begin);
    CResults probe(in);
    ASSERT_TRUE(probe.IsAllocationOk());
    CResults r(&header, probe.GetProbeArbitratedCount(), probe.GetProbeClsChemicalCount(), probe.GetProbeClsRegionCount());
    // The order jumps forwards and backwards, so that a read which depended on the position left
    // by the previous one would return the wrong frame.
    for (int frame : {3, 1, 5, 2, 4}) {
        ASSERT_TRUE(Shown(r, r.ReadFrame(in, frame))) << frame;
        EXPECT_EQ(r.GetFrameTime(), 1700000000u + 60u * frame);
        EXPECT_EQ(r.GetArbitratedResults()[2].GetName(), "Gas2");
        EXPECT_EQ(r.GetArbitratedResults()[2].concentration, frame + 0.5);
        EXPECT_EQ(r.GetClsAverages()[1].GetConcentration(), frame * 10.0 + 1);
        EXPECT_EQ(r.GetFrameDependentParameters().GetScanNumber(), frame);
        EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPeakToPeakRaw(), 768);
        ASSERT_EQ(r.GetNeuralNetworkResults().size(), 2u);
        EXPECT_EQ(r.GetNeuralNetworkResults()[1]->GetRegionResults()[1].GetValue(), frame + 0.5f);
        // Written again, the record gives the bytes that are on file.
        CKavFile copy;
        ASSERT_TRUE(copy.Open(box.Path("copy.rlt"), CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(Shown(r, r.WriteRecord(copy)));
        copy.Close();
        EXPECT_EQ(FileBytes(box.Path("copy.rlt")), written[frame - 1]) << frame;
    }
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

// Finding no record is an answer and not a failure: the read returns true, valid is 0 and the
// status line says so. Callers that go through a file frame by frame have to look at GetValid() to
// know when to stop, since the return value does not tell them.
TEST(Results, ReadingAtOrPastTheEndGivesTrueAndEmptyResults)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults r(&f.header, 1, 0, 0);
    // A header and no record.
    r.SetValid(1);
    // Valid was set to 1 beforehand, so a 0 afterwards proves that the read emptied the object.
    EXPECT_TRUE(Shown(r, r.ReadFrame(f.file, 1)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_EQ(box.recorder.LastStatus(), "End Of Existing Results");

    FillFrame(r, 1);
    ASSERT_TRUE(Shown(r, AppendResultsRecord(f.file, f.header, r)));
    // The earlier read left the same status text, so without this the check on frame 2 could pass
    // on the old message.
    box.recorder.Clear();
    // Frame 2 begins exactly at the end of the file.
    EXPECT_TRUE(Shown(r, r.ReadFrame(f.file, 2)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_FALSE(r.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters));
    EXPECT_EQ(box.recorder.LastStatus(), "End Of Existing Results");
    // A read past the end leaves the object usable: its shape is kept and an existing frame still
    // loads.
    EXPECT_TRUE(Shown(r, r.ReadFrame(f.file, 1)));
    EXPECT_EQ(r.GetValid(), 1);

    // Part of a second record (another station still appending): not there yet.
    f.file.SeekToEnd();
    // A record here takes 64 + 80 + 8 + 48 + 64 = 264 bytes, so 100 bytes are too few for frame 2.
    // Were they parsed all the same, the counts would come out as 0x0707 = 1799 and the read would
    // fail with a count message instead of returning true.
    const std::vector<uint8_t> part(100, 7);
    f.file.Write(part.data(), 100);
    EXPECT_TRUE(Shown(r, r.ReadFrame(f.file, 2)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_EQ(box.recorder.LastStatus(), "End Of Existing Results");

    // Sequential reading at the end.
    f.file.SeekToEnd();
    r.SetValid(1);
    // ReadRecord works from the file's position instead of a frame number, and reports the end in
    // the same way: true with valid 0.
    EXPECT_TRUE(Shown(r, r.ReadRecord(f.file)));
    EXPECT_EQ(r.GetValid(), 0);
}

// The file holds 2 arbitrated results and 1 CLS chemical in 2 regions. Each case changes one of
// these in the reading object, so exactly one count can disagree: 3 against 2, then 4 against 1,
// then 5 against 2. A mismatch returns false, clears valid and gives a single message box.
TEST(Results, CountMismatchesAreReportedWithTheFileValueFirst)
{
    struct Case {
        int a, c, r;
        std::string text;
    };
    const std::vector<Case> cases = {
        {3, 1, 2,
         "Error reading results:\nThe number of chemicals for arbitrated results value read from the file (2)\n is not "
         "equal to the number of chemicals for arbitrated results that the results object was originally created for "
         "(3)."},
        {2, 4, 2,
         "Error reading results:\nThe number of chemicals for CLS output region data value read from the file (1)\n is "
         "not equal to the number of chemicals for CLS output region data that the results object was originally "
         "created for (4)."},
        {2, 1, 5,
         "Error reading results:\nThe number of regions for CLS output region data value read from the file (2)\nis not "
         "equal to the number of regions for CLS output region data the results object was originally created for "
         "(5)."},
    };
    for (const Case& c : cases) {
        CTestSandbox box;
        CScopedSubHeader cls(EResultsSubHeader::Cls, [] { return std::make_unique<CFakeClsSubHeader>(); });
        CScopedClsLayout layout;
        CResultsFileFixture f(box.Path("r.rlt"));
        ASSERT_NO_FATAL_FAILURE(WriteClsFileOfOneFrame(f, 2, 1, 2));
        CResults r(&f.header, c.a, c.c, c.r);
        r.SetValid(1);
        EXPECT_FALSE(Shown(r, r.ReadFrame(f.file, 1)));
        EXPECT_EQ(r.GetValid(), 0);
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.text});
    }

    // The average count is checked after the other two counts (an object whose averages differ
    // from its arbitrated count is one read from an older setup).
    CTestSandbox box;
    const std::string path = box.Path("avg.rlt");
    CResultsFileFixture f(path);
    CResults w(&f.header, 2, 0, 0);
    FillFrame(w, 1);
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    auto bytes = FileBytes(path);
    // The constructor takes no separate average count, so a mismatch in that count alone has to be
    // made on file. It is the fourth 16-bit word of the record, behind valid and the arbitrated
    // and CLS chemical counts. Changing its low byte turns 2 into 1 and leaves the other counts
    // matching, so that their checks pass first.
    bytes[static_cast<size_t>(f.header.GetSize()) + 6] = 1; // averages 1 on file
    PutFileBytes(path, bytes);
    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    CResults r(&f.header, 2, 0, 0);
    EXPECT_FALSE(Shown(r, r.ReadFrame(in, 1)));
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{
                  "Error reading results:\nThe number of chemicals for CLS output average data value read from the file "
                  "(1)\n is not equal to the number of chemicals for CLS output average data that the results object "
                  "was originally created for (2).\nThis is probably caused by a change in the CLS input file since "
                  "these results were generated."});
}

// In version 1.8 the record size comes from the counts of the first record and not from the
// header. Without the 8-byte head of the CLS region block a record takes 64 + 80 + 48 + 64 = 256
// bytes, so frame 3 begins 512 bytes behind the header. A reader that took the 5 from the header
// would look at byte 10.
TEST(Results, OldFilesTakeTheRecordSizeFromTheFirstRecordAndHoldNoAmplitudes)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("old.rlt"));
    f.header.SetVersion(1, 8);
    f.header.SetRecordSize(5); // not used by files of this version
    f.file.SeekToBegin();
    ASSERT_TRUE(f.header.Write(f.file));
    CResults w(&f.header, 1, 0, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        FillFrame(w, frame);
        // WriteRecord is called directly, without AppendResultsRecord, so the caller has to place
        // the file at its end. The header on file also stays as written above, with its record
        // size of 5.
        f.file.SeekToEnd();
        ASSERT_TRUE(Shown(w, w.WriteRecord(f.file)));
    }
    // Version 1.8: the CLS region block is C x R records, none here.
    EXPECT_EQ(f.file.GetLength(), static_cast<uint64_t>(f.header.GetSize() + 3 * (64 + 80 + 48 + 64)));

    CResults r(&f.header, 1, 0, 0);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 3)));
    EXPECT_EQ(r.GetFrameTime(), 1700000180u);
    EXPECT_EQ(r.GetFrameDependentParameters().GetScanNumber(), 3);
    // FillFrame gave these records the same amplitude arguments as the current-version test, where
    // the raw peak-to-peak value reads back as 768. Here both amplitudes come back as 0, while the
    // scan number of the same block is kept.
    EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPeakToPeakRaw(), 0);
    EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPercentFullScaleRaw(), 0);
    EXPECT_TRUE(Shown(r, r.ReadFrame(f.file, 4)));
    EXPECT_EQ(r.GetValid(), 0);
}

// Frames are found by multiplication, so a record whose length followed its own content would
// shift all the later ones. The four frames vary the optional block and the neural-network counts
// below and above what the first record fixed, and each must still be found and read back.
TEST(Results, RecordsKeepOneSizeWhenBlocksAndNeuralNetworkCountsChange)
{
    CTestSandbox box;
    CScopedBlock stats(EResultsRecordBlock::ResultsStatistics, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults w(&f.header, 1, 0, 0);
    struct Frame {
        bool statistics;
        std::vector<int> weightFiles;
    };
    const std::vector<Frame> frames = {{false, {2, 2}}, {true, {1}}, {false, {}}, {true, {3, 1, 1}}};
    for (size_t i = 0; i < frames.size(); ++i) {
        const int frame = static_cast<int>(i) + 1;
        FillFrame(w, frame);
        w.SetNeuralNetworkResults(NeuralOutput(frames[i].weightFiles, static_cast<float>(frame))); ShowAndClearUserReport(w.GetReport());
        w.SetBlockFlag(EResultsRecordBlock::ResultsStatistics, frames[i].statistics ? 1 : 0);
        // The value is set in each frame, flagged or not, so that the reader has to go by the flag
        // and cannot go by the content.
        w.GetBlockAs<CFakeBlock>(EResultsRecordBlock::ResultsStatistics)->value = 1000u + frame;
        ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w))) << frame;
    }
    // The first record fixed the counts (2 results of 2 weight files) and the room for the block.
    const int recordSize = 64 + 80 + 8 + 48 + 2 * (86 + 2 * 280) + 64 + 16;
    EXPECT_EQ(f.header.GetRecordSize(), recordSize);
    EXPECT_EQ(f.file.GetLength(), static_cast<uint64_t>(f.header.GetSize() + 4 * recordSize));
    EXPECT_EQ(box.recorder.LastStatus(),
              "Neural network results: the frame has 3 results with up to 3 weight files, but the records of this "
              "results file hold 2 results of 2 weight files; the rest is left out.");

    CResults r(&f.header, 1, 0, 0);
    // Each frame read after a larger one keeps nothing of it.
    for (int frame : {1, 2, 3, 4, 2}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, frame)));
        EXPECT_EQ(r.GetFrameTime(), 1700000000u + 60u * frame);
        const Frame& expected = frames[static_cast<size_t>(frame - 1)];
        EXPECT_EQ(r.IsBlockFlagged(EResultsRecordBlock::ResultsStatistics), expected.statistics);
        // The value is compared just for flagged frames, because a block that is not flagged keeps
        // what an earlier read left in it.
        if (expected.statistics) {
            EXPECT_EQ(r.GetBlockAs<CFakeBlock>(EResultsRecordBlock::ResultsStatistics)->value, 1000u + frame);
        }
        // Frame 4 was given 3 results, but the records have room for 2, so the third is missing on
        // reading. Its first result had 3 weight files and keeps the first two, which is why
        // position 1 is filled there and empty in the second result.
        const size_t count = std::min<size_t>(expected.weightFiles.size(), 2);
        ASSERT_EQ(r.GetNeuralNetworkResults().size(), count);
        for (size_t e = 0; e < count; ++e) {
            const auto& result = *r.GetNeuralNetworkResults()[e];
            EXPECT_EQ(result.GetName(), "Chem" + std::to_string(e));
            ASSERT_EQ(result.GetRegionResults().size(), 2u);
            // Positions past the entry's list are empty.
            EXPECT_EQ(result.GetRegionResults()[1].GetWeightFileName().empty(), expected.weightFiles[e] < 2);
        }
    }
}

// An append either adds a whole record and counts it, or leaves the file length and the record
// count as they were. The test fails a write part of the way through, then plants an incomplete
// tail, and in both situations the records already on file must still be found at their places.
TEST(Results, FailedAppendLeavesTheRecordsAsTheyWere)
{
    CTestSandbox box;
    CScopedBlock nea(EResultsRecordBlock::NeaNoise, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults w(&f.header, 1, 0, 0);
    FillFrame(w, 1);
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    const uint64_t oneRecord = f.file.GetLength();

    FillFrame(w, 2);
    // The failure is reached only if the NEA block is written. Its flag is still 1 from the first
    // frame, as FillFrame does not reset it. The later append succeeds without a reset here, so
    // the switch holds for one write.
    CFakeBlock::failNextWrite = true;
    EXPECT_FALSE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    EXPECT_EQ(box.recorder.LastStatus(), "Error writing NEA noise results record");
    EXPECT_EQ(f.file.GetLength(), oneRecord);
    EXPECT_EQ(f.header.GetRecordCount(), 1);

    // A torn record left by a crash is cut off before the next one goes in.
    f.file.SeekToEnd();
    const std::vector<uint8_t> torn(37, 9);
    f.file.Write(torn.data(), 37);
    FillFrame(w, 3);
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    EXPECT_NE(box.recorder.StatusTexts().end(),
              std::find(box.recorder.StatusTexts().begin(), box.recorder.StatusTexts().end(),
                        "The incomplete last record of results file " + f.path + " was removed."));
    EXPECT_EQ(f.header.GetRecordCount(), 2);
    CResults r(&f.header, 1, 0, 0);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 2)));
    // The second record on file was filled as frame 3, since the attempt with frame 2 failed;
    // hence 1700000000 + 180. The frame number given to ReadFrame is a position in the file, not a
    // value stored in the record.
    EXPECT_EQ(r.GetFrameTime(), 1700000180u);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 1)));
    EXPECT_EQ(r.GetFrameTime(), 1700000060u);
}

// Each case overwrites one count or size in a sound file of two equal records. The read must
// refuse the number before it is used for an allocation or an offset, return false and clear
// valid, and damage inside the first record must not prevent reading the second.
TEST(Results, DamagedCountsAndSizesAreCaughtBeforeUse)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults w(&f.header, 1, 0, 0);
    FillFrame(w, 1);
    w.SetNeuralNetworkResults(NeuralOutput({1})); ShowAndClearUserReport(w.GetReport());
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    f.file.Close();
    const auto good = FileBytes(f.path);
    const size_t record = static_cast<size_t>(f.header.GetSize());

    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> value;
        bool box;
        std::string text;
    };
    // CResultHdr::kRecordSize serves here as the offset of the size field within the file. In the
    // second case the 3440200 bytes are 40000 heads of 86 bytes plus the 200 bytes of the parts
    // before them: the check takes the least each result can occupy. The 630 bytes are 200 + 86 +
    // 280 + 64. The two cases found while a part is being read give a status line instead of a
    // box.
    const std::vector<Case> cases = {
        {"record size too small", CResultHdr::kRecordSize, {10, 0, 0, 0}, true,
         "Error reading results:\nThe record size of 10 bytes in the results file header is too small for a results "
         "record. The results file is damaged."},
        {"neural-network count beyond the record", record + 10, Le16(40000), true,
         "Error reading results:\nThe record's counts need 3440200 bytes, but the record has 630. The results file is "
         "damaged."},
        {"region count of a neural-network result", record + 64 + 80 + 8 + 48 + 64, Le16(65535), false,
         "Error reading neural network results, the result gives 65535 region results, more than its record holds. The "
         "results file is damaged."},
        {"CLS region entries without CLS parameters", record + 64 + 80, Le16(3), false,
         "Error reading the CLS region results, the record holds 3 entries but the results file header holds no CLS "
         "parameters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.recorder.Clear();
        // Each case starts from the undamaged bytes, so that one kind of damage cannot hide behind
        // the previous one.
        auto bytes = good;
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + static_cast<long>(c.offset));
        PutFileBytes(f.path, bytes);
        CKavFile in;
        ASSERT_TRUE(in.Open(f.path, CFile::modeRead));
        CResultHdr header;
        ASSERT_TRUE(header.Read(in));
        CResults r(&header, 1, 0, 0);
        r.SetValid(1);
        EXPECT_FALSE(Shown(r, r.ReadFrame(in, 1)));
        EXPECT_EQ(r.GetValid(), 0);
        if (c.box) {
            EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.text});
        } else {
            EXPECT_EQ(box.recorder.LastStatus(), c.text);
        }
        // The frame behind it still reads when the header is sound.
        if (c.offset != CResultHdr::kRecordSize) {
            EXPECT_TRUE(Shown(r, r.ReadFrame(in, 2)));
        }
    }
}

// The reader knows the library search block but not the water-line alignment block that comes
// before it, and so cannot tell where the later one begins. The read still succeeds with the parts
// in front of the unknown block, and both flags are cleared so that callers do not take the blocks
// for filled.
TEST(Results, BlockUnknownToThisProgramIsLeftOutWithWhatFollowsIt)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("r.rlt"));
    {
        // The inner scope ends both registrations together with the writing object. Just the
        // library search block is registered again below, which makes the reader a program that
        // lacks one of the writer's blocks.
        CScopedBlock wla(EResultsRecordBlock::WaterLineAlignment, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
        CScopedBlock sls(EResultsRecordBlock::SpectralLibrarySearch, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
        CResults w(&f.header, 1, 0, 0);
        FillFrame(w, 1);
        w.SetBlockFlag(EResultsRecordBlock::WaterLineAlignment, 1);
        w.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 1);
        ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    }
    CScopedBlock sls(EResultsRecordBlock::SpectralLibrarySearch, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
    CResults r(&f.header, 1, 0, 0);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 1)));
    EXPECT_EQ(r.GetValid(), 1);
    EXPECT_EQ(r.GetArbitratedResults()[0].GetName(), "Gas0");
    EXPECT_TRUE(r.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters));
    EXPECT_FALSE(r.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
    EXPECT_FALSE(r.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch));
}

// A read clears the flag of a block the record does not carry, but does not reset the block
// itself: 77 from frame 1 is still there after frame 2. Callers must ask IsBlockFlagged before
// they use a block's values.
TEST(Results, BlockReadOnlyWhenFlaggedLeavesItsPartOtherwiseUntouched)
{
    CTestSandbox box;
    CScopedBlock nea(EResultsRecordBlock::NeaNoise, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults w(&f.header, 1, 0, 0);
    FillFrame(w, 1);
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    w.GetBlockAs<CFakeBlock>(EResultsRecordBlock::NeaNoise)->value = 77;
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
    FillFrame(w, 2);
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 0);
    ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));

    CResults r(&f.header, 1, 0, 0);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 1)));
    EXPECT_EQ(r.GetBlockAs<CFakeBlock>(EResultsRecordBlock::NeaNoise)->value, 77u);
    ASSERT_TRUE(Shown(r, r.ReadFrame(f.file, 2)));
    EXPECT_FALSE(r.IsBlockFlagged(EResultsRecordBlock::NeaNoise));
    EXPECT_EQ(r.GetBlockAs<CFakeBlock>(EResultsRecordBlock::NeaNoise)->value, 77u);
}

// Setting the results also stores the counts in the header the object points to, as the records
// need one region count for all results. With 1, 3 and 2 positions the widest entry decides, so
// each result gets 3 regions and the shorter ones are filled up with an empty name and the value
// 0.
TEST(Results, NeuralNetworkResultsTakeTheWidestEntryAsTheRegionCount)
{
    CResultHdr header;
    CResults r(&header, 0, 0, 0);
    r.SetNeuralNetworkResults(NeuralOutput({1, 3, 2})); ShowAndClearUserReport(r.GetReport());
    EXPECT_EQ(header.GetNeuralNetworkResultCount(), 3);
    EXPECT_EQ(header.GetNeuralNetworkRegionCount(), 3);
    EXPECT_EQ(r.GetFramePartField(CResults::kNeuralNetworkCount), 3);
    ASSERT_EQ(r.GetNeuralNetworkResults().size(), 3u);
    const auto& first = r.GetNeuralNetworkResults()[0]->GetRegionResults();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].GetWeightFileName(), "w00.pnn");
    EXPECT_EQ(first[1].GetWeightFileName(), "");
    EXPECT_EQ(first[2].GetValue(), 0.0f);
    // Comes to 2850 bytes: the frame part, the head of the CLS region block and three results of
    // 86 + 840 bytes. Nothing is added for the frame-dependent record, which is not flagged in
    // this object.
    EXPECT_EQ(r.GetRecordSize(), 64 + 8 + 3 * (86 + 3 * 280));

    // An empty position in the middle of a list is an empty region result.
    auto output = NeuralOutput({3});
    // The position is emptied but stays in the list, so the third weight file must keep index 2
    // and not move up.
    output[0].positions[1].reset();
    r.SetNeuralNetworkResults(output); ShowAndClearUserReport(r.GetReport());
    EXPECT_EQ(r.GetNeuralNetworkResults()[0]->GetRegionResults()[1].GetWeightFileName(), "");
    EXPECT_EQ(r.GetNeuralNetworkResults()[0]->GetRegionResults()[2].GetWeightFileName(), "w02.pnn");

    // An empty list sets both counts in the header back to 0 as well, so the size falls to the 72
    // bytes of an object without results.
    r.SetNeuralNetworkResults({}); ShowAndClearUserReport(r.GetReport());
    EXPECT_EQ(header.GetNeuralNetworkResultCount(), 0);
    EXPECT_EQ(header.GetNeuralNetworkRegionCount(), 0);
    EXPECT_TRUE(r.GetNeuralNetworkResults().empty());
    EXPECT_EQ(r.GetRecordSize(), 64 + 8);
}

// Follows four quantified chemicals into three slots. The averages are packed, so CH4 moves from
// index 2 to 1 and N2O from 3 to 2, while the region table keeps the original chemical index. Code
// that works with both has to translate between the two numberings.
TEST(Results, ClsAveragesArePackedByTheirStatusWords)
{
    CScopedSubHeader cls(EResultsSubHeader::Cls, [] { return std::make_unique<CFakeClsSubHeader>(); });
    CScopedSubHeader abf(EResultsSubHeader::AdaptiveBackgroundFiltering, [] { return std::make_unique<CFakeFilterSubHeader>(); });
    CResultHdr header;
    auto roles = std::make_unique<CFakeClsSubHeader>();
    roles->chemicals = {{"CO", true}, {"Water", false}, {"CH4", true}, {"N2O", true}};
    header.SetSubHeader(EResultsSubHeader::Cls, std::move(roles), 1);
    auto filter = std::make_unique<CFakeFilterSubHeader>();
    filter->names = {"CH4"};
    header.SetSubHeader(EResultsSubHeader::AdaptiveBackgroundFiltering, std::move(filter), 1);

    // Status words per chemical: 1 computed, 2 (an interferent: no slot), 3 store as zero, 1.
    const std::vector<CClsResultRecord> averages = {CClsResultRecord(5.0, 1.0, 0.5, 0, 1, 0, 0),
                                                    CClsResultRecord(9.0, 1.0, 0.5, 0, 2, 0, 0),
                                                    CClsResultRecord(7.0, 1.0, 0.5, 0, 3, 0, 0),
                                                    CClsResultRecord(6.0, 2.0, 0.7, 1, 1, 0, 1)};
    CClsRegionTable regions(4, std::vector<CClsResultRecord>(2));
    // The value carries the chemical index, so 102.0 at [2][1] shows that region results are
    // stored unpacked, with the chemical as the first index and the region as the second.
    for (int j = 0; j < 4; ++j) regions[j][1] = CClsResultRecord(100.0 + j, 0, 0, 0, 1, 0, 0);

    CResults r(&header, 3, 4, 2);
    r.SetClsResults(&averages, &regions);
    EXPECT_EQ(r.GetClsAverages()[0], averages[0]);
    // Status 3 does not copy the 7.0 that was passed in. It stores zeros marked as below the
    // detection limit and invalid, with the status set to 1, and still takes up a slot so that the
    // following chemicals stay in line with their names.
    EXPECT_EQ(r.GetClsAverages()[1], CClsResultRecord(0.0, 0.0, 0.0, 1, 1, 1, 0));
    EXPECT_EQ(r.GetClsAverages()[2], averages[3]);
    EXPECT_EQ(r.GetClsRegionResults()[2][1].GetConcentration(), 102.0);
    r.SetClsResults(nullptr, &regions); // nothing happens without the averages

    // Combines the packed averages with the names from the CLS sub-header, skipping chemicals that
    // are analytes in no region. Names and values match only because both sides leave out Water:
    // the packing by its status 2, the naming by its role. If just one of them dropped it, CH4
    // would carry another chemical's numbers.
    r.InitializeArbitratedResults();
    EXPECT_EQ(r.GetValid(), 1);
    const auto& a = r.GetArbitratedResults();
    EXPECT_EQ(a[0].GetName(), "CO");
    EXPECT_EQ(a[0].concentration, 5.0);
    EXPECT_EQ(a[1].GetName(), "CH4"); // Water is an analyte in no region
    EXPECT_EQ(a[1].invalid, 1);
    EXPECT_EQ(a[2].GetName(), "N2O");
    EXPECT_EQ(a[2].saturated, 1);
    EXPECT_EQ(r.FindArbitratedChemical("N2O"), 2);
    // The search compares case and gives -1 for a name it does not find, so the result has to be
    // checked before it is used as an index.
    EXPECT_EQ(r.FindArbitratedChemical("n2o"), -1);
    EXPECT_TRUE(r.AnyChemicalDetected());
    EXPECT_TRUE(r.AnyChemicalSaturated());

    // Filtered: CH4 (listed, status 3) keeps its slot, left as it was; its region results are
    // not copied.
    CResults filtered(&header, 3, 4, 2);
    filtered.SetClsResultsFiltered(&averages, &regions);
    EXPECT_EQ(filtered.GetClsAverages()[0], averages[0]);
    EXPECT_EQ(filtered.GetClsAverages()[1], CClsResultRecord());
    EXPECT_EQ(filtered.GetClsAverages()[2], averages[3]);
    EXPECT_EQ(filtered.GetClsRegionResults()[2][1], CClsResultRecord());
    EXPECT_EQ(filtered.GetClsRegionResults()[3][1].GetConcentration(), 103.0);

    // A chemical not listed with status 3 gets the detection-limit term -1.
    const std::vector<CClsResultRecord> zeroed = {CClsResultRecord(5.0, 1.0, 0.5, 0, 3, 0, 0)};
    // CO is not in the filter list, so its status 3 overwrites the slot even in the filtered
    // variant. The third number is -1 here, where SetClsResults stores 0, so a reader of the
    // record can tell the two apart.
    filtered.SetClsResultsFiltered(&zeroed, &regions);
    EXPECT_EQ(filtered.GetClsAverages()[0], CClsResultRecord(0.0, 0.0, -1.0, 1, 1, 1, 0));

    // Results that are not valid answer no questions.
    r.ClearResults(0);
    // CO is still the chemical's name, but after ClearResults(0) the valid flag alone decides the
    // answer.
    EXPECT_EQ(r.FindArbitratedChemical("CO"), -1);
    EXPECT_FALSE(r.AnyChemicalDetected());
}

// The rerun after adaptive background filtering removed a tagged chemical: the tagged chemical
// (first, its rerun stored as zero) keeps its first result, and the untagged one behind it is
// stored under its own name, so that its detection keeps the frame out of the background.
TEST(Results, FilteredRerunKeepsEveryChemicalUnderItsOwnName)
{
    CScopedSubHeader cls(EResultsSubHeader::Cls, [] { return std::make_unique<CFakeClsSubHeader>(); });
    CScopedSubHeader abf(EResultsSubHeader::AdaptiveBackgroundFiltering, [] { return std::make_unique<CFakeFilterSubHeader>(); });
    CResultHdr header;
    auto roles = std::make_unique<CFakeClsSubHeader>();
    roles->chemicals = {{"Ammonia", true}, {"Methane", true}};
    header.SetSubHeader(EResultsSubHeader::Cls, std::move(roles), 1);
    auto filter = std::make_unique<CFakeFilterSubHeader>();
    filter->names = {"Ammonia"};
    header.SetSubHeader(EResultsSubHeader::AdaptiveBackgroundFiltering, std::move(filter), 1);

    CResults record(&header, 2, 2, 2);
    // The frame as first quantified: ammonia (tagged) detected, methane below its limit.
    const std::vector<CClsResultRecord> first = {CClsResultRecord(80.0, 5.0, 20.0, 0, 1, 0, 0),
                                                 CClsResultRecord(3.0, 4.0, 30.0, 1, 1, 0, 0)};
    CClsRegionTable firstRegions(2, std::vector<CClsResultRecord>(2));
    firstRegions[0][0] = CClsResultRecord(80.0, 5.0, 20.0, 0, 1, 0, 0);
    firstRegions[1][1] = CClsResultRecord(3.0, 4.0, 30.0, 1, 1, 0, 0);
    // The first pass goes in through the unfiltered call and fills both slots. The filtered call
    // further down relies on these values, as it leaves the tagged chemical's slot as it finds it.
    record.SetClsResults(&first, &firstRegions);
    record.InitializeArbitratedResults();

    // The rerun without ammonia: its reference no longer covers its region (stored as zero);
    // methane, 1500 ppm*m, is now detected in region 1.
    const std::vector<CClsResultRecord> rerun = {CClsResultRecord(0.0, 0.0, 0.0, 1, 3, 1, 0),
                                                 CClsResultRecord(1500.0, 40.0, 30.0, 0, 1, 0, 0)};
    CClsRegionTable rerunRegions(2, std::vector<CClsResultRecord>(2));
    rerunRegions[0][0] = CClsResultRecord(0.0, 0.0, 0.0, 1, 2, 1, 0);
    rerunRegions[1][1] = CClsResultRecord(1500.0, 40.0, 30.0, 0, 1, 0, 0);
    record.SetClsResultsFiltered(&rerun, &rerunRegions);
    // The arbitrated results are a separate copy built from the averages. Without this second call
    // they would still show methane at 3.0 and below its limit, although the averages already hold
    // 1500.
    record.InitializeArbitratedResults();

    EXPECT_EQ(record.GetClsAverages()[0], first[0]);
    EXPECT_EQ(record.GetClsAverages()[1], rerun[1]);
    // The region results of the tagged chemical are kept together with its average. Taking the
    // zeros of the rerun here would leave a detection of 80.0 with no region to support it.
    EXPECT_EQ(record.GetClsRegionResults()[0][0], firstRegions[0][0]);
    EXPECT_EQ(record.GetClsRegionResults()[1][1], rerunRegions[1][1]);
    const int methane = record.FindArbitratedChemical("Methane");
    // Ammonia keeps slot 0 although its rerun was stored as zero. Had its slot been dropped,
    // methane would have moved to index 0 and been reported under ammonia's name.
    ASSERT_EQ(methane, 1);
    EXPECT_EQ(record.GetArbitratedResults()[methane].concentration, 1500.0);
    EXPECT_EQ(record.GetArbitratedResults()[methane].belowDetectionLimit, 0);
    EXPECT_EQ(record.GetArbitratedResults()[0].concentration, 80.0);
}

// A record carries a block only where the header holds the parameters it belongs to, and never
// leaves out a block that is flagged: both are refused before anything is written.
TEST(Results, BlocksAreWrittenOnlyWithTheParametersTheyBelongTo)
{
    CTestSandbox box;
    class CNeaBlock : public CFakeBlock {
    public:
        // Ties the block to a flag in the header, which the plain fake block does not do. The
        // header below never sets that flag, so a record with this block flagged must be refused.
        bool MayAppear(const CResultHdr& header) const override
        {
            return header.IsSubHeaderFlagged(EResultsSubHeader::NeaNoise);
        }
    };
    CScopedBlock nea(EResultsRecordBlock::NeaNoise, [](const CResultHdr*) { return std::make_unique<CNeaBlock>(); });
    CResultsFileFixture f(box.Path("r.rlt"));
    const uint64_t headerOnly = f.file.GetLength();

    CResults w(&f.header, 1, 0, 0);
    FillFrame(w, 1);
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    // With the file at its end, even a partly written record would lengthen it, which the length
    // check below would show.
    f.file.SeekToEnd();
    EXPECT_FALSE(Shown(w, w.WriteRecord(f.file)));
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error writing NEA noise results record, the results file header holds no NEA noise parameters.");
    EXPECT_EQ(f.file.GetLength(), headerOnly);
    // The refused write has not fixed a record size either. A size taken from a record that never
    // reached the file would bind the records that follow.
    EXPECT_EQ(f.header.GetRecordSize(), 0);

    // The emission-rate block goes with the header's flag; a program that cannot write it
    // refuses the record instead of leaving the block out.
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 0);
    f.header.SetSubHeaderFlag(EResultsSubHeader::EmissionRate, 1);
    EXPECT_FALSE(Shown(w, w.WriteRecord(f.file)));
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error writing emission rate results, the emission rate results are not known to this program.");
    EXPECT_EQ(f.file.GetLength(), headerOnly);

    f.header.SetSubHeaderFlag(EResultsSubHeader::EmissionRate, 0);
    // With both causes removed, the same object writes its record, so a refusal leaves nothing
    // behind that blocks a later write.
    EXPECT_TRUE(Shown(w, w.WriteRecord(f.file)));
}

TEST(Results, BlockFlaggedWithoutItsSubHeaderIsRefusedWithItsMessage)
{
    // The library search block, like the real one, belongs to its sub-header; the water-line
    // alignment block to its own from version 1.14 on.
    class CSearchBlock : public CFakeBlock {
    public:
        // The header in these cases never flags that sub-header, so the answer is false each time,
        // also where the block stands in for water-line alignment. The 1.13 case is read all the
        // same, which shows that the file version has a say in whether a block is refused.
        bool MayAppear(const CResultHdr& header) const override
        {
            return header.IsSubHeaderFlagged(EResultsSubHeader::SpectralLibrarySearch);
        }
    };
    const struct {
        const char* name;
        EResultsRecordBlock kind;
        uint16_t minorVersion;
        const char* refusal; // null: read
    } cases[] = {
        {"water line alignment", EResultsRecordBlock::WaterLineAlignment, CResultHdr::kMinorVersion, 
         "Error reading results, the record holds water line alignment results but the results file header holds no "
         "water line alignment parameters."},
        {"water line alignment before 1.14", EResultsRecordBlock::WaterLineAlignment, 13, nullptr},
        {"library search", EResultsRecordBlock::SpectralLibrarySearch, CResultHdr::kMinorVersion,
         "Error reading results, the record holds spectral library search results but the results file header holds "
         "no spectral library search parameters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSandbox box;
        CResultsFileFixture f(box.Path("r.rlt"));
        {
            // Written by a block that may appear anywhere, as a damaged or foreign file would hold it.
            CScopedBlock any(c.kind, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
            CResults w(&f.header, 1, 0, 0);
            FillFrame(w, 1);
            w.SetBlockFlag(c.kind, 1);
            w.GetBlockAs<CFakeBlock>(c.kind)->value = 5;
            ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w)));
        }
        CScopedBlock strict(c.kind, [](const CResultHdr*) { return std::make_unique<CSearchBlock>(); });
        // The version is changed in memory after the record was written, and the reading object
        // sees it through its pointer to the header. The file itself keeps the version it was
        // written with.
        f.header.SetVersion(1, c.minorVersion);
        CResults r(&f.header, 1, 0, 0);
        box.recorder.Clear();
        EXPECT_EQ(Shown(r, r.ReadFrame(f.file, 1)), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(box.recorder.LastStatus(), c.refusal);
            EXPECT_FALSE(r.IsBlockFlagged(c.kind));
            EXPECT_EQ(r.GetValid(), 0);
        } else {
            EXPECT_TRUE(r.IsBlockFlagged(c.kind));
            EXPECT_EQ(r.GetBlockAs<CFakeBlock>(c.kind)->value, 5u);
        }
    }
}

// The counts are stored as 16-bit words, so -1 and 70000 cannot be written. In the third shape
// each count fits by itself, but 65535 x 65535 would be 4294836225 region records of 48 bytes. The
// refusal shows in IsAllocationOk(), which has to be asked before the object is used.
TEST(Results, ResultsObjectsRefuseShapesNoFileCanHold)
{
    CResultHdr header;
    EXPECT_FALSE(CResults(&header, -1, 0, 0).IsAllocationOk());
    EXPECT_FALSE(CResults(&header, 70000, 0, 0).IsAllocationOk());
    EXPECT_FALSE(CResults(&header, 1, 65535, 65535).IsAllocationOk());
    EXPECT_TRUE(CResults(&header, 10, 20, 5).IsAllocationOk());
}

// Opening results starts with a probe, because the right shape of a results object is known only
// from the first record. The probe keeps the counts apart from its own arrays:
// GetProbeArbitratedCount() is 4 while GetArbitratedCount() is 0, so a second object is needed to
// read the frames.
TEST(Results, ProbeLearnsTheCountsOfTheFirstRecord)
{
    CTestSandbox box;
    CScopedSubHeader cls(EResultsSubHeader::Cls, [] { return std::make_unique<CFakeClsSubHeader>(); });
    CScopedClsLayout layout;
    CResultsFileFixture f(box.Path("r.rlt"));
    ASSERT_NO_FATAL_FAILURE(WriteClsFileOfOneFrame(f, 4, 3, 2));
    // Under the layout set up here the region block is 3 x 2 records of 48 bytes without the
    // 8-byte head, which makes 928 bytes in all.
    EXPECT_EQ(f.header.GetRecordSize(), 64 + 4 * 80 + 3 * 2 * 48 + 4 * 48 + 64);

    f.file.Seek(f.header.GetSize(), CFile::begin);
    CResults probe(f.file);
    EXPECT_TRUE(probe.IsAllocationOk());
    EXPECT_EQ(probe.GetProbeArbitratedCount(), 4);
    EXPECT_EQ(probe.GetProbeClsChemicalCount(), 3);
    EXPECT_EQ(probe.GetProbeClsRegionCount(), 2);
    EXPECT_EQ(probe.GetArbitratedCount(), 0);

    // At the end of the file there is no record to learn from. The constructor has no return
    // value, so IsAllocationOk() must tell the caller that the counts are missing.
    f.file.SeekToEnd();
    CResults none(f.file);
    EXPECT_FALSE(none.IsAllocationOk());

    // A first record cut before the results its counts announce: the counts are not taken.
    const uint64_t results = f.header.GetSize() + 64;
    // Behind the 64-byte frame part, 4 arbitrated results and 4 averages need 320 + 192 = 512
    // bytes. With 511 the counts are refused and with 512 they are taken, although the region
    // results are then still missing: they are not part of this check.
    for (const auto& [length, ok] : {std::pair{results + 4 * 80 + 4 * 48 - 1, false}, {results + 4 * 80 + 4 * 48, true}}) {
        const std::string cut = box.Path("cut.rlt");
        // The copy of the previous turn is still there, so overwriting has to be allowed. The
        // CKavFile that read it was local to the loop body and is gone by now.
        std::filesystem::copy_file(f.path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, length);
        CKavFile file;
        ASSERT_TRUE(file.Open(cut, CFile::modeRead));
        file.Seek(f.header.GetSize(), CFile::begin);
        EXPECT_EQ(CResults(file).IsAllocationOk(), ok) << length - results;
    }

    int64_t firstFrameTime = 0;
    f.file.Close();
    ASSERT_TRUE(ReadResultsFirstFrameTime(f.path, firstFrameTime, CShownReport()));
    EXPECT_EQ(firstFrameTime, 1700000060);
}

// Reading record after record from the file's position: each record reads back whole, the file
// is left at the end of its last part, and a last record cut short inside its neural-network
// results is refused with the message that names them.
TEST(Results, SequentialReadingTakesEachRecordAndStopsAtItsLastPart)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("seq.rlt"));
    constexpr int kArbitrated = 2;
    // The first list fixes the records at 2 results of 2 regions, so each record takes 1684 bytes.
    // The later lists use less of that room, down to none in the third.
    const std::vector<std::vector<int>> outputs = {{1, 2}, {2}, {}, {2, 1}};
    CResults w(&f.header, kArbitrated, 0, 0);
    std::vector<std::vector<uint8_t>> written;
    for (size_t frame = 1; frame <= outputs.size(); ++frame) {
        FillFrame(w, static_cast<int>(frame));
        w.SetNeuralNetworkResults(NeuralOutput(outputs[frame - 1], static_cast<float>(frame))); ShowAndClearUserReport(w.GetReport());
        ASSERT_TRUE(Shown(w, AppendResultsRecord(f.file, f.header, w))) << frame;
        written.push_back(RecordBytes(f.path, f.header, static_cast<int>(frame)));
    }
    f.file.Close();
    const int64_t regions = f.header.GetNeuralNetworkRegionCount();
    ASSERT_EQ(regions, 2);
    // Gives the bytes a record really uses, without the unused room at its end. The
    // frame-dependent record follows directly after the results present, so its place varies: the
    // parts end at 392 bytes with no result, at 1038 with one and at 1684 with two.
    auto partsOf = [&](size_t results) {
        return static_cast<int64_t>(CResults::kFramePartSize + kArbitrated * (80 + 48) + 8) +
               static_cast<int64_t>(results) * CNeuralNetworkResult::GetRecordSize(static_cast<int>(regions)) +
               static_cast<int64_t>(CFrameDependentParametersResultsRecord::GetSize());
    };

    CKavFile in;
    ASSERT_TRUE(in.Open(f.path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(in));
    const int64_t recordSize = header.GetRecordSize();
    CResults r(&header, kArbitrated, 0, 0);
    for (size_t frame = 1; frame <= outputs.size(); ++frame) {
        SCOPED_TRACE(frame);
        const int64_t start = header.GetSize() + static_cast<int64_t>(frame - 1) * recordSize;
        // The seek is needed before each record, because ReadRecord stops behind the last part and
        // does not skip the unused room. After the third record 1292 bytes remain, and reading on
        // from there would take padding for a frame part.
        in.Seek(start, CFile::begin);
        ASSERT_TRUE(Shown(r, r.ReadRecord(in)));
        EXPECT_EQ(static_cast<int64_t>(in.GetPosition()), start + partsOf(outputs[frame - 1].size()));
        EXPECT_EQ(r.GetNeuralNetworkResults().size(), outputs[frame - 1].size());
        CKavFile copy;
        ASSERT_TRUE(copy.Open(box.Path("copy.rlt"), CFile::modeCreate | CFile::modeReadWrite));
        // The copy must equal the full 1684 bytes even for frames with fewer results, so
        // WriteRecord also fills the unused room up to the header's record size.
        ASSERT_TRUE(Shown(r, r.WriteRecord(copy)));
        copy.Close();
        EXPECT_EQ(FileBytes(box.Path("copy.rlt")), written[frame - 1]);
    }
    in.Close();

    // The last record, cut 10 bytes behind the head of its second neural-network result.
    const int64_t lastStart = header.GetSize() + 3 * recordSize;
    const int64_t cut = lastStart + CResults::kFramePartSize + kArbitrated * (80 + 48) + 8 +
                        CNeuralNetworkResult::GetRecordSize(2) + CNeuralNetworkResult::kHeadSize + 10;
    auto bytes = FileBytes(f.path);
    bytes.resize(static_cast<size_t>(cut));
    PutFileBytes(f.path, bytes);
    ASSERT_TRUE(in.Open(f.path, CFile::modeRead));
    in.Seek(lastStart, CFile::begin);
    box.recorder.Clear();
    r.SetValid(1);
    // ReadFrame treats a last record that is too short as the end of the results and returns true.
    // ReadRecord starts on such a record and fails here, so a caller reading in sequence has to
    // handle false for a file still being written.
    EXPECT_FALSE(Shown(r, r.ReadRecord(in)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error reading neural network results, the result gives 2 region results, more than its record holds. "
              "The results file is damaged.");
    // The file stands directly behind the head of the second result, so the 10 remaining bytes
    // were not touched: the count was refused before any region result was read.
    EXPECT_EQ(static_cast<int64_t>(in.GetPosition()), cut - 10);
}

// The parts of a record say why they failed in the report they are given and show nothing.
TEST(Results, RecordPartsLeaveWhyTheyFailedInTheReport)
{
    CTestSandbox box;
    const std::string path = box.Path("empty.bin");
    {
        CKavFile out;
        ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
    }
    // Reads meet the end of an empty file; writes go to a file that was never opened.
    const std::string endOfFile = GetFileExceptionText(kFileEndOfFile);
    // The expected texts come from the same functions that describe file errors elsewhere, so the
    // test pins down which cause is reported and not the wording of the cause.
    const std::string notOpen = GetFileExceptionText(FileExceptionCauseFromErrno(EBADF));
    struct Case {
        const char* part;
        std::function<bool(CKavFile&, CUserReport&)> operation;
        bool writes;
        std::string line;
    };
    // The neural-network read is told that 1 << 20 bytes are available. With too small a number
    // the result could be refused for lack of space, and the message about the end of the file
    // would not be reached.
    const std::vector<Case> cases = {
        {"arbitrated read", [](CKavFile& f, CUserReport& r) { CArbitratedResult a; return a.Read(f, r); }, false,
         "Error reading arbitrated results, " + endOfFile},
        {"arbitrated write", [](CKavFile& f, CUserReport& r) { return CArbitratedResult().Write(f, r); }, true,
         "Error writing arbitrated results, " + notOpen},
        {"CLS read", [](CKavFile& f, CUserReport& r) { CClsResultRecord c; return c.Read(f, r); }, false,
         "Error reading CLS results, " + endOfFile},
        {"CLS write", [](CKavFile& f, CUserReport& r) { return CClsResultRecord().Write(f, r); }, true,
         "Error writing CLS results, " + notOpen},
        {"neural network read",
         [](CKavFile& f, CUserReport& r) { CNeuralNetworkResult n; return n.Read(f, 1 << 20, r); }, false,
         "Error reading neural network results, " + endOfFile},
        {"neural network write", [](CKavFile& f, CUserReport& r) { return CNeuralNetworkResult().Write(f, r); }, true,
         "Error writing neural network results, " + notOpen},
        {"neural network region read",
         [](CKavFile& f, CUserReport& r) { CNeuralNetworkRegionResult n; return n.Read(f, r); }, false,
         "Error reading neural network region results, " + endOfFile},
        {"neural network region write",
         [](CKavFile& f, CUserReport& r) { return CNeuralNetworkRegionResult().Write(f, r); }, true,
         "Error writing neural network region results, " + notOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        CKavFile file;
        // The writing cases leave the file unopened on purpose, as this is what makes their writes
        // fail.
        if (!c.writes) {
            ASSERT_TRUE(file.Open(path, CFile::modeRead));
        }
        CUserReport report;
        EXPECT_FALSE(c.operation(file, report));
        // Exactly one message is expected: a part that fails inside another must not add a second
        // line for the same cause.
        ASSERT_EQ(report.Messages().size(), 1u);
        EXPECT_EQ(report.Messages()[0].kind, CUserMessage::kStatusLine);
        EXPECT_EQ(report.Messages()[0].text, c.line);
        EXPECT_TRUE(report.Messages()[0].log);
    }
    EXPECT_TRUE(box.recorder.events.empty());
}

// Each operation of a results object starts its report afresh: what an earlier one said is not
// shown again by the caller of the next, and nothing is shown by the object itself.
TEST(Results, EachOperationLeavesOnlyItsOwnReport)
{
    CTestSandbox box;
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults r(&f.header, 1, 0, 0);
    // Collects the texts anew at each call, as the report changes with each operation on r.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const CUserMessage& m : r.GetReport().Messages()) out.push_back(m.text);
        return out;
    };
    const std::vector<std::string> end = {"End Of Existing Results"};

    // The calls in this test are not wrapped in Shown, so an event in the recorder could only come
    // from the operation itself.
    EXPECT_TRUE(r.ReadFrame(f.file, 1));
    EXPECT_EQ(texts(), end);
    FillFrame(r, 1);
    EXPECT_TRUE(AppendResultsRecord(f.file, f.header, r));
    EXPECT_EQ(texts(), std::vector<std::string>{});
    // Frames count from 1. Frame 0 would lie one record before the first, inside the header or
    // ahead of the file, so it is an error with false and not an end of results with true.
    EXPECT_FALSE(r.ReadFrame(f.file, 0));
    EXPECT_EQ(texts(), std::vector<std::string>{"Error reading results, there is no frame 0."});
    EXPECT_TRUE(r.ReadFrame(f.file, 1));
    // A successful read leaves an empty report, so the refusal of frame 0 must be gone.
    EXPECT_EQ(texts(), std::vector<std::string>{});
    f.file.SeekToEnd();
    EXPECT_TRUE(r.ReadRecord(f.file));
    EXPECT_EQ(texts(), end);

    EXPECT_TRUE(box.recorder.events.empty());
}

// One append can have two things to say: it cuts off the torn tail first and then fails to write.
// Both must be in the report in that order, so starting afresh has to happen once at the beginning
// of the append; if the write inside it cleared the report again, the removal would go
// unmentioned.
TEST(Results, AppendReportsTheCutTornRecordBeforeTheFailedWrite)
{
    CTestSandbox box;
    CScopedBlock nea(EResultsRecordBlock::NeaNoise, [](const CResultHdr*) { return std::make_unique<CFakeBlock>(); });
    CResultsFileFixture f(box.Path("r.rlt"));
    CResults w(&f.header, 1, 0, 0);
    FillFrame(w, 1);
    w.SetBlockFlag(EResultsRecordBlock::NeaNoise, 1);
    ASSERT_TRUE(AppendResultsRecord(f.file, f.header, w));
    f.file.SeekToEnd();
    const std::vector<uint8_t> torn(37, 9);
    f.file.Write(torn.data(), 37);

    // Planted to show that the append drops what the report held before: the list compared below
    // does not contain it.
    w.GetReport().StatusLine("said before");
    FillFrame(w, 2);
    CFakeBlock::failNextWrite = true;
    EXPECT_FALSE(AppendResultsRecord(f.file, f.header, w));
    std::vector<std::string> said;
    for (const CUserMessage& m : w.GetReport().Messages()) said.push_back(m.text);
    EXPECT_EQ(said, (std::vector<std::string>{"The incomplete last record of results file " + f.path + " was removed.",
                                              "Error writing NEA noise results record"}));
    EXPECT_TRUE(box.recorder.events.empty());
}
