// The library search sub-header and record block inside results files, written and read back
// through the results container.
#include "analysis/library-search/spectral_library_search_output.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "analysis/library-search/spectral_library_search_results_sort.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/kav_file.h"
#include "processing/statistics/results_statistics_algorithm.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace {

CSpectralLibrarySearchAlgorithmParameters TwoSets()
{
    CSpectralLibrarySearchAlgorithmParameters parameters;
    for (int s = 0; s < 2; ++s) {
        CClsAlgorithmParameters summary;
        CClsChemicalAlgorithmParameters analyte, water;
        analyte.referenceFile = "/r/" + std::to_string(s) + ".spc";
        analyte.referenceCpl = 100.0f;
        analyte.roles = {kRoleAnalyte, kRoleNotFitted};
        analyte.UpdateAnalyteFlag();
        water.roles = {kRoleInterferent, kRoleInterferent};
        summary.SetChemicalParameters(s == 0 ? "Benzene" : "Ethylene", analyte);
        summary.SetChemicalParameters("Water", water);
        summary.SetRegionParameters(0, CClsRegionAlgorithmParameters(3171.0f, 3270.0f));
        summary.SetRegionParameters(1, CClsRegionAlgorithmParameters(1500.0f, 1600.0f));
        parameters.SetClsParameters(s, summary);
    }
    return parameters;
}

TEST(StoredLibrarySearchResults, HeaderAndRecordsRoundTripThroughAResultsFile)
{
    CTestSandbox sandbox;
    RegisterSpectralLibrarySearchResultsParts();
    const std::string path = sandbox.Path("a.rlt");
    const CSpectralLibrarySearchAlgorithmParameters parameters = TwoSets();
    std::vector<uint8_t> written;
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        CResultHdr header;
        header.SetProcessingSourceParameters(CProcessingSourceParameters());
        SetSpectralLibrarySearchParameters(header, parameters);
        ASSERT_TRUE(header.Write(file));
        CResults record(&header, 0, 0, 0);
        auto* block = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
        ASSERT_NE(block, nullptr);
        CSpectralLibrarySearchOutput output;
        for (int s = 0; s < 2; ++s) {
            CClsOutput cls(2, 2, true);
            cls.GetAverage(0) = CClsResult(50.0 * (s + 1), 5.0, 1.0, 0, CClsResult::kAnalyte, 0, 0);
            cls.GetResult(1, 1) = CClsResult(3.0, 1.0, 0.0, 0, CClsResult::kInterferent, 0, 0);
            output.SetSetOutput(s, cls);
        }
        block->SetFromOutput(output);
        written = block->Encode();
        record.SetValid(1);
        record.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 1);
        file.SeekToEnd();
        ASSERT_TRUE(record.WriteRecord(file));
        // A frame without library search results keeps the file's record size.
        record.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 0);
        const uint64_t before = file.GetLength();
        file.SeekToEnd();
        ASSERT_TRUE(record.WriteRecord(file));
        EXPECT_EQ(file.GetLength() - before, static_cast<uint64_t>(header.GetRecordSize()));
        file.Close();
    }
    CKavFile in;
    ASSERT_TRUE(in.Open(path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(in));
    const auto* sub =
        header.GetSubHeaderAs<CSpectralLibrarySearchResultsFileHeader>(EResultsSubHeader::SpectralLibrarySearch);
    ASSERT_NE(sub, nullptr);
    CSpectralLibrarySearchResultsFileHeader expected;
    expected.parameters = parameters;
    EXPECT_EQ(sub->Encode(), expected.Encode());
    CResults record(&header, 0, 0, 0);
    ASSERT_TRUE(record.ReadFrame(in, 1));
    ASSERT_TRUE(record.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch));
    const auto* block = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    EXPECT_EQ(block->Encode(), written);
    EXPECT_EQ(block->FindChemical("Ethylene")->m_concentration, 100.0);
    std::vector<std::string> detected;
    GetDetectedLibraryChemicals(record, 5.0, false, detected);
    EXPECT_EQ(detected, (std::vector<std::string>{"Benzene", "Ethylene"}));
    ASSERT_TRUE(record.ReadFrame(in, 2));
    EXPECT_FALSE(record.IsBlockFlagged(EResultsRecordBlock::SpectralLibrarySearch));
    GetDetectedLibraryChemicals(record, 5.0, false, detected);
    EXPECT_TRUE(detected.empty());
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

// A frame without arbitrated results is weighed by its library search entries: an anomalous
// one is then marked low-confidence, and its detections are left out unless asked for.
TEST(StoredLibrarySearchResults, TheResultsStatisticsWeighAFrameWithoutArbitratedResults)
{
    CTestSandbox sandbox;
    RegisterSpectralLibrarySearchResultsParts();
    RegisterResultsStatisticsResults();
    const CSpectralLibrarySearchAlgorithmParameters parameters = TwoSets();
    CResultHdr header;
    SetSpectralLibrarySearchParameters(header, parameters);
    CResults record(&header, 0, 0, 0);
    auto* block = record.GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    ASSERT_NE(block, nullptr);
    CSpectralLibrarySearchOutput output;
    const double uncertainties[] = {40.0, 80.0};
    for (int s = 0; s < 2; ++s) {
        CClsOutput cls(2, 2, true);
        cls.GetAverage(0) = CClsResult(10.0 * uncertainties[s], uncertainties[s], 1.0, 0, CClsResult::kAnalyte, 0, 0);
        output.SetSetOutput(s, cls);
    }
    block->SetFromOutput(output);

    CResultsStatisticsAlgorithm statistics;
    for (int i = 0; i < 8; ++i) statistics.ProcessFrame({{0.0, 10.0, true}}, nullptr);
    // Not flagged yet: the record holds no results of either kind.
    EXPECT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &record, nullptr),
              kRunDataError);

    record.SetBlockFlag(EResultsRecordBlock::SpectralLibrarySearch, 1);
    ASSERT_EQ(statistics.RunResultsProcessing(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &record, nullptr),
              kRunSuccess);
    EXPECT_TRUE(statistics.GetOutput().computed);
    EXPECT_FLOAT_EQ(statistics.GetOutput().frameMeanUncertainty, 60.0f);
    EXPECT_TRUE(statistics.GetOutput().anomaly);
    ASSERT_TRUE(statistics.StoreResults(record));

    std::vector<std::string> detected;
    GetDetectedLibraryChemicals(record, 5.0, false, detected);
    EXPECT_TRUE(detected.empty());
    GetDetectedLibraryChemicals(record, 5.0, true, detected);
    EXPECT_EQ(detected, (std::vector<std::string>{"Benzene", "Ethylene"}));
}

} // namespace
