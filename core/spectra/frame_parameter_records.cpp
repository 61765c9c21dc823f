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
    PutLE<int16_t>(b + kDataKind, static_cast<int16_t>(p.m_dataKind));
    PutText(b + kSourcePath, 260, p.m_sourceFile, 259);
    PutLE<uint16_t>(b + kPointCount, static_cast<uint16_t>(p.m_pointCount));
    PutLE(b + kResolution, p.m_resolution);
    PutLE(b + kFirst, p.m_first);
    PutLE(b + kLast, p.m_last);
    PutLE<uint16_t>(b + kRoundTripPathLength, static_cast<uint16_t>(p.m_roundTripPathLength));
    PutLE<uint16_t>(b + kUseManualWeather, static_cast<uint16_t>(p.m_useManualWeather));
    PutLE<uint16_t>(b + kCalibrationGasDefined, static_cast<uint16_t>(p.m_calibrationGasDefined));
    PutLE(b + kCalibrationGasConcentration, p.m_calibrationGasConcentration);
    PutLE(b + kGasCellPathLength, p.m_gasCellPathLength);
    PutLE<uint16_t>(b + kCalibrationGasUnits, static_cast<uint16_t>(p.m_calibrationGasUnits));
    PutLE<uint16_t>(b + kUsePositioner, static_cast<uint16_t>(p.m_usePositioner));
    PutLE(b + kDestinationAzimuth, p.m_destinationAzimuth);
    PutLE(b + kDestinationElevation, p.m_destinationElevation);
    PutText(b + kDate, 10, p.m_date, 9);
    PutText(b + kStartTime, 10, p.m_startTime, 9);
    PutText(b + kStopTime, 10, p.m_stopTime, 9);
    PutLE<uint16_t>(b + kStopScan, 0);
    PutText(b + kOperator, 10, p.m_operator, 9);
    PutText(b + kLocation, 20, p.m_location, 19);
    PutText(b + kTown, 17, p.m_town, 16);
    PutText(b + kStateOrProvince, 3, p.m_stateOrProvince, 2);
    PutText(b + kCountry, 4, p.m_country, 3);
    PutText(b + kRetroLocationName, 20, p.m_retroLocationName, 19);
    PutLE<uint16_t>(b + kCollectMode, static_cast<uint16_t>(p.m_collectMode));
    PutLE<uint16_t>(b + kIntegerType, static_cast<uint16_t>(p.m_integerType));
    PutLE(b + kScanSpeed, p.m_scanSpeed);
    PutLE(b + kMirrorVelocity, p.m_mirrorVelocity);
    PutLE(b + kSampleFrequency, p.m_sampleFrequency);
    PutLE(b + kMaximumWavenumber, p.m_maximumWavenumber);
    PutLE(b + kZeroCrossing, p.m_zeroCrossing);
    PutLE(b + kCoadditionCount, p.m_coadditionCount);
    PutLE<uint32_t>(b + kDataInterval, static_cast<uint32_t>(p.m_dataInterval));
    PutLE(b + kFtirMode, p.m_ftirMode);
    PutLE<uint16_t>(b + kAmbientTemperature, static_cast<uint16_t>(p.m_ambientTemperature));
    PutLE(b + kBarometricPressure, p.m_barometricPressure);
    PutLE<uint16_t>(b + kHumidity, static_cast<uint16_t>(p.m_humidity));
    PutLE<uint16_t>(b + kWindSpeed, static_cast<uint16_t>(p.m_windSpeed));
    PutLE<uint16_t>(b + kWindDirection, static_cast<uint16_t>(p.m_windDirection));
    PutLE<uint16_t>(b + kSensorDirection, static_cast<uint16_t>(p.m_sensorDirection));
    PutLE<uint16_t>(b + kPrecipitation, static_cast<uint16_t>(p.m_precipitation));
    PutLE<uint32_t>(b + kFullScaleCount, static_cast<uint32_t>(p.m_fullScaleCount));
    PutLE(b + kFullScaleVoltage, p.m_fullScaleVoltage);
    std::memcpy(b + kMemoLine1, p.m_memoLine1.data(), 64);
    std::memcpy(b + kOriginalTimeZone, p.m_originalTimeZone.data(), 64);
    PutText(b + kCalibrationGasName, 32, p.m_calibrationGasName, 32);
    PutText(b + kTimeZoneName, 32, p.m_timeZoneName, 32);
    std::memcpy(b + kMemoLine4, p.m_memoLine4.data(), 64);
    PutLE<uint16_t>(b + kUseLiquidNitrogenController, static_cast<uint16_t>(p.m_useLiquidNitrogenController));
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
