#include "analysis/pnn/pnn_weight_file.h"

#include "core/util/byte_order.h"

#include <cmath>
#include <cstring>

void CPnnWeightFileHeader::Encode(uint8_t* out) const
{
    std::memset(out, 0, kSize);
    byte_order::PutLE<uint16_t>(out + 0, revision);
    std::memcpy(out + 2, firPath.data(), std::min<std::size_t>(firPath.size(), kFirPathSize - 1));
    byte_order::PutLE<uint16_t>(out + 52, tapCount);
    byte_order::PutLE<uint16_t>(out + 54, samplingStart);
    byte_order::PutLE<uint16_t>(out + 56, samplingEnd);
    byte_order::PutLE<float>(out + 58, regionStart);
    byte_order::PutLE<float>(out + 62, regionEnd);
    byte_order::PutLE<uint16_t>(out + 66, startBin);
    byte_order::PutLE<uint16_t>(out + 68, endBin);
    byte_order::PutLE<uint16_t>(out + 70, binCount);
    byte_order::PutLE<uint16_t>(out + 72, trainingSetCount);
    byte_order::PutLE<uint16_t>(out + 74, pointCount);
}

void CPnnWeightFileHeader::Decode(const uint8_t* in)
{
    revision = byte_order::GetLE<uint16_t>(in);
    const char* text = reinterpret_cast<const char*>(in + 2);
    firPath.assign(text, strnlen(text, kFirPathSize));
    tapCount = byte_order::GetLE<uint16_t>(in + 52);
    samplingStart = byte_order::GetLE<uint16_t>(in + 54);
    samplingEnd = byte_order::GetLE<uint16_t>(in + 56);
    regionStart = byte_order::GetLE<float>(in + 58);
    regionEnd = byte_order::GetLE<float>(in + 62);
    startBin = byte_order::GetLE<uint16_t>(in + 66);
    endBin = byte_order::GetLE<uint16_t>(in + 68);
    binCount = byte_order::GetLE<uint16_t>(in + 70);
    trainingSetCount = byte_order::GetLE<uint16_t>(in + 72);
    pointCount = byte_order::GetLE<uint16_t>(in + 74);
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
