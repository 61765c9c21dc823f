#pragma once
// The water-line alignment in results files: the per-frame record (8 bytes: the aligned flag as
// a signed 16-bit value, six zero bytes) and the sub-header of the header (16 bytes with the
// position count as a signed 16-bit value, then 12 bytes per position: the double and four
// zero bytes). Little-endian.

#include "processing/alignment/water_line_alignment_parameters.h"

#include <cstdint>
#include <vector>

class CKavFile;

class CWaterLineAlignmentOutput {
public:
    bool aligned = false;
};

class CWaterLineAlignmentResults {
public:
    static constexpr int kSize = 8;
    int GetSize() const { return kSize; }
    // Failures (file exceptions) are shown as status messages with the log flag; false.
    bool Write(CKavFile& file) const;
    bool Read(CKavFile& file);

    std::vector<uint8_t> Encode() const;
    // Any non-zero flag reads as aligned; false when fewer than 8 bytes are given.
    bool Decode(const uint8_t* bytes, std::size_t size);

    CWaterLineAlignmentOutput output;
};

class CWaterLineAlignmentResultsFileHeader {
public:
    static constexpr int kHeadSize = 16;
    static constexpr int kEntrySize = 12;
    // 16 + 12 x the position count.
    int GetSize() const;
    bool Write(CKavFile& file) const;
    // Positions beyond the stored count keep their values. A count below zero is refused.
    bool Read(CKavFile& file);

    std::vector<uint8_t> Encode() const;

    CWaterLineAlignmentAlgorithmParameters parameters;
};
