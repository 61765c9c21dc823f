/*
 * Keeps a scan header as 64 raw bytes and reaches its fields through a table of offsets and
 * widths, so file access moves one block. Physical values are scaled, rounded and clamped before a
 * raw setter stores the integer. The largest percentage, the warning flag and the warning pointer
 * live beside the bytes: copies carry them, file reads and writes do not. The scan time check uses
 * the header's own warning hook or falls back on one shared by the whole program.
 */
#include "core/spectra/scan_header.h"

#include "core/spectra/date_fields.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/user_report.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {
CRecordingFutureScanTimeWarning g_defaultWarning;
// Not owned: whoever installs a hook keeps it alive until another one or nullptr replaces it.
IFutureScanTimeWarning* g_warning = nullptr;

// Compares in 64 bits before narrowing, so a value out of range stops at the field's limit and
// does not wrap. For uint16_t, 70000 becomes 65535 (a plain cast would give 4464) and -3 becomes
// 0.
template <typename T>
T ClampToField(int64_t v)
{
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// A NaN or infinite reading is stored as 0, not as the field's limit. A finite one is scaled, then
// clamped: 70 at scale 512 is 35840, which an int16_t field stores as 32767.
template <typename T>
T ScaledField(double value, double scale)
{
    if (!std::isfinite(value)) return 0;
    return ClampToField<T>(ScaleToField(value, scale));
}

// The header's fields, at the offsets the class publishes.
namespace fields {
using record_layout::Number;
using record_layout::Text;
constexpr Number<uint16_t> kScanNumber{CScanHdr::kScanNumber};
constexpr Text kFileName{CScanHdr::kFileName, 10, 9};
constexpr Text kTimeText{CScanHdr::kTimeText, 10, 9};
constexpr Number<uint16_t> kZpdPosition{CScanHdr::kZpdPosition};
constexpr Number<uint16_t> kGain{CScanHdr::kGain};
constexpr Number<uint16_t> kScansCoAdded{CScanHdr::kScansCoAdded};
constexpr Number<uint16_t> kScansDiscarded{CScanHdr::kScansDiscarded};
constexpr Number<int32_t> kScanTime{CScanHdr::kScanTime};
constexpr Number<uint16_t> kZpdPeakToPeak{CScanHdr::kZpdPeakToPeak};
constexpr Number<uint16_t> kZpdPercentFullScale{CScanHdr::kZpdPercentFullScale};
constexpr Number<uint8_t> kWeatherValid{CScanHdr::kWeatherValid};
constexpr Number<uint8_t> kAuxiliaryValue{CScanHdr::kAuxiliaryValue};
constexpr Number<int32_t> kWeatherTime{CScanHdr::kWeatherTime};
constexpr Number<int16_t> kTemperature{CScanHdr::kTemperature};
constexpr Number<uint16_t> kHumidity{CScanHdr::kHumidity};
constexpr Number<uint16_t> kWindSpeed{CScanHdr::kWindSpeed};
constexpr Number<uint16_t> kWindDirection{CScanHdr::kWindDirection};
constexpr Number<uint16_t> kWindDirectionStdDev{CScanHdr::kWindDirectionStdDev};
constexpr Number<uint16_t> kPressure{CScanHdr::kPressure};

// A new field must be listed here too, or the layout check below misses it. Bytes 38 to 43 and 62
// to 63 belong to no field; they are written back as they were read.
constexpr auto kScanHeaderFields = record_layout::Fields<CScanHdr::kSize>(
    kScanNumber, kFileName, kTimeText, kZpdPosition, kGain, kScansCoAdded, kScansDiscarded, kScanTime,
    kZpdPeakToPeak, kZpdPercentFullScale, kWeatherValid, kAuxiliaryValue, kWeatherTime, kTemperature, kHumidity,
    kWindSpeed, kWindDirection, kWindDirectionStdDev, kPressure);
// Stops the build on a bad offset: kGain moved from 24 to 23, for example, would share a byte with
// kZpdPosition.
static_assert(kScanHeaderFields.FitAndDoNotOverlap());
} // namespace fields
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
    // Adding 0.5 before the cut rounds a positive value to the nearest step: 21.3 x 512 = 10905.6,
    // plus 0.5 is 10906.1, giving 10906.
    double scaled = value * scale + 0.5;
    // Tested after the multiplication, so a product that overflows to infinity is caught as well.
    if (!std::isfinite(scaled)) return 0;
    // int64_t ends near 9.22e18 and converting a larger double is undefined, so the limit has to
    // come before the cast.
    if (scaled > 9.0e18) scaled = 9.0e18;
    if (scaled < -9.0e18) scaled = -9.0e18;
    return static_cast<int64_t>(std::trunc(scaled));
}

CScanHdr::CScanHdr()
{
    std::memset(m_bytes, 0, kSize);
    // With the zero left by memset, a new header would fail IsScanTimeValid as older than 1971.
    SetScanTime(static_cast<int32_t>(static_cast<int64_t>(std::time(nullptr))));
}

void CScanHdr::CopyFrom(const CScanHdr& other)
{
    std::memcpy(m_bytes, other.m_bytes, kSize);
    m_maxPercentFullScale = other.m_maxPercentFullScale;
    // A copy of a header that has already warned does not warn again.
    m_futureWarningShown = other.m_futureWarningShown;
    m_warning = other.m_warning;
}

void CScanHdr::SetBytes(const uint8_t* bytes)
{
    // Reads exactly 64 bytes, so the caller must supply that many. The maximum percentage and the
    // warning flag stay as they were.
    std::memcpy(m_bytes, bytes, kSize);
}

bool CScanHdr::Read(CFile& file, CUserReport& report)
{
    try {
        // Reading into a zeroed buffer first leaves m_bytes unchanged when the read throws.
        uint8_t buf[kSize] = {};
        file.Read(buf, kSize); // a short read is caught by the frame reader's own size check
        std::memcpy(m_bytes, buf, kSize);
        return true;
    } catch (const CFileException& e) {
        report.FileError("Error reading scan header.", "NO FILE", e.m_cause);
        return false;
    }
}

bool CScanHdr::Write(CFile& file, CUserReport& report) const
{
    try {
        file.Write(m_bytes, kSize);
        return true;
    } catch (const CFileException& e) {
        report.FileError("Error writing scan header.", "NO FILE", e.m_cause);
        return false;
    }
}

// Leaves the file name and time texts as they are; the record's values replace all the other
// fields.
void CScanHdr::SetFromFrameParameters(const CFrameDependentParametersResultsRecord& r)
{
    SetScanNumber(r.GetScanNumber());
    SetZpdPosition(r.GetZpdPosition());
    SetGain(r.GetGain());
    SetScansCoAdded(r.GetScansCoAdded());
    SetScansDiscarded(r.GetScansDiscarded());
    SetScanTime(static_cast<int32_t>(r.GetScanTime()));
    // The way through volts and back keeps a 16-bit raw value: 1000 / 512 = 1.953125, and 1.953125
    // x 512 + 0.5 is cut to 1000.
    float volts = static_cast<float>(r.GetZpdPeakToPeakRaw()) / 512.0f;
    SetZpdPeakToPeakRaw(ScaledField<uint16_t>(volts, 512.0));
    float percent = static_cast<float>(r.GetZpdPercentFullScaleRaw()) / 512.0f;
    SetZpdPercentFullScaleRaw(ScaledField<uint16_t>(percent, 512.0));
    // The maximum only rises, so a header reused for several frames keeps the largest percentage
    // seen.
    if (percent > m_maxPercentFullScale) m_maxPercentFullScale = percent;
    SetWeatherValid(static_cast<uint8_t>(r.GetWeatherValid() & 0xFF));
    // One byte at 8 steps per unit reaches 31.875; a reading of 40 gives 320 and is stored as 255.
    SetAuxiliaryValueRaw(ScaledField<uint8_t>(r.GetAuxiliaryValue(), 8.0));
    SetWeatherTime(static_cast<int32_t>(r.GetWeatherTime()));
    SetTemperatureCelsius(r.GetTemperature());
    SetHumidityPercent(r.GetHumidity());
    SetWindSpeedMph(r.GetWindSpeed());
    SetWindDirectionDegrees(r.GetWindDirection());
    SetWindDirectionStdDevDegrees(r.GetWindDirectionStdDev());
    SetPressureMillibar(r.GetPressure());
}

// The maximum takes the percentage before clamping: 130 is stored as 65535, about 127.998, while
// the maximum becomes 130.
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
    // Allows one day ahead of the clock. With now at 1700000000 the limit is 1700086400: a scan an
    // hour ahead passes, one two days ahead warns and fails.
    const int64_t limit = now + 86400;
    const int64_t scanTime = GetScanTime();
    if (scanTime > limit && !m_futureWarningShown) {
        IFutureScanTimeWarning& hook = m_warning ? *m_warning : FutureScanTimeWarning();
        // A suppressed warning does not set the flag, so this header can still warn once the
        // option is off. The flag is set before the modal call, so a check made while the dialog
        // is open does not open another.
        if (!hook.IsSuppressed()) {
            m_futureWarningShown = true;
            hook.ShowWarning(GetScanTime());
        }
    }
    if (scanTime >= limit) return false;
    // A scan time of 0, as in a zero-filled header, is refused here without a warning.
    const int64_t earliest = date_fields::ToSecondsLocal(1971, 1, 1, 0, 0, 0);
    return scanTime > earliest;
}

// The accessors from here on pass raw field values, with no scaling or clamping.
uint16_t CScanHdr::GetScanNumber() const { return fields::kScanNumber.Get(m_bytes); }
void CScanHdr::SetScanNumber(uint16_t v) { fields::kScanNumber.Put(m_bytes, v); }
std::string CScanHdr::GetFileNameText() const { return fields::kFileName.Get(m_bytes); }
void CScanHdr::SetFileNameText(const std::string& t) { fields::kFileName.Put(m_bytes, t); }
std::string CScanHdr::GetTimeText() const { return fields::kTimeText.Get(m_bytes); }
void CScanHdr::SetTimeText(const std::string& t) { fields::kTimeText.Put(m_bytes, t); }
uint16_t CScanHdr::GetZpdPosition() const { return fields::kZpdPosition.Get(m_bytes); }
void CScanHdr::SetZpdPosition(uint16_t v) { fields::kZpdPosition.Put(m_bytes, v); }
uint16_t CScanHdr::GetGain() const { return fields::kGain.Get(m_bytes); }
void CScanHdr::SetGain(uint16_t v) { fields::kGain.Put(m_bytes, v); }
uint16_t CScanHdr::GetScansCoAdded() const { return fields::kScansCoAdded.Get(m_bytes); }
void CScanHdr::SetScansCoAdded(uint16_t v) { fields::kScansCoAdded.Put(m_bytes, v); }
uint16_t CScanHdr::GetScansDiscarded() const { return fields::kScansDiscarded.Get(m_bytes); }
void CScanHdr::SetScansDiscarded(uint16_t v) { fields::kScansDiscarded.Put(m_bytes, v); }
int32_t CScanHdr::GetScanTime() const { return fields::kScanTime.Get(m_bytes); }
void CScanHdr::SetScanTime(int32_t t) { fields::kScanTime.Put(m_bytes, t); }
uint16_t CScanHdr::GetZpdPeakToPeakRaw() const { return fields::kZpdPeakToPeak.Get(m_bytes); }
void CScanHdr::SetZpdPeakToPeakRaw(uint16_t v) { fields::kZpdPeakToPeak.Put(m_bytes, v); }
uint16_t CScanHdr::GetZpdPercentFullScaleRaw() const { return fields::kZpdPercentFullScale.Get(m_bytes); }
// Does not raise the maximum; SetPercentFullScale does both.
void CScanHdr::SetZpdPercentFullScaleRaw(uint16_t v) { fields::kZpdPercentFullScale.Put(m_bytes, v); }
uint8_t CScanHdr::GetWeatherValid() const { return fields::kWeatherValid.Get(m_bytes); }
void CScanHdr::SetWeatherValid(uint8_t v) { fields::kWeatherValid.Put(m_bytes, v); }
uint8_t CScanHdr::GetAuxiliaryValueRaw() const { return fields::kAuxiliaryValue.Get(m_bytes); }
void CScanHdr::SetAuxiliaryValueRaw(uint8_t v) { fields::kAuxiliaryValue.Put(m_bytes, v); }
int32_t CScanHdr::GetWeatherTime() const { return fields::kWeatherTime.Get(m_bytes); }
void CScanHdr::SetWeatherTime(int32_t t) { fields::kWeatherTime.Put(m_bytes, t); }
int16_t CScanHdr::GetTemperatureRaw() const { return fields::kTemperature.Get(m_bytes); }
void CScanHdr::SetTemperatureRaw(int16_t v) { fields::kTemperature.Put(m_bytes, v); }
uint16_t CScanHdr::GetHumidityRaw() const { return fields::kHumidity.Get(m_bytes); }
void CScanHdr::SetHumidityRaw(uint16_t v) { fields::kHumidity.Put(m_bytes, v); }
uint16_t CScanHdr::GetWindSpeedRaw() const { return fields::kWindSpeed.Get(m_bytes); }
void CScanHdr::SetWindSpeedRaw(uint16_t v) { fields::kWindSpeed.Put(m_bytes, v); }
uint16_t CScanHdr::GetWindDirectionRaw() const { return fields::kWindDirection.Get(m_bytes); }
void CScanHdr::SetWindDirectionRaw(uint16_t v) { fields::kWindDirection.Put(m_bytes, v); }
uint16_t CScanHdr::GetWindDirectionStdDevRaw() const { return fields::kWindDirectionStdDev.Get(m_bytes); }
void CScanHdr::SetWindDirectionStdDevRaw(uint16_t v) { fields::kWindDirectionStdDev.Put(m_bytes, v); }
uint16_t CScanHdr::GetPressureRaw() const { return fields::kPressure.Get(m_bytes); }
void CScanHdr::SetPressureRaw(uint16_t v) { fields::kPressure.Put(m_bytes, v); }

// Signed 16 bits at 512 steps per degree cover -64 to about 63.998.
void CScanHdr::SetTemperatureCelsius(float c) { SetTemperatureRaw(ScaledField<int16_t>(c, 512.0)); }
void CScanHdr::SetHumidityPercent(float p) { SetHumidityRaw(ScaledField<uint16_t>(p, 512.0)); }
void CScanHdr::SetWindSpeedMph(float mph) { SetWindSpeedRaw(ScaledField<uint16_t>(mph, 512.0)); }
// At 512 steps per degree the field would end near 128, short of a full circle; 128 steps reach
// about 511.99.
void CScanHdr::SetWindDirectionDegrees(float d) { SetWindDirectionRaw(ScaledField<uint16_t>(d, 128.0)); }
void CScanHdr::SetWindDirectionStdDevDegrees(float d) { SetWindDirectionStdDevRaw(ScaledField<uint16_t>(d, 128.0)); }
// 1013.25 is stored as 32424; the field reaches about 2047.97.
void CScanHdr::SetPressureMillibar(float mbar) { SetPressureRaw(ScaledField<uint16_t>(mbar, 32.0)); }
