#include "processing/statistics/results_statistics_results.h"

#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"

std::vector<uint8_t> CResultsStatisticsResults::Encode() const
{
    std::vector<uint8_t> bytes(kSize, 0);
    byte_order::PutLE<int16_t>(bytes.data(), output.computed ? 1 : 0);
    byte_order::PutLE<float>(bytes.data() + 2, output.frameMeanUncertainty);
    byte_order::PutLE<float>(bytes.data() + 6, output.averageUncertainty);
    byte_order::PutLE<int16_t>(bytes.data() + 10, output.anomaly ? 1 : 0);
    return bytes;
}

bool CResultsStatisticsResults::Decode(const uint8_t* bytes, std::size_t size)
{
    if (size < static_cast<std::size_t>(kSize)) return false;
    output.computed = byte_order::GetLE<int16_t>(bytes) != 0;
    output.frameMeanUncertainty = byte_order::GetLE<float>(bytes + 2);
    output.averageUncertainty = byte_order::GetLE<float>(bytes + 6);
    output.anomaly = byte_order::GetLE<int16_t>(bytes + 10) != 0;
    return true;
}

bool CResultsStatisticsResults::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), kSize);
        return true;
    } catch (const CFileException& error) {
        ShowStatusMessage("Error writing results statistics results, " + GetFileExceptionText(error.m_cause), true);
        return false;
    }
}

bool CResultsStatisticsResults::Read(CKavFile& file)
{
    try {
        uint8_t bytes[kSize];
        if (file.Read(bytes, kSize) != kSize) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
        return Decode(bytes, kSize);
    } catch (const CFileException& error) {
        ShowStatusMessage("Error reading results statistics results, " + GetFileExceptionText(error.m_cause), true);
        return false;
    }
}

void RegisterResultsStatisticsResults()
{
    RegisterResultsRecordBlock(EResultsRecordBlock::ResultsStatistics,
                               [](const CResultHdr*) { return std::make_unique<CResultsStatisticsResults>(); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_statistics, RegisterResultsStatisticsResults);
