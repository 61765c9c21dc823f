// The results statistics: the running average of the frames' mean uncertainty, the anomaly
// flag, and the 64-byte record.

#include "core/results/result_hdr.h"
#include "tests/support/no_progress.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/kav_file.h"
#include "processing/framework/library_search_entries.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "platform/user_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
using Results = std::vector<CStatisticsChemicalResult>;

// One chemical not detected, with the given uncertainty.
Results Uncertain(double u)
{
    // The result is below its detection limit and its concentration is a tenth of the uncertainty,
    // so it is no strong detection and the uncertainty alone decides the anomaly flag.
    return {{0.1 * u, u, true}};
}

CAbsorbance Flat(double value)
{
    CAbsorbance a;
    a.AllocateData(4);
    for (uint32_t i = 0; i < 4; ++i) (*a.GetData())[i] = value;
    return a;
}
} // namespace

// The first eight frames form a plain mean; after that the old average weighs seven eighths and a
// new frame one eighth. One statistics object runs through the whole test, so each expected value
// builds on the frames before it.
TEST(ResultsStatistics, PlainMeanOverEightFramesThenExponential)
{
    CResultsStatisticsAlgorithm statistics;
    const double frames[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 100.0};
    for (double u : frames) {
        ASSERT_EQ(statistics.ProcessFrame(Uncertain(u), nullptr), kRunSuccess);
        // Stays false even for the eighth frame, though 100 is far above 4, the mean of the seven
        // before it: no anomaly is reported while the plain mean is filling.
        EXPECT_FALSE(statistics.GetOutput().anomaly);
        EXPECT_TRUE(statistics.GetOutput().computed);
    }
    EXPECT_TRUE(statistics.IsExponentialMode());
    EXPECT_DOUBLE_EQ(statistics.GetAverageUncertainty(), 128.0 / 8.0);

    // Ten times the average: anomalous, and the average moves to (5a + 7a) / 8.
    ASSERT_EQ(statistics.ProcessFrame(Uncertain(160.0), nullptr), kRunSuccess);
    EXPECT_TRUE(statistics.GetOutput().anomaly);
    EXPECT_FLOAT_EQ(statistics.GetOutput().frameMeanUncertainty, 160.0f);
    // a is 16 and the frame's 160 counts only as 5a = 80, which gives (7 * 16 + 80) / 8 = 24.
    // Without that cap it would be (112 + 160) / 8 = 34.
    EXPECT_DOUBLE_EQ(statistics.GetAverageUncertainty(), 24.0);
    EXPECT_FLOAT_EQ(statistics.GetOutput().averageUncertainty, 24.0f);

    // Exactly 1.5 times is not above it.
    statistics.ProcessFrame(Uncertain(36.0), nullptr);
    EXPECT_FALSE(statistics.GetOutput().anomaly);
}

// A detection is strong when its concentration is more than 15 times a non-zero uncertainty and it
// is not below its detection limit. One such result keeps the whole frame from being anomalous.
TEST(ResultsStatistics, StrongDetectionsSuppressTheAnomaly)
{
    struct Case {
        const char* what;
        Results frame;
        bool anomaly;
    };
    const Case cases[] = {
        {"strong detection", {{160.0 * 16.0, 160.0, false}}, false},
        {"ratio exactly 15 is not strong", {{160.0 * 15.0, 160.0, false}}, true},
        {"strong but below its detection limit", {{160.0 * 16.0, 160.0, true}}, true},
        {"zero uncertainty beside it is no strong detection", {{5.0, 0.0, false}, {1.0, 320.0, true}}, true},
    };
    for (const Case& c : cases) {
        CResultsStatisticsAlgorithm statistics;
        // Eight frames of 10 give an average of exactly 10, so the threshold is 15 and a mean of
        // 160 is anomalous unless a strong detection suppresses it.
        for (int i = 0; i < 8; ++i) statistics.ProcessFrame(Uncertain(10.0), nullptr);
        ASSERT_EQ(statistics.ProcessFrame(c.frame, nullptr), kRunSuccess) << c.what;
        // 2560 / 160 = 16 is above 15 and clears the flag; 2400 / 160 = 15 does not. In the last
        // case 5 / 0 must not pass for an infinitely strong detection.
        EXPECT_EQ(statistics.GetOutput().anomaly, c.anomaly) << c.what;
    }
}

TEST(ResultsStatistics, FramesWithNothingToWeighLeaveTheAverage)
{
    CResultsStatisticsAlgorithm statistics;
    for (int i = 0; i < 8; ++i) statistics.ProcessFrame(Uncertain(10.0), nullptr);
    const Results nothing[] = {
        {},
        {{0.0, 0.0, true}, {0.0, 0.0, true}},
        {{1.0, std::nan(""), false}},
    };
    for (const Results& frame : nothing) {
        EXPECT_EQ(statistics.ProcessFrame(frame, nullptr), kRunSuccess);
        // The eight frames before left this true, so a frame without a usable mean has to reset
        // it, although the call itself still succeeds.
        EXPECT_FALSE(statistics.GetOutput().computed);
        EXPECT_FALSE(statistics.GetOutput().anomaly);
        EXPECT_DOUBLE_EQ(statistics.GetAverageUncertainty(), 10.0);
    }
    // A non-finite uncertainty is left out of the mean of the others.
    statistics.ProcessFrame({{0.0, 12.0, true}, {0.0, HUGE_VAL, true}}, nullptr);
    // The infinite entry is dropped from the count as well as from the sum: 12 / 1, not 12 / 2 =
    // 6.
    EXPECT_FLOAT_EQ(statistics.GetOutput().frameMeanUncertainty, 12.0f);
}

TEST(ResultsStatistics, FlatAbsorbanceAtANonZeroValueIsADataError)
{
    CResultsStatisticsAlgorithm statistics;
    const CAbsorbance flat = Flat(0.25);
    // The same results pass below with an all-zero spectrum, so it is the constant 0.25 that makes
    // this frame fail.
    EXPECT_EQ(statistics.ProcessFrame(Uncertain(1.0), &flat), kRunDataError);
    EXPECT_FALSE(statistics.GetOutput().computed);
    const CAbsorbance zero = Flat(0.0);
    EXPECT_EQ(statistics.ProcessFrame(Uncertain(1.0), &zero), kRunSuccess);
    EXPECT_TRUE(statistics.GetOutput().computed);
}

TEST(ResultsStatistics, AlgorithmSlots)
{
    CResultsStatisticsAlgorithm statistics;
    EXPECT_EQ(statistics.GetName(), "Results Statistics");
    EXPECT_TRUE(statistics.IsHidden());
    EXPECT_TRUE(statistics.WriteParameters("/nonexistent/folder/x.spi"));
    EXPECT_TRUE(statistics.ReadParameters("/nonexistent/folder/x.spi", nullptr));
    EXPECT_TRUE(statistics.IsSelected());
    EXPECT_TRUE(statistics.Validate(nullptr, nullptr, NoProgress()));
    EXPECT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kRunDataError);

    for (int i = 0; i < 9; ++i) statistics.ProcessFrame(Uncertain(2.0), nullptr);
    auto clone = statistics.Clone();
    auto* copy = dynamic_cast<CResultsStatisticsAlgorithm*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSelected());
    // The clone carries the running state, not only the selection; one that started afresh would
    // go back to the plain mean. The count is 8 after nine frames because it stops where
    // exponential mode begins.
    EXPECT_TRUE(copy->IsExponentialMode());
    EXPECT_EQ(copy->GetSampleCount(), 8);
    EXPECT_TRUE(copy->GetOutput().computed);
}

namespace {
// A library search block as the statistics see it: its sets of analyte entries.
class CLibraryEntriesBlock : public CResultsRecordBlock, public ILibrarySearchEntries {
public:
    using Sets = std::vector<std::vector<CLibrarySearchEntryValues>>;
    // Size, write and read agree on zero bytes, so the block adds nothing to a file and its
    // content lives only in sets.
    int GetSize() const override { return 0; }
    bool Write(CKavFile&) const override { return true; }
    bool Read(CKavFile&) override { return true; }
    int GetSetCount() const override { return static_cast<int>(sets.size()); }
    int GetEntryCount(int set) const override
    {
        return set >= 0 && set < GetSetCount() ? static_cast<int>(sets[static_cast<std::size_t>(set)].size()) : 0;
    }
    bool GetEntryValues(int set, int entry, CLibrarySearchEntryValues& values) const override
    {
        // An unknown set has an entry count of 0, so this check refuses a bad set as well as a bad
        // entry, and values stays untouched.
        if (entry < 0 || entry >= GetEntryCount(set)) return false;
        values = sets[static_cast<std::size_t>(set)][static_cast<std::size_t>(entry)];
        return true;
    }
    Sets sets;
};

// Records whose library search block is the one above.
class ResultsStatisticsOfRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a CResults is built, so that the record's library search block is
        // made here and GetBlockAs finds the type it asks for.
        RegisterResultsRecordBlock(EResultsRecordBlock::SpectralLibrarySearch,
                                   [](const CResultHdr*) { return std::make_unique<CLibraryEntriesBlock>(); });
    }
    // The registration outlasts the fixture, so an empty factory replaces it to keep this block
    // out of later tests.
    void TearDown() override { RegisterResultsRecordBlock(EResultsRecordBlock::SpectralLibrarySearch, {}); }

    CResultHdr header;
};
} // namespace

TEST_F(ResultsStatisticsOfRecords, ArbitratedResultsFirstThenTheLibrarySearchOnes)
{
    using Sets = CLibraryEntriesBlock::Sets;
    struct Case {
        const char* what;
        int valid;
        std::vector<CStatisticsChemicalResult> arbitrated;
        bool libraryFlagged;
        Sets library;
        int code;
        float mean;   // when computed
        bool anomaly;
    };
    const Case cases[] = {
        {"arbitrated results win over library ones", 1, {{0.0, 30.0, true}, {0.0, 50.0, true}}, true,
         {{{0.0, 2.0, true}}}, kRunSuccess, 40.0f, true},
        {"no arbitrated results: every entry of every set", 1, {}, true,
         {{{0.0, 20.0, true}, {0.0, 40.0, true}}, {}, {{0.0, 90.0, true}}}, kRunSuccess, 50.0f, true},
        {"arbitrated results of a record without results do not count", 0, {{0.0, 2.0, true}}, true,
         {{{0.0, 30.0, true}}}, kRunSuccess, 30.0f, true},
        {"a strong library detection", 1, {}, true,
         {{{0.0, 20.0, true}}, {{16.0 * 40.0, 40.0, false}}}, kRunSuccess, 30.0f, false},
        {"ratio exactly 15 in the library results is not strong", 1, {}, true,
         {{{15.0 * 40.0, 40.0, false}}}, kRunSuccess, 40.0f, true},
        {"a zero uncertainty in the library results is no strong detection", 1, {}, true,
         {{{5.0, 0.0, false}, {0.0, 80.0, true}}}, kRunSuccess, 40.0f, true},
        {"neither arbitrated nor library results", 1, {}, false, {}, kRunDataError, 0.0f, false},
        {"library results not flagged in the record", 1, {}, false, {{{0.0, 30.0, true}}}, kRunDataError, 0.0f,
         false},
        {"library results without a single entry", 1, {}, true, {{}, {}}, kRunDataError, 0.0f, false},
    };
    for (const Case& c : cases) {
        CResultsStatisticsAlgorithm statistics;
        // The average is 10 and the threshold 15, so the accepted means in the table, 30 to 50,
        // are anomalous unless a strong detection is present.
        for (int i = 0; i < 8; ++i) statistics.ProcessFrame(Uncertain(10.0), nullptr);
        CResults record(&header, static_cast<int>(c.arbitrated.size()), 0, 0);
        record.SetValid(c.valid);
        for (std::size_t i = 0; i < c.arbitrated.size(); ++i) {
            CArbitratedResult& result = record.GetArbitratedResults()[i];
            result.concentration = c.arbitrated[i].concentration;
            result.uncertainty = c.arbitrated[i].uncertainty;
            result.belowDetectionLimit = c.arbitrated[i].belowDetectionLimit ? 1 : 0;
        }
        auto* block = record.GetBlockAs<CLibraryEntriesBlock>(EResultsRecordBlock::SpectralLibrarySearch);
        ASSERT_NE(block, nullptr);
        block->sets = c.library;
        // Filling the block is not enough: this flag decides whether its entries are used, as the
        // case with one entry and no flag shows.
        record.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, c.libraryFlagged ? 1 : 0);

        EXPECT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &record,
                                                  nullptr),
                  c.code)
            << c.what;
        const CResultsStatisticsOutput& output = statistics.GetOutput();
        EXPECT_EQ(output.computed, c.code == kRunSuccess) << c.what;
        // Entries of all library sets are pooled: (20 + 40 + 90) / 3 = 50, not the mean of the set
        // means, (30 + 90) / 2 = 60. A zero uncertainty still counts: (0 + 80) / 2 = 40. A refused
        // frame must report 0.
        EXPECT_FLOAT_EQ(output.frameMeanUncertainty, c.mean) << c.what;
        EXPECT_EQ(output.anomaly, c.anomaly) << c.what;
        // A frame that is not weighed leaves the average alone.
        if (c.code != kRunSuccess) {
            EXPECT_DOUBLE_EQ(statistics.GetAverageUncertainty(), 10.0) << c.what;
        }
    }
}

TEST(ResultsStatisticsRecord, LayoutAndFileRoundTrip)
{
    CResultsStatisticsResults record;
    record.output = {true, 1.5f, -2.25f, true};
    // Bytes 0 and 10 hold the two flags and the floats start at 2 and 6, unaligned, hence the
    // memcpy. The rest, including byte 1, has to be zero.
    std::vector<uint8_t> expected(64, 0);
    expected[0] = 1;
    const float mean = 1.5f, average = -2.25f;
    std::memcpy(&expected[2], &mean, 4);
    std::memcpy(&expected[6], &average, 4);
    expected[10] = 1;
    EXPECT_EQ(record.Encode(), expected);

    CTestSandbox box;
    CKavFile file;
    ASSERT_TRUE(file.Open(box.Path("stats.bin"), CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(record.Write(file));
    file.SeekToBegin();
    CResultsStatisticsResults read;
    ASSERT_TRUE(read.Read(file));
    EXPECT_TRUE(read.output.computed);
    EXPECT_EQ(read.output.frameMeanUncertainty, 1.5f);
    EXPECT_EQ(read.output.averageUncertainty, -2.25f);
    EXPECT_TRUE(read.output.anomaly);
    // Only 64 bytes are there: the next read is short.
    EXPECT_FALSE(read.Read(file));
    // The block shows nothing itself: whoever read it shows its report.
    EXPECT_TRUE(box.recorder.events.empty());
    ShowAndClearUserReport(read.GetReport());
    // rfind from position 0 matches only at the start, so the fixed beginning is checked and the
    // rest of the message is left open.
    EXPECT_EQ(box.recorder.LastStatus().rfind("Error reading results statistics results, ", 0), 0u);
}
