#include "analysis/pnn/pnn_weight_file.h"

#include <cmath>
#include <cstring>

namespace {
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutF32(uint8_t* p, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
float GetF32(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
} // namespace

void CPnnWeightFileHeader::Encode(uint8_t* out) const
{
    std::memset(out, 0, kSize);
    PutU16(out + 0, revision);
    std::memcpy(out + 2, firPath.data(), std::min<std::size_t>(firPath.size(), kFirPathSize - 1));
    PutU16(out + 52, tapCount);
    PutU16(out + 54, samplingStart);
    PutU16(out + 56, samplingEnd);
    PutF32(out + 58, regionStart);
    PutF32(out + 62, regionEnd);
    PutU16(out + 66, startBin);
    PutU16(out + 68, endBin);
    PutU16(out + 70, binCount);
    PutU16(out + 72, trainingSetCount);
    PutU16(out + 74, pointCount);
}

void CPnnWeightFileHeader::Decode(const uint8_t* in)
{
    revision = GetU16(in);
    const char* text = reinterpret_cast<const char*>(in + 2);
    firPath.assign(text, strnlen(text, kFirPathSize));
    tapCount = GetU16(in + 52);
    samplingStart = GetU16(in + 54);
    samplingEnd = GetU16(in + 56);
    regionStart = GetF32(in + 58);
    regionEnd = GetF32(in + 62);
    startBin = GetU16(in + 66);
    endBin = GetU16(in + 68);
    binCount = GetU16(in + 70);
    trainingSetCount = GetU16(in + 72);
    pointCount = GetU16(in + 74);
}

bool CPnnWeightFileHeader::IsUsable() const
{
    if (trainingSetCount == 0 || trainingSetCount > 20) return false;
    if (pointCount == 0) return false;  // a u16 cannot exceed 32768 by much; checked below
    if (pointCount > 32768) return false;
    if (endBin < startBin || static_cast<int>(binCount) != endBin - startBin + 1) return false;
    if (endBin >= PnnTransformLength(pointCount) / 2) return false;
    if (samplingStart > samplingEnd || samplingEnd > pointCount) return false;
    return std::isfinite(regionStart) && std::isfinite(regionEnd);
}

int PnnTransformLength(int pointCount)
{
    if (pointCount <= 256) return pointCount;
    int n = 512;
    while (n < pointCount) n *= 2;
    return n;
}

int PnnRegionBin(float wavenumber, int transformLength)
{
    const float half = static_cast<float>(transformLength / 2);
    return static_cast<int>(wavenumber * half / 7899.0f);
}

std::string PnnDumpPath(const std::string& weightsPath, const char* extension)
{
    if (weightsPath.size() < 3) return weightsPath + extension;
    return weightsPath.substr(0, weightsPath.size() - 3) + extension;
}
