#pragma once
// The results statistics of one frame and their 64-byte record in results files
// (little-endian): computed flag (int16), frame mean uncertainty (float at offset 2),
// average uncertainty (float at offset 6), anomaly flag (int16 at offset 10), 52 zero bytes.

#include "core/results/results_file_parts.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CKavFile;

class CResultsStatisticsOutput {
public:
    bool computed = false;
    float frameMeanUncertainty = 0.0f;
    float averageUncertainty = 0.0f;
    bool anomaly = false;
};

// The frame record's results statistics block.
class CResultsStatisticsResults : public CResultsRecordBlock {
public:
    static constexpr int kSize = 64;
    int GetSize() const override { return kSize; }
    // Failures (file exceptions, short reads) add a logged status line to GetReport(); false.
    bool Write(CKavFile& file) const override;
    bool Read(CKavFile& file) override;

    std::vector<uint8_t> Encode() const;
    // The flags read as true when non-zero; false when fewer than 64 bytes are given.
    bool Decode(const uint8_t* bytes, std::size_t size);

    CResultsStatisticsOutput output;
};

// Makes the results container create this block for records that carry it.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterResultsStatisticsResults();
