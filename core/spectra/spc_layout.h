#pragma once
// Where the fields of SPC headers lie, for the reader and the writer alike. Numbers are
// little-endian here: a big-endian ('L') header or subheader is swapped into this order before
// it is read and after it is built. The flags and the version are the first two bytes of both
// header formats.

#include "core/spectra/spc_file.h"
#include "core/util/record_layout.h"

#include <cstdint>

namespace spc {

namespace new_header {
inline constexpr record_layout::Number<uint8_t> kFlags{0};
inline constexpr record_layout::Number<uint8_t> kVersion{1};
inline constexpr record_layout::Number<int8_t> kExponent{3};
inline constexpr record_layout::Number<uint32_t> kPointCount{4};
inline constexpr record_layout::Number<double> kFirstX{8};
inline constexpr record_layout::Number<double> kLastX{16};
inline constexpr record_layout::Number<uint32_t> kSubfileCount{24};
inline constexpr record_layout::Number<uint8_t> kXType{28};
inline constexpr record_layout::Number<uint8_t> kYType{29};
inline constexpr record_layout::Number<uint8_t> kZType{30};
inline constexpr record_layout::Number<uint32_t> kDate{32};  // PackDate's word
inline constexpr record_layout::BigEndian<uint32_t> kDateOfBigEndianFile{32};
inline constexpr record_layout::Text kComment{88, 130, 129};
// Written as 1.0 and never read here.
inline constexpr record_layout::Number<float> kFloatAt260{260};
inline constexpr record_layout::Number<float> kFloatAt312{312};

inline constexpr auto kFields = record_layout::Fields<kNewHeaderSize>(
    kFlags, kVersion, kExponent, kPointCount, kFirstX, kLastX, kSubfileCount, kXType, kYType, kZType, kDate, kComment,
    kFloatAt260, kFloatAt312);
static_assert(kFields.FitAndDoNotOverlap());
} // namespace new_header

namespace old_header {
inline constexpr record_layout::Number<uint8_t> kFlags{0};
inline constexpr record_layout::Number<uint8_t> kVersion{1};
inline constexpr record_layout::Number<int16_t> kExponent{2};
inline constexpr record_layout::Number<float> kPointCount{4};
inline constexpr record_layout::Number<float> kFirstX{8};
inline constexpr record_layout::Number<float> kLastX{12};
inline constexpr record_layout::Number<uint8_t> kXType{16};
inline constexpr record_layout::Number<uint8_t> kYType{17};
inline constexpr record_layout::Number<uint16_t> kYear{18};  // the low 12 bits
inline constexpr record_layout::Number<int8_t> kMonth{20};
inline constexpr record_layout::Number<int8_t> kDay{21};
inline constexpr record_layout::Number<int8_t> kHour{22};
inline constexpr record_layout::Number<int8_t> kMinute{23};
inline constexpr record_layout::Number<int16_t> kSubfileCount{34};
inline constexpr record_layout::Text kComment{64, 130, 129};

inline constexpr auto kFields = record_layout::Fields<kOldHeaderSize>(
    kFlags, kVersion, kExponent, kPointCount, kFirstX, kLastX, kXType, kYType, kYear, kMonth, kDay, kHour, kMinute,
    kSubfileCount, kComment);
static_assert(kFields.FitAndDoNotOverlap());
} // namespace old_header

namespace subheader {
inline constexpr record_layout::Number<int8_t> kExponent{1};
inline constexpr record_layout::Number<uint16_t> kIndex{2};
inline constexpr record_layout::Number<float> kMinutes{4};  // from the file's date
inline constexpr record_layout::Number<uint32_t> kCoAddedScans{20};

inline constexpr auto kFields = record_layout::Fields<kSubheaderSize>(kExponent, kIndex, kMinutes, kCoAddedScans);
static_assert(kFields.FitAndDoNotOverlap());
} // namespace subheader

} // namespace spc
