#pragma once
// The chemical definitions sub-header of results files (little-endian): a 64-byte head with the
// record count as int16 and zeros, then one 128-byte record per definition in insertion order:
// name char[32] and CAS number char[32] (zero-filled), molecular mass, warning and trigger
// levels (floats at 64, 68, 72), M and N (int16 at 76, 78), the analyte flag (byte at 80), the
// TO-16 detection limit (float at 81, unaligned) and 43 zero bytes.

#include "core/results/results_file_parts.h"
#include "processing/chemicals/chemical_definitions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CKavFile;

class CChemicalDefinitionsResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 64;
    static constexpr int kRecordSize = 128;
    static constexpr int kTextFieldSize = 32;

    // 64 + 128 x the number of definitions.
    int GetSize() const override;
    // Failures (file exceptions, short reads, a negative count) leave logged status lines in
    // the report; false. A table left partly read keeps what was added.
    bool Write(CKavFile& file, CUserReport& report) const override;
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    std::vector<uint8_t> Encode() const;
    static std::vector<uint8_t> EncodeRecord(const CChemicalDefinition& definition);
    static CChemicalDefinition DecodeRecord(const uint8_t* record);

    CChemicalDefinitions definitions;
};

// Makes the results container create this sub-header for files that carry it.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterChemicalDefinitionsSubHeader();

class CResultHdr;
// Builds the header's chemical definitions from the setup being run and flags the sub-header
// with the result (what the header's SetChemicalDefinitions does).
bool SetChemicalDefinitions(CResultHdr& header, const CClsInput* clsInput, const IClsChemicalSets* librarySearchSets);
// The header's chemical definitions; null when the sub-header is not flagged.
const CChemicalDefinitions* GetChemicalDefinitions(const CResultHdr& header);
