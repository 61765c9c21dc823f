#pragma once
// The results statistics of one frame and their 64-byte record in results files
// (little-endian): computed flag (int16), frame mean uncertainty (float at offset 2),
// average uncertainty (float at offset 6), anomaly flag (int16 at offset 10), 52 zero bytes.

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

class CResultsStatisticsResults {
public:
    static constexpr int kSize = 64;
    int GetSize() const { return kSize; }
    // Failures (file exceptions, short reads) are shown as status messages with the log flag;
    // false.
    bool Write(CKavFile& file) const;
    bool Read(CKavFile& file);

    std::vector<uint8_t> Encode() const;
    // The flags read as true when non-zero; false when fewer than 64 bytes are given.
    bool Decode(const uint8_t* bytes, std::size_t size);

    CResultsStatisticsOutput output;
};
