#include "processing/chemicals/chemical_definitions_sub_header.h"

#include "core/results/result_hdr.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "platform/status_reporting.h"

#include <cstring>

namespace {
// A text of at most 31 characters, so that the field always ends with a zero; a longer one is
// cut there.
void PutText(uint8_t* field, const std::string& text, int size)
{
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1)));
}

std::string GetText(const uint8_t* field, int size)
{
    const void* end = std::memchr(field, 0, static_cast<std::size_t>(size));
    const std::size_t length = end ? static_cast<const uint8_t*>(end) - field : static_cast<std::size_t>(size);
    return std::string(reinterpret_cast<const char*>(field), length);
}

void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}
} // namespace

int CChemicalDefinitionsResultsFileHeader::GetSize() const
{
    return kHeadSize + kRecordSize * definitions.GetCount();
}

std::vector<uint8_t> CChemicalDefinitionsResultsFileHeader::EncodeRecord(const CChemicalDefinition& definition)
{
    std::vector<uint8_t> record(kRecordSize, 0);
    PutText(record.data(), definition.name, kTextFieldSize);
    PutText(record.data() + 32, definition.casNumber, kTextFieldSize);
    byte_order::PutLE<float>(record.data() + 64, definition.molecularMass);
    byte_order::PutLE<float>(record.data() + 68, definition.warningLevel);
    byte_order::PutLE<float>(record.data() + 72, definition.triggerLevel);
    byte_order::PutLE<int16_t>(record.data() + 76, static_cast<int16_t>(definition.m));
    byte_order::PutLE<int16_t>(record.data() + 78, static_cast<int16_t>(definition.n));
    record[80] = definition.analyte ? 1 : 0;
    byte_order::PutLE<float>(record.data() + 81, definition.to16DetectionLimit);
    return record;
}

CChemicalDefinition CChemicalDefinitionsResultsFileHeader::DecodeRecord(const uint8_t* record)
{
    return CChemicalDefinition(GetText(record, kTextFieldSize), GetText(record + 32, kTextFieldSize),
                               byte_order::GetLE<float>(record + 64), byte_order::GetLE<float>(record + 68),
                               byte_order::GetLE<float>(record + 72), byte_order::GetLE<int16_t>(record + 76),
                               byte_order::GetLE<int16_t>(record + 78), record[80] != 0,
                               byte_order::GetLE<float>(record + 81));
}

std::vector<uint8_t> CChemicalDefinitionsResultsFileHeader::Encode() const
{
    std::vector<uint8_t> bytes(kHeadSize, 0);
    byte_order::PutLE<int16_t>(bytes.data(), static_cast<int16_t>(definitions.GetCount()));
    int position = definitions.GetFirstPosition();
    while (position != 0) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions.GetNextDefinition(position, name, definition);
        CChemicalDefinition stored = *definition;
        stored.name = name;
        const std::vector<uint8_t> record = EncodeRecord(stored);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

bool CChemicalDefinitionsResultsFileHeader::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& error) {
        ShowStatusMessage("Error writing chemical definitions results file header, " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
}

bool CChemicalDefinitionsResultsFileHeader::Read(CKavFile& file)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int count = byte_order::GetLE<int16_t>(head);
        if (count < 0) {
            ShowStatusMessage("Error reading the chemical definitions results file header, the number of "
                              "chemicals is negative.",
                              true);
            return false;
        }
        for (int k = 0; k < count; ++k) {
            uint8_t record[kRecordSize];
            ReadExactly(file, record, kRecordSize);
            const CChemicalDefinition definition = DecodeRecord(record);
            definitions.Add(definition.name, definition);
        }
        return true;
    } catch (const CFileException& error) {
        ShowStatusMessage("Error reading the chemical definitions results file header, " +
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
    header.SetSubHeader(EResultsSubHeader::ChemicalDefinitions, std::move(subHeader), built ? 1 : 0);
    return built;
}

const CChemicalDefinitions* GetChemicalDefinitions(const CResultHdr& header)
{
    if (!header.IsSubHeaderFlagged(EResultsSubHeader::ChemicalDefinitions)) return nullptr;
    const auto* subHeader =
        header.GetSubHeaderAs<CChemicalDefinitionsResultsFileHeader>(EResultsSubHeader::ChemicalDefinitions);
    return subHeader ? &subHeader->definitions : nullptr;
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_processing_chemicals, RegisterChemicalDefinitionsSubHeader);
