#include "core/spectra/frame_parameter_records.h"

#include "core/util/byte_order.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cstring>
#include <ctime>

using namespace byte_order;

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
} // namespace

// --- frame-dependent record ------------------------------------------------------------------

CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord()
{
    std::memset(m_bytes, 0, kSize);
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    PutLE(m_bytes + 10, now);
    PutLE(m_bytes + 20, now);
}

CFrameDependentParametersResultsRecord::CFrameDependentParametersResultsRecord(
    uint16_t scanNumber, uint16_t zpdPosition, uint16_t gain, uint16_t scansCoAdded, uint16_t scansDiscarded,
    uint32_t scanTime, uint16_t weatherValid, float auxiliaryValue, uint32_t weatherTime, float temperature,
    float humidity, float windSpeed, float windDirection, float windDirectionStdDev, float pressure,
    float zpdPeakToPeakVolts, float zpdPercentFullScale)
{
    std::memset(m_bytes, 0, kSize);
    PutLE(m_bytes + 0, scanNumber);
    PutLE(m_bytes + 2, zpdPosition);
    PutLE(m_bytes + 4, gain);
    PutLE(m_bytes + 6, scansCoAdded);
    PutLE(m_bytes + 8, scansDiscarded);
    PutLE(m_bytes + 10, scanTime);
    PutLE(m_bytes + 14, weatherValid);
    PutLE(m_bytes + 16, auxiliaryValue);
    PutLE(m_bytes + 20, weatherTime);
    PutLE(m_bytes + 24, temperature);
    PutLE(m_bytes + 28, humidity);
    PutLE(m_bytes + 32, windSpeed);
    PutLE(m_bytes + 36, windDirection);
    PutLE(m_bytes + 40, windDirectionStdDev);
    PutLE(m_bytes + 44, pressure);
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

void CFrameDependentParametersResultsRecord::SetZpdPeakToPeakAmplitude(float volts) { PutLE(m_bytes + 48, Amplitude(volts)); }
void CFrameDependentParametersResultsRecord::SetZpdPercentFullScale(float percent) { PutLE(m_bytes + 50, Amplitude(percent)); }
void CFrameDependentParametersResultsRecord::ClearAmplitudes()
{
    PutLE<uint16_t>(m_bytes + 48, 0);
    PutLE<uint16_t>(m_bytes + 50, 0);
}

uint16_t CFrameDependentParametersResultsRecord::GetScanNumber() const { return GetLE<uint16_t>(m_bytes + 0); }
uint16_t CFrameDependentParametersResultsRecord::GetZpdPosition() const { return GetLE<uint16_t>(m_bytes + 2); }
uint16_t CFrameDependentParametersResultsRecord::GetGain() const { return GetLE<uint16_t>(m_bytes + 4); }
uint16_t CFrameDependentParametersResultsRecord::GetScansCoAdded() const { return GetLE<uint16_t>(m_bytes + 6); }
uint16_t CFrameDependentParametersResultsRecord::GetScansDiscarded() const { return GetLE<uint16_t>(m_bytes + 8); }
uint32_t CFrameDependentParametersResultsRecord::GetScanTime() const { return GetLE<uint32_t>(m_bytes + 10); }
uint16_t CFrameDependentParametersResultsRecord::GetWeatherValid() const { return GetLE<uint16_t>(m_bytes + 14); }
float CFrameDependentParametersResultsRecord::GetAuxiliaryValue() const { return GetLE<float>(m_bytes + 16); }
uint32_t CFrameDependentParametersResultsRecord::GetWeatherTime() const { return GetLE<uint32_t>(m_bytes + 20); }
float CFrameDependentParametersResultsRecord::GetTemperature() const { return GetLE<float>(m_bytes + 24); }
float CFrameDependentParametersResultsRecord::GetHumidity() const { return GetLE<float>(m_bytes + 28); }
float CFrameDependentParametersResultsRecord::GetWindSpeed() const { return GetLE<float>(m_bytes + 32); }
float CFrameDependentParametersResultsRecord::GetWindDirection() const { return GetLE<float>(m_bytes + 36); }
float CFrameDependentParametersResultsRecord::GetWindDirectionStdDev() const { return GetLE<float>(m_bytes + 40); }
float CFrameDependentParametersResultsRecord::GetPressure() const { return GetLE<float>(m_bytes + 44); }
uint16_t CFrameDependentParametersResultsRecord::GetZpdPeakToPeakRaw() const { return GetLE<uint16_t>(m_bytes + 48); }
uint16_t CFrameDependentParametersResultsRecord::GetZpdPercentFullScaleRaw() const { return GetLE<uint16_t>(m_bytes + 50); }

// --- frame-independent record ----------------------------------------------------------------

CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord()
{
    std::memset(m_bytes, 0, kSize);
}

CFrameIndependentParametersResultsRecord::CFrameIndependentParametersResultsRecord(const CProcessingSourceParameters& p)
{
    std::memset(m_bytes, 0, kSize);
    uint8_t* b = m_bytes;
    const CAcquisitionMetadata& a = p.Acquisition();
    PutLE<int16_t>(b + kDataKind, static_cast<int16_t>(a.GetDataKind()));
    PutText(b + kSourcePath, 260, a.GetFilePath(), 259);
    PutLE<uint16_t>(b + kPointCount, static_cast<uint16_t>(p.Axis().GetPointCount()));
    PutLE(b + kResolution, p.Axis().GetResolution());
    PutLE(b + kFirst, p.Axis().GetFirstWavenumber());
    PutLE(b + kLast, p.Axis().GetLastWavenumber());
    PutLE<uint16_t>(b + kRoundTripPathLength, static_cast<uint16_t>(a.Site().GetRoundTripPathLength()));
    PutLE<uint16_t>(b + kUseManualWeather, static_cast<uint16_t>(a.Weather().GetUseManualWeather()));
    PutLE<uint16_t>(b + kCalibrationGasDefined, static_cast<uint16_t>(a.CalibrationGas().GetCalibrationGasDefined()));
    PutLE(b + kCalibrationGasConcentration, a.CalibrationGas().GetCalibrationGasConcentration());
    PutLE(b + kGasCellPathLength, a.CalibrationGas().GetGasCellPathLength());
    PutLE<uint16_t>(b + kCalibrationGasUnits, static_cast<uint16_t>(a.CalibrationGas().GetCalibrationGasUnits()));
    PutLE<uint16_t>(b + kUsePositioner, static_cast<uint16_t>(a.Instrument().GetUsePositioner()));
    PutLE(b + kDestinationAzimuth, a.Instrument().GetDestinationAzimuth());
    PutLE(b + kDestinationElevation, a.Instrument().GetDestinationElevation());
    PutText(b + kDate, 10, a.GetDate(), 9);
    PutText(b + kStartTime, 10, a.GetStartTime(), 9);
    PutText(b + kStopTime, 10, a.GetStopTime(), 9);
    PutLE<uint16_t>(b + kStopScan, 0);
    PutText(b + kOperator, 10, a.Site().GetOperator(), 9);
    PutText(b + kLocation, 20, a.Site().GetLocation(), 19);
    PutText(b + kTown, 17, a.Site().GetTown(), 16);
    PutText(b + kStateOrProvince, 3, a.Site().GetStateOrProvince(), 2);
    PutText(b + kCountry, 4, a.Site().GetCountry(), 3);
    PutText(b + kRetroLocationName, 20, a.Site().GetRetroLocationName(), 19);
    PutLE<uint16_t>(b + kCollectMode, static_cast<uint16_t>(a.Instrument().GetCollectMode()));
    PutLE<uint16_t>(b + kIntegerType, static_cast<uint16_t>(a.Instrument().GetIntegerType()));
    PutLE(b + kScanSpeed, a.Instrument().GetScanSpeed());
    PutLE(b + kMirrorVelocity, a.Instrument().GetMirrorVelocity());
    PutLE(b + kSampleFrequency, a.Instrument().GetSampleFrequency());
    PutLE(b + kMaximumWavenumber, p.Axis().GetMaximumWavenumber());
    PutLE(b + kZeroCrossing, a.Instrument().GetZeroCrossing());
    PutLE(b + kCoadditionCount, a.Instrument().GetCoadditionCount());
    PutLE<uint32_t>(b + kDataInterval, static_cast<uint32_t>(a.Instrument().GetDataInterval()));
    PutLE(b + kFtirMode, a.Instrument().GetFtirMode());
    PutLE<uint16_t>(b + kAmbientTemperature, static_cast<uint16_t>(a.Weather().GetAmbientTemperature()));
    PutLE(b + kBarometricPressure, a.Weather().GetBarometricPressure());
    PutLE<uint16_t>(b + kHumidity, static_cast<uint16_t>(a.Weather().GetHumidity()));
    PutLE<uint16_t>(b + kWindSpeed, static_cast<uint16_t>(a.Weather().GetWindSpeed()));
    PutLE<uint16_t>(b + kWindDirection, static_cast<uint16_t>(a.Weather().GetWindDirection()));
    PutLE<uint16_t>(b + kSensorDirection, static_cast<uint16_t>(a.Weather().GetSensorDirection()));
    PutLE<uint16_t>(b + kPrecipitation, static_cast<uint16_t>(a.Weather().GetPrecipitation()));
    PutLE<uint32_t>(b + kFullScaleCount, static_cast<uint32_t>(a.Instrument().GetFullScaleCount()));
    PutLE(b + kFullScaleVoltage, a.Instrument().GetFullScaleVoltage());
    std::memcpy(b + kMemoLine1, a.GetMemoLine1Bytes().data(), 64);
    std::memcpy(b + kOriginalTimeZone, a.TimeZone().GetOriginalTimeZoneRecord().data(), 64);
    PutText(b + kCalibrationGasName, 32, a.CalibrationGas().GetStoredCalibrationGasName(), 32);
    PutText(b + kTimeZoneName, 32, a.TimeZone().GetTimeZoneName(), 32);
    std::memcpy(b + kMemoLine4, a.GetMemoLine4Bytes().data(), 64);
    PutLE<uint16_t>(b + kUseLiquidNitrogenController, static_cast<uint16_t>(a.Instrument().GetUseLiquidNitrogenController()));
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
    return GetText(m_bytes + kSourcePath, 260);
}
