/*
 * Stores the parameters of a results file in two fixed-size byte records, one for values that
 * change with the frame and one for those of the processing source. Each record object holds the
 * file's bytes themselves, and field descriptors with an offset and a type put values in and take
 * them out. The frame-dependent record is filled by its constructor and read through single
 * getters. The frame-independent one is filled from a CProcessingSourceParameters in one pass over
 * a field table, and CopyInto runs the same table the other way. File access for both goes through
 * two helpers that turn a file exception into a status line and a false result.
 */
#include "core/spectra/frame_parameter_records.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <array>
#include <cstring>
#include <ctime>

namespace {
// Only a CFileException is turned into false; another exception type passes on to the caller. The
// cause is appended directly to failureText, so the texts handed in end with a comma and a space.
bool WriteRecord(CFile& file, const uint8_t* bytes, size_t size, const char* failureText, CUserReport& report)
{
    try {
        file.Write(bytes, static_cast<unsigned>(size));
        return true;
    } catch (const CFileException& e) {
        report.StatusLine(std::string(failureText) + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// The counterpart of WriteRecord, with the same reporting. After false the buffer is not reset
// here, so the caller must not use the record's fields as if they had been read.
bool ReadRecord(CFile& file, uint8_t* bytes, size_t size, const char* failureText, CUserReport& report)
{
    try {
        // No byte count is compared with size at this point, so a read that ended early without an
        // exception would also give true. That is why the length has to be checked beforehand.
        file.Read(bytes, static_cast<unsigned>(size)); // the record layer checks the length first
        return true;
    } catch (const CFileException& e) {
        report.StatusLine(std::string(failureText) + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// Turns a volt or percent value into the 16-bit integer of the record, with 512 as the scale. The
// mask keeps the low 16 bits and does not limit the value: a scaled result of 65537 would be
// stored as 1, and one of -1 as 65535. Callers therefore have to pass values whose scaled result
// fits into 0 to 65535.
uint16_t Amplitude(float value)
{
    return static_cast<uint16_t>(ScaleToField(value, 512.0) & 0xFFFF);
}

// --- frame-dependent record: its bytes are the record, read field by field ---------------------

using record_layout::Number;
using record_layout::Text;

// The number in braces is the field's byte offset in the record. Offsets and types are the file
// format: changing one makes records already written read back with wrong values. The fields
// follow each other without a gap, from byte 0 to byte 51.
constexpr Number<uint16_t> kScanNumber{0};
constexpr Number<uint16_t> kZpdPosition{2};
constexpr Number<uint16_t> kGain{4};
constexpr Number<uint16_t> kScansCoAdded{6};
constexpr Number<uint16_t> kScansDiscarded{8};
// Four bytes starting at offset 10, which is not a multiple of 4. A plain struct with these
// members would normally be padded to put this one at 12, so the record is handled as bytes and
// not as a struct laid over them.
constexpr Number<uint32_t> kScanTime{10};
constexpr Number<uint16_t> kWeatherValid{14};
constexpr Number<float> kAuxiliaryValue{16};
constexpr Number<uint32_t> kWeatherTime{20};
// From here to the pressure come six floats of 4 bytes each, at offsets 24 to 44, stored as given
// without a scale.
constexpr Number<float> kTemperature{24};
constexpr Number<float> kHumidity{28};
constexpr Number<float> kWindSpeed{32};
constexpr Number<float> kWindDirection{36};
constexpr Number<float> kWindDirectionStdDev{40};
constexpr Number<float> kPressure{44};
// This field and the next hold scaled integers made by Amplitude, unlike the floats before them,
// so a value must not be put here without going through it.
constexpr Number<uint16_t> kZpdPeakToPeak{48};
constexpr Number<uint16_t> kZpdPercentFullScale{50};

// In this record the list serves only the layout check below; the constructors and getters use the
// descriptors directly. A new field has to be added here as well, or an overlap with it goes
// unnoticed.
constexpr auto kFrameDependentFields = record_layout::Fields<CFrameDependentParametersResultsRecord::kSize>(
    kScanNumber, kZpdPosition, kGain, kScansCoAdded, kScansDiscarded, kScanTime, kWeatherValid, kAuxiliaryValue,
    kWeatherTime, kTemperature, kHumidity, kWindSpeed, kWindDirection, kWindDirectionStdDev, kPressure,
    kZpdPeakToPeak, kZpdPercentFullScale);
// Stops the build when an offset is wrong. With kTemperature at 22, for example, it would run into
// the weather time, which takes bytes 20 to 23.
static_assert(kFrameDependentFields.FitAndDoNotOverlap());

// --- frame-independent record: the processing-source parameters, written and read back --------

using Independent = CFrameIndependentParametersResultsRecord;
using Source = CProcessingSourceParameters;
using record_layout::Accessors;
using record_layout::Raw;

// Defined apart from the table because GetSourcePath reads the same field without a parameters
// object. Sharing one descriptor keeps both on the same offset and width.
constexpr Text kSourcePathText{Independent::kSourcePath, 260, 259};

// Point count, resolution, first and last wavenumber, read back together: the axis is set from
// the first three and the data kind already read, then the last wavenumber is taken as stored.
struct FrequencyAxisField {
    static constexpr Number<uint16_t> kPointCount{Independent::kPointCount};
    static constexpr Number<double> kResolution{Independent::kResolution};
    static constexpr Number<double> kFirst{Independent::kFirst};
    static constexpr Number<double> kLast{Independent::kLast};
    // Where() reports the four numbers as one block, which is right only while they lie back to
    // back in this order. If a field were inserted between them in the record, the block would
    // cover it too, so the build stops here first.
    static_assert(Independent::kResolution == Independent::kPointCount + sizeof(uint16_t) &&
                  Independent::kFirst == Independent::kResolution + sizeof(double) &&
                  Independent::kLast == Independent::kFirst + sizeof(double));

    // The bytes this entry takes, for the table's check of fit and overlap. They run from the
    // start of the point count to the end of the last wavenumber: 2 + 8 + 8 + 8 = 26 bytes.
    constexpr record_layout::Extent Where() const
    {
        return {Independent::kPointCount, Independent::kLast + sizeof(double) - Independent::kPointCount};
    }
    void Read(const uint8_t* record, Source& s) const
    {
        // The kind comes from the target object and not from the record, so the data kind entry
        // has to stay ahead of this one in the table. Behind it, the axis would be set up with
        // whatever kind the target had before.
        s.Axis().SetFrequencyAxis(kResolution.Get(record), kPointCount.Get(record), kFirst.Get(record),
                                  s.Acquisition().GetDataKind());
        s.Axis().SetLastWavenumber(kLast.Get(record));
    }
    // Each number goes to its own bytes, so the order of these four calls does not matter, unlike
    // in Read, where the axis is built up in steps.
    void Write(uint8_t* record, const Source& s) const
    {
        kPointCount.Write(record, s.Axis().GetPointCount());
        kResolution.Write(record, s.Axis().GetResolution());
        kFirst.Write(record, s.Axis().GetFirstWavenumber());
        kLast.Write(record, s.Axis().GetLastWavenumber());
    }
};

// In record order, which is also the order the fields are read back in.
constexpr auto kFrameIndependentFields = record_layout::Fields<Independent::kSize>(
    Accessors(Number<int16_t>{Independent::kDataKind},
              [](const Source& s) { return s.Acquisition().GetDataKind(); },
              [](Source& s, int16_t v) { s.Acquisition().SetDataKind(v); }),
    Accessors(kSourcePathText,
              [](const Source& s) { return s.Acquisition().GetFilePath(); },
              [](Source& s, const std::string& v) { s.Acquisition().SetFilePath(v); }),
    FrequencyAxisField{},
    Accessors(Number<uint16_t>{Independent::kRoundTripPathLength},
              [](const Source& s) { return s.Acquisition().Site().GetRoundTripPathLength(); },
              [](Source& s, uint16_t v) { s.Acquisition().Site().SetRoundTripPathLength(v); }),
    Accessors(Number<uint16_t>{Independent::kUseManualWeather},
              [](const Source& s) { return s.Acquisition().Weather().GetUseManualWeather(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetUseManualWeather(v); }),
    Accessors(Number<uint16_t>{Independent::kCalibrationGasDefined},
              [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasDefined(); },
              [](Source& s, uint16_t v) { s.Acquisition().CalibrationGas().SetCalibrationGasDefined(v); }),
    Accessors(Number<float>{Independent::kCalibrationGasConcentration},
              [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasConcentration(); },
              [](Source& s, float v) { s.Acquisition().CalibrationGas().SetCalibrationGasConcentration(v); }),
    Accessors(Number<float>{Independent::kGasCellPathLength},
              [](const Source& s) { return s.Acquisition().CalibrationGas().GetGasCellPathLength(); },
              [](Source& s, float v) { s.Acquisition().CalibrationGas().SetGasCellPathLength(v); }),
    Accessors(Number<uint16_t>{Independent::kCalibrationGasUnits},
              [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasUnits(); },
              [](Source& s, uint16_t v) { s.Acquisition().CalibrationGas().SetCalibrationGasUnits(v); }),
    Accessors(Number<uint16_t>{Independent::kUsePositioner},
              [](const Source& s) { return s.Acquisition().Instrument().GetUsePositioner(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetUsePositioner(v); }),
    Accessors(Number<float>{Independent::kDestinationAzimuth},
              [](const Source& s) { return s.Acquisition().Instrument().GetDestinationAzimuth(); },
              [](Source& s, float v) { s.Acquisition().Instrument().SetDestinationAzimuth(v); }),
    Accessors(Number<float>{Independent::kDestinationElevation},
              [](const Source& s) { return s.Acquisition().Instrument().GetDestinationElevation(); },
              [](Source& s, float v) { s.Acquisition().Instrument().SetDestinationElevation(v); }),
    Accessors(Text{Independent::kDate, 10, 9},
              [](const Source& s) { return s.Acquisition().GetDate(); },
              [](Source& s, const std::string& v) { s.Acquisition().SetDate(v); }),
    Accessors(Text{Independent::kStartTime, 10, 9},
              [](const Source& s) { return s.Acquisition().GetStartTime(); },
              [](Source& s, const std::string& v) { s.Acquisition().SetStartTime(v); }),
    Accessors(Text{Independent::kStopTime, 10, 9},
              [](const Source& s) { return s.Acquisition().GetStopTime(); },
              [](Source& s, const std::string& v) { s.Acquisition().SetStopTime(v); }),
    // The source's stop scan is not carried into results files (written as 0); a stored one is read.
    Accessors(Number<uint16_t>{Independent::kStopScan},
              [](const Source&) { return uint16_t{0}; },
              [](Source& s, uint16_t v) { s.Acquisition().SetStopScan(static_cast<int16_t>(v)); }),
    Accessors(Text{Independent::kOperator, 10, 9},
              [](const Source& s) { return s.Acquisition().Site().GetOperator(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetOperator(v); }),
    Accessors(Text{Independent::kLocation, 20, 19},
              [](const Source& s) { return s.Acquisition().Site().GetLocation(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetLocation(v); }),
    Accessors(Text{Independent::kTown, 17, 16},
              [](const Source& s) { return s.Acquisition().Site().GetTown(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetTown(v); }),
    Accessors(Text{Independent::kStateOrProvince, 3, 2},
              [](const Source& s) { return s.Acquisition().Site().GetStateOrProvince(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetStateOrProvince(v); }),
    Accessors(Text{Independent::kCountry, 4, 3},
              [](const Source& s) { return s.Acquisition().Site().GetCountry(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetCountry(v); }),
    Accessors(Text{Independent::kRetroLocationName, 20, 19},
              [](const Source& s) { return s.Acquisition().Site().GetRetroLocationName(); },
              [](Source& s, const std::string& v) { s.Acquisition().Site().SetRetroLocationName(v); }),
    Accessors(Number<uint16_t>{Independent::kCollectMode},
              [](const Source& s) { return s.Acquisition().Instrument().GetCollectMode(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetCollectMode(static_cast<int16_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kIntegerType},
              [](const Source& s) { return s.Acquisition().Instrument().GetIntegerType(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetIntegerType(static_cast<int16_t>(v)); }),
    Accessors(Number<double>{Independent::kScanSpeed},
              [](const Source& s) { return s.Acquisition().Instrument().GetScanSpeed(); },
              [](Source& s, double v) { s.Acquisition().Instrument().SetScanSpeed(v); }),
    Accessors(Number<double>{Independent::kMirrorVelocity},
              [](const Source& s) { return s.Acquisition().Instrument().GetMirrorVelocity(); },
              [](Source& s, double v) { s.Acquisition().Instrument().SetMirrorVelocity(v); }),
    Accessors(Number<double>{Independent::kSampleFrequency},
              [](const Source& s) { return s.Acquisition().Instrument().GetSampleFrequency(); },
              [](Source& s, double v) { s.Acquisition().Instrument().SetSampleFrequency(v); }),
    Accessors(Number<double>{Independent::kMaximumWavenumber},
              [](const Source& s) { return s.Axis().GetMaximumWavenumber(); },
              [](Source& s, double v) { s.Axis().SetMaximumWavenumber(v); }),
    Accessors(Number<uint16_t>{Independent::kZeroCrossing},
              [](const Source& s) { return s.Acquisition().Instrument().GetZeroCrossing(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetZeroCrossing(v); }),
    Accessors(Number<uint16_t>{Independent::kCoadditionCount},
              [](const Source& s) { return s.Acquisition().Instrument().GetCoadditionCount(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetCoadditionCount(v); }),
    Accessors(Number<uint32_t>{Independent::kDataInterval},
              [](const Source& s) { return s.Acquisition().Instrument().GetDataInterval(); },
              [](Source& s, uint32_t v) { s.Acquisition().Instrument().SetDataInterval(static_cast<int32_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kFtirMode},
              [](const Source& s) { return s.Acquisition().Instrument().GetFtirMode(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetFtirMode(v); }),
    Accessors(Number<uint16_t>{Independent::kAmbientTemperature},
              [](const Source& s) { return s.Acquisition().Weather().GetAmbientTemperature(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetAmbientTemperature(static_cast<int16_t>(v)); }),
    Accessors(Number<double>{Independent::kBarometricPressure},
              [](const Source& s) { return s.Acquisition().Weather().GetBarometricPressure(); },
              [](Source& s, double v) { s.Acquisition().Weather().SetBarometricPressure(v); }),
    Accessors(Number<uint16_t>{Independent::kHumidity},
              [](const Source& s) { return s.Acquisition().Weather().GetHumidity(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetHumidity(static_cast<int16_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kWindSpeed},
              [](const Source& s) { return s.Acquisition().Weather().GetWindSpeed(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetWindSpeed(static_cast<int16_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kWindDirection},
              [](const Source& s) { return s.Acquisition().Weather().GetWindDirection(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetWindDirection(static_cast<int16_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kSensorDirection},
              [](const Source& s) { return s.Acquisition().Weather().GetSensorDirection(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetSensorDirection(static_cast<int16_t>(v)); }),
    Accessors(Number<uint16_t>{Independent::kPrecipitation},
              [](const Source& s) { return s.Acquisition().Weather().GetPrecipitation(); },
              [](Source& s, uint16_t v) { s.Acquisition().Weather().SetPrecipitation(static_cast<int16_t>(v)); }),
    Accessors(Number<uint32_t>{Independent::kFullScaleCount},
              [](const Source& s) { return s.Acquisition().Instrument().GetFullScaleCount(); },
              [](Source& s, uint32_t v) { s.Acquisition().Instrument().SetFullScaleCount(static_cast<int32_t>(v)); }),
    Accessors(Number<float>{Independent::kFullScaleVoltage},
              [](const Source& s) { return s.Acquisition().Instrument().GetFullScaleVoltage(); },
              [](Source& s, float v) { s.Acquisition().Instrument().SetFullScaleVoltage(v); }),
    Accessors(Raw<64>{Independent::kMemoLine1},
              [](const Source& s) { return s.Acquisition().GetMemoLine1Bytes(); },
              [](Source& s, const std::array<uint8_t, 64>& v) { s.Acquisition().SetMemoLine1Bytes(v); }),
    Accessors(Raw<64>{Independent::kOriginalTimeZone},
              [](const Source& s) { return s.Acquisition().TimeZone().GetOriginalTimeZoneRecord(); },
              [](Source& s, const std::array<uint8_t, 64>& v) { s.Acquisition().TimeZone().SetOriginalTimeZoneRecord(v); }),
    Accessors(Text{Independent::kCalibrationGasName, 32, 32},
              [](const Source& s) { return s.Acquisition().CalibrationGas().GetStoredCalibrationGasName(); },
              [](Source& s, const std::string& v) { s.Acquisition().CalibrationGas().SetCalibrationGasName(v); }),
    Accessors(Text{Independent::kTimeZoneName, 32, 32},
              [](const Source& s) { return s.Acquisition().TimeZone().GetTimeZoneName(); },
              [](Source& s, const std::string& v) { s.Acquisition().TimeZone().SetTimeZoneName(v); }),
    Accessors(Raw<64>{Independent::kMemoLine4},
              [](const Source& s) { return s.Acquisition().GetMemoLine4Bytes(); },
              [](Source& s, const std::array<uint8_t, 64>& v) { s.Acquisition().SetMemoLine4Bytes(v); }),
    Accessors(Number<uint16_t>{Independent::kUseLiquidNitrogenController},
              [](const Source& s) { return s.Acquisition().Instrument().GetUseLiquidNitrogenController(); },
              [](Source& s, uint16_t v) { s.Acquisition().Instrument().SetUseLiquidNitrogenController(v); }));
// The same check for the table above, against the offsets that the record class declares. Several
// entries read a uint16_t and cast it to int16_t so that negative values come back: a stored
// ambient temperature of 65531 is set as -5. Such a cast has to stay with its entry, since without
// it the setter would be handed the large positive number. An entry left out of the table would be
// neither written nor read: its bytes stay 0 in a new record, and CopyInto leaves the target's
// value alone.
static_assert(kFrameIndependentFields.FitAndDoNotOverlap());
} // namespace

// --- frame-dependent record ------------------------------------------------------------------

CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord()
{
    // Write sends the whole buffer to the file, so it must not hold leftover memory contents, even
    // in bytes that no field covers.
    std::memset(m_bytes, 0, kSize);
    // One clock reading serves both fields, so scan time and weather time are equal in a new
    // record. The cast to 32 unsigned bits holds seconds since 1970 until the year 2106. The
    // weather valid flag stays 0.
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    kScanTime.Put(m_bytes, now);
    kWeatherTime.Put(m_bytes, now);
}

// Takes the values in record order. Neighbouring parameters mostly share a type, so two swapped
// arguments compile without complaint and end up in each other's fields; check the order at each
// call. The last two are given in volts and percent and are scaled on the way in, while the others
// are stored as they are.
CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord(
    uint16_t scanNumber, uint16_t zpdPosition, uint16_t gain, uint16_t scansCoAdded, uint16_t scansDiscarded,
    uint32_t scanTime, uint16_t weatherValid, float auxiliaryValue, uint32_t weatherTime, float temperature,
    float humidity, float windSpeed, float windDirection, float windDirectionStdDev, float pressure,
    float zpdPeakToPeakVolts, float zpdPercentFullScale)
{
    // All the listed fields are set below; clearing first covers the bytes of the record that
    // belong to none of them.
    std::memset(m_bytes, 0, kSize);
    kScanNumber.Put(m_bytes, scanNumber);
    kZpdPosition.Put(m_bytes, zpdPosition);
    kGain.Put(m_bytes, gain);
    kScansCoAdded.Put(m_bytes, scansCoAdded);
    kScansDiscarded.Put(m_bytes, scansDiscarded);
    kScanTime.Put(m_bytes, scanTime);
    kWeatherValid.Put(m_bytes, weatherValid);
    kAuxiliaryValue.Put(m_bytes, auxiliaryValue);
    kWeatherTime.Put(m_bytes, weatherTime);
    kTemperature.Put(m_bytes, temperature);
    kHumidity.Put(m_bytes, humidity);
    kWindSpeed.Put(m_bytes, windSpeed);
    kWindDirection.Put(m_bytes, windDirection);
    kWindDirectionStdDev.Put(m_bytes, windDirectionStdDev);
    kPressure.Put(m_bytes, pressure);
    // The two amplitudes go through their setters because a direct Put would skip the scaling.
    SetZpdPeakToPeakAmplitude(zpdPeakToPeakVolts);
    SetZpdPercentFullScale(zpdPercentFullScale);
}

bool CFrameDependentParametersResultsRecord::Write(CFile& file, CUserReport& report) const
{
    return WriteRecord(file, m_bytes, kSize, "Error writing frame dependent parameters results record, ", report);
}

bool CFrameDependentParametersResultsRecord::Read(CFile& file, CUserReport& report)
{
    return ReadRecord(file, m_bytes, kSize, "Error reading frame dependent parameters results record, ", report);
}

// Replaces just this one field, so an amplitude can be set again on a finished record without
// touching the other values.
void CFrameDependentParametersResultsRecord::SetZpdPeakToPeakAmplitude(float volts) { kZpdPeakToPeak.Put(m_bytes, Amplitude(volts)); }
void CFrameDependentParametersResultsRecord::SetZpdPercentFullScale(float percent) { kZpdPercentFullScale.Put(m_bytes, Amplitude(percent)); }
// Sets both amplitudes to 0 and leaves the rest of the record alone. The zeros go in directly, as
// no scaling is needed for them.
void CFrameDependentParametersResultsRecord::ClearAmplitudes()
{
    kZpdPeakToPeak.Put(m_bytes, 0);
    kZpdPercentFullScale.Put(m_bytes, 0);
}

// This getter and those after it decode the bytes at every call and keep no copy, so after a Read
// they give the new record's values at once.
uint16_t CFrameDependentParametersResultsRecord::GetScanNumber() const { return kScanNumber.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetZpdPosition() const { return kZpdPosition.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetGain() const { return kGain.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetScansCoAdded() const { return kScansCoAdded.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetScansDiscarded() const { return kScansDiscarded.Get(m_bytes); }
uint32_t CFrameDependentParametersResultsRecord::GetScanTime() const { return kScanTime.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetWeatherValid() const { return kWeatherValid.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetAuxiliaryValue() const { return kAuxiliaryValue.Get(m_bytes); }
uint32_t CFrameDependentParametersResultsRecord::GetWeatherTime() const { return kWeatherTime.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetTemperature() const { return kTemperature.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetHumidity() const { return kHumidity.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetWindSpeed() const { return kWindSpeed.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetWindDirection() const { return kWindDirection.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetWindDirectionStdDev() const { return kWindDirectionStdDev.Get(m_bytes); }
float CFrameDependentParametersResultsRecord::GetPressure() const { return kPressure.Get(m_bytes); }
// Gives the stored integer, still with the scale from Amplitude. Nothing in this class converts it
// back, so a caller that wants volts has to undo the scale of 512 itself.
uint16_t CFrameDependentParametersResultsRecord::GetZpdPeakToPeakRaw() const { return kZpdPeakToPeak.Get(m_bytes); }
// Scaled in the same way; here undoing it gives percent of full scale.
uint16_t CFrameDependentParametersResultsRecord::GetZpdPercentFullScaleRaw() const { return kZpdPercentFullScale.Get(m_bytes); }

// --- frame-independent record ----------------------------------------------------------------

CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord()
{
    // An all-zero record, ready to be filled by Read. Unlike the frame-dependent one, it gets no
    // clock time.
    std::memset(m_bytes, 0, kSize);
}

// Takes a snapshot: the values are encoded here, and later changes to p do not reach the record.
// The stop scan is the exception, as its table entry writes 0 whatever p holds.
CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord(const CProcessingSourceParameters& p)
{
    // Has to come before the table is written, since it would wipe the encoded fields if it came
    // after. Bytes that no entry covers go to the file as 0.
    std::memset(m_bytes, 0, kSize);
    kFrameIndependentFields.Write(p, m_bytes);
}

bool CFrameIndependentParametersResultsRecord::Write(CFile& file, CUserReport& report) const
{
    return WriteRecord(file, m_bytes, kSize, "Error writing frame independent parameters results record, ", report);
}

bool CFrameIndependentParametersResultsRecord::Read(CFile& file, CUserReport& report)
{
    return ReadRecord(file, m_bytes, kSize, "Error reading frame independent parameters results record, ", report);
}

// Passes each stored field to the setter of its part of p, in table order, so the setters' own
// limits apply, such as the cut of the date to 9 characters. Values of p without a table entry
// keep their contents. Call it only after a successful Read or on a record built from parameters:
// an empty record would overwrite p with zeros, data kind included. A record built from parameters
// sets the stop scan to 0, even if its source had another value.
void CFrameIndependentParametersResultsRecord::CopyInto(CProcessingSourceParameters& p) const
{
    kFrameIndependentFields.Read(m_bytes, p);
}

// Decodes the path alone, so the source of a results file can be found without filling a whole
// parameters object through CopyInto.
std::string CFrameIndependentParametersResultsRecord::GetSourcePath() const
{
    return kSourcePathText.Get(m_bytes);
}
