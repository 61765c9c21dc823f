/*
 * Answers questions about an opened results file and reads its frames one at a time. The free
 * functions find chemical definitions through the header and per-frame values through the record's
 * blocks, turning absent data into null, false or 0.0. The reader works in stages: OpenHeader
 * loads the header, PrepareRecord sizes one reusable record from it and settles the frame count,
 * and ReadFrame then refills that record. Open runs both stages, and a failure in either leaves
 * the reader closed.
 */
#include "reports/lookups/results_lookups.h"

#include "analysis/emission/emission_rate_results.h"
#include "analysis/library-search/spectral_library_search_results_file_header.h"
#include "core/results/frame_dependent_block.h"
#include "processing/chemicals/chemical_definitions_sub_header.h"
#include "processing/cls/cls_results_records.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/statistics/results_statistics_results.h"

#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>

const CChemicalDefinition* LookupChemicalDefinition(const std::string& chemicalName, const CResultHdr* header)
{
    if (!header) return nullptr;
    const CChemicalDefinitions* definitions = GetChemicalDefinitions(*header);
    return definitions ? definitions->Lookup(chemicalName) : nullptr;
}

// An unknown chemical, a null header and a stored mass of zero all give 0.0, so a caller cannot
// tell them apart and must check before dividing by it.
double GetChemicalMolecularMass(const std::string& chemicalName, const CResultHdr* header)
{
    const CChemicalDefinition* definition = LookupChemicalDefinition(chemicalName, header);
    return definition ? definition->molecularMass : 0.0;
}

double GetChemicalDetectionLimit(const std::string& chemicalName, const CResultHdr* header)
{
    const CChemicalDefinition* definition = LookupChemicalDefinition(chemicalName, header);
    return definition ? definition->to16DetectionLimit : 0.0;
}

bool HasChemicalDefinitions(const CResultHdr& header)
{
    const CChemicalDefinitions* definitions = GetChemicalDefinitions(header);
    return definitions && definitions->GetCount() > 0;
}

bool IsLowConfidenceFrame(const CResults& results)
{
    // The flag is tested before the block is fetched, so an unflagged block counts as not low
    // confidence whatever it holds.
    if (!results.IsBlockFlagged(EResultsRecordBlock::ResultsStatistics)) return false;
    const auto* block =
        dynamic_cast<const CResultsStatisticsResults*>(results.GetBlock(EResultsRecordBlock::ResultsStatistics));
    return block && block->output.anomaly;
}

const CFrameDependentParametersResultsRecord* GetFrameParameters(const CResults& results)
{
    if (!results.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters)) return nullptr;
    const auto* block = dynamic_cast<const CFrameDependentParametersBlock*>(
        results.GetBlock(EResultsRecordBlock::FrameDependentParameters));
    return block ? &block->GetRecord() : nullptr;
}

CResultsFileReader::Status CResultsFileReader::Open(const std::string& path)
{
    const Status status = OpenHeader(path);
    return status == kOk ? PrepareRecord() : status;
}

CResultsFileReader::Status CResultsFileReader::OpenHeader(const std::string& path)
{
    Close();
    if (!m_file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return kOpenFailed;
    m_header = std::make_unique<CResultHdr>();
    if (!m_header->Read(m_file)) {
        // The messages belong to the header, so they are copied out before Close destroys it.
        m_report.Append(m_header->GetReport());
        Close();
        return kHeaderFailed;
    }
    return kOk;
}

CResultsFileReader::Status CResultsFileReader::PrepareRecord()
{
    if (!m_header) return kHeaderFailed;
    try {
        // Records start right after the header, whose size on file therefore also serves as the
        // offset below.
        m_file.Seek(m_header->GetSizeOnFile(), CFile::begin);
        CResults probe(m_file);
        // The probe reads the first record's frame part; without one there is nothing to size.
        if (!probe.IsAllocationOk()) {
            Close();
            return kRecordFailed;
        }
        // The record is built with a raw pointer to m_header, so the header must stay in place as
        // long as the record is in use.
        m_record = std::make_unique<CResults>(m_header.get(), probe.GetProbeArbitratedCount(),
                                              probe.GetProbeClsChemicalCount(), probe.GetProbeClsRegionCount());
        if (!m_record->IsAllocationOk()) {
            Close();
            return kRecordFailed;
        }
        const int64_t recordSize = m_record->GetFileRecordSize();
        const int64_t available = static_cast<int64_t>(m_file.GetLength()) - m_header->GetSizeOnFile();
        m_recordCount = m_header->GetRecordCount();
        // Integer division drops a partly written last record: with 4500 bytes after the header
        // and records of 1000, a header count of 6 becomes 4. The size test also prevents division
        // by zero, and the max keeps a file shorter than its header from giving a negative count.
        if (recordSize > 0 && available / recordSize < m_recordCount) {
            m_recordCount = static_cast<int>(std::max<int64_t>(0, available / recordSize));
            m_report.StatusLine("Results file " + m_file.GetFileName() + " holds " + std::to_string(m_recordCount) +
                                  " whole records, not the " + std::to_string(m_header->GetRecordCount()) +
                                  " its header counts.",
                              true);
        }
    } catch (const CFileException&) {
        Close();
        return kRecordFailed;
    }
    return kOk;
}

void CResultsFileReader::Close()
{
    // Released before the header because it was built with a pointer to it.
    m_record.reset();
    m_header.reset();
    m_recordCount = 0;
    if (m_file.IsOpen()) m_file.Abort();
}

bool CResultsFileReader::ReadFrame(int frameNumber)
{
    // Frames count from 1 up to the reduced m_recordCount, not the header's own count.
    if (!m_record || frameNumber < 1 || frameNumber > m_recordCount) return false;
    const bool read = m_record->ReadFrame(m_file, frameNumber);
    m_report.Append(m_record->GetReport());
    // The record is reused for each frame, so without clearing, these messages would be appended
    // again on the next read.
    m_record->GetReport().Clear();
    return read;
}
