#include "processing/alignment/water_line_alignment_records.h"

#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"

namespace {
// Reads exactly size bytes; a short read is reported like the end of the file.
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

void Report(const char* text, const CFileException& error)
{
    ShowStatusMessage(text + GetFileExceptionText(error.m_cause), true);
}
} // namespace

std::vector<uint8_t> CWaterLineAlignmentResults::Encode() const
{
    std::vector<uint8_t> bytes(kSize, 0);
    byte_order::PutLE<int16_t>(bytes.data(), output.aligned ? 1 : 0);
    return bytes;
}

bool CWaterLineAlignmentResults::Decode(const uint8_t* bytes, std::size_t size)
{
    if (size < static_cast<std::size_t>(kSize)) return false;
    output.aligned = byte_order::GetLE<int16_t>(bytes) != 0;
    return true;
}

bool CWaterLineAlignmentResults::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        Report("Error writing water line alignment results, ", error);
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
        Report("Error reading water line alignment results, ", error);
        return false;
    }
}

int CWaterLineAlignmentResultsFileHeader::GetStoredPositionCount() const
{
    const int count = parameters.GetPositionCount();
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
    byte_order::PutLE<int16_t>(bytes.data(), static_cast<int16_t>(count));
    for (int k = 0; k < count; ++k)
        byte_order::PutLE<double>(bytes.data() + kHeadSize + kEntrySize * k,
                                  parameters.GetPositions()[static_cast<std::size_t>(k)]);
    return bytes;
}

bool CWaterLineAlignmentResultsFileHeader::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        Report("Error writing the water line alignment results file header, ", error);
        return false;
    }
}

bool CWaterLineAlignmentResultsFileHeader::Read(CKavFile& file)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int count = byte_order::GetLE<int16_t>(head);
        if (count < 0) {
            ShowStatusMessage("Error reading the water line alignment results file header, the number of water line "
                              "positions is negative.",
                              true);
            return false;
        }
        for (int k = 0; k < count; ++k) {
            uint8_t entry[kEntrySize];
            ReadExactly(file, entry, kEntrySize);
            parameters.SetPosition(k, byte_order::GetLE<double>(entry));
        }
        m_countOnFile = count;
        return true;
    } catch (const CFileException& error) {
        Report("Error reading the water line alignment results file header, ", error);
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
    RegisterResultsRecordBlock(EResultsRecordBlock::WaterLineAlignment,
                               [](const CResultHdr*) { return std::make_unique<CWaterLineAlignmentResults>(); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_alignment, RegisterWaterLineAlignmentResultsParts);
