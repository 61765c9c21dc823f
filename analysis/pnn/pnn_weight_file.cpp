/*
 * Converts the fixed 76-byte header of a weight file to and from its struct, and holds the
 * arithmetic that ties point counts and wavenumbers to transform bins. One table of member offsets
 * drives both Encode and Decode, so the two directions cannot drift apart. IsUsable relies on
 * PnnTransformLength to judge the bins, and so has to bound the point count first.
 */
#include "analysis/pnn/pnn_weight_file.h"

#include "core/util/record_layout.h"

#include <cmath>
#include <cstring>

namespace {
using record_layout::Member;
using record_layout::Number;
using Header = CPnnWeightFileHeader;

// The path's field takes 50 bytes but 49 of text, which leaves room for the terminating zero. The
// last member starts at 74 and ends at 76, the header's size.
constexpr auto kPnnHeaderFields = record_layout::Fields<Header::kSize>(
    Member(Number<uint16_t>{0}, &Header::revision),
    Member(record_layout::Text{2, Header::kFirPathSize, Header::kFirPathSize - 1}, &Header::firPath),
    Member(Number<uint16_t>{52}, &Header::tapCount), Member(Number<uint16_t>{54}, &Header::samplingStart),
    Member(Number<uint16_t>{56}, &Header::samplingEnd), Member(Number<float>{58}, &Header::regionStart),
    Member(Number<float>{62}, &Header::regionEnd), Member(Number<uint16_t>{66}, &Header::startBin),
    Member(Number<uint16_t>{68}, &Header::endBin), Member(Number<uint16_t>{70}, &Header::binCount),
    Member(Number<uint16_t>{72}, &Header::trainingSetCount), Member(Number<uint16_t>{74}, &Header::pointCount));
static_assert(kPnnHeaderFields.FitAndDoNotOverlap());
} // namespace

void CPnnWeightFileHeader::Encode(uint8_t* out) const
{
    // Cleared first so that bytes no member fills are zero in the file. The buffer must hold kSize
    // bytes.
    std::memset(out, 0, kSize);
    kPnnHeaderFields.Write(*this, out);
}

void CPnnWeightFileHeader::Decode(const uint8_t* in)
{
    kPnnHeaderFields.Read(in, *this);
}

bool CPnnWeightFileHeader::IsUsable() const
{
    if (trainingSetCount == 0 || trainingSetCount > 20) return false;
    if (pointCount == 0) return false;  // a u16 cannot exceed 32768 by much; checked below
    if (pointCount > 32768) return false;
    // Both ends count: bins 10 to 14 need a bin count of 5.
    if (endBin < startBin || static_cast<int>(binCount) != endBin - startBin + 1) return false;
    // For 300 points the transform length is 512, so the last bin may be at most 255.
    if (endBin >= PnnTransformLength(pointCount) / 2) return false;
    if (samplingStart > samplingEnd || samplingEnd > pointCount) return false;
    return std::isfinite(regionStart) && std::isfinite(regionEnd);
}

int PnnTransformLength(int pointCount)
{
    if (pointCount <= 256) return pointCount;
    // 257 points give 512 and 600 give 1024; a power of two such as 1024 stays as it is.
    int n = 512;
    while (n < pointCount) n *= 2;
    return n;
}

int PnnRegionBin(float wavenumber, int transformLength)
{
    const float half = static_cast<float>(transformLength / 2);
    // With a length of 32768, 790 gives 1638.6 and so bin 1638, and 800 gives bin 1659.
    return static_cast<int>(wavenumber * half / 7899.0f);
}

std::string PnnDumpPath(const std::string& weightsPath, const char* extension)
{
    // Keeps the subtraction below from wrapping on a very short path. Otherwise the dot stays in
    // place: "net.pnn" with "ex1" gives "net.ex1".
    if (weightsPath.size() < 3) return weightsPath + extension;
    return weightsPath.substr(0, weightsPath.size() - 3) + extension;
}
