#include "core/spectra/processing_source_parameters.h"

#include "core/util/byte_order.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/source_parameters_reader.h"
#include "core/spectra/spc_file.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace byte_order;

namespace {

ResultsFirstFrameTimeReader g_resultsFirstFrameTimeReader;
// The path whose first frame time this thread is looking up: a nested read of that same path
// skips the lookup. Per thread, so that headers read on other threads do not skip theirs.
thread_local std::string g_lookupPath;

// Text of a fixed field read from a file: at most width - 1 characters.
std::string FieldText(const uint8_t* p, size_t width)
{
    const std::string s = GetText(p, width);
    return s.size() > width - 1 ? s.substr(0, width - 1) : s;
}

// A 64-byte field (memo line, packed zone record) as stored.
std::array<uint8_t, 64> Block64(const uint8_t* p)
{
    std::array<uint8_t, 64> block;
    std::memcpy(block.data(), p, block.size());
    return block;
}

} // namespace

void SetResultsFirstFrameTimeReader(ResultsFirstFrameTimeReader reader)
{
    g_resultsFirstFrameTimeReader = std::move(reader);
}

CProcessingSourceParameters::CProcessingSourceParameters() : m_spcHeader(std::make_unique<CSpcFileHeader>()) {}

CProcessingSourceParameters::CProcessingSourceParameters(const CProcessingSourceParameters& other)
    : m_spcHeader(std::make_unique<CSpcFileHeader>()), m_axis(other.m_axis), m_acquisition(other.m_acquisition)
{
}

CProcessingSourceParameters& CProcessingSourceParameters::operator=(const CProcessingSourceParameters& o)
{
    // The SPC header stays: it belongs to the file these parameters were read from.
    m_axis = o.m_axis;
    m_acquisition = o.m_acquisition;
    return *this;
}

CProcessingSourceParameters::~CProcessingSourceParameters() = default;

// --- IDA header and results record -----------------------------------------------------------

void CProcessingSourceParameters::FillIdaHeader(CIntFileHdr& h) const
{
    const CAcquisitionMetadata& a = m_acquisition;
    using H = CIntFileHdr;
    h.SetText(H::kDate, 10, a.GetDate(), 9);
    h.SetText(H::kStartTime, 10, a.GetStartTime(), 9);
    h.SetText(H::kStopTime, 10, a.GetStopTime(), 9);
    h.SetI16(H::kStopScan, a.GetStopScan());
    h.SetText(H::kOperator, 10, a.Site().GetOperator(), 9);
    h.SetText(H::kLocation, 20, a.Site().GetLocation(), 19);
    h.SetText(H::kTown, 17, a.Site().GetTown(), 16);
    h.SetText(H::kStateOrProvince, 3, a.Site().GetStateOrProvince(), 2);
    h.SetText(H::kCountry, 4, a.Site().GetCountry(), 3);
    h.SetText(H::kRetroLocationName, 20, a.Site().GetRetroLocationName(), 19);
    h.SetI16(H::kCollectMode, a.Instrument().GetCollectMode());
    h.SetI16(H::kIntegerType, a.Instrument().GetIntegerType());
    h.SetU16(H::kScanSize, static_cast<uint16_t>(m_axis.GetPointCount()));
    h.SetF64(H::kResolution, m_axis.GetResolution());
    h.SetF64(H::kScanSpeed, a.Instrument().GetScanSpeed());
    h.SetF64(H::kMirrorVelocity, a.Instrument().GetMirrorVelocity());
    h.SetF64(H::kSampleFrequency, a.Instrument().GetSampleFrequency());
    h.SetF64(H::kStartFrequency, m_axis.GetFirstWavenumber());
    h.SetF64(H::kStopFrequency, m_axis.GetLastWavenumber());
    h.SetF64(H::kMaximumWavenumber, m_axis.GetMaximumWavenumber());
    h.SetU16(H::kZeroCrossing, a.Instrument().GetZeroCrossing());
    h.SetU16(H::kCoadditionCount, a.Instrument().GetCoadditionCount());
    h.SetI32(H::kDataInterval, a.Instrument().GetDataInterval());
    h.SetI16(H::kRoundTripPathLength, static_cast<int16_t>(a.Site().GetRoundTripPathLength()));
    h.SetU16(H::kFtirMode, a.Instrument().GetFtirMode());
    h.Bytes()[H::kWeatherDataValid] = a.Weather().GetUseManualWeather() ? 0 : 1;
    h.Bytes()[H::kDataKindCode] = DataKindToHeaderByte(a.GetDataKind());
    h.SetI16(H::kAmbientTemperature, a.Weather().GetAmbientTemperature());
    h.SetF64(H::kBarometricPressure, a.Weather().GetBarometricPressure());
    h.SetI16(H::kHumidity, a.Weather().GetHumidity());
    h.SetI16(H::kWindSpeed, a.Weather().GetWindSpeed());
    h.SetI16(H::kWindDirection, a.Weather().GetWindDirection());
    h.SetI16(H::kSensorDirection, a.Weather().GetSensorDirection());
    h.SetI16(H::kPrecipitation, a.Weather().GetPrecipitation());
    h.SetI32(H::kFullScaleCount, a.Instrument().GetFullScaleCount());
    h.SetF32(H::kFullScaleVoltage, a.Instrument().GetFullScaleVoltage());
    h.SetI16(H::kCalibrationGasDefined, static_cast<int16_t>(a.CalibrationGas().GetCalibrationGasDefined()));
    h.SetF32(H::kCalibrationGasConcentration, a.CalibrationGas().GetCalibrationGasConcentration());
    h.SetF32(H::kGasCellPathLength, a.CalibrationGas().GetGasCellPathLength());
    h.SetI16(H::kCalibrationGasUnits, static_cast<int16_t>(a.CalibrationGas().GetCalibrationGasUnits()));
    h.SetI16(H::kUsePositioner, static_cast<int16_t>(a.Instrument().GetUsePositioner()));
    h.SetF32(H::kDestinationAzimuth, a.Instrument().GetDestinationAzimuth());
    h.SetF32(H::kDestinationElevation, a.Instrument().GetDestinationElevation());
    h.Bytes()[H::kUseLiquidNitrogenController] = static_cast<uint8_t>(a.Instrument().GetUseLiquidNitrogenController());
    std::memcpy(h.Bytes() + H::kMemoLine1, a.GetMemoLine1Bytes().data(), 64);
    std::memcpy(h.Bytes() + H::kOriginalTimeZone, a.TimeZone().GetOriginalTimeZoneRecord().data(), 64);
    h.SetText(H::kCalibrationGasName, 32, a.CalibrationGas().GetStoredCalibrationGasName(), 32);
    h.SetText(H::kTimeZoneName, 32, a.TimeZone().GetTimeZoneName(), 32);
    std::memcpy(h.Bytes() + H::kMemoLine4, a.GetMemoLine4Bytes().data(), 64);
}

void CProcessingSourceParameters::TakeFromIdaHeader(const CIntFileHdr& h, bool fromSpc)
{
    CAcquisitionMetadata& a = m_acquisition;
    using H = CIntFileHdr;
    const uint8_t* b = h.Bytes();
    a.SetDataKind(HeaderByteToDataKind(b[H::kDataKindCode]));
    m_axis.SetFrequencyAxis(h.GetF64(H::kResolution), h.GetU16(H::kScanSize), h.GetF64(H::kStartFrequency),
                            a.GetDataKind());
    m_axis.SetLastWavenumber(h.GetF64(H::kStopFrequency));
    a.Weather().SetUseManualWeather(fromSpc ? 0 : (b[H::kWeatherDataValid] == 0 ? 1 : 0));
    a.SetDate(FieldText(b + H::kDate, 10));
    a.SetStartTime(FieldText(b + H::kStartTime, 10));
    a.SetStopTime(FieldText(b + H::kStopTime, 10));
    a.SetStopScan(h.GetI16(H::kStopScan));
    a.Site().SetOperator(FieldText(b + H::kOperator, 10));
    a.Site().SetLocation(FieldText(b + H::kLocation, 20));
    a.Site().SetTown(FieldText(b + H::kTown, 17));
    a.Site().SetStateOrProvince(FieldText(b + H::kStateOrProvince, 3));
    a.Site().SetCountry(FieldText(b + H::kCountry, 4));
    a.Site().SetRetroLocationName(FieldText(b + H::kRetroLocationName, 20));
    a.Instrument().SetCollectMode(h.GetI16(H::kCollectMode));
    a.Instrument().SetIntegerType(h.GetI16(H::kIntegerType));
    a.Instrument().SetScanSpeed(h.GetF64(H::kScanSpeed));
    a.Instrument().SetMirrorVelocity(h.GetF64(H::kMirrorVelocity));
    a.Instrument().SetSampleFrequency(h.GetF64(H::kSampleFrequency));
    m_axis.SetMaximumWavenumber(h.GetF64(H::kMaximumWavenumber));
    a.Instrument().SetZeroCrossing(h.GetU16(H::kZeroCrossing));
    a.Instrument().SetCoadditionCount(h.GetU16(H::kCoadditionCount));
    a.Instrument().SetDataInterval(h.GetI32(H::kDataInterval));
    a.Site().SetRoundTripPathLength(h.GetI16(H::kRoundTripPathLength));
    a.Instrument().SetFtirMode(h.GetU16(H::kFtirMode));
    a.Weather().SetAmbientTemperature(h.GetI16(H::kAmbientTemperature));
    a.Weather().SetBarometricPressure(h.GetF64(H::kBarometricPressure));
    a.Weather().SetHumidity(h.GetI16(H::kHumidity));
    a.Weather().SetWindSpeed(h.GetI16(H::kWindSpeed));
    a.Weather().SetWindDirection(h.GetI16(H::kWindDirection));
    a.Weather().SetSensorDirection(h.GetI16(H::kSensorDirection));
    a.Weather().SetPrecipitation(h.GetI16(H::kPrecipitation));
    a.Instrument().SetFullScaleCount(h.GetI32(H::kFullScaleCount));
    a.Instrument().SetFullScaleVoltage(h.GetF32(H::kFullScaleVoltage));
    a.CalibrationGas().SetCalibrationGasDefined(h.GetI16(H::kCalibrationGasDefined));
    a.CalibrationGas().SetCalibrationGasConcentration(h.GetF32(H::kCalibrationGasConcentration));
    a.CalibrationGas().SetGasCellPathLength(h.GetF32(H::kGasCellPathLength));
    a.CalibrationGas().SetCalibrationGasUnits(h.GetI16(H::kCalibrationGasUnits));
    a.Instrument().SetUsePositioner(h.GetI16(H::kUsePositioner));
    a.Instrument().SetDestinationAzimuth(h.GetF32(H::kDestinationAzimuth));
    a.Instrument().SetDestinationElevation(h.GetF32(H::kDestinationElevation));
    a.Instrument().SetUseLiquidNitrogenController(b[H::kUseLiquidNitrogenController]);
    a.SetMemoLine1Bytes(Block64(b + H::kMemoLine1));
    a.TimeZone().SetOriginalTimeZoneRecord(Block64(b + H::kOriginalTimeZone));
    a.CalibrationGas().SetCalibrationGasName(GetText(b + H::kCalibrationGasName, 32));
    a.TimeZone().SetTimeZoneName(GetText(b + H::kTimeZoneName, 32));
    a.SetMemoLine4Bytes(Block64(b + H::kMemoLine4));
}

void CProcessingSourceParameters::TakeFromRecord(const CFrameIndependentParametersResultsRecord& record)
{
    record.CopyInto(*this);
}

// --- reading and writing ---------------------------------------------------------------------

bool CProcessingSourceParameters::ReadFromFile(CFile& file, const std::string& path, CUserReport& report)
{
    const ISourceParametersReader* reader = ChooseSourceParametersReader(file, path, report);
    if (!reader || !reader->Read(file, path, *this, report)) return false;
    LookUpFirstFrameTime(path, report);
    return true;
}

bool CProcessingSourceParameters::WriteToFile(CFile& file, const std::string& path, CUserReport& report) const
{
    if (spectra_paths::LowerExtension(path) == "rlt") {
        CFrameIndependentParametersResultsRecord record(*this);
        return record.Write(file, report);
    }
    CIntFileHdr header;
    FillIdaHeader(header);
    return header.Write(file, report);
}

void CProcessingSourceParameters::LookUpFirstFrameTime(const std::string& path, CUserReport& report)
{
    if (!g_lookupPath.empty() && g_lookupPath == path) return;
    CRecordedTimeZone& zone = m_acquisition.TimeZone();
    zone.SetFirstFrameTime(zone.GetFirstFrameTime(), false);
    if (zone.HasUsableTimeZone()) return;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext != "rlt" && ext != "dat" && ext != "bgd") {
        zone.SetFirstFrameTime(zone.GetFirstFrameTime(), true);
        return;
    }
    g_lookupPath = path;
    int64_t found = 0;
    bool ok = false;
    if (ext == "rlt") {
        if (g_resultsFirstFrameTimeReader) ok = g_resultsFirstFrameTimeReader(path, found, report);
    } else {
        CFile second;
        if (second.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
            CProcessingSourceParameters temp;
            if (temp.ReadFromFile(second, path, report)) {
                try {
                    second.Seek(CIntFileHdr::kSize, CFile::begin);
                    uint8_t bytes[CScanHdr::kSize];
                    if (second.Read(bytes, CScanHdr::kSize) == CScanHdr::kSize) {
                        CScanHdr scan;
                        scan.SetBytes(bytes);
                        if (scan.IsScanTimeValid()) {
                            found = scan.GetScanTime();
                        } else {
                            temp.Acquisition().SetStartTime(scan.GetTimeText());
                            found = temp.Acquisition().GetCollectionTime();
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
    if (ok) zone.SetFirstFrameTime(found, true);
}

// --- opening by path -------------------------------------------------------------------------

bool ReadProcessingSourceParameters(const std::string& path, CProcessingSourceParameters& parameters,
                                    CUserReport& report)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        report.FileError("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    const bool ok = parameters.ReadFromFile(file, path, report);
    file.Abort();
    return ok;
}

bool ReadProcessingSourceParametersInto(const std::string& path, int& kind, CProcessingSourceParametersPtr& parameters,
                                        CUserReport& report)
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
    const bool ok = temp->ReadFromFile(file, path, report);
    file.Abort();
    if (ok) {
        kind = temp->Acquisition().GetDataKind();
        parameters = std::move(temp);
    }
    return ok;
}
