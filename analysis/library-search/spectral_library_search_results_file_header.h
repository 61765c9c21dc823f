#pragma once
// The library search sub-header of results files: the parameters' version and groups and, per
// chemical set, the summary that names the stored results. Little-endian:
//   u16 set count, u16 version, 12 zero bytes;
//   version 1 or more: u16 group count G, 6 zero bytes, G x 40 (name char[32], u16 included,
//     6 zero bytes);
//   per set: 64 bytes (u16 chemicals n, u16 regions r, 60 zero bytes); per chemical a 320-byte
//     record (name char[32], path char[260], f32 reference product, f32 standard deviations,
//     f32 TO-16 detection limit, 16 zero bytes) followed by r role entries (u16 role, 6 zero
//     bytes); then r region records (f32 start, f32 end, 8 zero bytes).

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "core/results/results_file_parts.h"

#include <cstdint>
#include <vector>

class CResultHdr;

class CSpectralLibrarySearchResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kGroupHeadSize = 8;
    static constexpr int kGroupEntrySize = 40;
    static constexpr int kSetHeadSize = 64;
    static constexpr int kChemicalRecordSize = 320;
    static constexpr int kRoleEntrySize = 8;
    static constexpr int kRegionRecordSize = 16;

    int GetSize() const override;
    // Failures leave logged status lines in the report.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // Counts are checked against the bytes left before anything is allocated; a damaged
    // sub-header (counts beyond the file, a set naming a chemical twice, a role other than
    // 0 to 2) is reported and gives false.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    std::vector<uint8_t> Encode() const;
    // As Read from bytes (no message); consumed gets the bytes used.
    bool Decode(const uint8_t* bytes, std::size_t size, std::size_t* consumed = nullptr);

    CSpectralLibrarySearchAlgorithmParameters parameters;

private:
    bool DecodeFrom(const uint8_t* bytes, std::size_t size, std::size_t& consumed, std::string& error);
};

// Gives the header the algorithm's parameters (version, groups, set summaries) and flags the
// sub-header.
void SetSpectralLibrarySearchParameters(CResultHdr& header, const CSpectralLibrarySearchAlgorithmParameters& parameters);
// Makes the results container know the library search sub-header and record block.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterSpectralLibrarySearchResultsParts();
