#include "core/spectra/frame_parameter_records.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"

#include <cstring>
#include <ctime>

namespace {
bool WriteRecord(CFile& file, const uint8_t* bytes, size_t size, const char* failureText)
{
    try {
        file.Write(bytes, static_cast<unsigned>(size));
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage(std::string(failureText) + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool ReadRecord(CFile& file, uint8_t* bytes, size_t size, const char* failureText)
{
    try {
        file.Read(bytes, static_cast<unsigned>(size)); // the record layer checks the length first
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage(std::string(failureText) + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

uint16_t Amplitude(float value)
{
    return static_cast<uint16_t>(ScaleToField(value, 512.0) & 0xFFFF);
}

// --- frame-dependent record: its bytes are the record, read field by field ---------------------

using record_layout::Number;
using record_layout::Text;

constexpr Number<uint16_t> kScanNumber{0};
constexpr Number<uint16_t> kZpdPosition{2};
constexpr Number<uint16_t> kGain{4};
constexpr Number<uint16_t> kScansCoAdded{6};
constexpr Number<uint16_t> kScansDiscarded{8};
constexpr Number<uint32_t> kScanTime{10};
constexpr Number<uint16_t> kWeatherValid{14};
constexpr Number<float> kAuxiliaryValue{16};
constexpr Number<uint32_t> kWeatherTime{20};
constexpr Number<float> kTemperature{24};
constexpr Number<float> kHumidity{28};
constexpr Number<float> kWindSpeed{32};
constexpr Number<float> kWindDirection{36};
constexpr Number<float> kWindDirectionStdDev{40};
constexpr Number<float> kPressure{44};
constexpr Number<uint16_t> kZpdPeakToPeak{48};
constexpr Number<uint16_t> kZpdPercentFullScale{50};

constexpr auto kFrameDependentFields = record_layout::Fields<CFrameDependentParametersResultsRecord::kSize>(
    kScanNumber, kZpdPosition, kGain, kScansCoAdded, kScansDiscarded, kScanTime, kWeatherValid, kAuxiliaryValue,
    kWeatherTime, kTemperature, kHumidity, kWindSpeed, kWindDirection, kWindDirectionStdDev, kPressure,
    kZpdPeakToPeak, kZpdPercentFullScale);
static_assert(kFrameDependentFields.FitAndDoNotOverlap());

// --- frame-independent record: written from the processing-source parameters ------------------

using Independent = CFrameIndependentParametersResultsRecord;
using Source = CProcessingSourceParameters;
using record_layout::Constant;
using record_layout::WriteOnly;

constexpr Text kSourcePathText{Independent::kSourcePath, 260, 259};

constexpr auto kFrameIndependentFields = record_layout::Fields<Independent::kSize>(
    WriteOnly(Number<int16_t>{Independent::kDataKind}, [](const Source& s) { return s.Acquisition().GetDataKind(); }),
    WriteOnly(kSourcePathText, [](const Source& s) { return s.Acquisition().GetFilePath(); }),
    WriteOnly(Number<uint16_t>{Independent::kPointCount}, [](const Source& s) { return s.Axis().GetPointCount(); }),
    WriteOnly(Number<double>{Independent::kResolution}, [](const Source& s) { return s.Axis().GetResolution(); }),
    WriteOnly(Number<double>{Independent::kFirst}, [](const Source& s) { return s.Axis().GetFirstWavenumber(); }),
    WriteOnly(Number<double>{Independent::kLast}, [](const Source& s) { return s.Axis().GetLastWavenumber(); }),
    WriteOnly(Number<uint16_t>{Independent::kRoundTripPathLength}, [](const Source& s) { return s.Acquisition().Site().GetRoundTripPathLength(); }),
    WriteOnly(Number<uint16_t>{Independent::kUseManualWeather}, [](const Source& s) { return s.Acquisition().Weather().GetUseManualWeather(); }),
    WriteOnly(Number<uint16_t>{Independent::kCalibrationGasDefined}, [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasDefined(); }),
    WriteOnly(Number<float>{Independent::kCalibrationGasConcentration}, [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasConcentration(); }),
    WriteOnly(Number<float>{Independent::kGasCellPathLength}, [](const Source& s) { return s.Acquisition().CalibrationGas().GetGasCellPathLength(); }),
    WriteOnly(Number<uint16_t>{Independent::kCalibrationGasUnits}, [](const Source& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasUnits(); }),
    WriteOnly(Number<uint16_t>{Independent::kUsePositioner}, [](const Source& s) { return s.Acquisition().Instrument().GetUsePositioner(); }),
    WriteOnly(Number<float>{Independent::kDestinationAzimuth}, [](const Source& s) { return s.Acquisition().Instrument().GetDestinationAzimuth(); }),
    WriteOnly(Number<float>{Independent::kDestinationElevation}, [](const Source& s) { return s.Acquisition().Instrument().GetDestinationElevation(); }),
    WriteOnly(Text{Independent::kDate, 10, 9}, [](const Source& s) { return s.Acquisition().GetDate(); }),
    WriteOnly(Text{Independent::kStartTime, 10, 9}, [](const Source& s) { return s.Acquisition().GetStartTime(); }),
    WriteOnly(Text{Independent::kStopTime, 10, 9}, [](const Source& s) { return s.Acquisition().GetStopTime(); }),
    // The stop scan of the source is not carried into results files.
    Constant(Number<uint16_t>{Independent::kStopScan}, uint16_t{0}),
    WriteOnly(Text{Independent::kOperator, 10, 9}, [](const Source& s) { return s.Acquisition().Site().GetOperator(); }),
    WriteOnly(Text{Independent::kLocation, 20, 19}, [](const Source& s) { return s.Acquisition().Site().GetLocation(); }),
    WriteOnly(Text{Independent::kTown, 17, 16}, [](const Source& s) { return s.Acquisition().Site().GetTown(); }),
    WriteOnly(Text{Independent::kStateOrProvince, 3, 2}, [](const Source& s) { return s.Acquisition().Site().GetStateOrProvince(); }),
    WriteOnly(Text{Independent::kCountry, 4, 3}, [](const Source& s) { return s.Acquisition().Site().GetCountry(); }),
    WriteOnly(Text{Independent::kRetroLocationName, 20, 19}, [](const Source& s) { return s.Acquisition().Site().GetRetroLocationName(); }),
    WriteOnly(Number<uint16_t>{Independent::kCollectMode}, [](const Source& s) { return s.Acquisition().Instrument().GetCollectMode(); }),
    WriteOnly(Number<uint16_t>{Independent::kIntegerType}, [](const Source& s) { return s.Acquisition().Instrument().GetIntegerType(); }),
    WriteOnly(Number<double>{Independent::kScanSpeed}, [](const Source& s) { return s.Acquisition().Instrument().GetScanSpeed(); }),
    WriteOnly(Number<double>{Independent::kMirrorVelocity}, [](const Source& s) { return s.Acquisition().Instrument().GetMirrorVelocity(); }),
    WriteOnly(Number<double>{Independent::kSampleFrequency}, [](const Source& s) { return s.Acquisition().Instrument().GetSampleFrequency(); }),
    WriteOnly(Number<double>{Independent::kMaximumWavenumber}, [](const Source& s) { return s.Axis().GetMaximumWavenumber(); }),
    WriteOnly(Number<uint16_t>{Independent::kZeroCrossing}, [](const Source& s) { return s.Acquisition().Instrument().GetZeroCrossing(); }),
    WriteOnly(Number<uint16_t>{Independent::kCoadditionCount}, [](const Source& s) { return s.Acquisition().Instrument().GetCoadditionCount(); }),
    WriteOnly(Number<uint32_t>{Independent::kDataInterval}, [](const Source& s) { return s.Acquisition().Instrument().GetDataInterval(); }),
    WriteOnly(Number<uint16_t>{Independent::kFtirMode}, [](const Source& s) { return s.Acquisition().Instrument().GetFtirMode(); }),
    WriteOnly(Number<uint16_t>{Independent::kAmbientTemperature}, [](const Source& s) { return s.Acquisition().Weather().GetAmbientTemperature(); }),
    WriteOnly(Number<double>{Independent::kBarometricPressure}, [](const Source& s) { return s.Acquisition().Weather().GetBarometricPressure(); }),
    WriteOnly(Number<uint16_t>{Independent::kHumidity}, [](const Source& s) { return s.Acquisition().Weather().GetHumidity(); }),
    WriteOnly(Number<uint16_t>{Independent::kWindSpeed}, [](const Source& s) { return s.Acquisition().Weather().GetWindSpeed(); }),
    WriteOnly(Number<uint16_t>{Independent::kWindDirection}, [](const Source& s) { return s.Acquisition().Weather().GetWindDirection(); }),
    WriteOnly(Number<uint16_t>{Independent::kSensorDirection}, [](const Source& s) { return s.Acquisition().Weather().GetSensorDirection(); }),
    WriteOnly(Number<uint16_t>{Independent::kPrecipitation}, [](const Source& s) { return s.Acquisition().Weather().GetPrecipitation(); }),
    WriteOnly(Number<uint32_t>{Independent::kFullScaleCount}, [](const Source& s) { return s.Acquisition().Instrument().GetFullScaleCount(); }),
    WriteOnly(Number<float>{Independent::kFullScaleVoltage}, [](const Source& s) { return s.Acquisition().Instrument().GetFullScaleVoltage(); }),
    WriteOnly(record_layout::Raw<64>{Independent::kMemoLine1}, [](const Source& s) { return s.Acquisition().GetMemoLine1Bytes(); }),
    WriteOnly(record_layout::Raw<64>{Independent::kOriginalTimeZone}, [](const Source& s) { return s.Acquisition().TimeZone().GetOriginalTimeZoneRecord(); }),
    WriteOnly(Text{Independent::kCalibrationGasName, 32, 32}, [](const Source& s) { return s.Acquisition().CalibrationGas().GetStoredCalibrationGasName(); }),
    WriteOnly(Text{Independent::kTimeZoneName, 32, 32}, [](const Source& s) { return s.Acquisition().TimeZone().GetTimeZoneName(); }),
    WriteOnly(record_layout::Raw<64>{Independent::kMemoLine4}, [](const Source& s) { return s.Acquisition().GetMemoLine4Bytes(); }),
    WriteOnly(Number<uint16_t>{Independent::kUseLiquidNitrogenController}, [](const Source& s) { return s.Acquisition().Instrument().GetUseLiquidNitrogenController(); }));
static_assert(kFrameIndependentFields.FitAndDoNotOverlap());
} // namespace

// --- frame-dependent record ------------------------------------------------------------------

CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord()
{
    std::memset(m_bytes, 0, kSize);
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    kScanTime.Put(m_bytes, now);
    kWeatherTime.Put(m_bytes, now);
}

CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord(
    uint16_t scanNumber, uint16_t zpdPosition, uint16_t gain, uint16_t scansCoAdded, uint16_t scansDiscarded,
    uint32_t scanTime, uint16_t weatherValid, float auxiliaryValue, uint32_t weatherTime, float temperature,
    float humidity, float windSpeed, float windDirection, float windDirectionStdDev, float pressure,
    float zpdPeakToPeakVolts, float zpdPercentFullScale)
{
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
    SetZpdPeakToPeakAmplitude(zpdPeakToPeakVolts);
    SetZpdPercentFullScale(zpdPercentFullScale);
}

bool CFrameDependentParametersResultsRecord::Write(CFile& file) const
{
    return WriteRecord(file, m_bytes, kSize, "Error writing frame dependent parameters results record, ");
}

bool CFrameDependentParametersResultsRecord::Read(CFile& file)
{
    return ReadRecord(file, m_bytes, kSize, "Error reading frame dependent parameters results record, ");
}

void CFrameDependentParametersResultsRecord::SetZpdPeakToPeakAmplitude(float volts) { kZpdPeakToPeak.Put(m_bytes, Amplitude(volts)); }
void CFrameDependentParametersResultsRecord::SetZpdPercentFullScale(float percent) { kZpdPercentFullScale.Put(m_bytes, Amplitude(percent)); }
void CFrameDependentParametersResultsRecord::ClearAmplitudes()
{
    kZpdPeakToPeak.Put(m_bytes, 0);
    kZpdPercentFullScale.Put(m_bytes, 0);
}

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
uint16_t CFrameDependentParametersResultsRecord::GetZpdPeakToPeakRaw() const { return kZpdPeakToPeak.Get(m_bytes); }
uint16_t CFrameDependentParametersResultsRecord::GetZpdPercentFullScaleRaw() const { return kZpdPercentFullScale.Get(m_bytes); }

// --- frame-independent record ----------------------------------------------------------------

CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord()
{
    std::memset(m_bytes, 0, kSize);
}

CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord(const CProcessingSourceParameters& p)
{
    std::memset(m_bytes, 0, kSize);
    kFrameIndependentFields.Write(p, m_bytes);
}

bool CFrameIndependentParametersResultsRecord::Write(CFile& file) const
{
    return WriteRecord(file, m_bytes, kSize, "Error writing frame independent parameters results record, ");
}

bool CFrameIndependentParametersResultsRecord::Read(CFile& file)
{
    return ReadRecord(file, m_bytes, kSize, "Error reading frame independent parameters results record, ");
}

std::string CFrameIndependentParametersResultsRecord::GetSourcePath() const
{
    return kSourcePathText.Get(m_bytes);
}
