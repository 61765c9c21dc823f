#include "core/results/data_to_save_sub_header.h"

#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <cstring>
#include <vector>

using namespace byte_order;

namespace {
const char kWriteError[] = "Error writing the data to save results file header, ";
const char kReadError[] = "Error reading the data to save results file header, ";
} // namespace

std::unique_ptr<CDataToSaveResultsFileHeader> CDataToSaveResultsFileHeader::Create()
{
    return std::make_unique<CDataToSaveResultsFileHeader>();
}

std::unique_ptr<CResultsFileSubHeader> CDataToSaveResultsFileHeader::Clone() const
{
    return std::make_unique<CDataToSaveResultsFileHeader>(*this);
}

void CDataToSaveResultsFileHeader::ToBytes(uint8_t* bytes) const
{
    std::memset(bytes, 0, kSize);
    PutLE<int16_t>(bytes + 0, kDataKindsToSave);
    PutLE<int16_t>(bytes + 2, static_cast<int16_t>(m_data.GetSavePolicy()));
    PutLE<int16_t>(bytes + 4, static_cast<int16_t>(m_data.GetTruncate() ? 1 : 0));
    PutLE<float>(bytes + 6, m_data.GetTruncateStart());
    PutLE<float>(bytes + 10, m_data.GetTruncateEnd());
    PutLE<int16_t>(bytes + 14, static_cast<int16_t>(m_data.GetSourceKind()));
    for (int kind = 0; kind < kDataKindsToSave; ++kind) {
        uint8_t* r = bytes + kHeadSize + kind * kRecordSize;
        PutLE<uint16_t>(r + 0, static_cast<uint16_t>(kind));
        PutLE<int16_t>(r + 2, m_data.IsKindSaved(kind) ? 1 : 0);
        PutLE<int16_t>(r + 4, m_data.IsSelected(kind) ? 1 : 0);
        PutText(r + 6, 260, m_data.GetFilePath(kind), 260);
        PutText(r + 266, 64, m_data.GetKindName(kind), 64);
    }
}

bool CDataToSaveResultsFileHeader::Write(CKavFile& file) const
{
    std::vector<uint8_t> bytes(kSize);
    ToBytes(bytes.data());
    try {
        file.Write(bytes.data(), kSize);
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage(kWriteError + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CDataToSaveResultsFileHeader::Read(CKavFile& file)
{
    std::vector<uint8_t> bytes(kSize);
    try {
        if (file.Read(bytes.data(), kSize) != static_cast<unsigned>(kSize)) {
            ShowStatusMessage(kReadError + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
    } catch (const CFileException& e) {
        ShowStatusMessage(kReadError + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    const int16_t count = GetLE<int16_t>(bytes.data());
    if (count < 0 || count > kDataKindsToSave) {
        ShowMessage("Error reading the data to save results file header:\nIt gives " + std::to_string(count) +
                    " as its number of data kinds; at most 6 fit the header.");
        return false;
    }
    m_data.SetSavePolicy(GetLE<int16_t>(bytes.data() + 2));
    m_data.SetTruncate(GetLE<int16_t>(bytes.data() + 4) != 0);
    m_data.SetTruncateRange(GetLE<float>(bytes.data() + 6), GetLE<float>(bytes.data() + 10));
    m_data.SetSourceKind(GetLE<int16_t>(bytes.data() + 14));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = bytes.data() + kHeadSize + i * kRecordSize;
        const uint16_t kind = GetLE<uint16_t>(r);
        if (kind >= kDataKindsToSave) continue;
        m_data.SetAvailable(kind, GetLE<int16_t>(r + 2) != 0);
        m_data.SetSelected(kind, GetLE<int16_t>(r + 4) != 0);
        m_data.SetFilePath(kind, GetText(r + 6, 260));
    }
    return true;
}
