/*
 * Describes a packed 512-byte binary header as compile-time constants, each joining an offset to a
 * value type or a text width. One list gathers these constants, and an assertion stops the build
 * if two of them share a byte or one runs past the end. The processing-source table is built from
 * the same constants and compares its entry count and byte total with this list, so a field added
 * or dropped here must be matched there. Offsets and types are the file format itself: changing
 * one changes how stored files are read.
 */
#pragma once
// The fields of the IDA data file header (CIntFileHdr) with their types and widths, at the
// offsets the class publishes: the header reads and writes its own fields through them, and the
// processing-source parameters are read from and written to a header through their table
// (processing_source_parameters.cpp). Texts keep room for a NUL but the calibration gas and time
// zone names, which fill their fields.

#include "core/spectra/ida_file_header.h"
#include "core/util/record_layout.h"

namespace ida_header {
using H = CIntFileHdr;

// The width is 10 bytes and the text limit 9, so the field ends at byte 10, where the date begins.
constexpr record_layout::Text kFileNameField{H::kFileName, 10, 9};
constexpr record_layout::Text kDateField{H::kDate, 10, 9};
constexpr record_layout::Text kStartTimeField{H::kStartTime, 10, 9};
constexpr record_layout::Text kStopTimeField{H::kStopTime, 10, 9};
// Signed 16 bits, so a header can announce at most 32767 frames; the interferogram reader refuses
// a negative count.
constexpr record_layout::Number<int16_t> kStopScanField{H::kStopScan};
constexpr record_layout::Text kOperatorField{H::kOperator, 10, 9};
constexpr record_layout::Text kLocationField{H::kLocation, 20, 19};
// 17 bytes from offset 72 end at 89, exactly where the next text starts, so this field cannot grow
// by even one byte.
constexpr record_layout::Text kTownField{H::kTown, 17, 16};
constexpr record_layout::Text kStateOrProvinceField{H::kStateOrProvince, 3, 2};
constexpr record_layout::Text kCountryField{H::kCountry, 4, 3};
constexpr record_layout::Text kRetroLocationNameField{H::kRetroLocationName, 20, 19};
constexpr record_layout::Number<int16_t> kCollectModeField{H::kCollectMode};
// For interferograms this selects the sample width the reader checks the file size with: 0 gives 1
// byte, 1 gives 2, and 2 or 3 give 4.
constexpr record_layout::Number<int16_t> kIntegerTypeField{H::kIntegerType};
// Unsigned, so counts from 32768 to 65535 do not turn negative.
constexpr record_layout::Number<uint16_t> kScanSizeField{H::kScanSize};
// Offset 122 is not a multiple of 8, so this double is unaligned and must not be reached through a
// cast pointer.
constexpr record_layout::Number<double> kResolutionField{H::kResolution};
constexpr record_layout::Number<double> kScanSpeedField{H::kScanSpeed};
constexpr record_layout::Number<double> kMirrorVelocityField{H::kMirrorVelocity};
constexpr record_layout::Number<double> kSampleFrequencyField{H::kSampleFrequency};
constexpr record_layout::Number<double> kStartFrequencyField{H::kStartFrequency};
constexpr record_layout::Number<double> kStopFrequencyField{H::kStopFrequency};
constexpr record_layout::Number<double> kMaximumWavenumberField{H::kMaximumWavenumber};
constexpr record_layout::Number<uint16_t> kZeroCrossingField{H::kZeroCrossing};
constexpr record_layout::Number<uint16_t> kCoadditionCountField{H::kCoadditionCount};
constexpr record_layout::Number<int32_t> kDataIntervalField{H::kDataInterval};
constexpr record_layout::Number<int16_t> kRoundTripPathLengthField{H::kRoundTripPathLength};
constexpr record_layout::Number<uint16_t> kFtirModeField{H::kFtirMode};
constexpr record_layout::Number<uint8_t> kWeatherDataValidField{H::kWeatherDataValid};
// The last byte before a gap: 192 to 195 belong to no field.
constexpr record_layout::Number<uint8_t> kDataKindCodeField{H::kDataKindCode};
constexpr record_layout::Number<int16_t> kAmbientTemperatureField{H::kAmbientTemperature};
constexpr record_layout::Number<double> kBarometricPressureField{H::kBarometricPressure};
constexpr record_layout::Number<int16_t> kHumidityField{H::kHumidity};
constexpr record_layout::Number<int16_t> kWindSpeedField{H::kWindSpeed};
constexpr record_layout::Number<int16_t> kWindDirectionField{H::kWindDirection};
constexpr record_layout::Number<int16_t> kSensorDirectionField{H::kSensorDirection};
constexpr record_layout::Number<int16_t> kPrecipitationField{H::kPrecipitation};
constexpr record_layout::Number<int32_t> kFullScaleCountField{H::kFullScaleCount};
constexpr record_layout::Number<float> kFullScaleVoltageField{H::kFullScaleVoltage};
constexpr record_layout::Number<int16_t> kCalibrationGasDefinedField{H::kCalibrationGasDefined};
constexpr record_layout::Number<float> kCalibrationGasConcentrationField{H::kCalibrationGasConcentration};
constexpr record_layout::Number<float> kGasCellPathLengthField{H::kGasCellPathLength};
constexpr record_layout::Number<int16_t> kCalibrationGasUnitsField{H::kCalibrationGasUnits};
constexpr record_layout::Number<int16_t> kUsePositionerField{H::kUsePositioner};
constexpr record_layout::Number<float> kDestinationAzimuthField{H::kDestinationAzimuth};
constexpr record_layout::Number<float> kDestinationElevationField{H::kDestinationElevation};
// A single byte at 246; bytes 247 to 255 are unclaimed, and the memo text starts at 256.
constexpr record_layout::Number<uint8_t> kUseLiquidNitrogenControllerField{H::kUseLiquidNitrogenController};
// Exchanged with the parameters as a 64-byte array rather than as a string.
constexpr record_layout::Raw<64> kMemoLine1Field{H::kMemoLine1};
constexpr record_layout::Raw<64> kOriginalTimeZoneField{H::kOriginalTimeZone};
// A name of 32 characters leaves no NUL, so reading has to stop at the width.
constexpr record_layout::Text kCalibrationGasNameField{H::kCalibrationGasName, 32, 32};
constexpr record_layout::Text kTimeZoneNameField{H::kTimeZoneName, 32, 32};
constexpr record_layout::Raw<64> kMemoLine4Field{H::kMemoLine4};

// The checks see only what is listed here; a constant declared above but left out would go
// unchecked.
constexpr auto kIdaHeaderFields = record_layout::Fields<H::kSize>(
    kFileNameField, kDateField, kStartTimeField, kStopTimeField, kStopScanField, kOperatorField, kLocationField,
    kTownField, kStateOrProvinceField, kCountryField, kRetroLocationNameField, kCollectModeField,
    kIntegerTypeField, kScanSizeField, kResolutionField, kScanSpeedField, kMirrorVelocityField,
    kSampleFrequencyField, kStartFrequencyField, kStopFrequencyField, kMaximumWavenumberField, kZeroCrossingField,
    kCoadditionCountField, kDataIntervalField, kRoundTripPathLengthField, kFtirModeField, kWeatherDataValidField,
    kDataKindCodeField, kAmbientTemperatureField, kBarometricPressureField, kHumidityField, kWindSpeedField,
    kWindDirectionField, kSensorDirectionField, kPrecipitationField, kFullScaleCountField, kFullScaleVoltageField,
    kCalibrationGasDefinedField, kCalibrationGasConcentrationField, kGasCellPathLengthField,
    kCalibrationGasUnitsField, kUsePositionerField, kDestinationAzimuthField, kDestinationElevationField,
    kUseLiquidNitrogenControllerField, kMemoLine1Field, kOriginalTimeZoneField, kCalibrationGasNameField,
    kTimeZoneNameField, kMemoLine4Field);
// A town field of 18 bytes, for instance, would reach byte 89 and stop the build.
static_assert(kIdaHeaderFields.FitAndDoNotOverlap());

} // namespace ida_header
