#pragma once
// The weight file of a PNN (.pnn), little-endian, the parts back to back:
//   0 u16 revision (1 when written; not checked on reading)
//   2 char[50] FIR filter file path, zero-terminated (at most 49 bytes)
//  52 u16 tap count, 54 u16 sampling start, 56 u16 sampling end
//  58 f32 region start, 62 f32 region end (cm-1)
//  66 u16 start bin, 68 u16 end bin, 70 u16 bin count
//  72 u16 training-set count K, 74 u16 point count
//  76 tap count f32 FIR coefficients, then K x bin count f32 training vectors.

#include <cstdint>
#include <string>

struct CPnnWeightFileHeader {
    static constexpr int kSize = 76;
    static constexpr int kFirPathSize = 50;

    uint16_t revision = 0;
    std::string firPath;  // at most 49 bytes are stored
    uint16_t tapCount = 0;
    uint16_t samplingStart = 0;
    uint16_t samplingEnd = 0;
    float regionStart = 0.0f;
    float regionEnd = 0.0f;
    uint16_t startBin = 0;
    uint16_t endBin = 0;
    uint16_t binCount = 0;
    uint16_t trainingSetCount = 0;
    uint16_t pointCount = 0;

    void Encode(uint8_t* out) const;
    void Decode(const uint8_t* in);
    // True when an engine can hold and process what the header describes: 1 to 20 training
    // sets, 1 to 32768 points, bins start..end inside half the transform with the matching
    // count, the sampling window inside the points, finite region values.
    bool IsUsable() const;
};

// Length of the transform for a point count: the next power of two from 257 on, the count
// itself up to 256.
int PnnTransformLength(int pointCount);
// The transform bin of a wavenumber: trunc(wavenumber x (N / 2) / 7899), in single precision.
int PnnRegionBin(float wavenumber, int transformLength);
// The name of the dump file beside a weight file: the path with its last three characters
// replaced by the extension ("ex1", "ex2", "ex3").
std::string PnnDumpPath(const std::string& weightsPath, const char* extension);
