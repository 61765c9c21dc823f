/*
 * Stores the data-to-save table as a fixed-size block in a results file header and reads it back.
 * Two field tables give the byte offsets of the head and of each kind's record, and both
 * directions use them, so a changed offset alters writing and reading together and no longer fits
 * files already written. Write builds the whole block with ToBytes before it touches the file;
 * Read takes in the whole block and checks the kind count before it changes the table. Failures go
 * to the report and come back as false.
 */
#include "core/results/data_to_save_sub_header.h"

#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstring>
#include <vector>

namespace {
const char kWriteError[] = "Error writing the data to save results file header, ";
const char kReadError[] = "Error reading the data to save results file header, ";

using record_layout::Member;
using record_layout::Number;
using DataToSave = CDataToSaveResultsFileHeader;

// The head; one entry per data kind follows it.
struct CDataToSaveHead {
    int kindCount = 0;
    int savePolicy = 0;
    int truncate = 0;
    float truncateStart = 0.0f;
    float truncateEnd = 0.0f;
    int sourceKind = 0;
};

// Offsets are bytes from the start of the block. The float at 6 is not on a multiple of four, so a
// plain struct laid over the bytes would not match.
constexpr auto kDataToSaveHeadFields = record_layout::Fields<DataToSave::kHeadSize>(
    Member(Number<int16_t>{0}, &CDataToSaveHead::kindCount), Member(Number<int16_t>{2}, &CDataToSaveHead::savePolicy),
    Member(Number<int16_t>{4}, &CDataToSaveHead::truncate), Member(Number<float>{6}, &CDataToSaveHead::truncateStart),
    Member(Number<float>{10}, &CDataToSaveHead::truncateEnd),
    Member(Number<int16_t>{14}, &CDataToSaveHead::sourceKind));
// Stops the build if an edited offset runs past the head or into another field.
static_assert(kDataToSaveHeadFields.FitAndDoNotOverlap());

// A data kind's entry; the texts fill their fields with no room kept for a NUL.
struct CDataKindEntry {
    int kind = 0;
    int saved = 0;
    int selected = 0;
    std::string path;
    std::string name;
};

// Offsets count from the start of the record: the path takes bytes 6 to 265 and the name bytes 266
// to 329.
constexpr auto kDataKindEntryFields = record_layout::Fields<DataToSave::kRecordSize>(
    Member(Number<uint16_t>{0}, &CDataKindEntry::kind), Member(Number<int16_t>{2}, &CDataKindEntry::saved),
    Member(Number<int16_t>{4}, &CDataKindEntry::selected),
    Member(record_layout::Text{6, 260, 260}, &CDataKindEntry::path),
    Member(record_layout::Text{266, 64, 64}, &CDataKindEntry::name));
static_assert(kDataKindEntryFields.FitAndDoNotOverlap());
} // namespace

std::unique_ptr<CDataToSaveResultsFileHeader> CDataToSaveResultsFileHeader::Create()
{
    return std::make_unique<CDataToSaveResultsFileHeader>();
}

std::unique_ptr<CResultsFileSubHeader> CDataToSaveResultsFileHeader::Clone() const
{
    return std::make_unique<CDataToSaveResultsFileHeader>(*this);
}

// The caller has to supply at least kSize bytes.
void CDataToSaveResultsFileHeader::ToBytes(uint8_t* bytes) const
{
    // Clears bytes that no field covers, so the block holds no leftover memory.
    std::memset(bytes, 0, kSize);
    CDataToSaveHead head;
    head.kindCount = kDataKindsToSave;
    head.savePolicy = m_data.GetSavePolicy();
    head.truncate = m_data.GetTruncate() ? 1 : 0;
    head.truncateStart = m_data.GetTruncateStart();
    head.truncateEnd = m_data.GetTruncateEnd();
    head.sourceKind = m_data.GetSourceKind();
    kDataToSaveHeadFields.Write(head, bytes);
    for (int kind = 0; kind < kDataKindsToSave; ++kind) {
        CDataKindEntry entry;
        entry.kind = kind;
        // This is the combined answer of IsKindSaved, so it is 0 for each kind when the policy is
        // none; the selection is stored separately below.
        entry.saved = m_data.IsKindSaved(kind) ? 1 : 0;
        entry.selected = m_data.IsSelected(kind) ? 1 : 0;
        entry.path = m_data.GetFilePath(kind);
        entry.name = m_data.GetKindName(kind);
        // Records follow the head without gaps: kind 2 starts at kHeadSize plus twice kRecordSize.
        kDataKindEntryFields.Write(entry, bytes + kHeadSize + kind * kRecordSize);
    }
}

bool CDataToSaveResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    std::vector<uint8_t> bytes(kSize);
    ToBytes(bytes.data());
    try {
        file.Write(bytes.data(), kSize);
        return true;
    } catch (const CFileException& e) {
        report.StatusLine(kWriteError + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CDataToSaveResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    std::vector<uint8_t> bytes(kSize);
    try {
        // A short read does not throw, so it is reported here as an end of file.
        if (file.Read(bytes.data(), kSize) != static_cast<unsigned>(kSize)) {
            report.StatusLine(kReadError + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
    } catch (const CFileException& e) {
        report.StatusLine(kReadError + GetFileExceptionText(e.m_cause), true);
        return false;
    }
    CDataToSaveHead head;
    kDataToSaveHeadFields.Read(bytes.data(), head);
    // Taken as a signed 16-bit number, so stored bytes FF FF give -1 and are refused.
    const int16_t count = static_cast<int16_t>(head.kindCount);
    // The limit keeps the loop below inside the block, which has room for one record per kind. A
    // count of 0 is accepted and leaves the entries as they are.
    if (count < 0 || count > kDataKindsToSave) {
        report.Box("Error reading the data to save results file header:\nIt gives " + std::to_string(count) +
                   " as its number of data kinds; at most 6 fit the header.");
        return false;
    }
    m_data.SetSavePolicy(head.savePolicy);
    m_data.SetTruncate(head.truncate != 0);
    m_data.SetTruncateRange(head.truncateStart, head.truncateEnd);
    m_data.SetSourceKind(head.sourceKind);
    for (int i = 0; i < count; ++i) {
        CDataKindEntry entry;
        kDataKindEntryFields.Read(bytes.data() + kHeadSize + i * kRecordSize, entry);
        const uint16_t kind = static_cast<uint16_t>(entry.kind);
        // A record with an unknown kind number is skipped and the rest are still read.
        if (kind >= kDataKindsToSave) continue;
        // The kind number in the record picks the entry, not the record's position. Kinds without
        // a record keep their state, and the stored name is not taken over.
        m_data.SetAvailable(kind, entry.saved != 0);
        m_data.SetSelected(kind, entry.selected != 0);
        m_data.SetFilePath(kind, entry.path);
    }
    return true;
}
