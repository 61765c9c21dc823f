/*
 * Converts the statistics of a frame to and from their fixed-size record and makes the block known
 * to the results container. One field table drives both Encode and Decode, so the two directions
 * cannot drift apart. Write and Read wrap them with file access and turn file exceptions into a
 * status line and a false return.
 */
#include "processing/statistics/results_statistics_results.h"

#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

namespace {
using record_layout::Member;
using record_layout::Number;
using Output = CResultsStatisticsOutput;

// The numbers are byte offsets in the file: the fields fill bytes 0 to 11 without gaps, so the
// floats at 2 and 6 are not aligned to four bytes. Changing an offset or a width makes existing
// files unreadable.
constexpr auto kStatisticsFields = record_layout::Fields<CResultsStatisticsResults::kSize>(
    Member(Number<int16_t>{0}, &Output::computed), Member(Number<float>{2}, &Output::frameMeanUncertainty),
    Member(Number<float>{6}, &Output::averageUncertainty), Member(Number<int16_t>{10}, &Output::anomaly));
static_assert(kStatisticsFields.FitAndDoNotOverlap());
} // namespace

std::vector<uint8_t> CResultsStatisticsResults::Encode() const
{
    // Zero-filled first, because the field table writes only the leading 12 bytes.
    std::vector<uint8_t> bytes(kSize, 0);
    kStatisticsFields.Write(output, bytes.data());
    return bytes;
}

bool CResultsStatisticsResults::Decode(const uint8_t* bytes, std::size_t size)
{
    if (size < static_cast<std::size_t>(kSize)) return false;
    kStatisticsFields.Read(bytes, output);
    return true;
}

bool CResultsStatisticsResults::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), kSize);
        return true;
    } catch (const CFileException& error) {
        m_report.StatusLine("Error writing results statistics results, " + GetFileExceptionText(error.m_cause), true);
        return false;
    }
}

bool CResultsStatisticsResults::Read(CKavFile& file)
{
    try {
        uint8_t bytes[kSize];
        // A short read is raised as an end-of-file exception to share the handler below; the
        // output then keeps its earlier values.
        if (file.Read(bytes, kSize) != kSize) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
        return Decode(bytes, kSize);
    } catch (const CFileException& error) {
        m_report.StatusLine("Error reading results statistics results, " + GetFileExceptionText(error.m_cause), true);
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
