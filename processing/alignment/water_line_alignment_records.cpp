/*
 * Turns the alignment's outcome and its line positions into fixed-layout bytes and back, for the
 * frame record and the results header. Writing encodes a whole part in memory and hands it to the
 * file in one call; reading takes exact sizes and treats a short read as an exception. The Read
 * and Write methods catch file exceptions and turn them into a status line and false. The
 * sub-header also remembers how many positions its file held, and that count governs both its size
 * and what it writes. The registration at the end lets the results container create both parts.
 */
#include "processing/alignment/water_line_alignment_records.h"

#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

namespace {
// Reads exactly size bytes; a short read is reported like the end of the file.
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    // Throwing here lets short reads and real file errors share the catch blocks of the Read
    // methods.
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

void Report(const char* text, const CFileException& error, CUserReport& report)
{
    report.StatusLine(text + GetFileExceptionText(error.m_cause), true);
}

using WaterLineHeader = CWaterLineAlignmentResultsFileHeader;

constexpr auto kWaterLineResultFields = record_layout::Fields<CWaterLineAlignmentResults::kSize>(
    record_layout::Member(record_layout::Number<int16_t>{0}, &CWaterLineAlignmentOutput::aligned));
// Checked at compile time, so a field moved outside the 8 bytes or onto another one stops the
// build.
static_assert(kWaterLineResultFields.FitAndDoNotOverlap());

// The sub-header: the position count, then one position per entry.
constexpr record_layout::Number<int16_t> kPositionCount{0};
constexpr record_layout::Number<double> kPosition{0};
static_assert(record_layout::Fields<WaterLineHeader::kHeadSize>(kPositionCount).FitAndDoNotOverlap());
static_assert(record_layout::Fields<WaterLineHeader::kEntrySize>(kPosition).FitAndDoNotOverlap());
} // namespace

std::vector<uint8_t> CWaterLineAlignmentResults::Encode() const
{
    // Filled with zeros first, so the bytes that no field covers are written as zeros.
    std::vector<uint8_t> bytes(kSize, 0);
    kWaterLineResultFields.Write(output, bytes.data());
    return bytes;
}

bool CWaterLineAlignmentResults::Decode(const uint8_t* bytes, std::size_t size)
{
    // The size is checked before any field is read, so output stays unchanged when the bytes are
    // too few.
    if (size < static_cast<std::size_t>(kSize)) return false;
    kWaterLineResultFields.Read(bytes, output);
    return true;
}

bool CWaterLineAlignmentResults::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        Report("Error writing water line alignment results, ", error, m_report);
        return false;
    }
}

bool CWaterLineAlignmentResults::Read(CKavFile& file)
{
    try {
        uint8_t bytes[kSize];
        ReadExactly(file, bytes, kSize);
        return Decode(bytes, kSize);
    } catch (const CFileException& error) {
        Report("Error reading water line alignment results, ", error, m_report);
        return false;
    }
}

int CWaterLineAlignmentResultsFileHeader::GetStoredPositionCount() const
{
    const int count = parameters.GetPositionCount();
    // The smaller of the two counts wins. A file with 5 positions read into a new sub-header
    // leaves 20 in the list, yet 5 are stored and the size is 16 + 12 x 5 = 76 bytes. If the list
    // is later cut to 3, the result is 3, so Encode never indexes past its end.
    return m_countOnFile >= 0 && m_countOnFile < count ? m_countOnFile : count;
}

int CWaterLineAlignmentResultsFileHeader::GetSize() const
{
    return kHeadSize + kEntrySize * GetStoredPositionCount();
}

std::vector<uint8_t> CWaterLineAlignmentResultsFileHeader::Encode() const
{
    std::vector<uint8_t> bytes(static_cast<std::size_t>(GetSize()), 0);
    const int count = GetStoredPositionCount();
    kPositionCount.Write(bytes.data(), count);
    // Entry k starts at 16 + 12 x k, so the third position (k = 2) is at byte 40.
    for (int k = 0; k < count; ++k)
        kPosition.Put(bytes.data() + kHeadSize + kEntrySize * k,
                      parameters.GetPositions()[static_cast<std::size_t>(k)]);
    return bytes;
}

bool CWaterLineAlignmentResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        Report("Error writing the water line alignment results file header, ", error, report);
        return false;
    }
}

bool CWaterLineAlignmentResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int count = kPositionCount.Get(head);
        // Refused before anything is changed: the positions and the remembered count stay as they
        // were.
        if (count < 0) {
            report.StatusLine("Error reading the water line alignment results file header, the number of water line "
                              "positions is negative.",
                              true);
            return false;
        }
        // Positions are stored as they arrive, so a file that ends early leaves those already read
        // in place.
        for (int k = 0; k < count; ++k) {
            uint8_t entry[kEntrySize];
            ReadExactly(file, entry, kEntrySize);
            parameters.SetPosition(k, kPosition.Get(entry));
        }
        // Set after the last entry has been read; a failed read therefore does not change the
        // stored count.
        m_countOnFile = count;
        return true;
    } catch (const CFileException& error) {
        Report("Error reading the water line alignment results file header, ", error, report);
        return false;
    }
}

std::unique_ptr<CResultsFileSubHeader> CWaterLineAlignmentResultsFileHeader::Clone() const
{
    return std::make_unique<CWaterLineAlignmentResultsFileHeader>(*this);
}

void RegisterWaterLineAlignmentResultsParts()
{
    RegisterResultsSubHeader(EResultsSubHeader::WaterLineAlignment,
                             [] { return std::make_unique<CWaterLineAlignmentResultsFileHeader>(); });
    // The block's size does not depend on the header, so the header argument is ignored.
    RegisterResultsRecordBlock(EResultsRecordBlock::WaterLineAlignment,
                               [](const CResultHdr*) { return std::make_unique<CWaterLineAlignmentResults>(); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_alignment, RegisterWaterLineAlignmentResultsParts);
