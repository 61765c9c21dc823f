/*
 * Keeps one header and one reusable results record in memory, so tests can hand frames to report
 * code without writing a file. MakeRecord has to run first: it builds the header, remembers the
 * chemical names and sizes the record by them. A call to Frame then overwrites that same record
 * and returns a reference to it, so a frame must be used before the next one is made.
 */
#pragma once
// A results record in memory for the summary and history tests.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/statistics/results_statistics_results.h"
#include "reports/lookups/results_lookups.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

struct CSummaryValue {
    double concentration;
    double detectionLimit;
    int16_t invalid = 0;
    double uncertainty = 0.5;
};

class SummariesFixture : public ::testing::Test {
protected:
    SummariesFixture() = default;

    // A header with or without chemical definitions, and a record of the given chemicals.
    void MakeRecord(const std::vector<std::string>& names, bool definitions = true)
    {
        header = std::make_unique<CResultHdr>();
        if (definitions) {
            auto subHeader = std::make_unique<CChemicalDefinitionsResultsFileHeader>();
            subHeader->definitions.Add("Benzene", CChemicalDefinition("Benzene", "71-43-2", 78.11f, 5, 10, 1, 1, true, 0.7f));
            header->SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), 1);
        }
        m_names = names;
        // The record is given the header's address, so the header has to exist first. The zeros
        // mean no CLS chemicals and no CLS regions.
        record = std::make_unique<CResults>(header.get(), static_cast<int>(names.size()), 0, 0);
    }

    const CResults& Frame(int64_t time, const std::vector<CSummaryValue>& values, bool lowConfidence = false,
                          int weatherValid = -1, float windDirection = 0)
    {
        record->SetValid(1);
        record->SetFrameTime(static_cast<uint32_t>(time));
        for (size_t i = 0; i < m_names.size(); ++i) {
            // at() throws when a test passes fewer values than there are chemicals; surplus values
            // are ignored.
            const CSummaryValue v = values.at(i);
            record->GetArbitratedResults()[i] =
                CArbitratedResult(m_names[i], v.concentration, v.uncertainty, v.detectionLimit, 0, v.invalid, 0);
        }
        auto* statistics = record->GetBlockAs<CResultsStatisticsResults>(EResultsRecordBlock::ResultsStatistics);
        statistics->output.anomaly = lowConfidence;
        record->SetBlockFlag(EResultsRecordBlock::ResultsStatistics, 1);
        // A value of -1 gives a frame without parameters, while 0 stores them with the weather
        // marked not valid.
        if (weatherValid >= 0) {
            record->GetFrameDependentParameters() = CFrameDependentParametersResultsRecord(
                1, 0, 0, 0, 0, 0, static_cast<uint16_t>(weatherValid), 0, 0, 20, 50, 3, windDirection, 5, 1000, 0, 0);
            record->SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
        } else {
            // The record is reused, so a flag set by an earlier frame with weather has to be
            // cleared.
            record->SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 0);
        }
        return *record;
    }

    // Declared before the record so that it is destroyed after it.
    std::unique_ptr<CResultHdr> header;
    std::unique_ptr<CResults> record;

private:
    std::vector<std::string> m_names;
};
