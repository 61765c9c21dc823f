// Results files kept under tests/data/results: a file of the current version written frame by
// frame (three records; the second without its frame-dependent record, the third with one
// weight-file position empty; no CLS parameters, so each record's CLS region block is its
// 8-byte head) and a file of version 1.8 (no record size, no amplitudes).

#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/kav_file.h"
#include "platform/user_report.h"
#include "results_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/shown_results_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The name is joined on as it stands, giving a path inside the source tree. The tests open these
// files for reading only; the one that writes works on a copy in its sandbox.
std::string StoredFile(const char* name)
{
    return SourceDir() + "/tests/data/results/" + name;
}

// Opens a results file and builds a CResults sized for it. When ok is false, results stays null,
// so a test must check ok before it dereferences results.
struct COpenedResults {
    explicit COpenedResults(const std::string& path)
    {
        // The && stops the header being read from a file that did not open.
        ok = file.Open(path, CFile::modeRead) && header.Read(file);
        if (!ok) return;
        // Records start right after the header, and its size differs from file to file, so it is
        // asked for here. The probe below gets the file but no offset.
        file.Seek(header.GetSize(), CFile::begin);
        // The arbitrated, CLS chemical and CLS region counts are found by probing the file. This
        // temporary object exists only to supply them to the real one, which is tied to the header
        // as well.
        CResults probe(file);
        results = std::make_unique<CResults>(&header, probe.GetProbeArbitratedCount(), probe.GetProbeClsChemicalCount(),
                                             probe.GetProbeClsRegionCount());
    }
    bool ok = false;
    CKavFile file;
    CResultHdr header;
    // Built with the address of header, so it must not outlive it. Declared last, it is destroyed
    // before header and file.
    std::unique_ptr<CResults> results;
};

} // namespace

TEST(StoredResultsFiles, CurrentVersionReadsFrameByFrame)
{
    CTestSandbox box;
    COpenedResults opened(StoredFile("three_frames_v1_17.rlt"));
    ASSERT_TRUE(opened.ok);
    const CResultHdr& h = opened.header;
    EXPECT_EQ(h.GetMinorVersion(), 17);
    EXPECT_EQ(h.GetRecordCount(), 3);
    EXPECT_EQ(h.GetRecordSize(), 1038);
    // Comes to 5162 bytes. Three records of 1038 bytes follow, which makes the 8276 bytes that the
    // appending test starts from.
    EXPECT_EQ(h.GetSize(), 2048 + 1006 + 2108);
    EXPECT_EQ(h.GetSourceFileName(), "/data/0303Z07i.dat");
    EXPECT_EQ(h.GetChemicalSetupFileName(), "/setups/demo.spi");
    EXPECT_EQ(h.GetProcessingResolution(), 0.482);
    EXPECT_EQ(h.GetCreatorVersion(), "1.0.0");
    EXPECT_EQ(h.GetNeuralNetworkResultCount(), 1);
    EXPECT_EQ(h.GetNeuralNetworkRegionCount(), 2);
    EXPECT_EQ(h.GetProcessingSourceParameters().Acquisition().Site().GetRoundTripPathLength(), 250);
    EXPECT_EQ(h.GetDataToSaveHeader().GetDataToSave().GetFilePath(kSaveResults), "/data/0303Z07.rlt");

    CResults& r = *opened.results;
    ASSERT_EQ(r.GetArbitratedCount(), 2);
    // Frames count from 1. Most expected values are worked out from the frame number, so a record
    // read from the wrong place shows up: frame 2 must give time 1772539800, concentration 20 and
    // network value 0.5.
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Shown(r, r.ReadFrame(opened.file, frame)));
        EXPECT_EQ(r.GetValid(), 1);
        EXPECT_EQ(r.GetFrameTime(), 1772539200u + 300u * frame);
        EXPECT_EQ(r.GetAlarmLevel(), frame == 2 ? 3 : 0);
        EXPECT_EQ(r.GetArbitratedResults()[0].GetName(), "Carbon Monoxide");
        EXPECT_EQ(r.GetArbitratedResults()[0].concentration, 10.0 * frame);
        EXPECT_EQ(r.GetArbitratedResults()[1].belowDetectionLimit, 1);
        EXPECT_EQ(r.GetClsAverages()[1].GetConcentration(), 2.0 * frame);
        EXPECT_EQ(r.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters), frame != 2);
        // Record 2 has no frame-dependent block, so these getters are checked just for frames 1
        // and 3.
        if (frame != 2) {
            EXPECT_EQ(r.GetFrameDependentParameters().GetScanNumber(), frame);
            EXPECT_EQ(r.GetFrameDependentParameters().GetTemperature(), 21.5f);
            EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPeakToPeakRaw(), 1152); // 2.25 V
        }
        ASSERT_EQ(r.GetNeuralNetworkResults().size(), 1u);
        const CNeuralNetworkResult& nn = *r.GetNeuralNetworkResults()[0];
        EXPECT_EQ(nn.GetName(), "Ammonia");
        EXPECT_EQ(nn.GetValue(), 0.25f * frame);
        ASSERT_EQ(nn.GetRegionResults().size(), 2u);
        // An empty weight-file position keeps its region: the count above is still 2 in frame 3,
        // and only the name reads as empty.
        EXPECT_EQ(nn.GetRegionResults()[1].GetWeightFileName(), frame == 3 ? "" : "/lib/ammonia2.pnn");
    }
    // Reading past the last record is not a failure. The call returns true and GetValid() turns 0,
    // so a reading loop has to look at GetValid() to notice the end.
    EXPECT_TRUE(Shown(r, r.ReadFrame(opened.file, 4)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_TRUE(box.recorder.BoxTexts().empty());

    int64_t firstFrameTime = 0;
    // Takes the path instead of the open file, and must agree with frame 1 above: 1772539200 +
    // 300.
    ASSERT_TRUE(ReadResultsFirstFrameTime(StoredFile("three_frames_v1_17.rlt"), firstFrameTime, CShownReport()));
    EXPECT_EQ(firstFrameTime, 1772539500);
}

// The source parameters of a results file carry the frame time of its record 1, whatever the
// program did before: asked in a fresh process (the threadsafe style runs this test alone in a
// new one) that has made no results header yet.
TEST(StoredResultsFiles, SourceParametersFindTheFirstFrameTimeInAFreshProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = StoredFile("three_frames_v1_17.rlt");
    // The block runs in a child process, where a failed expectation would not reach this one, so
    // the result travels back as the exit code: 0 only if the read succeeded and the right time
    // was found.
    EXPECT_EXIT(
        {
            CProcessingSourceParameters parameters;
            CUserReport report;
            const bool read = ReadProcessingSourceParameters(path, parameters, report);
            const CRecordedTimeZone& zone = parameters.Acquisition().TimeZone();
            std::exit(read && zone.IsFirstFrameTimeFound() && zone.GetFirstFrameTime() == 1772539500 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(StoredResultsFiles, CurrentVersionGrowsByAppending)
{
    CTestSandbox box;
    const std::string path = box.Path("grow.rlt");
    // Appending changes the file, so it is done on a copy and the stored file stays fit for the
    // other tests.
    std::filesystem::copy_file(StoredFile("three_frames_v1_17.rlt"), path);
    COpenedResults opened(path);
    ASSERT_TRUE(opened.ok);
    CKavFile file;
    // A second handle on the same copy, this one writable; the one inside opened is read-only.
    ASSERT_TRUE(file.Open(path, CFile::modeReadWrite));
    CResults& r = *opened.results;
    // Fills r with a complete record. Only its time is changed before it is appended, so record 4
    // is record 3 with a new time.
    ASSERT_TRUE(Shown(r, r.ReadFrame(opened.file, 3)));
    r.SetFrameTime(1772540700u);
    ASSERT_TRUE(Shown(r, AppendResultsRecord(file, opened.header, r)));
    // The append also updates the header object in memory, not just the count in the file.
    EXPECT_EQ(opened.header.GetRecordCount(), 4);
    EXPECT_EQ(file.GetLength(), 8276u + 1038u);
    ASSERT_TRUE(Shown(r, r.ReadFrame(file, 4)));
    EXPECT_EQ(r.GetFrameTime(), 1772540700u);
    // Going back to record 1 shows that the append did not disturb the earlier records or the way
    // they are located.
    ASSERT_TRUE(Shown(r, r.ReadFrame(file, 1)));
    EXPECT_EQ(r.GetFrameTime(), 1772539500u);
    // Everything before the new record is as it was, but for the record count in the header.
    auto before = FileBytes(StoredFile("three_frames_v1_17.rlt"));
    auto after = FileBytes(path);
    // The count is the one field allowed to differ, so the expected bytes get the new value, 4, as
    // a little-endian 32-bit integer.
    byte_order::PutLE<int32_t>(before.data() + CResultHdr::kRecordCount, 4);
    // Cuts off the 1038 bytes of the new record, from 9314 back to 8276, so that the two vectors
    // can be compared whole.
    after.resize(before.size());
    EXPECT_EQ(after, before);
}

TEST(StoredResultsFiles, Version18FileSizesItsRecordsFromTheFirst)
{
    CTestSandbox box;
    COpenedResults opened(StoredFile("two_frames_v1_8.rlt"));
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.header.GetCreatorVersion(), "1.2.9 or earlier");
    // A size of 0 means the header gives no record length, so finding frame 2 below depends on a
    // length obtained from the records themselves.
    EXPECT_EQ(opened.header.GetRecordSize(), 0);
    CResults& r = *opened.results;
    ASSERT_TRUE(Shown(r, r.ReadFrame(opened.file, 2)));
    EXPECT_EQ(r.GetFrameTime(), 1772539800u);
    EXPECT_EQ(r.GetFrameDependentParameters().GetScanNumber(), 2);
    // This version stores no amplitudes; they must read as 0 and not as bytes of a neighbouring
    // field.
    EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPeakToPeakRaw(), 0);
    EXPECT_EQ(r.GetFrameDependentParameters().GetZpdPercentFullScaleRaw(), 0);
    // The file holds two records, so frame 3 is past the end: again true with GetValid() 0, and
    // the end is announced as a status line.
    EXPECT_TRUE(Shown(r, r.ReadFrame(opened.file, 3)));
    EXPECT_EQ(r.GetValid(), 0);
    EXPECT_EQ(box.recorder.LastStatus(), "End Of Existing Results");
}
