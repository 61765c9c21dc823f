#include "core/spectra/processing_source_parameters.h"

#include "core/util/byte_order.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/date_fields.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spc_file.h"
#include "core/util/file.h"
#include "core/util/frequency_range.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

using namespace byte_order;

namespace {

ResultsFirstFrameTimeReader g_resultsFirstFrameTimeReader;
// The path whose first frame time this thread is looking up: a nested read of that same path
// skips the lookup. Per thread, so that headers read on other threads do not skip theirs.
thread_local std::string g_lookupPath;

std::string Cut(const std::string& s, size_t n)
{
    return s.size() > n ? s.substr(0, n) : s;
}

// Text of a fixed field read from a file: at most width - 1 characters.
std::string FieldText(const uint8_t* p, size_t width)
{
    return Cut(GetText(p, width), width - 1);
}

std::string NowText(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[48];
    if (format[0] == 'd')
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

uint64_t RoundUpToPowerOfTwo(uint64_t n)
{
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

void SetMemo(std::array<uint8_t, 64>& memo, const std::string& text)
{
    memo.fill(0);
    std::memcpy(memo.data(), text.data(), text.size() < 64 ? text.size() : 64);
}

std::string GetMemo(const std::array<uint8_t, 64>& memo)
{
    return GetText(memo.data(), 64);
}

// Sample width of the frames of an IDA file.
uint64_t SampleWidth(int kind, int integerType)
{
    if (kind != kKindInterferogram) return 8;
    return integerType == 0 ? 1 : (integerType == 1 ? 2 : 4);
}

} // namespace

void SetResultsFirstFrameTimeReader(ResultsFirstFrameTimeReader reader)
{
    g_resultsFirstFrameTimeReader = std::move(reader);
}

CProcessingSourceParameters::CProcessingSourceParameters()
    : m_spcHeader(std::make_unique<CSpcFileHeader>()),
      m_date(NowText("d")),
      m_startTime(NowText("t")),
      m_firstFrameTime(static_cast<int64_t>(std::time(nullptr)))
{
}

CProcessingSourceParameters::CProcessingSourceParameters(const CProcessingSourceParameters& other)
    : m_spcHeader(std::make_unique<CSpcFileHeader>())
{
    *this = other;
}

CProcessingSourceParameters& CProcessingSourceParameters::operator=(const CProcessingSourceParameters& o)
{
    if (this == &o) return *this;
    std::unique_ptr<CSpcFileHeader> keep = std::move(m_spcHeader);
    m_dataKind = o.m_dataKind;
    m_sourceFile = o.m_sourceFile;
    m_pointCount = o.m_pointCount;
    m_resolution = o.m_resolution;
    m_first = o.m_first;
    m_last = o.m_last;
    m_roundTripPathLength = o.m_roundTripPathLength;
    m_useManualWeather = o.m_useManualWeather;
    m_calibrationGasDefined = o.m_calibrationGasDefined;
    m_calibrationGasConcentration = o.m_calibrationGasConcentration;
    m_gasCellPathLength = o.m_gasCellPathLength;
    m_calibrationGasUnits = o.m_calibrationGasUnits;
    m_usePositioner = o.m_usePositioner;
    m_destinationAzimuth = o.m_destinationAzimuth;
    m_destinationElevation = o.m_destinationElevation;
    m_useLiquidNitrogenController = o.m_useLiquidNitrogenController;
    m_date = o.m_date;
    m_startTime = o.m_startTime;
    m_stopTime = o.m_stopTime;
    m_stopScan = o.m_stopScan;
    m_operator = o.m_operator;
    m_location = o.m_location;
    m_town = o.m_town;
    m_stateOrProvince = o.m_stateOrProvince;
    m_country = o.m_country;
    m_retroLocationName = o.m_retroLocationName;
    m_collectMode = o.m_collectMode;
    m_integerType = o.m_integerType;
    m_scanSpeed = o.m_scanSpeed;
    m_mirrorVelocity = o.m_mirrorVelocity;
    m_sampleFrequency = o.m_sampleFrequency;
    m_maximumWavenumber = o.m_maximumWavenumber;
    m_zeroCrossing = o.m_zeroCrossing;
    m_coadditionCount = o.m_coadditionCount;
    m_dataInterval = o.m_dataInterval;
    m_ftirMode = o.m_ftirMode;
    m_ambientTemperature = o.m_ambientTemperature;
    m_barometricPressure = o.m_barometricPressure;
    m_humidity = o.m_humidity;
    m_windSpeed = o.m_windSpeed;
    m_windDirection = o.m_windDirection;
    m_sensorDirection = o.m_sensorDirection;
    m_precipitation = o.m_precipitation;
    m_fullScaleCount = o.m_fullScaleCount;
    m_fullScaleVoltage = o.m_fullScaleVoltage;
    m_memoLine1 = o.m_memoLine1;
    m_originalTimeZone = o.m_originalTimeZone;
    m_calibrationGasName = o.m_calibrationGasName;
    m_timeZoneName = o.m_timeZoneName;
    m_memoLine4 = o.m_memoLine4;
    m_firstFrameTime = o.m_firstFrameTime;
    m_firstFrameTimeFound = o.m_firstFrameTimeFound;
    m_spcHeader = std::move(keep);
    return *this;
}

CProcessingSourceParameters::~CProcessingSourceParameters() = default;

// --- axis ------------------------------------------------------------------------------------

void CProcessingSourceParameters::SetFrequencyAxis(double resolution, int n, double first, int kind)
{
    m_resolution = resolution;
    m_pointCount = n;
    m_first = first;
    uint64_t m = n < 1 ? 1 : static_cast<uint64_t>(n);
    if (kind == kKindInterferogram) m = n <= 1 ? 2 : RoundUpToPowerOfTwo(m);
    m_last = first + resolution / 2.0 * static_cast<double>(m - 1);
    m_maximumWavenumber = m_last;
}

void CProcessingSourceParameters::SetResolution(double resolution)
{
    m_resolution = resolution;
    if (!(resolution > 0.0)) return;
    m_first = 0.0;
    m_pointCount = PointsFromResolution(resolution);
    const uint64_t m = RoundUpToPowerOfTwo(static_cast<uint64_t>(m_pointCount));
    m_last = resolution / 2.0 * static_cast<double>(m - 1);
    m_maximumWavenumber = m_last;
}

unsigned CProcessingSourceParameters::FrequencyToIndex(double x) const
{
    const double spacing = m_resolution / 2.0;
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(x)) return static_cast<unsigned>(-1);
    if (x < m_first || x > m_last) return static_cast<unsigned>(-1);
    const double index = (x - m_first) / spacing + 0.5;
    if (!(index < 4294967295.0)) return static_cast<unsigned>(-1);
    return static_cast<unsigned>(index);
}

double CProcessingSourceParameters::IndexToFrequency(unsigned i) const
{
    return m_first + static_cast<double>(i) * m_resolution / 2.0;
}

int CProcessingSourceParameters::PointsFromResolution(double resolution)
{
    if (!(resolution > 0.0)) return 28671;
    const double q = 16384.0 / resolution;
    if (q > 28671.0) return 28671;
    const double whole = std::floor(q);
    if (whole <= 1.0) return 1;
    int p = 1;
    while (static_cast<double>(p) * 2.0 <= whole) p *= 2;
    return p;
}

int CProcessingSourceParameters::FftSizeFromResolution(double resolution)
{
    return static_cast<int>(RoundUpToPowerOfTwo(static_cast<uint64_t>(PointsFromResolution(resolution))));
}

CFrequencyRange CProcessingSourceParameters::GetFrequencyRange() const
{
    return CFrequencyRange(m_first, m_last);
}

int64_t CProcessingSourceParameters::GetCollectionTime() const
{
    int hour = 0, minute = 0, second = 0, month = 0, day = 0, year = 0;
    std::sscanf(m_startTime.c_str(), "%d:%d:%d", &hour, &minute, &second);
    std::sscanf(m_date.c_str(), "%d/%d/%d", &month, &day, &year);
    year = date_fields::ExpandYear(year, month, day);
    date_fields::Clamp(year, month, day, hour, minute, second);
    return date_fields::ToSecondsLocal(year, month, day, hour, minute, second);
}

// --- concentrations --------------------------------------------------------------------------

double CProcessingSourceParameters::ConvertConcentration(double value, int unitsCode, float molecularWeight,
                                                         const std::string& chemicalName) const
{
    double path;
    if (m_calibrationGasDefined && chemicalName == m_calibrationGasName)
        path = m_gasCellPathLength;
    else
        // A negative round-trip path (a damaged header) counts as no path rather than as a huge
        // unsigned length.
        path = m_roundTripPathLength > 0 ? static_cast<double>(m_roundTripPathLength) : 0.0;
    const double weight = molecularWeight;
    switch (unitsCode) {
    case 1: return value * 1000.0;
    case 2: return path == 0.0 ? 0.0 : value / path;
    case 3: return path == 0.0 ? 0.0 : value * 1000.0 / path;
    case 4: return path == 0.0 ? 0.0 : value * 41.171 * weight / path;
    case 5: return path == 0.0 ? 0.0 : value * 0.041171 * weight / path;
    case 6: return value * 41.171 * weight;
    case 7: return value * 0.041171 * weight;
    default: return value;
    }
}

// --- texts -----------------------------------------------------------------------------------

void CProcessingSourceParameters::SetCalibrationGasName(const std::string& name) { m_calibrationGasName = Cut(name, 32); }
std::string CProcessingSourceParameters::GetCalibrationGasName() const
{
    return m_calibrationGasDefined ? m_calibrationGasName : std::string();
}
void CProcessingSourceParameters::SetTimeZoneName(const std::string& name) { m_timeZoneName = Cut(name, 32); }
void CProcessingSourceParameters::SetDate(const std::string& s) { m_date = Cut(s, 9); }
void CProcessingSourceParameters::SetStartTime(const std::string& s) { m_startTime = Cut(s, 9); }
void CProcessingSourceParameters::SetStopTime(const std::string& s) { m_stopTime = Cut(s, 9); }
void CProcessingSourceParameters::SetOperator(const std::string& s) { m_operator = Cut(s, 9); }
void CProcessingSourceParameters::SetLocation(const std::string& s) { m_location = Cut(s, 19); }
void CProcessingSourceParameters::SetTown(const std::string& s) { m_town = Cut(s, 16); }
void CProcessingSourceParameters::SetStateOrProvince(const std::string& s) { m_stateOrProvince = Cut(s, 2); }
void CProcessingSourceParameters::SetCountry(const std::string& s) { m_country = Cut(s, 3); }
void CProcessingSourceParameters::SetRetroLocationName(const std::string& s) { m_retroLocationName = Cut(s, 19); }
std::string CProcessingSourceParameters::GetMemoLine1() const { return GetMemo(m_memoLine1); }
void CProcessingSourceParameters::SetMemoLine1(const std::string& text) { SetMemo(m_memoLine1, text); }
std::string CProcessingSourceParameters::GetMemoLine4() const { return GetMemo(m_memoLine4); }
void CProcessingSourceParameters::SetMemoLine4(const std::string& text) { SetMemo(m_memoLine4, text); }

// --- IDA header and results record -----------------------------------------------------------

void CProcessingSourceParameters::FillIdaHeader(CIntFileHdr& h) const
{
    using H = CIntFileHdr;
    h.SetText(H::kDate, 10, m_date, 9);
    h.SetText(H::kStartTime, 10, m_startTime, 9);
    h.SetText(H::kStopTime, 10, m_stopTime, 9);
    h.SetI16(H::kStopScan, m_stopScan);
    h.SetText(H::kOperator, 10, m_operator, 9);
    h.SetText(H::kLocation, 20, m_location, 19);
    h.SetText(H::kTown, 17, m_town, 16);
    h.SetText(H::kStateOrProvince, 3, m_stateOrProvince, 2);
    h.SetText(H::kCountry, 4, m_country, 3);
    h.SetText(H::kRetroLocationName, 20, m_retroLocationName, 19);
    h.SetI16(H::kCollectMode, m_collectMode);
    h.SetI16(H::kIntegerType, m_integerType);
    h.SetU16(H::kScanSize, static_cast<uint16_t>(m_pointCount));
    h.SetF64(H::kResolution, m_resolution);
    h.SetF64(H::kScanSpeed, m_scanSpeed);
    h.SetF64(H::kMirrorVelocity, m_mirrorVelocity);
    h.SetF64(H::kSampleFrequency, m_sampleFrequency);
    h.SetF64(H::kStartFrequency, m_first);
    h.SetF64(H::kStopFrequency, m_last);
    h.SetF64(H::kMaximumWavenumber, m_maximumWavenumber);
    h.SetU16(H::kZeroCrossing, m_zeroCrossing);
    h.SetU16(H::kCoadditionCount, m_coadditionCount);
    h.SetI32(H::kDataInterval, m_dataInterval);
    h.SetI16(H::kRoundTripPathLength, static_cast<int16_t>(m_roundTripPathLength));
    h.SetU16(H::kFtirMode, m_ftirMode);
    h.Bytes()[H::kWeatherDataValid] = m_useManualWeather ? 0 : 1;
    h.Bytes()[H::kDataKindCode] = DataKindToHeaderByte(m_dataKind);
    h.SetI16(H::kAmbientTemperature, m_ambientTemperature);
    h.SetF64(H::kBarometricPressure, m_barometricPressure);
    h.SetI16(H::kHumidity, m_humidity);
    h.SetI16(H::kWindSpeed, m_windSpeed);
    h.SetI16(H::kWindDirection, m_windDirection);
    h.SetI16(H::kSensorDirection, m_sensorDirection);
    h.SetI16(H::kPrecipitation, m_precipitation);
    h.SetI32(H::kFullScaleCount, m_fullScaleCount);
    h.SetF32(H::kFullScaleVoltage, m_fullScaleVoltage);
    h.SetI16(H::kCalibrationGasDefined, static_cast<int16_t>(m_calibrationGasDefined));
    h.SetF32(H::kCalibrationGasConcentration, m_calibrationGasConcentration);
    h.SetF32(H::kGasCellPathLength, m_gasCellPathLength);
    h.SetI16(H::kCalibrationGasUnits, static_cast<int16_t>(m_calibrationGasUnits));
    h.SetI16(H::kUsePositioner, static_cast<int16_t>(m_usePositioner));
    h.SetF32(H::kDestinationAzimuth, m_destinationAzimuth);
    h.SetF32(H::kDestinationElevation, m_destinationElevation);
    h.Bytes()[H::kUseLiquidNitrogenController] = static_cast<uint8_t>(m_useLiquidNitrogenController);
    std::memcpy(h.Bytes() + H::kMemoLine1, m_memoLine1.data(), 64);
    std::memcpy(h.Bytes() + H::kOriginalTimeZone, m_originalTimeZone.data(), 64);
    h.SetText(H::kCalibrationGasName, 32, m_calibrationGasName, 32);
    h.SetText(H::kTimeZoneName, 32, m_timeZoneName, 32);
    std::memcpy(h.Bytes() + H::kMemoLine4, m_memoLine4.data(), 64);
}

void CProcessingSourceParameters::TakeFromIdaHeader(const CIntFileHdr& h, bool fromSpc)
{
    using H = CIntFileHdr;
    const uint8_t* b = h.Bytes();
    m_dataKind = HeaderByteToDataKind(b[H::kDataKindCode]);
    SetFrequencyAxis(h.GetF64(H::kResolution), h.GetU16(H::kScanSize), h.GetF64(H::kStartFrequency), m_dataKind);
    m_last = h.GetF64(H::kStopFrequency);
    m_useManualWeather = fromSpc ? 0 : (b[H::kWeatherDataValid] == 0 ? 1 : 0);
    m_date = FieldText(b + H::kDate, 10);
    m_startTime = FieldText(b + H::kStartTime, 10);
    m_stopTime = FieldText(b + H::kStopTime, 10);
    m_stopScan = h.GetI16(H::kStopScan);
    m_operator = FieldText(b + H::kOperator, 10);
    m_location = FieldText(b + H::kLocation, 20);
    m_town = FieldText(b + H::kTown, 17);
    m_stateOrProvince = FieldText(b + H::kStateOrProvince, 3);
    m_country = FieldText(b + H::kCountry, 4);
    m_retroLocationName = FieldText(b + H::kRetroLocationName, 20);
    m_collectMode = h.GetI16(H::kCollectMode);
    m_integerType = h.GetI16(H::kIntegerType);
    m_scanSpeed = h.GetF64(H::kScanSpeed);
    m_mirrorVelocity = h.GetF64(H::kMirrorVelocity);
    m_sampleFrequency = h.GetF64(H::kSampleFrequency);
    m_maximumWavenumber = h.GetF64(H::kMaximumWavenumber);
    m_zeroCrossing = h.GetU16(H::kZeroCrossing);
    m_coadditionCount = h.GetU16(H::kCoadditionCount);
    m_dataInterval = h.GetI32(H::kDataInterval);
    m_roundTripPathLength = h.GetI16(H::kRoundTripPathLength);
    m_ftirMode = h.GetU16(H::kFtirMode);
    m_ambientTemperature = h.GetI16(H::kAmbientTemperature);
    m_barometricPressure = h.GetF64(H::kBarometricPressure);
    m_humidity = h.GetI16(H::kHumidity);
    m_windSpeed = h.GetI16(H::kWindSpeed);
    m_windDirection = h.GetI16(H::kWindDirection);
    m_sensorDirection = h.GetI16(H::kSensorDirection);
    m_precipitation = h.GetI16(H::kPrecipitation);
    m_fullScaleCount = h.GetI32(H::kFullScaleCount);
    m_fullScaleVoltage = h.GetF32(H::kFullScaleVoltage);
    m_calibrationGasDefined = h.GetI16(H::kCalibrationGasDefined);
    m_calibrationGasConcentration = h.GetF32(H::kCalibrationGasConcentration);
    m_gasCellPathLength = h.GetF32(H::kGasCellPathLength);
    m_calibrationGasUnits = h.GetI16(H::kCalibrationGasUnits);
    m_usePositioner = h.GetI16(H::kUsePositioner);
    m_destinationAzimuth = h.GetF32(H::kDestinationAzimuth);
    m_destinationElevation = h.GetF32(H::kDestinationElevation);
    m_useLiquidNitrogenController = b[H::kUseLiquidNitrogenController];
    std::memcpy(m_memoLine1.data(), b + H::kMemoLine1, 64);
    std::memcpy(m_originalTimeZone.data(), b + H::kOriginalTimeZone, 64);
    m_calibrationGasName = GetText(b + H::kCalibrationGasName, 32);
    m_timeZoneName = GetText(b + H::kTimeZoneName, 32);
    std::memcpy(m_memoLine4.data(), b + H::kMemoLine4, 64);
}

void CProcessingSourceParameters::TakeFromRecord(const CFrameIndependentParametersResultsRecord& r)
{
    using R = CFrameIndependentParametersResultsRecord;
    const uint8_t* b = r.Bytes();
    m_dataKind = GetLE<int16_t>(b + R::kDataKind);
    m_sourceFile = r.GetSourcePath();
    SetFrequencyAxis(GetLE<double>(b + R::kResolution), GetLE<uint16_t>(b + R::kPointCount),
                     GetLE<double>(b + R::kFirst), m_dataKind);
    m_last = GetLE<double>(b + R::kLast);
    m_roundTripPathLength = GetLE<uint16_t>(b + R::kRoundTripPathLength);
    m_useManualWeather = GetLE<uint16_t>(b + R::kUseManualWeather);
    m_calibrationGasDefined = GetLE<uint16_t>(b + R::kCalibrationGasDefined);
    m_calibrationGasConcentration = GetLE<float>(b + R::kCalibrationGasConcentration);
    m_gasCellPathLength = GetLE<float>(b + R::kGasCellPathLength);
    m_calibrationGasUnits = GetLE<uint16_t>(b + R::kCalibrationGasUnits);
    m_usePositioner = GetLE<uint16_t>(b + R::kUsePositioner);
    m_destinationAzimuth = GetLE<float>(b + R::kDestinationAzimuth);
    m_destinationElevation = GetLE<float>(b + R::kDestinationElevation);
    m_date = FieldText(b + R::kDate, 10);
    m_startTime = FieldText(b + R::kStartTime, 10);
    m_stopTime = FieldText(b + R::kStopTime, 10);
    m_stopScan = static_cast<int16_t>(GetLE<uint16_t>(b + R::kStopScan));
    m_operator = FieldText(b + R::kOperator, 10);
    m_location = FieldText(b + R::kLocation, 20);
    m_town = FieldText(b + R::kTown, 17);
    m_stateOrProvince = FieldText(b + R::kStateOrProvince, 3);
    m_country = FieldText(b + R::kCountry, 4);
    m_retroLocationName = FieldText(b + R::kRetroLocationName, 20);
    m_collectMode = static_cast<int16_t>(GetLE<uint16_t>(b + R::kCollectMode));
    m_integerType = static_cast<int16_t>(GetLE<uint16_t>(b + R::kIntegerType));
    m_scanSpeed = GetLE<double>(b + R::kScanSpeed);
    m_mirrorVelocity = GetLE<double>(b + R::kMirrorVelocity);
    m_sampleFrequency = GetLE<double>(b + R::kSampleFrequency);
    m_maximumWavenumber = GetLE<double>(b + R::kMaximumWavenumber);
    m_zeroCrossing = GetLE<uint16_t>(b + R::kZeroCrossing);
    m_coadditionCount = GetLE<uint16_t>(b + R::kCoadditionCount);
    m_dataInterval = static_cast<int32_t>(GetLE<uint32_t>(b + R::kDataInterval));
    m_ftirMode = GetLE<uint16_t>(b + R::kFtirMode);
    m_ambientTemperature = static_cast<int16_t>(GetLE<uint16_t>(b + R::kAmbientTemperature));
    m_barometricPressure = GetLE<double>(b + R::kBarometricPressure);
    m_humidity = static_cast<int16_t>(GetLE<uint16_t>(b + R::kHumidity));
    m_windSpeed = static_cast<int16_t>(GetLE<uint16_t>(b + R::kWindSpeed));
    m_windDirection = static_cast<int16_t>(GetLE<uint16_t>(b + R::kWindDirection));
    m_sensorDirection = static_cast<int16_t>(GetLE<uint16_t>(b + R::kSensorDirection));
    m_precipitation = static_cast<int16_t>(GetLE<uint16_t>(b + R::kPrecipitation));
    m_fullScaleCount = static_cast<int32_t>(GetLE<uint32_t>(b + R::kFullScaleCount));
    m_fullScaleVoltage = GetLE<float>(b + R::kFullScaleVoltage);
    std::memcpy(m_memoLine1.data(), b + R::kMemoLine1, 64);
    std::memcpy(m_originalTimeZone.data(), b + R::kOriginalTimeZone, 64);
    m_calibrationGasName = GetText(b + R::kCalibrationGasName, 32);
    m_timeZoneName = GetText(b + R::kTimeZoneName, 32);
    std::memcpy(m_memoLine4.data(), b + R::kMemoLine4, 64);
    m_useLiquidNitrogenController = GetLE<uint16_t>(b + R::kUseLiquidNitrogenController);
}

// --- reading and writing ---------------------------------------------------------------------

namespace {
// A count below zero frames is damage: a document would stand at frame -n.
bool RefuseFrameCount(int stopScan, const std::string& path)
{
    ShowMessage("The file gives " + std::to_string(stopScan) + " frames; a file holds no frames or more.\nFile: " +
                path);
    return false;
}
} // namespace

bool CProcessingSourceParameters::ReadFromFile(CFile& file, const std::string& path)
{
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "rlt") {
        CFrameIndependentParametersResultsRecord record;
        try {
            if (file.GetLength() < file.GetPosition() + record.GetSize()) {
                ShowStatusMessage("Error reading frame independent parameters results record, " +
                                      GetFileExceptionText(kFileEndOfFile),
                                  true);
                return false;
            }
        } catch (const CFileException& e) {
            ShowStatusMessage("Error reading frame independent parameters results record, " +
                                  GetFileExceptionText(e.m_cause),
                              true);
            return false;
        }
        if (!record.Read(file)) return false;
        TakeFromRecord(record);
        if (m_stopScan < 0) return RefuseFrameCount(m_stopScan, path);
    } else {
        m_sourceFile = path;
        CIntFileHdr header;
        if (!header.ReadOrConvert(file, path, *m_spcHeader)) return false;
        if (ext == "dat" || ext == "bgd") {
            if (!header.Validate()) return false;
            // The frequency axis of every frame follows from these two.
            const double resolution = header.GetF64(CIntFileHdr::kResolution);
            const double first = header.GetF64(CIntFileHdr::kStartFrequency);
            if (!std::isfinite(resolution) || !std::isfinite(first)) {
                char buf[200];
                std::snprintf(buf, sizeof buf,
                              "The file header gives a resolution of %g cm-1 and a first wavenumber of %g cm-1; "
                              "both must be finite numbers.",
                              resolution, first);
                ShowMessage(std::string(buf) + "\nFile: " + path);
                return false;
            }
            const int16_t stopScan = header.GetI16(CIntFileHdr::kStopScan);
            if (stopScan < 0) return RefuseFrameCount(stopScan, path);
            if (stopScan > 0) {
                if (!header.HasScanData(file)) return false;
                // The frames the header announces must have a size that fits the file.
                const int kind = HeaderByteToDataKind(header.Bytes()[CIntFileHdr::kDataKindCode]);
                const uint64_t n = header.GetU16(CIntFileHdr::kScanSize);
                const uint64_t width = SampleWidth(kind, header.GetI16(CIntFileHdr::kIntegerType));
                uint64_t length = 0;
                try {
                    length = file.GetLength();
                } catch (const CFileException&) {
                    // A length that cannot be read is 0: the frames do not fit and the file is refused below.
                }
                if (n == 0 || IdaFrameOffset(2, n, width) > length) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf,
                                  "The file header gives %llu points per frame, which does not fit the "
                                  "file's %llu bytes.",
                                  static_cast<unsigned long long>(n), static_cast<unsigned long long>(length));
                    ShowMessage(std::string(buf) + "\nFile: " + path);
                    return false;
                }
            }
            TakeFromIdaHeader(header, false);
        } else if (ext == "spc") {
            if (m_spcHeader->GetPointCount() > 65535) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "The SPC file holds %u points per spectrum; at most 65535 can be read.",
                              m_spcHeader->GetPointCount());
                ShowMessage(std::string(buf) + "\nFile: " + path);
                return false;
            }
            TakeFromIdaHeader(header, true);
            SetUnknownTimeZone();
        } else {
            ShowMessage("Unrecognized file extension \"" + ext + "\"");
            return false;
        }
    }
    LookUpFirstFrameTime(path);
    return true;
}

bool CProcessingSourceParameters::WriteToFile(CFile& file, const std::string& path) const
{
    if (spectra_paths::LowerExtension(path) == "rlt") {
        CFrameIndependentParametersResultsRecord record(*this);
        return record.Write(file);
    }
    CIntFileHdr header;
    FillIdaHeader(header);
    return header.Write(file);
}

void CProcessingSourceParameters::LookUpFirstFrameTime(const std::string& path)
{
    if (!g_lookupPath.empty() && g_lookupPath == path) return;
    m_firstFrameTimeFound = false;
    if (HasUsableTimeZone()) return;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext != "rlt" && ext != "dat" && ext != "bgd") {
        m_firstFrameTimeFound = true;
        return;
    }
    g_lookupPath = path;
    int64_t found = 0;
    bool ok = false;
    if (ext == "rlt") {
        if (g_resultsFirstFrameTimeReader) ok = g_resultsFirstFrameTimeReader(path, found);
    } else {
        CFile second;
        if (second.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
            CProcessingSourceParameters temp;
            if (temp.ReadFromFile(second, path)) {
                try {
                    second.Seek(CIntFileHdr::kSize, CFile::begin);
                    uint8_t bytes[CScanHdr::kSize];
                    if (second.Read(bytes, CScanHdr::kSize) == CScanHdr::kSize) {
                        CScanHdr scan;
                        scan.SetBytes(bytes);
                        if (scan.IsScanTimeValid()) {
                            found = scan.GetScanTime();
                        } else {
                            temp.SetStartTime(scan.GetTimeText());
                            found = temp.GetCollectionTime();
                        }
                        ok = true;
                    }
                } catch (const CFileException&) {
                    // A scan that cannot be read leaves ok false and the first frame's time unknown.
                }
            }
        }
    }
    g_lookupPath.clear();
    if (ok) {
        m_firstFrameTime = found;
        m_firstFrameTimeFound = true;
    }
}

// --- opening by path -------------------------------------------------------------------------

bool ReadProcessingSourceParameters(const std::string& path, CProcessingSourceParameters& parameters)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowFileIoErrorText("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    const bool ok = parameters.ReadFromFile(file, path);
    file.Abort();
    return ok;
}

bool ReadProcessingSourceParametersInto(const std::string& path, int& kind, CProcessingSourceParametersPtr& parameters)
{
    parameters.reset();
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "bgd") {
        kind = kKindInterferogram;
        return true;
    }
    if (ext != "dat" && ext != "spc") return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        struct stat st {};
        if (ext == "dat" && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            kind = kKindInterferogram;
            return true;
        }
        return false;
    }
    auto temp = std::make_unique<CProcessingSourceParameters>();
    const bool ok = temp->ReadFromFile(file, path);
    file.Abort();
    if (ok) {
        kind = temp->GetDataKind();
        parameters = std::move(temp);
    }
    return ok;
}

std::string CProcessingSourceParameters::GetKindName() const { return GetProcessingSourceKindName(m_dataKind); }
