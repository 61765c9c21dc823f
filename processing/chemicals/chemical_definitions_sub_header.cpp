/*
 * Turns a table of chemical definitions into the bytes of a results file sub-header and back, and
 * ties that sub-header to the result header. One field list describes the record for both
 * directions, so EncodeRecord and DecodeRecord cannot drift apart. Write sends what Encode builds;
 * Read takes the head first, because its count says how many records follow. Registration hands
 * the container a factory for empty sub-headers. SetChemicalDefinitions fills one from a setup,
 * and GetChemicalDefinitions lends its table to readers.
 */
#include "processing/chemicals/chemical_definitions_sub_header.h"

#include "core/results/result_hdr.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cstring>

namespace {
using record_layout::Member;
using record_layout::Number;
using Definitions = CChemicalDefinitionsResultsFileHeader;

// Bytes 0 and 1 of the head. The type is signed, so a damaged head can yield a negative count,
// which Read refuses before its loop.
constexpr Number<int16_t> kDefinitionCount{0};

// Texts of at most 31 characters, so that each field always ends with a zero; a longer one is
// cut there.
constexpr auto kChemicalDefinitionFields = record_layout::Fields<Definitions::kRecordSize>(
    Member(record_layout::Text{0, Definitions::kTextFieldSize, Definitions::kTextFieldSize - 1},
           &CChemicalDefinition::name),
    Member(record_layout::Text{32, Definitions::kTextFieldSize, Definitions::kTextFieldSize - 1},
           &CChemicalDefinition::casNumber),
    Member(Number<float>{64}, &CChemicalDefinition::molecularMass),
    Member(Number<float>{68}, &CChemicalDefinition::warningLevel),
    Member(Number<float>{72}, &CChemicalDefinition::triggerLevel), Member(Number<int16_t>{76}, &CChemicalDefinition::m),
    Member(Number<int16_t>{78}, &CChemicalDefinition::n), Member(Number<uint8_t>{80}, &CChemicalDefinition::analyte),
    Member(Number<float>{81}, &CChemicalDefinition::to16DetectionLimit));
// Checked at compile time: the last field starts at 81 and takes 4 bytes, so the fields end at 85
// of 128. A field moved or added in the wrong place stops the build instead of spoiling files.
static_assert(kChemicalDefinitionFields.FitAndDoNotOverlap());

// Turns a short read into the same exception type that Read catches for file errors, so a
// truncated file and a failing one take one path.
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}
} // namespace

int CChemicalDefinitionsResultsFileHeader::GetSize() const
{
    // Must agree with the length of what Encode returns: three definitions give 64 + 3 x 128 = 448
    // bytes.
    return kHeadSize + kRecordSize * definitions.GetCount();
}

std::vector<uint8_t> CChemicalDefinitionsResultsFileHeader::EncodeRecord(const CChemicalDefinition& definition)
{
    // Zeroed before the fields are written, so that the bytes no field covers are the same in each
    // file.
    std::vector<uint8_t> record(kRecordSize, 0);
    kChemicalDefinitionFields.Write(definition, record.data());
    return record;
}

// The pointer must give kRecordSize readable bytes; there is no length here to check it against.
CChemicalDefinition CChemicalDefinitionsResultsFileHeader::DecodeRecord(const uint8_t* record)
{
    CChemicalDefinition definition;
    kChemicalDefinitionFields.Read(record, definition);
    return definition;
}

std::vector<uint8_t> CChemicalDefinitionsResultsFileHeader::Encode() const
{
    std::vector<uint8_t> bytes(kHeadSize, 0);
    kDefinitionCount.Write(bytes.data(), definitions.GetCount());
    // Position 0 ends the walk, so an empty table yields the head alone.
    int position = definitions.GetFirstPosition();
    while (position != 0) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions.GetNextDefinition(position, name, definition);
        // Works on a copy because the table is const and the record must carry the key it is filed
        // under, not the name inside the definition. Read files the record by that stored name, so
        // a key longer than 31 characters comes back cut.
        CChemicalDefinition stored = *definition;
        stored.name = name;
        const std::vector<uint8_t> record = EncodeRecord(stored);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

bool CChemicalDefinitionsResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    try {
        // The whole sub-header is built in memory first and then goes out in one write.
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        report.StatusLine("Error writing chemical definitions results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
}

bool CChemicalDefinitionsResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int count = kDefinitionCount.Get(head);
        if (count < 0) {
            report.StatusLine("Error reading the chemical definitions results file header, the number of "
                              "chemicals is negative.",
                              true);
            return false;
        }
        for (int k = 0; k < count; ++k) {
            uint8_t record[kRecordSize];
            ReadExactly(file, record, kRecordSize);
            const CChemicalDefinition definition = DecodeRecord(record);
            // Added as soon as it is decoded: if the file ends inside the fifth record, four
            // definitions are in the table when the exception is caught.
            definitions.Add(definition.name, definition);
        }
        return true;
    } catch (const CFileException& error) {
        report.StatusLine("Error reading the chemical definitions results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
}

std::unique_ptr<CResultsFileSubHeader> CChemicalDefinitionsResultsFileHeader::Clone() const
{
    return std::make_unique<CChemicalDefinitionsResultsFileHeader>(*this);
}

void RegisterChemicalDefinitionsSubHeader()
{
    RegisterResultsSubHeader(EResultsSubHeader::ChemicalDefinitions,
                             [] { return std::make_unique<CChemicalDefinitionsResultsFileHeader>(); });
}

bool SetChemicalDefinitions(CResultHdr& header, const CClsInput* clsInput, const IClsChemicalSets* librarySearchSets)
{
    auto subHeader = std::make_unique<CChemicalDefinitionsResultsFileHeader>();
    const bool built = subHeader->definitions.LoadFromSetup(clsInput, librarySearchSets);
    // The sub-header is handed over even when the build failed, but with flag 0, so
    // GetChemicalDefinitions gives null for it.
    header.SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), built ? 1 : 0);
    return built;
}

// The pointer leads into the sub-header held by the header, so it must not be used after that
// sub-header is replaced or destroyed.
const CChemicalDefinitions* GetChemicalDefinitions(const CResultHdr& header)
{
    if (!header.IsSubHeaderFlagged(EResultsSubHeader::ChemicalDefinitions)) return nullptr;
    const auto* subHeader =
        header.GetSubHeaderAs<CChemicalDefinitionsResultsFileHeader>(EResultsSubHeader::ChemicalDefinitions);
    return subHeader ? &subHeader->definitions : nullptr;
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_chemicals, RegisterChemicalDefinitionsSubHeader);
