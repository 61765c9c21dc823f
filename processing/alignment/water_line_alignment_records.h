#pragma once
// The water-line alignment in results files: the per-frame record (8 bytes: the aligned flag as
// a signed 16-bit value, six zero bytes) and the sub-header of the header (16 bytes with the
// position count as a signed 16-bit value, then 12 bytes per position: the double and four
// zero bytes). Little-endian.

#include "core/results/results_file_parts.h"
#include "processing/alignment/water_line_alignment_parameters.h"

#include <cstdint>
#include <vector>

class CKavFile;

class CWaterLineAlignmentOutput {
public:
    bool aligned = false;
};

// The frame record's water-line alignment block.
class CWaterLineAlignmentResults : public CResultsRecordBlock {
public:
    static constexpr int kSize = 8;
    int GetSize() const override { return kSize; }
    // Failures (file exceptions, short reads) are shown as status messages with the log flag;
    // false.
    bool Write(CKavFile& file) const override;
    bool Read(CKavFile& file) override;

    std::vector<uint8_t> Encode() const;
    // Any non-zero flag reads as aligned; false when fewer than 8 bytes are given.
    bool Decode(const uint8_t* bytes, std::size_t size);

    CWaterLineAlignmentOutput output;
};

// The results header's water-line alignment sub-header.
class CWaterLineAlignmentResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kEntrySize = 12;
    // 16 + 12 x the position count. A sub-header read from a file keeps the count it was read
    // with, so that rewriting the header of a growing file never changes its size.
    int GetSize() const override;
    // The first GetSize() positions. Failures leave logged status lines in the report.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // Positions beyond the stored count keep their values (the defaults in a new sub-header).
    // A count below zero is refused.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    std::vector<uint8_t> Encode() const;
    int GetStoredPositionCount() const;

    CWaterLineAlignmentAlgorithmParameters parameters;

private:
    int m_countOnFile = -1;  // the count read from a file; -1 when not read
};

// Makes the results container create these two parts for files that carry them.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterWaterLineAlignmentResultsParts();
