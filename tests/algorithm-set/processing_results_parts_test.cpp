// The processing chain's parts of a results file, written and read through the results
// container in a program that links the algorithm set and calls no registration: the chemical
// definitions and water-line alignment sub-headers, and each frame's results statistics and
// water-line alignment blocks as the algorithms store them.

#include "core/results/arbitrated_result.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/kav_file.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls_setup/cls_input.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {
// CO is marked in the first list of flags and water in the second. The round trip below expects
// both names back but only one analyte.
CClsInput TwoChemicals()
{
    CMolSetup co, water;
    co.SetName("CO");
    co.SetMolecularMass(28.01f);
    co.SetWarningLevel(5.0f);
    water.SetName("H2O");
    CClsInput input;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(input.SetSetup({co, water}, {{2000.0f, 2200.0f}}, {"1", "0"}, {"0", "1"}));
    return input;
}
} // namespace

TEST(ProcessingResultsParts, HeaderAndRecordsRoundTripThroughTheResultsFile)
{
    CTestSandbox box;
    const std::string path = box.Path("run.rlt");
    const CClsInput setup = TwoChemicals();

    CWaterLineAlignmentAlgorithmParameters positions;
    // The fractions .5 and .25 are exact in binary, so the position read back can be compared for
    // equality.
    positions.SetPositions({2600.0, 2650.5, 2700.25});
    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    CResultHdr header;
    header.SetProcessingSourceParameters(CProcessingSourceParameters());
    // The definitions and positions are put into the header before it is written, as the records
    // follow it in the file.
    ASSERT_TRUE(SetChemicalDefinitions(header, &setup, nullptr));
    ASSERT_TRUE(SetWaterLineAlignmentParameters(header, positions));
    ASSERT_TRUE(header.Write(file));

    // One statistics object runs through all nine frames, so eight quiet ones come before the
    // outlier.
    CResultsStatisticsAlgorithm statistics;
    CWaterLineAlignmentAlgorithm alignment;
    CResults record(&header, 2, 0, 0);
    // Counted from 1 to agree with the frame numbers ReadFrame is given below.
    for (int frame = 1; frame <= 9; ++frame) {
        record.SetValid(1);
        record.SetFrameTime(1700000000u + 60u * frame);
        // Both chemicals get the same uncertainty, so the frame's mean is that value: 2 for frames
        // 1 to 8, and (40 + 40) / 2 = 40 for frame 9.
        record.GetArbitratedResults()[0] = CArbitratedResult("CO", 1.0, frame == 9 ? 40.0 : 2.0, 0.5, 1, 0, 0);
        record.GetArbitratedResults()[1] = CArbitratedResult("H2O", 1.0, frame == 9 ? 40.0 : 2.0, 0.5, 1, 0, 0);
        ASSERT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &record,
                                                  nullptr),
                  kRunSuccess);
        // Storing puts the algorithm's output into the record, so it must come after the run and
        // before the record is written.
        ASSERT_TRUE(statistics.StoreResults(record));
        // Set by hand, since no spectrum is aligned here. Odd frames count as aligned, which gives
        // neighbouring records different contents.
        alignment.GetOutput().aligned = frame % 2 == 1;
        ASSERT_TRUE(alignment.StoreResults(record));
        file.SeekToEnd();
        ASSERT_TRUE(record.WriteRecord(file));
    }
    file.Close();

    // Reading uses a new file object and a new header, so what is found below comes from the disk
    // and not from the objects that wrote it.
    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    CResultHdr read;
    ASSERT_TRUE(read.Read(in)) << ::testing::PrintToString(box.recorder.BoxTexts())
                               << ::testing::PrintToString(box.recorder.StatusTexts());
    const CChemicalDefinitions* definitions = GetChemicalDefinitions(read);
    ASSERT_NE(definitions, nullptr);
    EXPECT_EQ(definitions->GetNames(), (std::vector<std::string>{"CO", "H2O"}));
    EXPECT_FLOAT_EQ(definitions->Lookup("CO")->molecularMass, 28.01f);
    EXPECT_EQ(definitions->GetAnalyteCount(), 1);
    const auto* wla = read.GetSubHeaderAs<CWaterLineAlignmentResultsFileHeader>(EResultsSubHeader::WaterLineAlignment);
    ASSERT_NE(wla, nullptr);
    // Fatal, because the next line indexes into the positions.
    ASSERT_GE(wla->parameters.GetPositionCount(), 3);
    EXPECT_EQ(wla->parameters.GetPositions()[1], 2650.5);

    CResults frame(&read, 2, 0, 0);
    // The two frames differ in each stored value: frame 2 is neither aligned nor an anomaly, frame
    // 9 is both. Reading them into one object also shows that the second read replaces the first.
    for (int n : {2, 9}) {
        ASSERT_TRUE(frame.ReadFrame(in, n));
        EXPECT_TRUE(frame.IsBlockFlagged(EResultsRecordBlock::ResultsStatistics));
        EXPECT_TRUE(frame.IsBlockFlagged(EResultsRecordBlock::WaterLineAlignment));
        const auto* stats = frame.GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
        const auto* aligned = frame.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment);
        ASSERT_NE(stats, nullptr);
        ASSERT_NE(aligned, nullptr);
        EXPECT_TRUE(stats->output.computed);
        EXPECT_EQ(aligned->output.aligned, n % 2 == 1);
        // Frame 9 is twenty times as uncertain as the eight before it.
        EXPECT_EQ(stats->output.anomaly, n == 9);
        EXPECT_FLOAT_EQ(stats->output.frameMeanUncertainty, n == 9 ? 40.0f : 2.0f);
    }
}

TEST(ProcessingResultsParts, StatisticsNeedArbitratedResults)
{
    CTestSandbox box;
    CResultHdr header;
    // Valid but with room for no results, so the missing results alone cause the error.
    CResults empty(&header, 0, 0, 0);
    empty.SetValid(1);
    CResultsStatisticsAlgorithm statistics;
    EXPECT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &empty, nullptr),
              kRunDataError);
    // The opposite case: there is a result, but the frame is marked invalid.
    CResults invalid(&header, 1, 0, 0);
    invalid.SetValid(0);
    EXPECT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &invalid, nullptr),
              kRunDataError);
    // Neither refused run may leave an output that looks computed.
    EXPECT_FALSE(statistics.GetOutput().computed);
}
