#include "core/spectra/scan_header.h"

#include "core/util/byte_order.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/util/file.h"
#include "platform/status_reporting.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

using namespace byte_order;

namespace {
CRecordingFutureScanTimeWarning g_defaultWarning;
IFutureScanTimeWarning* g_warning = nullptr;

template <typename T>
T ClampToField(int64_t v)
{
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

template <typename T>
T ScaledField(double value, double scale)
{
    if (!std::isfinite(value)) return 0;
    return ClampToField<T>(ScaleToField(value, scale));
}
} // namespace

IFutureScanTimeWarning& FutureScanTimeWarning()
{
    return g_warning ? *g_warning : g_defaultWarning;
}

void InstallFutureScanTimeWarning(IFutureScanTimeWarning* hook)
{
    g_warning = hook;
}

int64_t ScaleToField(double value, double scale)
{
    double scaled = value * scale + 0.5;
    if (!std::isfinite(scaled)) return 0;
    if (scaled > 9.0e18) scaled = 9.0e18;
    if (scaled < -9.0e18) scaled = -9.0e18;
    return static_cast<int64_t>(std::trunc(scaled));
}

CScanHdr::CScanHdr()
{
    std::memset(m_bytes, 0, kSize);
    SetScanTime(static_cast<int32_t>(static_cast<int64_t>(std::time(nullptr))));
}

void CScanHdr::CopyFrom(const CScanHdr& other)
{
    std::memcpy(m_bytes, other.m_bytes, kSize);
    m_maxPercentFullScale = other.m_maxPercentFullScale;
    m_futureWarningShown = other.m_futureWarningShown;
}

void CScanHdr::SetBytes(const uint8_t* bytes)
{
    std::memcpy(m_bytes, bytes, kSize);
}

bool CScanHdr::Read(CFile& file)
{
    try {
        uint8_t buf[kSize] = {};
        file.Read(buf, kSize); // a short read is caught by the frame reader's own size check
        std::memcpy(m_bytes, buf, kSize);
        return true;
    } catch (const CFileException& e) {
        ShowFileIoErrorText("Error reading scan header.", "NO FILE", e.m_cause);
        return false;
    }
}

bool CScanHdr::Write(CFile& file) const
{
    try {
        file.Write(m_bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        ShowFileIoErrorText("Error writing scan header.", "NO FILE", e.m_cause);
        return false;
    }
}

void CScanHdr::SetFromFrameParameters(const CFrameDependentParametersResultsRecord& r)
{
    SetScanNumber(r.GetScanNumber());
    SetZpdPosition(r.GetZpdPosition());
    SetGain(r.GetGain());
    SetScansCoAdded(r.GetScansCoAdded());
    SetScansDiscarded(r.GetScansDiscarded());
    SetScanTime(static_cast<int32_t>(r.GetScanTime()));
    float volts = static_cast<float>(r.GetZpdPeakToPeakRaw()) / 512.0f;
    SetZpdPeakToPeakRaw(ScaledField<uint16_t>(volts, 512.0));
    float percent = static_cast<float>(r.GetZpdPercentFullScaleRaw()) / 512.0f;
    SetZpdPercentFullScaleRaw(ScaledField<uint16_t>(percent, 512.0));
    if (percent > m_maxPercentFullScale) m_maxPercentFullScale = percent;
    SetWeatherValid(static_cast<uint8_t>(r.GetWeatherValid() & 0xFF));
    SetAuxiliaryValueRaw(ScaledField<uint8_t>(r.GetAuxiliaryValue(), 8.0));
    SetWeatherTime(static_cast<int32_t>(r.GetWeatherTime()));
    SetTemperatureCelsius(r.GetTemperature());
    SetHumidityPercent(r.GetHumidity());
    SetWindSpeedMph(r.GetWindSpeed());
    SetWindDirectionDegrees(r.GetWindDirection());
    SetWindDirectionStdDevDegrees(r.GetWindDirectionStdDev());
    SetPressureMillibar(r.GetPressure());
}

void CScanHdr::SetPercentFullScale(float percent)
{
    SetZpdPercentFullScaleRaw(ScaledField<uint16_t>(percent, 512.0));
    if (percent > m_maxPercentFullScale) m_maxPercentFullScale = percent;
}

bool CScanHdr::IsScanTimeValid()
{
    return IsScanTimeValidAt(static_cast<int64_t>(std::time(nullptr)));
}

bool CScanHdr::IsScanTimeValidAt(int64_t now)
{
    const int64_t limit = now + 86400;
    const int64_t scanTime = GetScanTime();
    if (scanTime > limit && !m_futureWarningShown) {
        IFutureScanTimeWarning& hook = FutureScanTimeWarning();
        if (!hook.IsSuppressed()) {
            m_futureWarningShown = true;
            hook.ShowWarning(GetScanTime());
        }
    }
    if (scanTime >= limit) return false;
    std::tm t{};
    t.tm_year = 71;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    const int64_t earliest = static_cast<int64_t>(std::mktime(&t));
    return scanTime > earliest;
}

uint16_t CScanHdr::GetScanNumber() const { return GetLE<uint16_t>(m_bytes + kScanNumber); }
void CScanHdr::SetScanNumber(uint16_t v) { PutLE(m_bytes + kScanNumber, v); }
std::string CScanHdr::GetFileNameText() const { return GetText(m_bytes + kFileName, 10); }
void CScanHdr::SetFileNameText(const std::string& t) { PutText(m_bytes + kFileName, 10, t, 9); }
std::string CScanHdr::GetTimeText() const { return GetText(m_bytes + kTimeText, 10); }
void CScanHdr::SetTimeText(const std::string& t) { PutText(m_bytes + kTimeText, 10, t, 9); }
uint16_t CScanHdr::GetZpdPosition() const { return GetLE<uint16_t>(m_bytes + kZpdPosition); }
void CScanHdr::SetZpdPosition(uint16_t v) { PutLE(m_bytes + kZpdPosition, v); }
uint16_t CScanHdr::GetGain() const { return GetLE<uint16_t>(m_bytes + kGain); }
void CScanHdr::SetGain(uint16_t v) { PutLE(m_bytes + kGain, v); }
uint16_t CScanHdr::GetScansCoAdded() const { return GetLE<uint16_t>(m_bytes + kScansCoAdded); }
void CScanHdr::SetScansCoAdded(uint16_t v) { PutLE(m_bytes + kScansCoAdded, v); }
uint16_t CScanHdr::GetScansDiscarded() const { return GetLE<uint16_t>(m_bytes + kScansDiscarded); }
void CScanHdr::SetScansDiscarded(uint16_t v) { PutLE(m_bytes + kScansDiscarded, v); }
int32_t CScanHdr::GetScanTime() const { return GetLE<int32_t>(m_bytes + kScanTime); }
void CScanHdr::SetScanTime(int32_t t) { PutLE(m_bytes + kScanTime, t); }
uint16_t CScanHdr::GetZpdPeakToPeakRaw() const { return GetLE<uint16_t>(m_bytes + kZpdPeakToPeak); }
void CScanHdr::SetZpdPeakToPeakRaw(uint16_t v) { PutLE(m_bytes + kZpdPeakToPeak, v); }
uint16_t CScanHdr::GetZpdPercentFullScaleRaw() const { return GetLE<uint16_t>(m_bytes + kZpdPercentFullScale); }
void CScanHdr::SetZpdPercentFullScaleRaw(uint16_t v) { PutLE(m_bytes + kZpdPercentFullScale, v); }
uint8_t CScanHdr::GetWeatherValid() const { return m_bytes[kWeatherValid]; }
void CScanHdr::SetWeatherValid(uint8_t v) { m_bytes[kWeatherValid] = v; }
uint8_t CScanHdr::GetAuxiliaryValueRaw() const { return m_bytes[kAuxiliaryValue]; }
void CScanHdr::SetAuxiliaryValueRaw(uint8_t v) { m_bytes[kAuxiliaryValue] = v; }
int32_t CScanHdr::GetWeatherTime() const { return GetLE<int32_t>(m_bytes + kWeatherTime); }
void CScanHdr::SetWeatherTime(int32_t t) { PutLE(m_bytes + kWeatherTime, t); }
int16_t CScanHdr::GetTemperatureRaw() const { return GetLE<int16_t>(m_bytes + kTemperature); }
void CScanHdr::SetTemperatureRaw(int16_t v) { PutLE(m_bytes + kTemperature, v); }
uint16_t CScanHdr::GetHumidityRaw() const { return GetLE<uint16_t>(m_bytes + kHumidity); }
void CScanHdr::SetHumidityRaw(uint16_t v) { PutLE(m_bytes + kHumidity, v); }
uint16_t CScanHdr::GetWindSpeedRaw() const { return GetLE<uint16_t>(m_bytes + kWindSpeed); }
void CScanHdr::SetWindSpeedRaw(uint16_t v) { PutLE(m_bytes + kWindSpeed, v); }
uint16_t CScanHdr::GetWindDirectionRaw() const { return GetLE<uint16_t>(m_bytes + kWindDirection); }
void CScanHdr::SetWindDirectionRaw(uint16_t v) { PutLE(m_bytes + kWindDirection, v); }
uint16_t CScanHdr::GetWindDirectionStdDevRaw() const { return GetLE<uint16_t>(m_bytes + kWindDirectionStdDev); }
void CScanHdr::SetWindDirectionStdDevRaw(uint16_t v) { PutLE(m_bytes + kWindDirectionStdDev, v); }
uint16_t CScanHdr::GetPressureRaw() const { return GetLE<uint16_t>(m_bytes + kPressure); }
void CScanHdr::SetPressureRaw(uint16_t v) { PutLE(m_bytes + kPressure, v); }

void CScanHdr::SetTemperatureCelsius(float c) { SetTemperatureRaw(ScaledField<int16_t>(c, 512.0)); }
void CScanHdr::SetHumidityPercent(float p) { SetHumidityRaw(ScaledField<uint16_t>(p, 512.0)); }
void CScanHdr::SetWindSpeedMph(float mph) { SetWindSpeedRaw(ScaledField<uint16_t>(mph, 512.0)); }
void CScanHdr::SetWindDirectionDegrees(float d) { SetWindDirectionRaw(ScaledField<uint16_t>(d, 128.0)); }
void CScanHdr::SetWindDirectionStdDevDegrees(float d) { SetWindDirectionStdDevRaw(ScaledField<uint16_t>(d, 128.0)); }
void CScanHdr::SetPressureMillibar(float mbar) { SetPressureRaw(ScaledField<uint16_t>(mbar, 32.0)); }
